#pragma once
// The sound of a file FFmpeg reads (a WAV soundtrack, a video's own audio) as 16-bit samples.

#include <cstdint>
#include <string>
#include <vector>

namespace fw::cli {

struct DecodedSound {
    std::vector<std::int16_t> samples;  // interleaved
    int channels = 0;
    int rate = 0;
};

struct SoundRequest {
    int rate = 0;      // 0: the file's own
    int channels = 0;  // 0: the file's own, mono or stereo
    long long fromMs = 0;
    long long ms = -1;  // -1: to the end; else exactly so long, silence after the sound's end
    std::uint64_t limit = 1ULL << 30;  // bytes of samples at most
    bool required = true;              // false: a file without sound gives an empty result
};

// Throws std::runtime_error "<what> \"PATH\": reason" when the sound cannot be read or is longer
// than the limit.
DecodedSound DecodeSoundFile(const std::string& path, const SoundRequest& request,
                             const std::string& what);

}  // namespace fw::cli
