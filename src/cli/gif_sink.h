#pragma once
#include "cli/frame_sink.h"
#include "gif/gif_image.h"
#include "gif/indexed_frame.h"
#include "gif/packed_frames.h"
#include "platform/atomic_output_file.h"
#include "recording/recording.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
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
    void Append(std::unique_ptr<TBitmap> captured, const FrameSettings& settings) override;
    std::uint64_t HeldBytes() const override;
    std::uintmax_t Commit() override;

private:
    // Makes the adaptive frame of a picture of its own.
    void MakeAdaptive(std::shared_ptr<TBitmap> bitmap, int colors, const FrameSettings& settings);
    // Collects the oldest frames still being made until at most `pending` are left.
    void Drain(size_t pending);
    // The settling thread: frames in order made the continuation of the one before and packed.
    void Settle();

    AtomicOutputFile file_;
    bool loop_;
    bool grayscale_;
    ConvertOptions options_;
    TGIFImage image_;
    Recording recording_{image_, GifDepthItems()};
    // A frame being made: reduced on its own on a worker, in parallel with its neighbours, then
    // settled in order on the settling thread. The sink takes only the packed copy.
    struct Making {
        std::shared_ptr<TBitmap> bitmap;
        std::future<IndexedFrame> reduced;
        int colors = 256;  // the most the frame's table holds
        TColor keyColor = clNone;
        IndexedFrame frame;  // settled; kept while the next frame continues it
        PackedFrames::Packed packed;
        std::promise<void> settling;
        std::future<void> settled;
    };
    PackedFrames indexed_;  // settled frames, packed
    std::deque<std::shared_ptr<Making>> making_;
    // Frames given to the settling thread, in order.
    std::mutex settleMutex_;
    std::condition_variable settleReady_;
    std::deque<std::shared_ptr<Making>> toSettle_;
    bool stopSettling_ = false;
    std::thread settler_;
};

}  // namespace fw::cli
