#include "avi/wav_reader.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include "avi/avi_file_errors.h"
#include "avi/le_bytes.h"

namespace fw {

namespace {

// A 'fmt ' payload is WAVEFORMATEX (18 bytes) plus at most 65535 bytes of codec data.
constexpr std::uint32_t MaxFormatSize = 18 + 0xFFFF;
// Real files hold a handful of chunks; walking more than this many without finding both needed
// ones means the file is made of padding.
constexpr int MaxChunksWalked = 1 << 16;

std::uint16_t U16(const std::uint8_t* p) {
    return GetLe16(p);
}
std::uint32_t U32(const std::uint8_t* p) {
    return GetLe32(p);
}
bool IdIs(const std::uint8_t* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

[[noreturn]] void Bad(const char* why) {
    throw EAviError(AVIERR_BADFORMAT, why);
}
[[noreturn]] void Short(const char* why) {
    throw EAviError(AVIERR_FILEREAD, why);
}

void ReadExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> out,
                 const char* what) {
    if (source.ReadAt(offset, out) != out.size()) Short(what);
}

// Checks the format block and fills the fields derived from it.
void DescribeFormat(WavInfo& info) {
    const std::vector<std::uint8_t>& f = info.Format;
    info.FormatTag = U16(&f[0]);
    info.Channels = U16(&f[2]);
    info.SamplesPerSec = U32(&f[4]);
    info.AvgBytesPerSec = U32(&f[8]);
    info.BlockAlign = U16(&f[12]);
    info.BitsPerSample = U16(&f[14]);
    const std::uint16_t extraSize = f.size() >= 18 ? U16(&f[16]) : 0;
    const std::size_t extraAvailable =
        f.size() >= 18 ? std::min<std::size_t>(extraSize, f.size() - 18) : 0;

    if (info.FormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // valid bits (2), channel mask (4), SubFormat GUID (16) whose first two bytes are the tag
        if (extraAvailable < 22) Bad("extensible format block too short");
        info.FormatTag = U16(&f[24]);
        if (info.FormatTag == WAVE_FORMAT_EXTENSIBLE) Bad("extensible format nested");
    }
    if (info.Channels == 0) Bad("no channels");
    if (info.SamplesPerSec == 0) Bad("sample rate 0");
    if (info.BlockAlign == 0) Bad("block align 0");

    const bool oneFramePerBlock =
        info.FormatTag == WAVE_FORMAT_PCM || info.FormatTag == WAVE_FORMAT_IEEE_FLOAT ||
        info.FormatTag == WAVE_FORMAT_ALAW || info.FormatTag == WAVE_FORMAT_MULAW;
    if (info.FormatTag == WAVE_FORMAT_PCM || info.FormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        if (info.BitsPerSample == 0 || info.BitsPerSample > 64) Bad("bits per sample out of range");
        const std::uint32_t expected = info.Channels * ((info.BitsPerSample + 7u) / 8u);
        if (info.BlockAlign != expected) Bad("block align does not match channels and bits");
    }

    if (oneFramePerBlock) {
        // Exact: one unit per sample frame. The file's average byte rate is not trusted.
        info.StreamScale = 1;
        info.StreamRate = info.SamplesPerSec;
        return;
    }
    // ADPCM formats name their samples per block right after cbSize; with it the timing is
    // exact, without it the average byte rate has to serve.
    if ((info.FormatTag == WAVE_FORMAT_IMA_ADPCM || info.FormatTag == WAVE_FORMAT_ADPCM) &&
        extraAvailable >= 2 && U16(&f[18]) != 0) {
        info.StreamScale = U16(&f[18]);
        info.StreamRate = info.SamplesPerSec;
        return;
    }
    if (info.AvgBytesPerSec == 0) Bad("average byte rate 0");
    info.StreamScale = info.BlockAlign;
    info.StreamRate = info.AvgBytesPerSec;
}

WavInfo ReadWavInfoUnchecked(const ByteSource& source) {
    const std::uint64_t size = source.Size();
    std::array<std::uint8_t, 12> head{};
    if (size < head.size() || source.ReadAt(0, head) != head.size())
        Bad("shorter than a RIFF header");
    if (!IdIs(&head[0], "RIFF") || !IdIs(&head[8], "WAVE")) Bad("not a RIFF WAVE file");
    const std::uint32_t riffSize = U32(&head[4]);
    const bool riffSizeUnset = riffSize == 0 || riffSize == 0xFFFFFFFFu;

    WavInfo info;
    bool haveFormat = false;
    bool haveData = false;
    std::uint64_t pos = head.size();
    for (int walked = 0; pos + 8 <= size && !(haveFormat && haveData); ++walked) {
        if (walked == MaxChunksWalked) Bad("too many chunks");
        std::array<std::uint8_t, 8> chunk{};
        ReadExactly(source, pos, chunk, "chunk header");
        const std::uint32_t chunkSize = U32(&chunk[4]);
        const std::uint64_t body = pos + 8;

        if (!haveFormat && IdIs(&chunk[0], "fmt ")) {
            if (chunkSize < 16) Bad("format block shorter than 16 bytes");
            if (chunkSize > MaxFormatSize) Bad("format block too long");
            if (body + chunkSize > size) Short("file ends inside the format block");
            info.Format.resize(chunkSize);
            ReadExactly(source, body, info.Format, "format block");
            haveFormat = true;
        } else if (!haveData && IdIs(&chunk[0], "data")) {
            std::uint64_t dataSize = chunkSize;
            // Writers that stream without seeking back leave the sizes unset; the data then runs
            // to the end of the file.
            if (chunkSize == 0xFFFFFFFFu || (chunkSize == 0 && riffSizeUnset))
                dataSize = size - body;
            info.DataOffset = body;
            info.DataSize = std::min(dataSize, size - body);
            haveData = true;
        }
        pos = body + chunkSize + (chunkSize & 1u);
    }
    if (!haveFormat) Bad("no format chunk");
    if (!haveData) Bad("no data chunk");
    DescribeFormat(info);
    info.DataSize -= info.DataSize % info.BlockAlign;
    return info;
}

}  // namespace

WavInfo ReadWavInfo(const ByteSource& source) {
    try {
        return ReadWavInfoUnchecked(source);
    } catch (const std::bad_alloc&) {
        throw EAviError(AVIERR_MEMORY, "out of memory");
    } catch (const std::system_error& e) {
        throw EAviError(AVIERR_FILEREAD, e.what());
    }
}

}  // namespace fw
