/*
 * Turns a script's sound transform into a 2x2 channel gain matrix, chains such matrices from a
 * clip out to the movie, and looks up exported library sounds by name. ScriptSounds keeps one
 * transform per owner serial and a per-step queue of starts and stops. Start copies the owner's
 * and the movie's transforms at the moment of the call, so a later SetTransform does not change
 * events already queued. Events pile up until ClearEvents, and both the map and the queue drop
 * additions silently once their caps are reached.
 */
#include "flash/swf/script_sounds.h"

#include <algorithm>

namespace fw::swf {

namespace {

// Clips with a transform of their own, and starts and stops per step, a script may make.
constexpr std::size_t kMaxTransforms = 100000;
constexpr std::size_t kMaxEventsPerStep = 4096;

// Only A-Z are folded, so bytes outside ASCII must match exactly.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

double SoundDurationMs(const Sound& sound) {
    static constexpr double kRates[] = {5512.5, 11025, 22050, 44100};
    // The mask keeps the index in 0..3; for example 44100 samples at rate code 3 give 1000 ms, and
    // a zero sample count gives 0.
    return sound.sampleCount * 1000.0 / kRates[sound.format.rateCode & 3];
}

std::optional<avm1::LibrarySound> FindExportedSound(const Movie& movie, std::string_view name) {
    // Walking backwards makes the later export win, and the first name match ends the search even
    // when it names a non-sound, so an earlier export of that name is never tried.
    for (auto it = movie.exports.rbegin(); it != movie.exports.rend(); ++it) {
        if (!SameIgnoringAsciiCase(it->first, name)) continue;
        const Sound* sound = movie.FindSound(it->second);
        if (!sound) return std::nullopt;
        return avm1::LibrarySound{sound->id, SoundDurationMs(*sound)};
    }
    return std::nullopt;
}

SoundGains GainsOf(const avm1::SoundTransform& t) {
    // A script may give any integer; the player keeps levels within ten times full.
    auto level = [](std::int32_t percent) { return std::clamp(percent, -1000, 1000) / 100.0; };
    const double volume = level(t.volume);
    return {volume * level(t.ll), volume * level(t.lr), volume * level(t.rl), volume * level(t.rr)};
}

// This is the 2x2 product outer times inner over rows (ll lr) and (rl rr); a unity inner returns
// outer unchanged.
SoundGains Through(const SoundGains& outer, const SoundGains& inner) {
    return {outer.ll * inner.ll + outer.lr * inner.rl, outer.ll * inner.lr + outer.lr * inner.rr,
            outer.rl * inner.ll + outer.rr * inner.rl, outer.rl * inner.lr + outer.rr * inner.rr};
}

const avm1::SoundTransform* ScriptSounds::Find(std::uint64_t owner) const {
    auto it = transforms_.find(owner);
    return it == transforms_.end() ? nullptr : &it->second;
}

avm1::SoundTransform ScriptSounds::Transform(std::uint64_t owner) const {
    auto it = transforms_.find(owner);
    return it == transforms_.end() ? avm1::SoundTransform{} : it->second;
}

void ScriptSounds::SetTransform(std::uint64_t owner, const avm1::SoundTransform& t) {
    // At the cap an existing owner is still updated, but a new one is dropped and the revision
    // does not rise.
    if (transforms_.size() >= kMaxTransforms && !transforms_.contains(owner)) return;
    transforms_[owner] = t;
    ++revision_;
}

void ScriptSounds::Start(std::uint64_t owner, std::uint16_t id, double offsetMs, int loops) {
    // Past 4096 events in a step, starts are dropped until ClearEvents.
    if (events_.size() >= kMaxEventsPerStep) return;
    ScriptSoundEvent e;
    e.owner = owner;
    e.soundId = id;
    e.offsetMs = offsetMs;
    e.loops = loops;
    e.transform = Transform(owner);
    // Owner 0 is the movie, so its transform is captured alongside the clip's own.
    e.movieTransform = Transform(0);
    events_.push_back(e);
}

void ScriptSounds::Stop(std::uint64_t owner, std::uint16_t id) {
    if (events_.size() >= kMaxEventsPerStep) return;
    ScriptSoundEvent e;
    e.kind = ScriptSoundEvent::Kind::Stop;
    e.owner = owner;
    e.soundId = id;
    // Stop events carry default transforms because only starts use them.
    events_.push_back(e);
}

}  // namespace fw::swf
