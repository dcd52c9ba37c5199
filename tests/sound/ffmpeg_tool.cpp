/*
 * Runs the ffmpeg command-line program as a child process, and moves raw bytes and 16-bit samples
 * between files and memory inside a temporary folder that TempDir creates and deletes. DecodeTo44k
 * joins these parts: it builds an ffmpeg command that writes raw s16le output beside the input,
 * runs it through Ffmpeg, reads the samples back with ReadS16 and doubles mono onto two channels.
 */
#include "tests/sound/ffmpeg_tool.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

extern char** environ;

namespace fw::soundtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fw-sound-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then names the folder it created.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> all{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must stay alive and unchanged until the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A crash, a signal or a nonzero exit code all count as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::int16_t> ReadS16(const std::string& path) {
    const Bytes b = ReadBytes(path);
    std::vector<std::int16_t> s(b.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    return s;
}

std::vector<std::int16_t> DecodeTo44k(const std::vector<std::string>& inputOptions,
                                      const std::string& input, int channels, bool fiveKilohertz) {
    const std::string out = input + ".44k.raw";
    std::vector<std::string> args = inputOptions;
    args.insert(args.end(),
                {"-i", input, "-ac", std::to_string(channels), "-ar",
                 fiveKilohertz ? "88200" : "44100", "-f", "s16le", "-c:a", "pcm_s16le", out});
    if (!Ffmpeg(args)) return {};
    std::vector<std::int16_t> s = ReadS16(out);
    if (channels == 1) {
        std::vector<std::int16_t> stereo(s.size() * 2);
        // Each mono sample fills both channels: a, b becomes a, a, b, b.
        for (std::size_t i = 0; i < s.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = s[i];
        return stereo;
    }
    return s;
}

}  // namespace fw::soundtest
