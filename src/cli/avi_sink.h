#pragma once
#include "avi/avi_writer.h"
#include "cli/frame_sink.h"
#include "cli/output_file.h"
#include "gif/gif_image.h"
#include "recording/recording.h"

namespace fw::cli {

// Frames recorded as the window's AVI page records them (into a TGIFImage whose frame bitmaps the
// writer's Bitmaps list refers to), written by TAviWriter with the optional soundtrack.
class AviSink final : public FrameSink {
public:
    explicit AviSink(const ConvertOptions& options);
    void Append(const TBitmap& captured, const FrameSettings& settings) override;
    // Used unless a WAV file was given.
    void SetSoundtrack(std::vector<std::int16_t> samples) override;
    std::uint64_t HeldBytes() const override { return held_; }
    std::uintmax_t Commit() override;

private:
    std::uint64_t held_ = 0;
    OutputFile file_;
    TGIFImage frames_;
    TAviWriter writer_;
    Recording recording_{frames_, AviDepthItems(), &writer_};
};

}  // namespace fw::cli
