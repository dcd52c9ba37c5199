// Closing the window never loses a recording silently: while one runs, or while the last one holds
// frames no save has written, closing asks first (save, discard, cancel). While a save runs the
// window stays open; its Cancel button is the way out.
#include "app/dialogs.h"
#include "app/form1.h"
#include "app/guard.h"
#include "app/save_progress.h"
#include "flash/shockwave_flash.h"
#include "gif/gif_image.h"

#include <QCloseEvent>
#include <QPushButton>

namespace fw {

bool TForm1::RecordingRuns() const {
    return !bsSkinButton9->isHidden() || !bsSkinButton9x->isHidden() || !bsSkinButton9y->isHidden();
}

bool TForm1::RecordingAtRisk() const {
    if (RecordingRuns()) return true;
    // The AVI page's recording is the writer's, emptied by a successful save.
    if (CaptureSource == Panel1y) return AviWriter1.FrameCount() > 0;
    return GifImage && GifImage->FrameCount() > 0 &&
           (GifImage.get() != savedImage_ || GifImage->FrameCount() != savedFrames_);
}

void TForm1::NoteRecordingSaved() {
    savedImage_ = GifImage.get();
    savedFrames_ = GifImage ? GifImage->FrameCount() : 0;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (SaveProgress::Current()) {
        event->ignore();
        return;
    }
    if (!RecordingAtRisk()) {
        event->accept();
        return;
    }
    const QString question =
        RecordingRuns() ? tr("A recording is running. Save what it recorded before closing?")
                        : tr("The recording has not been saved. Save it before closing?");
    switch (CurrentDialogs().AskBeforeClosing(question)) {
    case CloseAnswer::Discard:
        event->accept();
        return;
    case CloseAnswer::Cancel:
        event->ignore();
        return;
    case CloseAnswer::Save:
        break;
    }
    // A running recording ends as its Stop button ends it, then the page that recorded saves it.
    // Closing goes on only when the recording was written (not when the save dialog was cancelled
    // or the save failed).
    if (!bsSkinButton9->isHidden()) bsSkinButton9Click();
    if (!bsSkinButton9x->isHidden()) bsSkinButton9xClick();
    if (!bsSkinButton9y->isHidden()) bsSkinButton9yClick();
    RunGuarded([this] {
        if (CaptureSource == Panel1y)
            bsSkinButton4yClick();
        else if (CaptureSource == Panel1x)
            bsSkinButton4xClick();
        else
            bsSkinButton4Click();
    });
    if (RecordingAtRisk())
        event->ignore();
    else
        event->accept();
}

}  // namespace fw
