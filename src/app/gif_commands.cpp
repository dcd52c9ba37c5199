// The Preview GIF and Save GIF commands of the two GIF pages: one family of two handlers each.
#include "app/extension_rule.h"
#include "app/form1.h"
#include "flash/shockwave_flash.h"
#include "gif/gif_image.h"
#include "platform/atomic_output_file.h"
#include "recording/recording.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

namespace fw {

struct TForm1::GifCommandPage {
    QPushButton* stopButton;
    QCheckBox* loopBox;
    QComboBox* depthList;
    TTimer* captureTimer;
    TFileDialog* saveDialog;
    QWidget* source;
    const char* emptyMessage;
};

TForm1::GifCommandPage TForm1::GifCommandPageAt(int page) {
    if (page == 0)
        return {bsSkinButton9,
                bsSkinCheckRadioBox1,
                bsSkinComboBox1,
                Timer1,
                &bsSkinSaveDialog1,
                Panel1,
                "GIF is empty. Please open video file, then click \"Start GIF Recording\"\r\nto "
                "create animated GIF."};
    return {bsSkinButton9x,
            bsSkinCheckRadioBox1x,
            bsSkinComboBox1x,
            Timer1x,
            &bsSkinSaveDialog1x,
            Panel1x,
            "GIF is empty. Please open Flash file (SWF), then click \"Start GIF Recording\"\r\nto "
            "create animated "
            "GIF."};
}

void TForm1::PreviewGif(const GifCommandPage& page) {
    if (GifImage->IsEmpty() || !page.stopButton->isHidden()) {
        // During a recording nothing happens.
        if (page.stopButton->isHidden())
            bsSkinMessage1.Warning("Cannot preview: there is no GIF recorded");
        return;
    }
    const DepthItem* depth = ItemAt(GifDepthItems(), page.depthList->currentIndex());
    if (depth && depth->grayscale) GifImage->MakeGrayscale(false);
    if (ShowPreview) ShowPreview("Preview Animated GIF", page.loopBox->isChecked(), *GifImage);
}

void TForm1::SaveGif(const GifCommandPage& page, const std::function<void()>& stopSource) {
    if (GifImage->IsEmpty()) {
        bsSkinMessage1.Warning(page.emptyMessage);
        return;
    }
    page.captureTimer->SetEnabled(false);
    stopSource();
    const GifFinish how =
        GifFinishFor(GifDepthItems(), page.depthList->currentIndex(), page.loopBox->isChecked());
    page.saveDialog->FileName.clear();
    if (page.saveDialog->Execute() && !page.saveDialog->FileName.isEmpty()) {
        const QString name = ApplyExtensionRule(page.saveDialog->FileName, ".gif");
        // Written beside the target and renamed, so a failed save keeps an older file whole.
        WriteFileAtomically(QFile::encodeName(name).toStdString(), [&](TStream& out) {
            Recording(*GifImage, GifDepthItems()).FinishGif(how, out);
        });
        bsSkinMessage1.Plain("GIF was successfully saved to " + name);
    }
    page.source->update();
}

void TForm1::bsSkinButton2Click() {
    PreviewGif(GifCommandPageAt(0));
}

void TForm1::bsSkinButton11Click() {
    PreviewGif(GifCommandPageAt(1));
}

void TForm1::bsSkinButton4Click() {
    SaveGif(GifCommandPageAt(0), [this] {
        if (VideoSet() && MediaPlayer1->Mode() == PlayerMode::ModePlaying) MediaPlayer1->Stop();
    });
}

void TForm1::bsSkinButton4xClick() {
    SaveGif(GifCommandPageAt(1), [this] { StopMovieIfPlaying(1); });
}

}  // namespace fw
