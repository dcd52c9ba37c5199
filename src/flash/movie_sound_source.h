#pragma once
// The sound of a movie as the Flash control plays it: the mixer of src/sound follows the player's
// steps, and the audio output renders from it in movie time (the ticks since loading), no further
// than the steps taken so far.
#include <cstdint>
#include <memory>
#include <span>

#include "audio/audio_sink.h"
#include "flash/swf/player.h"
#include "sound/sound_mixer.h"

namespace fw {

class MovieSoundSource final : public audio::SoundSource {
public:
    // Follows `player` from its current step; `tickMs` is the length of one tick.
    MovieSoundSource(const swf::Player& player, double tickMs);

    // True when the movie defines sounds or a stream sound: others need no output at all.
    static bool MovieHasSound(const swf::Movie& movie);

    // After a step of the player (a tick or a jump).
    void Step(const swf::Player& player);
    // The sample frame of the player's current step.
    std::int64_t Now() const { return now_; }

    void Render(std::int64_t from, std::span<std::int16_t> out) override;
    std::int64_t KnownUntil() const override { return now_; }

private:
    double tickMs_;
    sound::SoundMixer mixer_;
    std::int64_t now_ = 0;
    std::int64_t forgotten_ = 0;
};

}  // namespace fw
