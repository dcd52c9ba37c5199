// The frame recorder of the three conversion pages: the preparation of a recording, the capture
// tick and the frame-delay fields.
#include "app/bridge/bitmap_image.h"
#include "app/form1.h"
#include "app/recording_status.h"
#include "flash/shockwave_flash.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "media/media_player.h"
#include "recording/recording.h"

#include <QComboBox>
#include <QPainter>

#include <algorithm>

namespace fw {

void TForm1::DiscardRecording() {
    if (GifImage) GifImage->Clear();
    GifImage = std::make_unique<TGIFImage>();
    // A start on any page discards the recorded video as well, and its sound.
    AviWriter1.ClearFrames();
    movieSound_.reset();
    // A recording still running on another page goes on into the new image: its count restarts.
    for (const ConversionPage* page : {&aviToGif, &swfToGif, &swfToAvi}) {
        if (!page->status) continue;  // during the window's creation
        if (page->status->Running())
            page->status->Start();
        else
            page->status->Clear();
    }
}

bool TForm1::RecordingCanStart(int page, bool sourceOpen, const QString& openFirst) {
    if (!sourceOpen) {
        bsSkinMessage1.Warning(openFirst);
        return false;
    }
    // A delay of 0 would never let the capture timer fire: the recording would "run" and record
    // nothing, found out only at Save.
    const ConversionPage& recorder = PageAt(page);
    const int delay = TextToInt(recorder.delay->Text()).value_or(recorder.captureTimer->Interval());
    if (delay <= 0) {
        bsSkinMessage1.Warning(
            tr("Frame delay must be at least 1 ms. Please enter a positive frame "
               "delay, then start the recording."));
        return false;
    }
    return true;
}

namespace {
// Puts `source` on the outside clock; returns what gives it its own clock back.
template <typename Source>
std::function<void()> TakeClock(Source& source) {
    if (source.ExternalClock()) return [] {};
    source.SetExternalClock(true);
    return [&source] { source.SetExternalClock(false); };
}
}  // namespace

void TForm1::DriveSourceByRecording(int page) {
    if (recordingClock_) ReleaseSourceClock(recordingClock_->page);
    if (page == 0) {
        TMediaPlayer& player = *MediaPlayer1;
        recordingClock_ =
            RecordingClock{page, [&player](int ms) { player.AdvanceBy(ms); },
                           [&player] { return player.Mode() == PlayerMode::ModePlaying; },
                           [&player] { return player.Position(); }, TakeClock(player)};
    } else {
        TShockwaveFlash& flash = page == 1 ? *Panel1x : *Panel1y;
        recordingClock_ = RecordingClock{
            page, [&flash](int ms) { flash.AdvanceBy(ms); }, [&flash] { return flash.Playing(); },
            [&flash] { return flash.CurrentFrame(); }, TakeClock(flash)};
    }
}

void TForm1::ReleaseSourceClock(int page) {
    if (!recordingClock_ || recordingClock_->page != page) return;
    recordingClock_->release();
    recordingClock_.reset();
}

void TForm1::PrepareStaging(QWidget* source) {
    if (TBitmap* staging = Image1->Bitmap()) {
        staging->SetWidth(source->width());
        staging->SetHeight(source->height());
    }
}

void TForm1::BindCaptureCanvas(QWidget* source) {
    CaptureSource = source;
}

void TForm1::SizeImage1(QWidget* source) {
    Image1->resize(source->size());
}

// Draws the control's own picture (its background and children, as it paints itself) into the
// staging bitmap at the same size, clipped to the bitmap. Whatever covers the control on the
// screen is not part of its picture.
static void CopyControlPicture(QWidget& control, const QRect& area, TBitmap& staging) {
    QImage target = BitmapPaintTarget(staging);
    if (target.isNull()) return;
    QPainter painter(&target);
    control.render(&painter, QPoint(0, 0), QRegion(area),
                   QWidget::RenderFlags(QWidget::DrawWindowBackground | QWidget::DrawChildren));
}

bool TForm1::CaptureTick(const ConversionPage& page) {
    if (recordingClock_ && recordingClock_->page == page.Index() && GifImage->FrameCount() > 0) {
        // A halted source's last frame is recorded already; the position timer ends the
        // recording.
        if (!recordingClock_->playing()) return false;
        const int before = recordingClock_->position();
        recordingClock_->advance(GifImage->FrameAt(GifImage->FrameCount() - 1)->DelayMs());
        // A tick that only halted the source where it stood adds nothing: that picture is
        // recorded already.
        if (!recordingClock_->playing() && recordingClock_->position() == before) return false;
    }
    const QRect area(0, 0, page.source->width(), page.source->height());
    TBitmap& staging = Image1->EnsureBitmap();
    if (CaptureSource) CopyControlPicture(*CaptureSource, area, staging);

    // Text that is not an integer (the field may be empty while the user types) gives the
    // capture timer's current period instead. The AVI page records the video as well.
    const bool video = page.parameters->kind == PageKind::SwfToAvi;
    const FrameSettings settings{
        .delayMs = TextToInt(page.delay->Text()).value_or(page.captureTimer->Interval()),
        .keyColor = page.transparent ? page.transparent->SelectedColor() : clNone,
        .depthIndex = page.depth->currentIndex()};
    Recording recording(*GifImage, DepthItems(video), video ? &AviWriter1 : nullptr);
    const std::uint64_t before = recording.HeldBytes();
    recording.Append(staging, settings);
    page.status->AddFrame(GifImage->FrameAt(GifImage->ActiveFrame())->DelayMs());
    // The frame before is packed as this one comes, so what is held can also shrink.
    const std::uint64_t held = recording.HeldBytes();
    if (BudgetReached(held, std::max(held, before) - before, RecordingBudget))
        EndRecordingAtBudget(page);
    return true;
}

void TForm1::EndRecordingAtBudget(const ConversionPage& page) {
    if (page.Index() == 0)
        bsSkinButton9Click();
    else
        StopMovieRecording(page);
    const int frames = GifImage->FrameCount();
    bsSkinMessage1.Warning(
        tr("The recording ended after %n frame(s) (%1 s of source), where the memory budget of "
           "%2 MiB was reached. The frames recorded so far can be saved.",
           nullptr, frames)
            .arg(page.status->CoveredMs() / 1000)
            .arg((RecordingBudget + (1 << 20) - 1) >> 20));
}

void TForm1::Timer1Timer() {
    CaptureTick(aviToGif);
}

void TForm1::Timer1xTimer() {
    CaptureTick(swfToGif);
}

void TForm1::Timer1yTimer() {
    CaptureTick(swfToAvi);
}

namespace {
// The delay field's text becomes the capture timer's period; text that is not an integer (the
// field may be empty while the user types) leaves the period as it is.
void ApplyDelay(const TSpinEdit& field, TTimer& timer) {
    if (const auto ms = TextToInt(field.Text())) timer.SetInterval(*ms);
}
}  // namespace

void TForm1::bsSkinSpinEdit1Change() {
    ApplyDelay(*bsSkinSpinEdit1, *Timer1);
}

void TForm1::bsSkinSpinEdit1xChange() {
    ApplyDelay(*bsSkinSpinEdit1x, *Timer1x);
}

void TForm1::bsSkinSpinEdit1yChange() {
    ApplyDelay(*bsSkinSpinEdit1y, *Timer1y);
}

}  // namespace fw
