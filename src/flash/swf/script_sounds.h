#pragma once
// What scripts do with sound (the Sound class): the transforms they give clips and the whole
// movie, and the library sounds they start and stop, listed per step for the sound mixer.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "flash/avm1/host.h"
#include "flash/swf/movie.h"

namespace fw::swf {

struct ScriptSoundEvent {
    enum class Kind : std::uint8_t { Start, Stop };
    Kind kind = Kind::Start;
    std::uint64_t owner = 0;         // serial of the clip the Sound object speaks for; 0: the movie
    std::uint16_t soundId = 0;       // Stop: 0 stops the owner's sounds, or every sound for owner 0
    double offsetMs = 0;             // Start: where in the sound to begin
    int loops = 1;                   // Start: plays in all
    avm1::SoundTransform transform;  // Start: of the owner, and of the movie when owner is 0
    avm1::SoundTransform movieTransform;
};

// How a sound's channels reach the output: left from left and right, right from right and left.
struct SoundGains {
    double ll = 1, lr = 0, rl = 0, rr = 1;
    bool operator==(const SoundGains&) const = default;
    bool Unity() const { return *this == SoundGains{}; }
};

// The gains of a script's transform: its volume over its channel levels (percentages).
SoundGains GainsOf(const avm1::SoundTransform& t);
// `inner` heard through `outer` (a clip's transform inside its parent's, or the movie's).
SoundGains Through(const SoundGains& outer, const SoundGains& inner);

// Length of a library sound by its stated sample count and rate.
double SoundDurationMs(const Sound& sound);
// The sound exported under a name (ASCII case ignored; a name exported twice names the later
// character), when that character is a sound.
std::optional<avm1::LibrarySound> FindExportedSound(const Movie& movie, std::string_view name);

class ScriptSounds {
public:
    avm1::SoundTransform Transform(std::uint64_t owner) const;
    // The owner's own transform, or null when scripts gave it none.
    const avm1::SoundTransform* Find(std::uint64_t owner) const;
    // Rises with every transform a script sets, so listeners can tell nothing changed.
    std::uint64_t Revision() const { return revision_; }
    void SetTransform(std::uint64_t owner, const avm1::SoundTransform& t);
    void Start(std::uint64_t owner, std::uint16_t id, double offsetMs, int loops);
    void Stop(std::uint64_t owner, std::uint16_t id);
    // Starts and stops of the current step, in order.
    const std::vector<ScriptSoundEvent>& Events() const { return events_; }
    void ClearEvents() { events_.clear(); }

private:
    std::unordered_map<std::uint64_t, avm1::SoundTransform> transforms_;
    std::vector<ScriptSoundEvent> events_;
    std::uint64_t revision_ = 0;
};

}  // namespace fw::swf
