// The "SWF to GIF" and "SWF to AVI" pages: opening, playing, seeking, sizing and recording a Flash
// movie. Both pages run the same handlers, each on its own controls.
#include "app/file_name_part.h"
#include "app/form1.h"
#include "app/panel_geometry.h"
#include "app/recording_status.h"
#include "flash/shockwave_flash.h"
#include "platform/exceptions.h"

#include <QGroupBox>
#include <QPushButton>

namespace fw {

namespace {
const char* const kFlashCaption = QT_TRANSLATE_NOOP("TForm1", "Shockwave Flash (SWF) Preview");
}  // namespace

struct TForm1::SwfPage {
    int index;
    TShockwaveFlash* flash;
    QWidget* panel;  // the black panel the control is centred in
    QGroupBox* group;
    TFileDialog* openDialog;
    TTrackBar* trackBar;
    TTimer* captureTimer;
    TTimer* positionTimer;
    QPushButton* stopButton;
    TSpinEdit* widthField;
    TSpinEdit* heightField;
    const char* settingsHint;
    RecordingStatus* status;
};

TForm1::SwfPage TForm1::SwfPageAt(int page) {
    if (page == 1)
        return {1,
                Panel1x,
                PanelBx,
                GroupBox1x,
                &bsSkinOpenDialog1x,
                bsSkinTrackBar1x,
                Timer1x,
                Timer2x,
                bsSkinButton9x,
                bsSkinSpinEdit2x,
                bsSkinSpinEdit3x,
                QT_TRANSLATE_NOOP("TForm1", "Please change output settings BEFORE gif recording"),
                swfGifStatus};
    return {2,
            Panel1y,
            PanelBy,
            GroupBox1y,
            &bsSkinOpenDialog1y,
            bsSkinTrackBar1y,
            Timer1y,
            Timer2y,
            bsSkinButton9y,
            bsSkinSpinEdit2y,
            bsSkinSpinEdit3y,
            QT_TRANSLATE_NOOP("TForm1", "Please change output settings BEFORE avi recording"),
            swfAviStatus};
}

namespace {
bool MovieSet(const TShockwaveFlash& flash) {
    return !flash.Movie().isEmpty();
}

// Loads the movie, naming the file in the message when the control cannot play it.
void LoadMovie(TShockwaveFlash& flash, const QString& path) {
    try {
        flash.SetMovie(path);
    } catch (const std::exception& e) {
        throw Exception(TForm1::tr("Cannot open Flash file \"%1\": %2")
                            .arg(path, QString::fromUtf8(e.what()))
                            .toStdString());
    }
}
}  // namespace

void TForm1::OpenMovie(const SwfPage& page) {
    if (!page.openDialog->Execute()) return;
    TShockwaveFlash& flash = *page.flash;
    try {
        LoadMovie(flash, page.openDialog->FileName);
    } catch (...) {
        // The old movie is gone too; the caption must not name it any more.
        page.group->setTitle(TForm1::tr(kFlashCaption));
        throw;
    }
    page.group->setTitle(TForm1::tr(kFlashCaption) + " - " + FileNamePart(flash.Movie()));
    page.trackBar->setMaximum(flash.TotalFrames());
    page.widthField->SetValue(flash.width());
    page.heightField->SetValue(flash.height());
    flash.Stop();
    flash.Rewind();
    ShowSettingsHint(tr(page.settingsHint));
}

void TForm1::CloseMovie(const SwfPage& page) {
    page.group->setTitle(TForm1::tr(kFlashCaption));
    page.flash->Stop();
    page.flash->SetMovie(QString());
}

void TForm1::PlayMovie(const SwfPage& page) {
    if (MovieSet(*page.flash)) page.flash->Play();
}

void TForm1::StopMovie(const SwfPage& page) {
    if (!MovieSet(*page.flash)) return;
    page.flash->StopPlay();
    page.flash->Stop();
}

void TForm1::ReplayMovie(const SwfPage& page) {
    if (!MovieSet(*page.flash)) return;
    page.flash->Rewind();
    page.flash->Play();
}

void TForm1::TrackBarReleased(const SwfPage& page) {
    // A halted movie stays where it is: the drag moved only the thumb.
    if (page.flash->Playing()) {
        page.flash->Stop();
        page.flash->GotoFrame(page.trackBar->value());
        page.flash->Play();
    }
    page.positionTimer->SetEnabled(true);
}

namespace {
// Shows the control at its new place at once. It takes the focus (and with it the movie's keys)
// unless the user is typing in the size field that moved it.
void Reshow(TShockwaveFlash& flash, const TSpinEdit& field) {
    flash.repaint();
    if (!field.hasFocus()) flash.setFocus();
}
}  // namespace

void TForm1::ResizeMovieWidth(const SwfPage& page) {
    TShockwaveFlash& flash = *page.flash;
    const int w = SizeFromField(*page.widthField, flash.width());
    flash.setGeometry(CentredOffset(page.panel->width(), w), flash.y(), w, flash.height());
    Reshow(flash, *page.widthField);
}

void TForm1::ResizeMovieHeight(const SwfPage& page) {
    TShockwaveFlash& flash = *page.flash;
    const int h = SizeFromField(*page.heightField, flash.height());
    flash.setGeometry(flash.x(), CentredOffset(page.panel->height(), h), flash.width(), h);
    Reshow(flash, *page.heightField);
}

bool TForm1::MovieRecordingCanStart(int page) {
    return RecordingCanStart(page, MovieSet(*SwfPageAt(page).flash),
                             tr("Open Shockwave Flash file file at first!"));
}

void TForm1::RestartMovieForRecording(const SwfPage& page) {
    TShockwaveFlash& flash = *page.flash;
    // A halted movie is recorded from its first frame; a playing one from where it is.
    if (!flash.Playing()) {
        flash.StopPlay();
        flash.Stop();
        flash.Rewind();
        flash.Play();
    }
    page.stopButton->show();
    page.captureTimer->SetEnabled(true);
    page.status->Start();
}

namespace {
void StopIfPlaying(TShockwaveFlash& flash) {
    if (MovieSet(flash) && flash.Playing()) {
        flash.StopPlay();
        flash.Stop();
    }
}
}  // namespace

void TForm1::StopMovieIfPlaying(int page) {
    StopIfPlaying(*SwfPageAt(page).flash);
}

void TForm1::StopMovieRecording(const SwfPage& page) {
    // Asked before the movie is stopped: only a movie halted on its last frame ended by itself.
    const TShockwaveFlash& flash = *page.flash;
    page.status->Finish(MovieSet(flash) && !flash.Playing() && flash.TotalFrames() > 1 &&
                        flash.CurrentFrame() >= flash.TotalFrames() - 1);
    page.captureTimer->SetEnabled(false);
    StopIfPlaying(*page.flash);
    ReleaseSourceClock(page.index);
    page.stopButton->hide();
}

void TForm1::WatchMoviePosition(const SwfPage& page) {
    TShockwaveFlash& flash = *page.flash;
    flash.SetLoop(false);
    if (flash.Playing()) page.trackBar->setValue(flash.CurrentFrame());
    // The movie halted (its last frame, Stop, Close, a save): the recording ends with it.
    if (!flash.Playing() && !page.stopButton->isHidden()) StopMovieRecording(page);
}

// --- SWF to GIF ---

void TForm1::bsSkinButton1xClick() {
    OpenMovie(SwfPageAt(1));
}

void TForm1::bsSkinButton5xClick() {
    CloseMovie(SwfPageAt(1));
}

void TForm1::bsSkinButton6xClick() {
    PlayMovie(SwfPageAt(1));
}

void TForm1::bsSkinButton7xClick() {
    StopMovie(SwfPageAt(1));
}

void TForm1::bsSkinButton8xClick() {
    ReplayMovie(SwfPageAt(1));
}

void TForm1::bsSkinTrackBar1xMouseDown() {
    Timer2x->SetEnabled(false);
}

void TForm1::bsSkinTrackBar1xMouseUp() {
    TrackBarReleased(SwfPageAt(1));
}

void TForm1::bsSkinSpinEdit2xChange() {
    ResizeMovieWidth(SwfPageAt(1));
}

void TForm1::bsSkinSpinEdit3xChange() {
    ResizeMovieHeight(SwfPageAt(1));
}

void TForm1::bsSkinButton3xClick() {
    // Checked before anything is cleared, so a refused start keeps the recording.
    if (!MovieRecordingCanStart(1)) return;
    DiscardRecording();
    PrepareStaging(Panel1x);
    BindCaptureCanvas(Panel1x);
    SizeImage1(Panel1x);
    DriveSourceByRecording(1);
    RestartMovieForRecording(SwfPageAt(1));
}

void TForm1::bsSkinButton9xClick() {
    StopMovieRecording(SwfPageAt(1));
}

void TForm1::Timer2xTimer() {
    WatchMoviePosition(SwfPageAt(1));
}

// --- SWF to AVI ---

void TForm1::bsSkinButton1yClick() {
    OpenMovie(SwfPageAt(2));
}

void TForm1::bsSkinButton5yClick() {
    CloseMovie(SwfPageAt(2));
}

void TForm1::bsSkinButton20Click() {
    PlayMovie(SwfPageAt(2));
}

void TForm1::bsSkinButton19Click() {
    StopMovie(SwfPageAt(2));
}

void TForm1::bsSkinButton18Click() {
    ReplayMovie(SwfPageAt(2));
}

void TForm1::bsSkinTrackBar1yMouseDown() {
    Timer2y->SetEnabled(false);
}

void TForm1::bsSkinTrackBar1yMouseUp() {
    TrackBarReleased(SwfPageAt(2));
}

void TForm1::bsSkinSpinEdit2yChange() {
    ResizeMovieWidth(SwfPageAt(2));
}

void TForm1::bsSkinSpinEdit3yChange() {
    ResizeMovieHeight(SwfPageAt(2));
}

void TForm1::bsSkinButton3yClick() {
    if (!MovieRecordingCanStart(2)) return;
    DiscardRecording();
    PrepareStaging(Panel1y);
    // Every frame of the video gets the size the control has now.
    AviWriter1.Width = Panel1y->width();
    AviWriter1.Height = Panel1y->height();
    BindCaptureCanvas(Panel1y);
    SizeImage1(Panel1y);
    DriveSourceByRecording(2);
    RestartMovieForRecording(SwfPageAt(2));
    FollowMovieSound();
}

void TForm1::bsSkinButton9yClick() {
    StopMovieRecording(SwfPageAt(2));
}

void TForm1::Timer2yTimer() {
    WatchMoviePosition(SwfPageAt(2));
}

}  // namespace fw
