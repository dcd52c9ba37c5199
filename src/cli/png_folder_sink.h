#pragma once
#include "cli/frame_sink.h"

namespace fw::cli {

// Frames as frame00000.png, frame00001.png, ... in a new folder, at the depth of the GIF pages' list.
class PngFolderSink final : public FrameSink {
public:
    explicit PngFolderSink(const ConvertOptions& options);
    ~PngFolderSink() override;
    void Append(const TBitmap& captured, const FrameSettings& settings) override;
    std::uintmax_t Commit() override;

private:
    std::filesystem::path target_;
    std::filesystem::path work_;
    int count_ = 0;
};

}  // namespace fw::cli
