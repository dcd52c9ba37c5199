// The Preview GIF and Save GIF commands of the two GIF pages: one family of two handlers each.
#include "app/extension_rule.h"
#include "app/form1.h"
#include "app/save_progress.h"
#include "flash/shockwave_flash.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "platform/atomic_output_file.h"
#include "recording/recording.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

namespace fw {

namespace {
// The frames a classic save still has to code; those coded by an earlier save are copied.
int FramesToEncode(TGIFImage& image) {
    // Counts the frames whose item holds no encoded data yet. For example, 10 frames of which 6
    // were coded by an earlier save gives 4, and SaveGif splits its progress bar into that many
    // parts.
    int count = 0;
    for (int i = 0; i < image.FrameCount(); ++i)
        if (!image.FrameAt(i)->Item().HasEncodedData()) ++count;
    return count;
}
}  // namespace

void TForm1::PreviewGif(const ConversionPage& page) {
    // A visible stop button means a recording is running. The branch is also taken then, but the
    // warning is shown only when nothing is recorded.
    if (GifImage->IsEmpty() || !page.stopRecording->isHidden()) {
        // During a recording nothing happens.
        if (page.stopRecording->isHidden())
            bsSkinMessage1.Warning(tr("Cannot preview: there is no GIF recorded"));
        return;
    }
    const DepthItem* depth = ItemAt(GifDepthItems(), page.depth->currentIndex());
    // When the chosen depth is grayscale, the image is converted before the preview, so it shows
    // those colors. An index with no item leaves the colors as they are.
    if (depth && depth->grayscale) GifImage->MakeGrayscale(false);
    // ShowPreview may be unset, and then nothing is shown.
    if (ShowPreview) ShowPreview(tr("Preview Animated GIF"), page.loop->isChecked(), *GifImage);
}

void TForm1::SaveGif(const ConversionPage& page, const std::function<void()>& stopSource) {
    if (GifImage->IsEmpty()) {
        bsSkinMessage1.Warning(tr(page.parameters->emptyMessage));
        return;
    }
    // The capture timer is stopped first, so no tick appends a frame while the image is settled
    // and written.
    page.captureTimer->SetEnabled(false);
    stopSource();
    const GifFinish how =
        GifFinishFor(GifDepthItems(), page.depth->currentIndex(), page.loop->isChecked());
    Recording recording(*GifImage, GifDepthItems());
    recording.SettleGif(how);
    // The name is cleared so the dialog starts empty. A cancel, or an empty name, skips the write
    // and the success message.
    page.saveDialog->FileName.clear();
    if (page.saveDialog->Execute() && !page.saveDialog->FileName.isEmpty()) {
        const QString name = ApplyExtensionRule(page.saveDialog->FileName, ".gif");
        // Written beside the target and renamed, so a failed save keeps an older file whole.
        WriteFileAtomically(QFile::encodeName(name).toStdString(), [&](TStream& out) {
            SaveProgress progress(*this, *bsSkinPageControl1,
                                  SaveProgressArea(*this, *bsSkinPageControl1->currentWidget()),
                                  tr("Saving GIF..."));
            // On the adaptive path the writer gets the first 90% of the bar. On the classic path,
            // the whole bar is split into one part per frame still to be coded, driven through the
            // image.
            if (how.adaptive) {
                recording.WriteGif(how, out, progress.Part(0, 90));
            } else {
                const ScopedGraphicProgress coding(
                    *GifImage, progress.Parts(FramesToEncode(*GifImage), 0, 100));
                recording.WriteGif(how, out);
            }
            progress.SetPercent(100);
        });
        NoteRecordingSaved();
        bsSkinMessage1.Plain(tr("GIF was successfully saved to %1").arg(name));
    }
    // Repainted on every path past the empty check, a cancelled dialog included.
    page.source->update();
}

void TForm1::bsSkinButton2Click() {
    PreviewGif(aviToGif);
}

void TForm1::bsSkinButton11Click() {
    PreviewGif(swfToGif);
}

void TForm1::bsSkinButton4Click() {
    // The AVI page stops the player only when a video is set and it is playing.
    SaveGif(aviToGif, [this] {
        if (VideoSet() && MediaPlayer1->Mode() == PlayerMode::ModePlaying) MediaPlayer1->Stop();
    });
}

void TForm1::bsSkinButton4xClick() {
    SaveGif(swfToGif, [this] { StopMovieIfPlaying(1); });
}

}  // namespace fw
