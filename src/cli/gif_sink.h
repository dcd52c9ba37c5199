#pragma once
#include "cli/frame_sink.h"
#include "cli/output_file.h"
#include "gif/gif_image.h"
#include "gif/indexed_frame.h"
#include "gif/packed_frames.h"
#include "recording/recording.h"

#include <deque>
#include <future>
#include <memory>
#include <vector>

namespace fw::cli {

// Frames recorded into a GIF. The classic way (popularity palette, full frames) records into a
// TGIFImage as the window's GIF pages record them and saves as they save: looping from the loop
// setting, gray when the depth is "GrayScale". The adaptive palette reduces each frame on its own
// while recording goes on, a few frames at a time on all cores; the optimised file stores only
// what changed between frames.
class GifSink final : public FrameSink {
public:
    explicit GifSink(const ConvertOptions& options);
    ~GifSink() override;
    void Append(const TBitmap& captured, const FrameSettings& settings) override;
    std::uint64_t HeldBytes() const override;
    std::uintmax_t Commit() override;

private:
    // Collects the oldest frames still being made until at most `pending` are left.
    void Drain(size_t pending);

    std::uint64_t held_ = 0;
    OutputFile file_;
    bool loop_;
    bool grayscale_;
    ConvertOptions options_;
    TGIFImage image_;
    Recording recording_{image_, GifDepthItems()};
    // A frame being made on a worker: reduced on its own, then, once the frame before is
    // settled, made its continuation and packed. The next frame's worker reads the settled
    // frame and its picture; the sink takes only the packed copy.
    struct Making {
        std::shared_ptr<TBitmap> bitmap;
        IndexedFrame frame;  // settled once `done` is ready
        PackedFrames::Packed packed;
        std::shared_future<void> done;
    };
    PackedFrames indexed_;            // settled frames, packed
    std::shared_ptr<Making> newest_;  // the frame the next one continues
    std::deque<std::shared_ptr<Making>> making_;
};

}  // namespace fw::cli
