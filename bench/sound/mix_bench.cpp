// Mixing one second of movie sound (44.1 kHz stereo), against a copy of the same PCM bytes in
// the same run. Prints each benchmark's CPU time as a multiple of the copy's (medians when run
// with --benchmark_repetitions).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "sound/sound_mixer.h"

namespace {

using namespace fw;

constexpr std::int64_t kSecond = sound::kOutputRate;

// One second of a 16-bit stereo tone at 44.1 kHz, as DefineSound data.
std::vector<std::uint8_t> TonePcm() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSecond) * 4);
    for (std::int64_t i = 0; i < kSecond; ++i) {
        const auto v = static_cast<std::int16_t>(12000 * std::sin(i * 0.0627));
        for (int c = 0; c < 2; ++c) {
            bytes[static_cast<std::size_t>(4 * i + 2 * c)] = static_cast<std::uint8_t>(v);
            bytes[static_cast<std::size_t>(4 * i + 2 * c + 1)] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    return bytes;
}

// A movie whose first frame starts `voices` instances of the tone (with an envelope when asked)
// or, with voices == 0, plays it as stream sound in blocks of a frame at 10 fps.
std::shared_ptr<swf::Movie> ToneMovie(int voices, bool envelope) {
    auto movie = std::make_shared<swf::Movie>();
    const swf::SoundFormatInfo format{static_cast<std::uint8_t>(swf::SoundFormat::PcmLittleEndian),
                                      3, true, true};
    const std::vector<std::uint8_t> pcm = TonePcm();
    swf::Sound& tone = movie->sounds[1];
    tone.id = 1;
    tone.format = format;
    tone.sampleCount = static_cast<std::uint32_t>(kSecond);
    tone.data = pcm;
    movie->root.frames.resize(voices > 0 ? 1 : 10);
    for (int v = 0; v < voices; ++v) {
        swf::StartSound start;
        start.soundId = 1;
        if (envelope) start.info.envelope = {{0, 0, 32768}, {22050, 32768, 0}, {44100, 0, 32768}};
        movie->root.frames[0].startSounds.push_back(start);
    }
    if (voices == 0) {
        movie->root.streamHead = swf::SoundStreamHead{format, format, 4410, 0};
        for (std::size_t f = 0; f < 10; ++f)
            movie->root.frames[f].streamBlock = swf::SoundStreamBlock{std::vector<std::uint8_t>(
                pcm.begin() + static_cast<std::ptrdiff_t>(f * 17640),
                pcm.begin() + static_cast<std::ptrdiff_t>((f + 1) * 17640))};
    }
    return movie;
}

// A mixer that has followed the movie through its frames, ready to render.
std::unique_ptr<sound::SoundMixer> Followed(const std::shared_ptr<swf::Movie>& movie) {
    auto mixer = std::make_unique<sound::SoundMixer>(movie, 2 * kSecond);
    for (std::size_t f = 0; f < movie->root.frames.size(); ++f) {
        const swf::SoundFrameEntry entry{1, &movie->root, static_cast<int>(f)};
        mixer->Step(static_cast<std::int64_t>(f) * kSecond / 10, {&entry, 1});
    }
    mixer->Finish();
    return mixer;
}

void BM_CopyPcm(benchmark::State& state) {
    const std::vector<std::uint8_t> pcm = TonePcm();
    std::vector<std::uint8_t> out(pcm.size());
    for (auto _ : state) {
        std::memcpy(out.data(), pcm.data(), pcm.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPcm);

void RenderSecond(benchmark::State& state, int voices, bool envelope) {
    const auto movie = ToneMovie(voices, envelope);
    const auto mixer = Followed(movie);
    for (auto _ : state) {
        sound::StereoPcm mix = mixer->Render(0, kSecond);
        benchmark::DoNotOptimize(mix.data());
    }
}

void BM_MixOneEventSound(benchmark::State& state) {
    RenderSecond(state, 1, false);
}
BENCHMARK(BM_MixOneEventSound);

void BM_MixFourEventSoundsWithEnvelopes(benchmark::State& state) {
    RenderSecond(state, 4, true);
}
BENCHMARK(BM_MixFourEventSoundsWithEnvelopes);

void BM_MixStreamSound(benchmark::State& state) {
    RenderSecond(state, 0, false);
}
BENCHMARK(BM_MixStreamSound);

// Following the frames with decoding included, then rendering: the whole cost of a second of
// stream sound.
void BM_FollowDecodeAndMixStream(benchmark::State& state) {
    const auto movie = ToneMovie(0, false);
    for (auto _ : state) {
        const auto mixer = Followed(movie);
        sound::StereoPcm mix = mixer->Render(0, kSecond);
        benchmark::DoNotOptimize(mix.data());
    }
}
BENCHMARK(BM_FollowDecodeAndMixStream);

// Collects the CPU times and prints them as multiples of the PCM copy.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto reference = times_.find("BM_CopyPcm");
        if (reference == times_.end()) return;
        const double copy = Median(reference->second);
        if (copy <= 0) return;
        GetOutputStream() << "\nCPU time as a multiple of BM_CopyPcm (memcpy of one second of "
                             "44.1 kHz stereo 16-bit PCM), medians:\n";
        for (const auto& [name, times] : times_)
            GetOutputStream() << "  " << name << ": " << Median(times) / copy << "\n";
    }

private:
    static double Median(std::vector<double> values) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        const std::size_t half = values.size() / 2;
        return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
    }
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
