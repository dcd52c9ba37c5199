#pragma once
// Helpers for the AVI writer's tests: a private temporary folder per test, WAV files built
// byte by byte, and the independent readers (ffprobe, ffmpeg) run as child processes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fw::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh directory, removed with everything in it at the end. TMPDIR points into it while the
// test runs, so whatever a test puts in the temporary folder shows there.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string oldTmpdir_;
    bool hadTmpdir_ = false;
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
std::vector<std::string> ListDir(const std::string& path);

// --- WAV files ---
struct RiffChunk {
    std::string Id;
    Bytes Data;
};
Bytes Le16(std::uint16_t v);
Bytes Le32(std::uint32_t v);
Bytes Concat(std::initializer_list<Bytes> parts);
// "RIFF" size "WAVE" and the chunks, each padded to an even length.
Bytes RiffWave(const std::vector<RiffChunk>& chunks);
// A WAVEFORMATEX of 16 bytes, or 18 + extra.size() with cbSize when withCbSize.
Bytes WaveFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avg,
                 std::uint16_t align, std::uint16_t bits, bool withCbSize = false,
                 const Bytes& extra = {});
// WAVEFORMATEXTENSIBLE (40 bytes) for PCM.
Bytes ExtensiblePcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// Deterministic bytes that are not all alike.
Bytes Pattern(std::size_t n, std::uint32_t seed);
// IMA ADPCM blocks with valid block headers and patterned nibbles.
Bytes ImaAdpcmData(std::size_t blocks, std::uint16_t align, std::uint16_t channels);

// --- independent readers ---
struct CommandResult {
    int Status = -1;
    std::string Out;
};
CommandResult Run(const std::string& command);
std::string Quote(const std::string& s);
bool HaveTool(const std::string& name);
// Runs a command with its standard error captured too.
CommandResult RunCapturingErrors(const std::string& command);
// ffprobe's key=value fields of each stream ("codec_type", "codec_name", "width", ...), in
// stream order, with packets counted (nb_read_packets).
using StreamFields = std::map<std::string, std::string>;
std::vector<StreamFields> ProbeStreams(const std::string& file);
// One ffmpeg pass over a file: MD5 of its decoded audio and of its audio packets as stored,
// and whatever ffmpeg reports while decoding every stream (empty when the file is sound).
struct DecodeReport {
    std::string DecodedAudioMd5;
    std::string CopiedAudioMd5;
    std::string Errors;
};
DecodeReport DecodeAll(const std::string& file, bool hasVideo);

#define FW_REQUIRE_FFMPEG()                                                                        \
    do {                                                                                           \
        if (!::fw::test::HaveTool("ffprobe") || !::fw::test::HaveTool("ffmpeg"))                   \
            GTEST_SKIP() << "ffmpeg/ffprobe not installed";                                        \
    } while (0)

}  // namespace fw::test
