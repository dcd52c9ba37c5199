#pragma once
// The ffmpeg command line as an independent maker and decoder of test sounds, and a private
// temporary folder for its files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fw::soundtest {

using Bytes = std::vector<std::uint8_t>;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Runs `ffmpeg -v error -y ARGS`; true when it succeeded.
bool Ffmpeg(const std::vector<std::string>& args);

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);

// 16-bit little-endian samples of a raw file.
std::vector<std::int16_t> ReadS16(const std::string& path);

// FFmpeg's decoding of `input` (with the given input options) resampled to 44.1 kHz, 16-bit, with
// mono doubled onto two channels, as the mixer plays it. `fiveKilohertz` resamples by exactly 8
// (5512.5 Hz, which FFmpeg cannot name). Empty on failure.
std::vector<std::int16_t> DecodeTo44k(const std::vector<std::string>& inputOptions,
                                      const std::string& input, int channels,
                                      bool fiveKilohertz = false);

}  // namespace fw::soundtest
