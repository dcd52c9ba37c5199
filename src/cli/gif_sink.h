#pragma once
#include "cli/frame_sink.h"
#include "gif/gif_image.h"
#include "gif/indexed_frame.h"
#include "gif/packed_frames.h"
#include "platform/atomic_output_file.h"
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
    // Collects the oldest reductions still running until at most `pending` are left.
    void Drain(size_t pending);

    AtomicOutputFile file_;
    bool loop_;
    bool grayscale_;
    ConvertOptions options_;
    TGIFImage image_;
    Recording recording_{image_, GifDepthItems()};
    // A frame being reduced, with its picture until the frame before it is settled.
    struct Reducing {
        std::shared_ptr<TBitmap> bitmap;
        std::future<IndexedFrame> frame;
        int colors = 256;  // the most the frame's table holds
    };
    PackedFrames indexed_;  // settled frames, packed but the last
    TColor keyColor_ = clNone;
    std::shared_ptr<TBitmap> before_;  // the picture of the last settled frame
    std::deque<Reducing> reducing_;
};

}  // namespace fw::cli
