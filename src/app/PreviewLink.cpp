/*
 * Routes the main window's preview requests to the preview window, which plays the given GIF
 * image.
 */
#include "app/PreviewLink.h"

#include "app/Form1.h"
#include "preview/Form2.h"
#include "preview/GIFAnimator.h"

namespace fw {

void ConnectPreview(TForm1& form1, TForm2& form2)
{
    // form2 is captured by reference, so it must stay alive for as long as ShowPreview can be
    // called.
    form1.ShowPreview = [&form2](const QString& caption, bool loop, const TGIFImage& image) {
        form2.setWindowTitle(caption);
        form2.GIFAnimator1->SetLoop(loop);
        form2.GIFAnimator1->SetImage(&image);
        form2.ShowModal();
    };
}

}  // namespace fw
