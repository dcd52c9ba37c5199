#include "cli/avi_sink.h"

#include "avi/avi_errors.h"
#include "avi/avi_file_errors.h"
#include "avi/byte_source.h"
#include "avi/file_handle.h"
#include "avi/wav_reader.h"
#include "cli/interruption.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace fw::cli {

namespace {

// A soundtrack that cannot be used is refused before the recording, not after it.
void CheckSoundtrack(const std::string& path) {
    const auto fail = [&](const std::string& reason) {
        throw std::runtime_error("soundtrack \"" + path + "\": " + reason);
    };
    // Non-blocking, so that a FIFO named like a WAV file cannot hang the open.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.IsOpen()) fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) fail("not a file");
    try {
        const WavInfo info = ReadWavInfo(FileByteSource(file.Get()));
        if (info.Blocks() == 0) fail("it holds no sound");
    } catch (const EAviError& e) {
        fail(std::string("not a WAV file we can use (") + e.what() + ")");
    } catch (const std::system_error& e) {
        fail(e.code().message());
    }
}

}  // namespace

AviSink::AviSink(const ConvertOptions& options) : file_(options.output) {
    writer_.FrameTime = options.delayMs;
    if (!options.wav.empty()) {
        CheckSoundtrack(options.wav);
        try {
            writer_.SetWavFileName(options.wav);
        } catch (const std::exception& e) {
            throw std::runtime_error("soundtrack \"" + options.wav + "\": " + e.what());
        }
    }
}

void AviSink::Append(const TBitmap& captured, const FrameSettings& settings) {
    recording_.Append(captured, settings);
}

void AviSink::SetSoundtrack(std::vector<std::int16_t> samples) {
    if (writer_.WavFileName().empty()) writer_.SetPcmSoundtrack(std::move(samples), 2, 44100);
}

std::uintmax_t AviSink::Commit() {
    // From here a signal removes the temporary itself: the writer has no loop to stop.
    const SavingGuard guard;
    try {
        recording_.FinishAvi(file_);
    } catch (const EAviError& e) {
        // The writer's failures to write name the file; its others (a frame, the soundtrack)
        // are told which output they stopped.
        const std::string target = "\"" + file_.Target().string() + "\"";
        if (std::string(e.what()).find(target) != std::string::npos) throw;
        throw std::runtime_error("cannot write " + target + ": " + e.what());
    }
    return file_.Commit();
}

}  // namespace fw::cli
