// The "AVI to GIF" page: opening, playing, seeking, sizing and recording a video.
#include "app/file_name_part.h"
#include "app/form1.h"
#include "app/panel_geometry.h"
#include "app/recording_status.h"

#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

namespace fw {

// A video counts as set while the player holds a file name. Close Video clears it to an empty
// name.
bool TForm1::VideoSet() const {
    return !MediaPlayer1->FileName().isEmpty();
}

// Runs before and after opening and playing, so the picture follows Panel1's size, which the width
// and height fields change.
void TForm1::FitVideoToPanel() {
    MediaPlayer1->SetDisplayRect(QRect(0, 0, Panel1->width(), Panel1->height()));
}

// Warns only the first time. SettingsHintShown then stays true, so later opens show no hint.
void TForm1::ShowSettingsHint(const QString& text) {
    if (!SettingsHintShown) bsSkinMessage1.Warning(text);
    SettingsHintShown = true;
}

void TForm1::bsSkinButton1Click() {
    // A cancelled dialog keeps the old video. The panel is fitted below either way.
    if (bsSkinOpenDialog1.Execute()) {
        MediaPlayer1->SetFileName(bsSkinOpenDialog1.FileName);
        MediaPlayer1->Open();
        GroupBox1->setTitle(tr(aviToGif.parameters->previewTitle) + " - " +
                            FileNamePart(MediaPlayer1->FileName()));
        // The track bar's range is the player's length, so Timer2 can copy Position straight onto
        // it.
        bsSkinTrackBar1->setMaximum(MediaPlayer1->Length());
        const QRect shown = MediaPlayer1->DisplayRect();
        const int w = shown.width();
        const int h = shown.height();
        // The warning shows when either dimension reaches the black stage's. The fields take the
        // video's size regardless.
        if (w >= PanelB->width() || h >= PanelB->height())
            bsSkinMessage1.Warning(tr("Video size may be too big for convertion\r\nIt is strongly "
                                      "recommended to decrease GIF output width, "
                                      "height and color depth\r\nin the settings."));
        bsSkinSpinEdit2->SetValue(w);
        bsSkinSpinEdit3->SetValue(h);
        ShowSettingsHint(tr("Please change output settings BEFORE gif recording"));
    }
    FitVideoToPanel();
}

void TForm1::bsSkinButton5Click() {
    const PlayerMode mode = MediaPlayer1->Mode();
    // Only an opened or playing player is stopped and closed. In any other mode the video is just
    // forgotten by clearing the name.
    if (mode == PlayerMode::ModeOpen || mode == PlayerMode::ModePlaying) {
        MediaPlayer1->Stop();
        MediaPlayer1->Close();
    }
    MediaPlayer1->SetFileName(QString());
    GroupBox1->setTitle(tr(aviToGif.parameters->previewTitle));
}

void TForm1::bsSkinButton6Click() {
    FitVideoToPanel();
    // Without a video nothing plays, but the panel has already been fitted.
    if (!VideoSet()) return;
    MediaPlayer1->Open();  // Play and Replay start over from the beginning
    MediaPlayer1->Play();
    FitVideoToPanel();
}

void TForm1::bsSkinButton7Click() {
    if (MediaPlayer1->Mode() == PlayerMode::ModePlaying) MediaPlayer1->Stop();
}

// Timer2 pauses while the thumb is dragged, so its position updates do not move the thumb under
// the mouse.
void TForm1::bsSkinTrackBar1MouseDown() {
    Timer2->SetEnabled(false);
}

void TForm1::bsSkinTrackBar1MouseUp() {
    // Only a playing video is moved: it is paused, set to the thumb's position and resumed. A
    // stopped one keeps its position.
    if (MediaPlayer1->Mode() == PlayerMode::ModePlaying) {
        MediaPlayer1->Pause();
        MediaPlayer1->SetPosition(bsSkinTrackBar1->value());
        MediaPlayer1->Play();
    }
    Timer2->SetEnabled(true);
}

void TForm1::bsSkinSpinEdit2Change() {
    // Both sizes are read on every change, so the width and height handlers share this one body.
    // Panel1 is centred in PanelB.
    const int w = SizeFromField(*bsSkinSpinEdit2, Panel1->width());
    const int h = SizeFromField(*bsSkinSpinEdit3, Panel1->height());
    Panel1->setGeometry(CentredOffset(PanelB->width(), w), CentredOffset(PanelB->height(), h), w,
                        h);
}

void TForm1::bsSkinSpinEdit3Change() {
    bsSkinSpinEdit2Change();
}

void TForm1::bsSkinButton3Click() {
    // Checked before anything is cleared, so a refused start keeps the recording.
    if (!RecordingCanStart(0, VideoSet(), tr(aviToGif.parameters->openFirst))) return;
    // Order matters: old frames go first, then Panel1 is staged, bound as the capture canvas and
    // sized, and the recording takes the source clock before playback starts.
    DiscardRecording();
    PrepareStaging(Panel1);
    BindCaptureCanvas(Panel1);
    FitVideoToPanel();
    SizeImage1(Panel1);
    DriveSourceByRecording(0);
    // A stopped player is reopened, which starts it over. Only a player that is not already
    // playing is started.
    if (MediaPlayer1->Mode() == PlayerMode::ModeStopped) MediaPlayer1->Open();
    if (MediaPlayer1->Mode() != PlayerMode::ModePlaying) MediaPlayer1->Play();
    FitVideoToPanel();
    // The visible Stop button is what marks this page's recording as running.
    bsSkinButton9->show();
    Timer1->SetEnabled(true);
    aviToGif.status->Start();
}

void TForm1::bsSkinButton9Click() {
    // Asked before the player is stopped: only a video that stopped at its end ended by itself.
    const bool atEnd = VideoSet() && MediaPlayer1->Mode() == PlayerMode::ModeStopped &&
                       MediaPlayer1->Length() > 0 &&
                       MediaPlayer1->Position() >= MediaPlayer1->Length();
    // The status learns whether the video ended by itself. Then capture stops, a still playing
    // video is stopped and the source clock is released.
    aviToGif.status->Finish(atEnd);
    Timer1->SetEnabled(false);
    if (VideoSet() && MediaPlayer1->Mode() == PlayerMode::ModePlaying) MediaPlayer1->Stop();
    ReleaseSourceClock(0);
    bsSkinButton9->hide();
}

void TForm1::Timer2Timer() {
    // While playing, the position is mirrored on the track bar. While stopped, each tick ends the
    // recording as the Stop button does.
    if (MediaPlayer1->Mode() == PlayerMode::ModePlaying)
        bsSkinTrackBar1->setValue(MediaPlayer1->Position());
    if (MediaPlayer1->Mode() == PlayerMode::ModeStopped) bsSkinButton9Click();
}

}  // namespace fw
