#include "cli/avi_sink.h"

#include "app/recorder/recorder_depths.h"

#include <filesystem>
#include <stdexcept>

namespace fw::cli {

AviSink::AviSink(const ConvertOptions& options) {
    writer_.FrameTime = options.delayMs;
    writer_.FileName = options.output;
    if (!options.wav.empty()) {
        // A soundtrack that cannot be read is refused before the recording, not after it.
        std::error_code error;
        if (!std::filesystem::is_regular_file(options.wav, error))
            throw std::runtime_error("WAV file \"" + options.wav +
                                     "\" does not exist or is not a file");
        writer_.SetWavFileName(options.wav);
    }
}

void AviSink::Append(const TBitmap& captured, const FrameSettings& settings) {
    frames_.AppendFrame(captured);
    TGIFFrame& frame = *frames_.FrameAt(frames_.ActiveFrame());
    frame.SetDelayMs(static_cast<uint16_t>(settings.delayMs));
    ApplyDepthItem(*frame.FrameBitmap(), AviDepthItems(), settings.depthIndex);
    held_ += std::uint64_t(frame.FrameBitmap()->RowBytes()) * frame.FrameBitmap()->Height();
    if (writer_.Bitmaps().empty()) {
        writer_.Width = frame.FrameBitmap()->Width();
        writer_.Height = frame.FrameBitmap()->Height();
    }
    writer_.Bitmaps().push_back(frame.FrameBitmapShared());
}

void AviSink::SetSoundtrack(std::vector<std::int16_t> samples) {
    if (writer_.WavFileName().empty()) writer_.SetPcmSoundtrack(std::move(samples), 2, 44100);
}

std::uintmax_t AviSink::Commit() {
    writer_.WriteAvi();  // writes beside the target and renames; nothing is left on failure
    return std::filesystem::file_size(writer_.FileName);
}

}  // namespace fw::cli
