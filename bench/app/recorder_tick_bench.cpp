// One capture tick of the frame recorder (the copy of the source control's picture, AppendFrame,
// the depth change) against a plain copy of a picture of the same size.
//
//   QT_QPA_PLATFORM=offscreen build/bench/app/app_bench
//
// Compare BM_RecorderTick/<w>/<h>/<depth index> with BM_PlainCopy/<w>/<h>: the ratio is what the
// recorder costs per frame over just moving the pixels once. BM_SwfRecorderTick/<w>/<h>/<depth>/<movie>
// is a tick on the "SWF to GIF" page while a sample movie plays: the movie moves on by one frame,
// and the tick draws the Flash control's new picture and appends it.
#include "app/dialogs.h"
#include "app/form1.h"
#include "flash/shockwave_flash.h"
#include "gif/gif_image.h"
#include "media/video_surface.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// No person answers during a benchmark: every box is silently accepted.
class SilentDialogs : public fw::Dialogs {
public:
    void ShowMessage(fw::MessageKind, const QString&) override {}
    std::optional<QString> OpenFile(const fw::FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> SaveFile(const fw::FileDialogRequest&) override { return std::nullopt; }
    std::optional<QColor> ChooseColor(const QColor&) override { return std::nullopt; }
};

// A colourful picture like a video frame: gradients with fine detail.
QImage VideoLikePicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 255) / w, (y * 255) / h, ((x ^ y) * 7) & 0xFF);
    }
    return image;
}

// What Start sets up on a page whose source is open: an empty recording of `panel`'s picture.
void StartRecordingOf(fw::TForm1& form, QWidget* panel) {
    form.GifImage = std::make_unique<fw::TGIFImage>();
    form.CaptureSource = panel;
    form.Image1->resize(panel->size());
    fw::TBitmap& staging = form.Image1->EnsureBitmap();
    staging.SetWidth(panel->width());
    staging.SetHeight(panel->height());
}

// Times `tick` once per iteration within recordings started by `start`; a fresh recording now and
// then (outside the timing) bounds the memory the frames take.
template <typename Start, typename Tick>
void RunRecording(benchmark::State& state, fw::TForm1& form, Start start, Tick tick) {
    constexpr int kFramesPerRecording = 32;
    int frames = 0;
    start();
    for (auto _ : state) {
        if (frames == kFramesPerRecording) {
            state.PauseTiming();
            start();
            frames = 0;
            state.ResumeTiming();
        }
        tick();
        ++frames;
    }
    benchmark::DoNotOptimize(form.GifImage->FrameCount());
    state.SetItemsProcessed(state.iterations());
}

void BM_RecorderTick(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    fw::TForm1 form;
    form.bsSkinComboBox1->setCurrentIndex(static_cast<int>(state.range(2)));
    form.Panel1->setGeometry(0, 0, w, h);
    auto* surface = new fw::VideoSurface(form.Panel1);
    surface->setGeometry(0, 0, w, h);
    surface->SetPicture(VideoLikePicture(320, 240));

    // No video is open (Start would refuse): the recording starts as Start sets it up.
    RunRecording(
        state, form, [&] { StartRecordingOf(form, form.Panel1); }, [&] { form.Timer1Timer(); });
}

const char* const kMovies[] = {"ruffle-logo-anim", "glitch-rainbow-goodjob"};

void BM_SwfRecorderTick(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const char* movie = kMovies[state.range(3)];
    const QString path = QString(FRAMEWELD_SAMPLES_DIR "/real/%1/test.swf").arg(movie);
    fw::TForm1 form;
    form.bsSkinComboBox1x->setCurrentIndex(static_cast<int>(state.range(2)));
    form.Panel1x->SetExternalClock(true);
    try {
        form.Panel1x->SetMovie(path);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    form.Panel1x->setGeometry(0, 0, w, h);
    form.Panel1x->SetLoop(true);
    const int frameMs = static_cast<int>(form.Panel1x->TickIntervalMs() + 0.5);
    state.SetLabel(movie);

    // Each tick moves the movie on by the frame delay: one movie frame.
    form.bsSkinSpinEdit1x->SetValue(frameMs);
    RunRecording(
        state, form, [&] { form.bsSkinButton3xClick(); }, [&] { form.Timer1xTimer(); });
}

void BM_PlainCopy(benchmark::State& state) {
    const QImage picture =
        VideoLikePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        QImage copy = picture.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

// Depth index 4 is "As in source file" (no change), 0 is "8 bit (256 colors)".
BENCHMARK(BM_RecorderTick)
    ->Args({425, 318, 4})
    ->Args({425, 318, 0})
    ->Args({800, 600, 4})
    ->Args({800, 600, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwfRecorderTick)
    ->Args({800, 600, 4, 0})
    ->Args({800, 600, 0, 0})
    ->Args({800, 600, 4, 1})
    ->Args({800, 600, 0, 1})
    ->Args({425, 318, 0, 0})
    ->Args({425, 318, 0, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCopy)->Args({425, 318})->Args({800, 600})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fw::SetDialogs(std::make_unique<SilentDialogs>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
