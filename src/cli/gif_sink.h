#pragma once
#include "cli/frame_sink.h"
#include "cli/output_file.h"
#include "gif/gif_image.h"

namespace fw::cli {

// Frames recorded into a TGIFImage as the window's GIF pages record them, saved as the GIF pages
// save: looping from the loop setting, gray when the depth is "GrayScale".
class GifSink final : public FrameSink {
public:
    explicit GifSink(const ConvertOptions& options);
    void Append(const TBitmap& captured, const FrameSettings& settings) override;
    std::uint64_t HeldBytes() const override { return held_; }
    std::uintmax_t Commit() override;

private:
    std::uint64_t held_ = 0;
    OutputFile file_;
    bool loop_;
    bool grayscale_;
    TGIFImage image_;
};

}  // namespace fw::cli
