// The shared movies with sound: their timelines start sounds, the mix is not silent, and an ADPCM
// event sound started on the first frame is FFmpeg's decoding of its data from time 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "sound/sound_mixer.h"
#include "tests/sound/ffmpeg_tool.h"

using namespace fw;
using namespace fw::soundtest;

namespace {

std::filesystem::path SharedSounds() {
    const char* shared = std::getenv("FRAMEWELD_SHARED");
    return std::filesystem::path(shared ? shared : "../../../shared") / "swf-sounds";
}

// An FLV file of one audio packet: FLV audio tags carry SWF sound data under the same format
// byte, so ffmpeg decodes the DefineSound data as it is.
Bytes FlvOf(const swf::Sound& sound) {
    Bytes flv = {'F', 'L', 'V', 1, 4, 0, 0, 0, 9, 0, 0, 0, 0};
    const auto size = static_cast<std::uint32_t>(sound.data.size() + 1);
    const std::uint8_t format =
        static_cast<std::uint8_t>((sound.format.format << 4) | (sound.format.rateCode << 2) |
                                  (sound.format.is16Bit ? 2 : 0) | (sound.format.stereo ? 1 : 0));
    const Bytes head = {8,
                        static_cast<std::uint8_t>(size >> 16),
                        static_cast<std::uint8_t>(size >> 8),
                        static_cast<std::uint8_t>(size),
                        0,
                        0,
                        0,
                        0,
                        0,
                        0,
                        0,
                        format};
    flv.insert(flv.end(), head.begin(), head.end());
    flv.insert(flv.end(), sound.data.begin(), sound.data.end());
    const std::uint32_t back = size + 11;
    for (int shift = 24; shift >= 0; shift -= 8)
        flv.push_back(static_cast<std::uint8_t>(back >> shift));
    return flv;
}

}  // namespace

TEST(SharedSounds, TimelinesStartTheirSounds) {
    const auto folder = SharedSounds();
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "the shared sound movies are not here";
    TempDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        auto movie =
            std::make_shared<const swf::Movie>(swf::ReadMovieFile(entry.path() / "test.swf"));
        const double interval = 1000.0 / movie->FrameRate();
        const std::int64_t length = sound::MsToSamples(3000);
        swf::Player player(movie);
        sound::SoundMixer mixer(movie, length);
        mixer.Step(0, player.SoundFrames());
        for (int tick = 1; tick * interval < 3000; ++tick) {
            player.Tick();
            mixer.Step(sound::MsToSamples(tick * interval), player.SoundFrames());
        }
        mixer.Finish();
        EXPECT_TRUE(mixer.Warnings().empty()) << mixer.Warnings().front();
        const sound::StereoPcm mix = mixer.Render(0, length);
        EXPECT_TRUE(std::any_of(mix.begin(), mix.end(), [](std::int16_t s) {
            return std::abs(s) > 500;
        })) << "silent";

        // A one-frame movie starting one ADPCM sound on its frame: that sound from time 0.
        if (movie->root.frames.size() != 1 || movie->sounds.size() != 1) continue;
        const swf::Sound& sound = movie->sounds.begin()->second;
        if (sound.format.format != static_cast<std::uint8_t>(swf::SoundFormat::Adpcm)) continue;
        const std::string flv = dir.File(name + ".flv");
        WriteBytes(flv, FlvOf(sound));
        const sound::StereoPcm ref = DecodeTo44k({}, flv, sound.format.Channels());
        ASSERT_FALSE(ref.empty());
        // FFmpeg decodes past the stated sample count; the resampler smears that over the last
        // few hundred samples.
        const std::size_t played = static_cast<std::size_t>(sound.sampleCount) * 44100 /
                                   static_cast<std::size_t>(sound::NominalRate(sound.format)) * 2;
        const std::size_t compare = std::min(ref.size(), played) - 1000;
        ASSERT_GT(compare, 10000u);
        const auto end = ref.begin() + static_cast<std::ptrdiff_t>(compare);
        const auto diff = std::mismatch(ref.begin(), end, mix.begin());
        EXPECT_TRUE(diff.first == end)
            << "sample " << (diff.first - ref.begin()) << " of " << compare << ": " << *diff.second
            << " instead of " << *diff.first;
    }
}
