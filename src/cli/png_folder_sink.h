#pragma once
#include "cli/frame_sink.h"
#include "platform/atomic_output_file.h"

namespace fw::cli {

// Frames as frame00000.png, frame00001.png, ... in a new folder, at the depth of the GIF pages'
// list. The folder is made beside its place and put there whole when the conversion succeeded.
class PngFolderSink final : public FrameSink {
public:
    explicit PngFolderSink(const ConvertOptions& options);
    void Append(const TBitmap& captured, const FrameSettings& settings) override;
    std::uintmax_t Commit() override;

private:
    AtomicOutputFile folder_;
    int count_ = 0;
};

}  // namespace fw::cli
