// The Save AVI and Preview AVI commands of the "SWF to AVI" page. The recorded video is the frames
// handed to AviWriter1 by the page's capture ticks (packed); the GIF frames stay in GifImage.
#include "app/extension_rule.h"
#include "app/form1.h"
#include "app/save_progress.h"
#include "flash/shockwave_flash.h"
#include "recording/recording.h"

#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace fw {

namespace {
// How much of a movie's sound a recording keeps: ten minutes of 44.1 kHz stereo are 100 MiB.
constexpr long long kLongestMovieSoundMs = 10LL * 60 * 1000;
}  // namespace

void TForm1::FollowMovieSound() {
    movieSound_.reset();
    TShockwaveFlash& flash = *Panel1y;
    const swf::Player* player = flash.GetPlayer();
    if (!player) return;
    movieSound_ = std::make_unique<sound::MovieSoundRecorder>(
        *player, flash.TickIntervalMs(),
        std::llround(static_cast<double>(player->Ticks()) * flash.TickIntervalMs()) +
            kLongestMovieSoundMs);
    flash.SetStepObserver([this](std::uint64_t ticks) {
        const swf::Player* stepped = Panel1y->GetPlayer();
        if (movieSound_ && stepped) movieSound_->Step(*stepped, ticks);
    });
}

void TForm1::bsSkinButton4yClick() {
    const std::size_t frames = AviWriter1.FrameCount();
    if (frames == 0) {
        bsSkinMessage1.Warning(tr(swfToAvi.parameters->emptyMessage));
        return;
    }
    Timer1y->SetEnabled(false);
    // The stop button is left to the position timer, which hides it once it sees the movie halted.
    StopMovieIfPlaying(2);
    if (!bsSkinFileEdit1->Text().isEmpty())
        AviWriter1.SetWavFileName(QFile::encodeName(bsSkinFileEdit1->Text()).toStdString());
    // Every frame is shown for the delay in the field now. Text that is not an integer (the field
    // may be empty while the user types) gives the capture timer's period, as at the ticks.
    AviWriter1.FrameTime = TextToInt(bsSkinSpinEdit1y->Text()).value_or(Timer1y->Interval());
    // Without a WAV file, the sound the movie made while it was recorded is the soundtrack, over
    // as long as the video lasts.
    std::vector<std::int16_t> movieSound;
    if (AviWriter1.WavFileName().empty() && movieSound_)
        movieSound = movieSound_->Render(movieSound_->StartMs(),
                                         static_cast<long long>(frames) * AviWriter1.FrameTime);
    AviWriter1.SetPcmSoundtrack(std::move(movieSound), 2, 44100);

    bsSkinSaveDialog1y.FileName.clear();
    if (bsSkinSaveDialog1y.Execute() && !bsSkinSaveDialog1y.FileName.isEmpty()) {
        const QString name = ApplyExtensionRule(bsSkinSaveDialog1y.FileName, ".avi");
        {
            SaveProgress progress(*this, *bsSkinPageControl1,
                                  SaveProgressArea(*this, *bsSkinPageControl1->currentWidget()),
                                  tr("Saving AVI..."));
            AviWriter1.OnProgress = progress.Part(0, 100);
            const auto forget = qScopeGuard([this] { AviWriter1.OnProgress = nullptr; });
            Recording(*GifImage, AviDepthItems(), &AviWriter1)
                .FinishAvi(QFile::encodeName(name).toStdString());
        }
        bsSkinMessage1.Plain(tr("AVI was successfully saved to %1").arg(name));
        AviWriter1.ClearFrames();
    }
    Panel1y->update();
}

void TForm1::bsSkinButton22Click() {
    // During a recording nothing happens.
    if (!bsSkinButton9y->isHidden()) return;
    if (AviWriter1.FrameCount() == 0) {
        bsSkinMessage1.Warning(tr("Cannot preview: there is no AVI recorded"));
        return;
    }
    if (ShowPreview) ShowPreview(tr("Preview Video (AVI)"), false, *GifImage);
}

}  // namespace fw
