#pragma once
// The sound a movie makes from a moment of its playing on: followed step by step while it plays
// (in the window or the converter) and rendered afterwards as the soundtrack of its recording.
#include "flash/swf/player.h"
#include "sound/sound_mixer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fw::sound {

class MovieSoundRecorder {
public:
    // Follows `player` from now: the sounds of the frame it shows count as started now. Nothing at
    // or after `endMs` of movie time is kept. `tickMs` is the length of one tick.
    MovieSoundRecorder(const swf::Player& player, double tickMs, long long endMs);

    // After a step of the player (a tick or a jump); `ticks` counts the ticks since loading.
    // Steps of another movie than the followed one are ignored.
    void Step(const swf::Player& player, std::uint64_t ticks);

    // Movie time of the start, in milliseconds since loading.
    long long StartMs() const { return startMs_; }
    // Where the sounds started so far have played once through; 0 when none.
    long long FirstPlaysEndMs() const;
    // The sound over [fromMs, fromMs + ms) of movie time as 44.1 kHz stereo 16-bit samples;
    // empty when the movie started none. Ends the running streams: nothing follows after it.
    std::vector<std::int16_t> Render(long long fromMs, long long ms);
    // Sounds that could not be decoded or started.
    const std::vector<std::string>& Warnings() const { return mixer_.Warnings(); }

private:
    std::shared_ptr<const swf::Movie> movie_;
    double tickMs_;
    long long startMs_;
    SoundMixer mixer_;
};

}  // namespace fw::sound
