/*
 * Turns the player's ticks into the mixer's sample clock and back. A tick count times tickMs gives
 * the mixer's sample time, and its results are turned back into milliseconds.
 */
#include "sound/movie_sound_recorder.h"

#include <cmath>

namespace fw::sound {

MovieSoundRecorder::MovieSoundRecorder(const swf::Player& player, double tickMs, long long endMs)
    : movie_(player.SharedMovie()), tickMs_(tickMs),
      startMs_(std::llround(static_cast<double>(player.Ticks()) * tickMs)),
      mixer_(movie_, MsToSamples(static_cast<double>(endMs))) {
    // Stepping once at the current tick makes the shown frame's sounds start at the recording's
    // start.
    mixer_.Step(MsToSamples(static_cast<double>(player.Ticks()) * tickMs_), player);
}

void MovieSoundRecorder::Step(const swf::Player& player, std::uint64_t ticks) {
    if (&player.GetMovie() != movie_.get()) return;
    mixer_.Step(MsToSamples(static_cast<double>(ticks) * tickMs_), player);
}

long long MovieSoundRecorder::FirstPlaysEndMs() const {
    // Rounded up: 44101 samples give 1001 ms.
    return static_cast<long long>(
        std::ceil(static_cast<double>(mixer_.FirstPlaysEnd()) * 1000.0 / kOutputRate));
}

std::vector<std::int16_t> MovieSoundRecorder::Render(long long fromMs, long long ms) {
    mixer_.Finish();
    if (mixer_.Silent()) return {};
    return mixer_.Render(MsToSamples(static_cast<double>(fromMs)),
                         MsToSamples(static_cast<double>(ms)));
}

}  // namespace fw::sound
