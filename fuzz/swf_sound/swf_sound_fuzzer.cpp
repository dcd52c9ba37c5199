// Any byte string read as an SWF file: its sound tags go through the reader, the player's steps
// and the mixer to FFmpeg's decoders, and a stretch of the mix is rendered.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "flash/swf/error.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "sound/sound_mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<const fw::swf::Movie> movie;
    try {
        movie = std::make_shared<const fw::swf::Movie>(
            fw::swf::ReadMovie(std::span<const std::uint8_t>(data, size)));
    } catch (const fw::swf::SwfError&) {
        return 0;
    }
    constexpr std::int64_t kTick = 4410;  // 10 fps
    constexpr int kTicks = 6;
    fw::swf::Player player(movie);
    fw::sound::SoundMixer mixer(movie, kTick * (kTicks + 4));
    mixer.Step(0, player.SoundFrames());
    for (int i = 1; i <= kTicks; ++i) {
        player.Tick();
        mixer.Step(i * kTick, player.SoundFrames());
    }
    player.GotoFrame(0);
    mixer.Step(kTicks * kTick, player.SoundFrames());
    mixer.Finish();
    volatile std::int64_t sum = 0;
    for (std::int16_t s : mixer.Render(0, kTick * (kTicks + 4))) sum = sum + s;
    return 0;
}
