/*
 * Sets TForm1's ShowPreview callback to one that holds form2 by reference, so form2 must outlive
 * every preview command.
 */
#include "app/preview_link.h"

#include "app/form1.h"
#include "preview/form2.h"
#include "preview/gif_animator.h"

namespace fw {

void ConnectPreview(TForm1& form1, TForm2& form2) {
    form1.ShowPreview = [&form2](const QString& caption, bool loop, const TGIFImage& image) {
        form2.setWindowTitle(caption);
        form2.GIFAnimator1->SetLoop(loop);
        form2.GIFAnimator1->SetImage(&image);
        form2.ShowModal();
    };
}

}  // namespace fw
