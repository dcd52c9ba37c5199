// Any byte string as a video file, played the way the converter plays an AVI: opened through
// FFmpeg, its pictures advanced and drawn, a seek, and its sound decoded. A file that cannot be
// played must be refused with an error; one that can plays without a crash, leak or unbounded
// memory. FFmpeg itself is not instrumented: this covers our side of it.
#include <QGuiApplication>
#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/frame_source.h"
#include "platform/exceptions.h"

namespace {

// FFmpeg reads from a path, as the players give it one: each input is written to this file.
class InputFile {
public:
    InputFile()
        : path_(std::filesystem::temp_directory_path() /
                ("fuzz_avi_player_" + std::to_string(getpid()) + ".avi")) {}
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::string Write(const std::uint8_t* data, std::size_t size) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
        return path_.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InputFile file;
    const std::string path = file.Write(data, size);
    std::unique_ptr<fw::cli::FrameSource> source;
    try {
        source = fw::cli::OpenSource(fw::cli::SourceKind::Avi, path);
    } catch (const fw::Exception&) {
        return 0;
    } catch (const std::runtime_error&) {
        return 0;
    }
    const QSize natural = source->NaturalSize();
    if (natural.width() < 1 || natural.height() < 1) std::abort();
    const long long length = source->LengthMs();
    const int step = static_cast<int>(std::clamp(source->FrameIntervalMs(), 1.0, 1000.0));
    const QSize panel(32, 24);
    // A bounded stretch from the start, then a few pictures from the middle.
    source->PlayFrom(0);
    for (int i = 0; i < 8 && source->Playing(); ++i) {
        source->Advance(step);
        if (source->Picture(panel).size() != panel) std::abort();
    }
    source->PlayFrom(std::max(0LL, length / 2));
    for (int i = 0; i < 2 && source->Playing(); ++i) {
        source->Advance(step);
        if (source->Picture(panel).size() != panel) std::abort();
    }
    try {
        source->RecordedSound(0, 200);
    } catch (const std::runtime_error&) {}
    return 0;
}
