#pragma once
// Decoding of SWF sound data with FFmpeg's decoders into the mixer's format: 44.1 kHz, stereo,
// signed 16-bit, interleaved. Mono sound plays at full level on both channels. Damaged data is
// skipped (what decodes is kept) and noted as a warning; nothing here throws for bad data.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flash/swf/sound.h"

namespace fw::sound {

inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;

// Interleaved left/right samples at kOutputRate.
using StereoPcm = std::vector<std::int16_t>;

// The longest sound one decoder gives, in output sample frames; the rest is dropped.
inline constexpr std::int64_t kMaxDecodedFrames = std::int64_t{kOutputRate} * 60 * 10;

// One run of packets of one format: a DefineSound's data, or the blocks of a stream in order.
// The resampler runs on across packets, so a stream comes out without seams.
class SoundDecoder {
public:
    // An unplayable format (G.711, AAC, unknown codes) gives a decoder that yields nothing.
    explicit SoundDecoder(const swf::SoundFormatInfo& format);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    bool Playable() const;
    // Drops the next `count` decoded samples (per channel, at the sound's own rate).
    void Skip(std::int64_t count);
    // Stops decoding after `count` more samples per channel at the sound's own rate.
    void Limit(std::int64_t count);
    // Decodes a packet's worth of data; MP3 data is cut into its frames here. Appends to `out`.
    void Decode(std::span<const std::uint8_t> data, StereoPcm& out);
    // End of the data: what the decoder and the resampler still hold.
    void Finish(StereoPcm& out);

    // Descriptions of data that could not be decoded (bounded).
    const std::vector<std::string>& Warnings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A DefineSound decoded whole: its playable part (MP3 SeekSamples dropped, no more than the stated
// sample count). Warnings go to `warnings` when given.
StereoPcm DecodeEventSound(const swf::Sound& sound, std::vector<std::string>* warnings = nullptr);

// The sample rate a format byte stands for; 5512 for the 5.5 kHz code (really 5512.5).
int NominalRate(const swf::SoundFormatInfo& format);

// Length in bytes of the MPEG audio frame whose header starts at `p` (4 bytes readable), or 0
// when there is no Layer III header there.
std::size_t MpegFrameLength(const std::uint8_t* p);

}  // namespace fw::sound
