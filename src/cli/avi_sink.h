#pragma once
#include "avi/avi_writer.h"
#include "cli/frame_sink.h"
#include "platform/atomic_output_file.h"
#include "recording/recording.h"

namespace fw::cli {

// Frames recorded at the depth the window's AVI page records them, given to TAviWriter as they
// arrive (kept as the file will hold them, deflated) and written with the optional soundtrack.
class AviSink final : public FrameSink {
public:
    explicit AviSink(const ConvertOptions& options);
    void Append(const TBitmap& captured, const FrameSettings& settings) override;
    // Used unless a WAV file was given.
    void SetSoundtrack(std::vector<std::int16_t> samples) override;
    std::uint64_t HeldBytes() const override { return writer_.PackedBytes(); }
    std::uintmax_t Commit() override;

private:
    AtomicOutputFile file_;
    TAviWriter writer_;
    Recording recording_{writer_, AviDepthItems()};
};

}  // namespace fw::cli
