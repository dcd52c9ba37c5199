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

void TForm1::OpenMovie(const ConversionPage& page) {
    if (!page.openDialog->Execute()) return;
    TShockwaveFlash& flash = *page.flash;
    try {
        LoadMovie(flash, page.openDialog->FileName);
    } catch (...) {
        // The old movie is gone too; the caption must not name it any more.
        page.previewGroup->setTitle(TForm1::tr(page.parameters->previewTitle));
        throw;
    }
    page.previewGroup->setTitle(TForm1::tr(page.parameters->previewTitle) + " - " +
                                FileNamePart(flash.Movie()));
    page.trackBar->setMaximum(flash.TotalFrames());
    page.width->SetValue(flash.width());
    page.height->SetValue(flash.height());
    flash.Stop();
    flash.Rewind();
    ShowSettingsHint(tr(page.parameters->settingsHint));
}

void TForm1::CloseMovie(const ConversionPage& page) {
    page.previewGroup->setTitle(TForm1::tr(page.parameters->previewTitle));
    page.flash->Stop();
    page.flash->SetMovie(QString());
}

void TForm1::PlayMovie(const ConversionPage& page) {
    if (MovieSet(*page.flash)) page.flash->Play();
}

void TForm1::StopMovie(const ConversionPage& page) {
    if (!MovieSet(*page.flash)) return;
    page.flash->StopPlay();
    page.flash->Stop();
}

void TForm1::ReplayMovie(const ConversionPage& page) {
    if (!MovieSet(*page.flash)) return;
    page.flash->Rewind();
    page.flash->Play();
}

void TForm1::TrackBarReleased(const ConversionPage& page) {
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

void TForm1::ResizeMovieWidth(const ConversionPage& page) {
    TShockwaveFlash& flash = *page.flash;
    const int w = SizeFromField(*page.width, flash.width());
    flash.setGeometry(CentredOffset(page.stage->width(), w), flash.y(), w, flash.height());
    Reshow(flash, *page.width);
}

void TForm1::ResizeMovieHeight(const ConversionPage& page) {
    TShockwaveFlash& flash = *page.flash;
    const int h = SizeFromField(*page.height, flash.height());
    flash.setGeometry(flash.x(), CentredOffset(page.stage->height(), h), flash.width(), h);
    Reshow(flash, *page.height);
}

bool TForm1::MovieRecordingCanStart(int page) {
    return RecordingCanStart(page, MovieSet(*PageAt(page).flash),
                             tr(PageAt(page).parameters->openFirst));
}

void TForm1::RestartMovieForRecording(const ConversionPage& page) {
    TShockwaveFlash& flash = *page.flash;
    // A halted movie is recorded from its first frame; a playing one from where it is.
    if (!flash.Playing()) {
        flash.StopPlay();
        flash.Stop();
        flash.Rewind();
        flash.Play();
    }
    page.stopRecording->show();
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
    StopIfPlaying(*PageAt(page).flash);
}

void TForm1::StopMovieRecording(const ConversionPage& page) {
    // Asked before the movie is stopped: only a movie halted on its last frame ended by itself.
    const TShockwaveFlash& flash = *page.flash;
    page.status->Finish(MovieSet(flash) && !flash.Playing() && flash.TotalFrames() > 1 &&
                        flash.CurrentFrame() >= flash.TotalFrames() - 1);
    page.captureTimer->SetEnabled(false);
    StopIfPlaying(*page.flash);
    ReleaseSourceClock(page.Index());
    page.stopRecording->hide();
}

void TForm1::WatchMoviePosition(const ConversionPage& page) {
    TShockwaveFlash& flash = *page.flash;
    flash.SetLoop(false);
    if (flash.Playing()) page.trackBar->setValue(flash.CurrentFrame());
    // The movie halted (its last frame, Stop, Close, a save): the recording ends with it.
    if (!flash.Playing() && !page.stopRecording->isHidden()) StopMovieRecording(page);
}

// --- SWF to GIF ---

void TForm1::bsSkinButton1xClick() {
    OpenMovie(swfToGif);
}

void TForm1::bsSkinButton5xClick() {
    CloseMovie(swfToGif);
}

void TForm1::bsSkinButton6xClick() {
    PlayMovie(swfToGif);
}

void TForm1::bsSkinButton7xClick() {
    StopMovie(swfToGif);
}

void TForm1::bsSkinButton8xClick() {
    ReplayMovie(swfToGif);
}

void TForm1::bsSkinTrackBar1xMouseDown() {
    Timer2x->SetEnabled(false);
}

void TForm1::bsSkinTrackBar1xMouseUp() {
    TrackBarReleased(swfToGif);
}

void TForm1::bsSkinSpinEdit2xChange() {
    ResizeMovieWidth(swfToGif);
}

void TForm1::bsSkinSpinEdit3xChange() {
    ResizeMovieHeight(swfToGif);
}

void TForm1::bsSkinButton3xClick() {
    // Checked before anything is cleared, so a refused start keeps the recording.
    if (!MovieRecordingCanStart(1)) return;
    DiscardRecording();
    PrepareStaging(Panel1x);
    BindCaptureCanvas(Panel1x);
    SizeImage1(Panel1x);
    DriveSourceByRecording(1);
    RestartMovieForRecording(swfToGif);
}

void TForm1::bsSkinButton9xClick() {
    StopMovieRecording(swfToGif);
}

void TForm1::Timer2xTimer() {
    WatchMoviePosition(swfToGif);
}

// --- SWF to AVI ---

void TForm1::bsSkinButton1yClick() {
    OpenMovie(swfToAvi);
}

void TForm1::bsSkinButton5yClick() {
    CloseMovie(swfToAvi);
}

void TForm1::bsSkinButton20Click() {
    PlayMovie(swfToAvi);
}

void TForm1::bsSkinButton19Click() {
    StopMovie(swfToAvi);
}

void TForm1::bsSkinButton18Click() {
    ReplayMovie(swfToAvi);
}

void TForm1::bsSkinTrackBar1yMouseDown() {
    Timer2y->SetEnabled(false);
}

void TForm1::bsSkinTrackBar1yMouseUp() {
    TrackBarReleased(swfToAvi);
}

void TForm1::bsSkinSpinEdit2yChange() {
    ResizeMovieWidth(swfToAvi);
}

void TForm1::bsSkinSpinEdit3yChange() {
    ResizeMovieHeight(swfToAvi);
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
    RestartMovieForRecording(swfToAvi);
    FollowMovieSound();
}

void TForm1::bsSkinButton9yClick() {
    StopMovieRecording(swfToAvi);
}

void TForm1::Timer2yTimer() {
    WatchMoviePosition(swfToAvi);
}

}  // namespace fw
