#pragma once
// Where the players' sound goes: the audio device, or in tests a sink that only counts and keeps
// what it is given. Samples are 44.1 kHz, stereo, signed 16-bit, interleaved.
#include <climits>
#include <cstdint>
#include <span>

namespace fw::audio {

inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // True for a sink that plays in real time and keeps its own clock (a device): a player then
    // takes its time from the sound played. Other sinks take exactly the time the player moved.
    virtual bool Live() const = 0;
    // Sample frames the sink takes now without waiting.
    virtual std::int64_t FreeFrames() const = 0;
    // Takes interleaved stereo samples; returns how many frames it took.
    virtual std::int64_t Write(std::span<const std::int16_t> samples) = 0;
    // Sample frames played since the last Reset (a live sink), or taken (any other).
    virtual std::int64_t PlayedFrames() const = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // Drops what is buffered and counts played frames from 0 again.
    virtual void Reset() = 0;
};

// The sound a player makes, rendered on demand.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Fills `out` (interleaved stereo) with the sound from sample frame `from` on; silence where
    // there is none.
    virtual void Render(std::int64_t from, std::span<std::int16_t> out) = 0;
    // How far the sound is known: samples at or after it may still change (the movie has not been
    // played that far). Unlimited by default.
    virtual std::int64_t KnownUntil() const { return INT64_MAX; }
};

}  // namespace fw::audio
