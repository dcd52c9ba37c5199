#pragma once
// Reads the layout of a RIFF WAVE file: its format block and where its sample bytes lie. The
// samples themselves stay in the file; the AVI writer copies them from there unchanged.
//
// Every length and count in the file is untrusted: chunk walking is bounded by the real size of
// the input, allocations are bounded by the largest legal format block, and every way the file
// can be wrong ends in EAviError with one of the codes the soundtrack messages are chosen by.
#include <cstdint>
#include <vector>

#include "avi/byte_source.h"

namespace fw {

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 0x0001;
inline constexpr std::uint16_t WAVE_FORMAT_ADPCM = 0x0002;
inline constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 0x0003;
inline constexpr std::uint16_t WAVE_FORMAT_ALAW = 0x0006;
inline constexpr std::uint16_t WAVE_FORMAT_MULAW = 0x0007;
inline constexpr std::uint16_t WAVE_FORMAT_IMA_ADPCM = 0x0011;
inline constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

struct WavInfo {
    std::vector<std::uint8_t> Format;  // the 'fmt ' payload, byte for byte
    std::uint16_t FormatTag = 0;       // for WAVEFORMATEXTENSIBLE, the tag of its SubFormat
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;  // as stored in the file
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint64_t DataOffset = 0;  // first sample byte
    std::uint64_t DataSize = 0;    // a whole number of blocks, all of them inside the file

    // How an AVI audio stream counts this sound: one unit is one block, Rate / Scale units
    // play per second.
    std::uint32_t StreamScale = 0;
    std::uint32_t StreamRate = 0;
    std::uint64_t Blocks() const { return DataSize / BlockAlign; }
};

// Throws EAviError with AVIERR_BADFORMAT for anything that is not a usable RIFF WAVE file,
// AVIERR_FILEREAD when the file ends inside a header it announces or cannot be read, and
// AVIERR_MEMORY when memory runs out.
WavInfo ReadWavInfo(const ByteSource& source);

}  // namespace fw
