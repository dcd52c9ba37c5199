// Depth change of an 800 x 600 device frame to the fixed 8-, 4- and 1-bit palettes, against a
// plain copy of the frame's pixels in the same run. Prints each benchmark's time as a multiple of
// the copy's (medians when run with --benchmark_repetitions).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "platform/bitmap.h"
#include "platform/palettes.h"

namespace {

using namespace fw;

// Builds two 800 x 600 frames once per process, one shaped like a recorded movie and one of random
// noise, and times a plain memcpy of the frame's bytes as the baseline. It then times a copy plus
// depth change to 8, 4 and 1 bit for each frame, and the build of a nearest-colour map from the
// halftone palette. RatioReporter gathers each iteration run's CPU time in seconds, keyed by
// function name. After the normal console output it divides each benchmark's median by the copy's
// median.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A frame like a recorded movie: a diagonal gradient background, flat shapes and a soft-edged disc.
const TBitmap& MovieFrame() {
    // Built on the first call and shared by every benchmark that asks for it; the pointer is never
    // freed, so the returned reference stays valid until exit.
    static TBitmap* frame = [] {
        auto* b = new TBitmap(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b->ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                // Four bytes per pixel; channels 0 to 2 get horizontal, vertical and diagonal
                // ramps, and byte 3 is left as constructed. For example, x = 400 gives 400 * 255 /
                // 800 = 127.
                row[4 * x] = static_cast<uint8_t>(x * 255 / kWidth);
                row[4 * x + 1] = static_cast<uint8_t>(y * 255 / kHeight);
                row[4 * x + 2] = static_cast<uint8_t>((x + y) * 255 / (kWidth + kHeight));
            }
        }
        b->FillRect(Rect(50, 60, 350, 260), RGB(200, 30, 40));
        b->FillRect(Rect(400, 300, 760, 560), clNavy);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int dx = x - 560, dy = y - 170;
                const int d2 = dx * dx + dy * dy;
                // The disc has radius 120 around (560, 170): full yellow inside 110, fading over
                // the outer ring. At distance 115, d2 = 13225 gives 255 - 1125 * 255 / 2300 = 255
                // - 124 = 131.
                if (d2 < 120 * 120) {
                    const int shade = d2 > 110 * 110
                                          ? 255 - (d2 - 110 * 110) * 255 / (120 * 120 - 110 * 110)
                                          : 255;
                    b->SetPixel(x, y,
                                RGB(static_cast<uint8_t>(shade), static_cast<uint8_t>(shade), 0));
                }
            }
        return b;
    }();
    return *frame;
}

// Every pixel a random colour: the worst case for the lookup.
const TBitmap& NoiseFrame() {
    static TBitmap* frame = [] {
        auto* b = new TBitmap(kWidth, kHeight);
        // Fixed seed 1, so every run converts the same pixels; the low three bytes of each 32-bit
        // draw fill the three channels.
        std::mt19937 rng(1);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b->ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t v = rng();
                row[4 * x] = static_cast<uint8_t>(v);
                row[4 * x + 1] = static_cast<uint8_t>(v >> 8);
                row[4 * x + 2] = static_cast<uint8_t>(v >> 16);
            }
        }
        return b;
    }();
    return *frame;
}

void BM_CopyFrame(benchmark::State& state) {
    const TBitmap& frame = MovieFrame();
    // RowBytes times Height covers the whole buffer as stored, including any row padding, so the
    // baseline moves every byte the frame holds.
    const size_t bytes = frame.RowBytes() * static_cast<size_t>(frame.Height());
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), frame.Bits(), bytes);
        // Without these the compiler could drop a copy whose result is never read.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrame);

void DepthChange(benchmark::State& state, const TBitmap& frame, PixelDepth depth) {
    NearestColorMap::ForDepth(depth);  // built once per process, outside the timing
    for (auto _ : state) {
        // Each iteration includes a full CopyFrom as well as the depth change, so the reported
        // ratios are never below the cost of one copy.
        TBitmap copy;
        copy.CopyFrom(&frame);
        copy.SetPixelDepth(depth);
        benchmark::DoNotOptimize(copy.Bits());
    }
}

void BM_MovieFrameToBits8(benchmark::State& state) {
    DepthChange(state, MovieFrame(), PixelDepth::Bits8);
}
BENCHMARK(BM_MovieFrameToBits8);
void BM_MovieFrameToBits4(benchmark::State& state) {
    DepthChange(state, MovieFrame(), PixelDepth::Bits4);
}
BENCHMARK(BM_MovieFrameToBits4);
void BM_MovieFrameToBits1(benchmark::State& state) {
    DepthChange(state, MovieFrame(), PixelDepth::Bits1);
}
BENCHMARK(BM_MovieFrameToBits1);
void BM_NoiseFrameToBits8(benchmark::State& state) {
    DepthChange(state, NoiseFrame(), PixelDepth::Bits8);
}
BENCHMARK(BM_NoiseFrameToBits8);
void BM_NoiseFrameToBits4(benchmark::State& state) {
    DepthChange(state, NoiseFrame(), PixelDepth::Bits4);
}
BENCHMARK(BM_NoiseFrameToBits4);
void BM_NoiseFrameToBits1(benchmark::State& state) {
    DepthChange(state, NoiseFrame(), PixelDepth::Bits1);
}
BENCHMARK(BM_NoiseFrameToBits1);

void BM_BuildHalftoneMap(benchmark::State& state) {
    for (auto _ : state) {
        NearestColorMap map(HalftonePalette());
        benchmark::DoNotOptimize(&map);
    }
}
// Reported in milliseconds; UnitScale in the reporter brings it back to seconds, so it still
// divides correctly by the nanosecond-scale copy.
BENCHMARK(BM_BuildHalftoneMap)->Unit(benchmark::kMillisecond);

// Collects the CPU times (on a shared machine wall time also counts the waits for a core) and
// prints them as multiples of the frame copy. With repetitions each benchmark's median is compared
// with the copy's median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                // Only iteration runs are kept, so aggregate rows added by repetitions (mean,
                // median, spread) are not counted as extra samples. Each per-iteration time is
                // scaled to seconds.
                times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime() *
                                                             UnitScale(run.time_unit));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // No ratio table when the copy benchmark was filtered out or measured zero.
        const auto reference = times_.find("BM_CopyFrame");
        if (reference == times_.end()) return;
        const double copy = Median(reference->second);
        if (copy <= 0) return;
        GetOutputStream() << "\nCPU time as a multiple of BM_CopyFrame (memcpy of the 800 x 600 x "
                             "4 byte frame), medians of "
                          << reference->second.size() << " run(s):\n";
        // std::map prints names in alphabetical order, and BM_CopyFrame itself shows 1.
        for (const auto& [name, times] : times_)
            GetOutputStream() << "  " << name << ": " << Median(times) / copy << "\n";
    }

private:
    // An even count averages the middle pair, so {1, 2, 3, 4} gives 2.5; an empty list gives 0.
    static double Median(std::vector<double> values) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        const size_t half = values.size() / 2;
        return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
    }
    static double UnitScale(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        // Seconds and any other unit fall through to a scale of 1.
        default:
            return 1.0;
        }
    }
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter replaces the default console display, so its Finalize adds the ratio table
    // after all benchmarks have run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
