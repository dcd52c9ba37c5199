#pragma once
// Sound records as read from the file: event sounds (DefineSound), the SOUNDINFO of the tags that
// start them, and the stream sound of a timeline (its head and one block per frame). The bytes
// are kept as stored; decoding belongs to the sound module.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw::swf {

enum class SoundFormat : std::uint8_t {
    PcmNative = 0,  // uncompressed, platform byte order (little-endian in practice)
    Adpcm = 1,
    Mp3 = 2,
    PcmLittleEndian = 3,
    Nellymoser16k = 4,
    Nellymoser8k = 5,
    Nellymoser = 6,
    Speex = 11,
};

// The format byte shared by DefineSound and a stream head.
struct SoundFormatInfo {
    std::uint8_t format = 0;    // SoundFormat value; others are kept as read (and not played)
    std::uint8_t rateCode = 0;  // 0 = 5512.5 Hz, 1 = 11025, 2 = 22050, 3 = 44100
    bool is16Bit = true;
    bool stereo = false;

    static SoundFormatInfo FromByte(std::uint8_t b) {
        return {static_cast<std::uint8_t>(b >> 4), static_cast<std::uint8_t>((b >> 2) & 3),
                (b & 2) != 0, (b & 1) != 0};
    }
    int Channels() const { return stereo ? 2 : 1; }
};

struct Sound {
    std::uint16_t id = 0;
    SoundFormatInfo format;
    std::uint32_t sampleCount = 0;   // per channel, as stated (may lie)
    std::vector<std::uint8_t> data;  // SoundData; for MP3 it starts with SeekSamples
};

struct SoundEnvelopePoint {
    std::uint32_t pos44 = 0;  // in 44.1 kHz samples from the in point
    std::uint16_t left = 32768;
    std::uint16_t right = 32768;
};

// SOUNDINFO.
struct SoundInfo {
    bool syncStop = false;
    bool syncNoMultiple = false;
    std::optional<std::uint32_t> inPoint;   // 44.1 kHz samples
    std::optional<std::uint32_t> outPoint;  // 44.1 kHz samples
    std::uint16_t loopCount = 1;            // total plays; 0 as stored plays once
    std::vector<SoundEnvelopePoint> envelope;
};

// StartSound (by id) and StartSound2 (by ActionScript class name).
struct StartSound {
    std::uint16_t soundId = 0;
    std::string className;  // StartSound2 only
    SoundInfo info;
};

// SoundStreamHead and SoundStreamHead2.
struct SoundStreamHead {
    SoundFormatInfo playback;       // a hint
    SoundFormatInfo stream;         // what the blocks hold
    std::uint16_t sampleCount = 0;  // average samples per channel per block
    std::int16_t latencySeek = 0;   // MP3 only, when present
};

// SoundStreamBlock: the stream's data for one frame of its timeline, as stored.
struct SoundStreamBlock {
    std::vector<std::uint8_t> data;
};

}  // namespace fw::swf
