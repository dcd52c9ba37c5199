/*
 * Provides the fixtures behind the AVI writer's tests: a scratch directory that redirects TMPDIR
 * while it lives, small file helpers, builders that assemble WAV files byte by byte in
 * little-endian order, and wrappers that run shell commands such as ffprobe and ffmpeg and parse
 * what they print. The WAV builders stack: Le16, Le32 and Concat make fields, WaveFormat and
 * ExtensiblePcmFormat make format blocks from them, and RiffWave wraps named chunks into a whole
 * file. Run, RunCapturingErrors, ProbeStreams and DecodeAll all go through popen, so commands are
 * shell strings and file names must pass through Quote first. A ScratchDir has to outlive every
 * call that relies on TMPDIR, because its destructor puts the old value back.
 */
#include "tests/avi/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fw::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    // mkdtemp replaces the trailing six X characters in place, so the pattern has to live in a
    // writable buffer such as this string.
    std::string pattern = (fs::temp_directory_path() / "fw-avi-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Records whether TMPDIR was set at all, so the destructor can tell restoring an old value
    // apart from unsetting it.
    if (const char* old = std::getenv("TMPDIR")) {
        hadTmpdir_ = true;
        oldTmpdir_ = old;
    }
    ::setenv("TMPDIR", path_.c_str(), 1);
}

ScratchDir::~ScratchDir() {
    // TMPDIR is restored before the directory is removed, so nothing that runs later is pointed at
    // a path that no longer exists.
    if (hadTmpdir_)
        ::setenv("TMPDIR", oldTmpdir_.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::error_code ec;
    // Gives the owner full rights back first, so remove_all can descend into directories a test
    // made unreadable or unwritable; errors go into ec so the destructor does not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked only after the write, which catches a failed open as well as a
    // failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // istreambuf_iterator copies every byte, whitespace included; an empty file yields an empty
    // Bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling symlink still counts as existing; on
    // error it yields a status for which exists() is false.
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path))
        names.push_back(e.path().filename().string());
    // Sorted so that listings can be compared regardless of the order the directory iterator
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

// Low byte first: 0x1234 gives {0x34, 0x12}.
Bytes Le16(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}
Bytes Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes RiffWave(const std::vector<RiffChunk>& chunks) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const RiffChunk& c : chunks) {
        body.insert(body.end(), c.Id.begin(), c.Id.end());
        Bytes size = Le32(static_cast<std::uint32_t>(c.Data.size()));
        body.insert(body.end(), size.begin(), size.end());
        body.insert(body.end(), c.Data.begin(), c.Data.end());
        // Odd payloads get one zero pad byte, which the chunk's own size field leaves out but the
        // RIFF size includes.
        if (c.Data.size() % 2) body.push_back(0);
    }
    // The RIFF size counts everything after its own field. For a 16-byte fmt chunk and 1001 data
    // bytes it is 4 + (8 + 16) + (8 + 1001 + 1) = 1038.
    return Concat({Bytes{'R', 'I', 'F', 'F'}, Le32(static_cast<std::uint32_t>(body.size())), body});
}

Bytes WaveFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avg,
                 std::uint16_t align, std::uint16_t bits, bool withCbSize, const Bytes& extra) {
    Bytes f = Concat({Le16(tag), Le16(channels), Le32(rate), Le32(avg), Le16(align), Le16(bits)});
    // cbSize holds the length of extra, so the block is 18 + extra.size() bytes.
    if (withCbSize) f = Concat({f, Le16(static_cast<std::uint16_t>(extra.size())), extra});
    return f;
}

Bytes ExtensiblePcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    // Bytes per frame: 2 channels of 24 bits give 2 × 3 = 6, and at 48000 Hz the average byte rate
    // passed below is 288000.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * (bits / 8));
    // KSDATAFORMAT_SUBTYPE_PCM 00000001-0000-0010-8000-00aa00389b71
    const Bytes guid{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // Mono gets one bit, stereo two bits, and any other count a mask with the low six bits set.
    const std::uint32_t mask = channels == 1 ? 0x4 : channels == 2 ? 0x3 : 0x3F;
    // The extension is valid bits (2) + channel mask (4) + subformat (16) = 22 bytes, so with the
    // 18-byte base the block is 40 bytes.
    return WaveFormat(0xFFFE, channels, rate, rate * align, align, bits, true,
                      Concat({Le16(bits), Le32(mask), guid}));
}

Bytes Pattern(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    // The seed is multiplied and offset before the xorshift steps, so consecutive small seeds
    // start far apart and seed 0 still starts from a nonzero state.
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Takes bits 7 to 14 of the state rather than its lowest byte.
        b = static_cast<std::uint8_t>(x >> 7);
    }
    return out;
}

Bytes ImaAdpcmData(std::size_t blocks, std::uint16_t align, std::uint16_t channels) {
    Bytes out;
    for (std::size_t b = 0; b < blocks; ++b) {
        // Each block is seeded by its own index, so blocks differ from each other.
        Bytes block = Pattern(align, static_cast<std::uint32_t>(b + 7));
        for (std::uint16_t c = 0; c < channels; ++c) {
            // Each channel has a 4-byte header at the start of the block: bytes 0 and 1 keep the
            // pattern as the predictor, byte 2 is a step index kept below 60, and byte 3 is
            // zeroed. This needs align to be at least 4 × channels.
            block[4 * c + 2] = static_cast<std::uint8_t>((b + c) % 60);  // step index 0..88
            block[4 * c + 3] = 0;
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

CommandResult Run(const std::string& command) {
    CommandResult r;
    // Standard error is discarded, so Out holds only what the command wrote to standard output.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    // If popen fails, the result keeps Status -1 and an empty Out.
    if (pipe == nullptr) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.Out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    // A command ended by a signal rather than a normal exit reports -1.
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool HaveTool(const std::string& name) {
    // command -v exits with 0 only when the name resolves; its output is discarded.
    return Run("command -v " + name + " >/dev/null").Status == 0;
}

CommandResult RunCapturingErrors(const std::string& command) {
    CommandResult r;
    // Unlike Run, this merges standard error into the captured output.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.Out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<StreamFields> ProbeStreams(const std::string& file) {
    // -show_streams prints a [STREAM] block of key=value lines for each stream, and -count_packets
    // adds nb_read_packets to each block.
    const CommandResult r = Run("ffprobe -v error -count_packets -show_streams " + Quote(file));
    std::vector<StreamFields> streams;
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);) {
        // Each [STREAM] line starts a new map. Lines before the first one are skipped by the empty
        // check, and the split is at the first '=' so values may contain '='.
        if (line == "[STREAM]") streams.emplace_back();
        const auto eq = line.find('=');
        if (eq != std::string::npos && !streams.empty())
            streams.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return streams;
}

DecodeReport DecodeAll(const std::string& file, bool hasVideo) {
    const std::string decoded = file + ".decoded.md5", copied = file + ".copied.md5";
    // A single ffmpeg pass writes two MD5 files: one of the decoded audio and one of the audio
    // packets copied unchanged. When hasVideo is set, the video is decoded to the null muxer as
    // well, so its decode errors also show up in the output.
    const CommandResult r = RunCapturingErrors(
        "ffmpeg -nostdin -v error -y -i " + Quote(file) + " -map 0:a -f md5 " + Quote(decoded) +
        " -map 0:a -c copy -f md5 " + Quote(copied) + (hasVideo ? " -map 0:v -f null -" : ""));
    DecodeReport report;
    // A nonzero exit adds a prefix, so Errors is not empty even when ffmpeg printed nothing.
    report.Errors = r.Status == 0 ? r.Out : "ffmpeg failed: " + r.Out;
    // Both MD5 fields stay empty when ffmpeg did not write the decoded checksum file.
    if (FileExists(decoded)) {
        const Bytes d = ReadFile(decoded), c = ReadFile(copied);
        report.DecodedAudioMd5.assign(d.begin(), d.end());
        report.CopiedAudioMd5.assign(c.begin(), c.end());
    }
    return report;
}

}  // namespace fw::test
