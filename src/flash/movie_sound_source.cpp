#include "flash/movie_sound_source.h"

#include <algorithm>
#include <limits>
#include <variant>

namespace fw {

namespace {
// Nothing played live is ever cut off by the mixer's end.
constexpr sound::SampleTime kNoEnd = std::numeric_limits<sound::SampleTime>::max() / 4;
// Sound this far behind what was rendered is let go, in pieces of this size.
constexpr std::int64_t kForgetFrames = sound::kOutputRate * 2;
}  // namespace

MovieSoundSource::MovieSoundSource(const swf::Player& player, double tickMs)
    : tickMs_(tickMs), mixer_(player.SharedMovie(), kNoEnd) {
    Step(player);
}

bool MovieSoundSource::MovieHasSound(const swf::Movie& movie) {
    if (!movie.sounds.empty() || movie.root.streamHead) return true;
    return std::any_of(movie.dictionary.begin(), movie.dictionary.end(), [](const auto& entry) {
        const auto* sprite = std::get_if<swf::Sprite>(&entry.second);
        return sprite && sprite->timeline.streamHead;
    });
}

void MovieSoundSource::Step(const swf::Player& player) {
    now_ = sound::MsToSamples(static_cast<double>(player.Ticks()) * tickMs_);
    mixer_.Step(now_, player);
}

void MovieSoundSource::Render(std::int64_t from, std::span<std::int16_t> out) {
    const auto count = static_cast<std::int64_t>(out.size() / audio::kChannels);
    const sound::StereoPcm mix = mixer_.Render(from, count);
    std::copy(mix.begin(), mix.end(), out.begin());
    // The output only moves on (a seek starts at the newest step), so what lies before is done.
    if (from - forgotten_ > kForgetFrames) {
        mixer_.Forget(from);
        forgotten_ = from;
    }
}

}  // namespace fw
