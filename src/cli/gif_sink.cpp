#include "cli/gif_sink.h"

#include "cli/interruption.h"
#include "codec/adaptive_palette.h"
#include "gif/adaptive_frames.h"
#include "gif/optimized_writer.h"
#include "platform/streams.h"
#include "platform/worker_pool.h"

#include <cstring>
#include <memory>
#include <thread>

namespace fw::cli {

namespace {

// The colours an adaptive palette gets for a depth item; 0 where the item keeps its classic way
// (black and white, gray levels).
int AdaptiveColors(const ConvertOptions& options, int depthIndex) {
    if (options.palette != PaletteKind::Adaptive) return 0;
    const DepthItem* item = ItemAt(GifDepthItems(), depthIndex);
    if (!item) return 256;
    if (item->grayscale || !item->depth) return 0;
    switch (*item->depth) {
    case PixelDepth::Bits1:
        return 0;
    case PixelDepth::Bits4:
        return 16;
    default:
        return 256;
    }
}

size_t Workers() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

GifSink::GifSink(const ConvertOptions& options)
    : file_(options.output), loop_(options.loop),
      grayscale_(GifFinishFor(GifDepthItems(), options.depthIndex, options.loop).grayscale),
      options_(options) {}

GifSink::~GifSink() {
    // Reductions still queued hold what they read; only the settling thread is stopped here.
    if (settler_.joinable()) {
        {
            const std::lock_guard lock(settleMutex_);
            stopSettling_ = true;
        }
        settleReady_.notify_all();
        settler_.join();
    }
}

void GifSink::Append(const TBitmap& captured, const FrameSettings& settings) {
    const int colors = AdaptiveColors(options_, settings.depthIndex);
    if (colors > 0) {
        // A copy of its own: the frame is made beside the recording.
        auto bitmap = std::make_shared<TBitmap>(captured.Width(), captured.Height());
        if (captured.GetPixelDepth() == PixelDepth::Device) {
            for (int32_t y = 0; y < captured.Height(); ++y)
                std::memcpy(bitmap->ScanLine(y), captured.ScanLine(y), captured.RowBytes());
        } else {
            bitmap->CopyFrom(&captured);
            bitmap->ConvertToDeviceFormat();
            bitmap->ScanLine(0);  // its own pixels, not shared with the captured picture
        }
        MakeAdaptive(std::move(bitmap), colors, settings);
        return;
    }
    recording_.Append(captured, settings);
}

void GifSink::Append(std::unique_ptr<TBitmap> captured, const FrameSettings& settings) {
    const int colors = AdaptiveColors(options_, settings.depthIndex);
    if (colors > 0 && captured->GetPixelDepth() == PixelDepth::Device) {
        captured->ScanLine(0);  // its own pixels, shared with nothing
        MakeAdaptive(std::move(captured), colors, settings);
        return;
    }
    Append(*captured, settings);
}

void GifSink::MakeAdaptive(std::shared_ptr<TBitmap> bitmap, int colors,
                           const FrameSettings& settings) {
    Drain(Workers() * 2);
    auto making = std::make_shared<Making>();
    making->bitmap = std::move(bitmap);
    making->colors = colors;
    making->keyColor = settings.keyColor;
    making->settled = making->settling.get_future();
    making->reduced = WorkerPool::Shared().Submit(
        [picture = making->bitmap, colors, settings, dither = options_.dither] {
            return ReduceAdaptively(*picture, colors, settings.keyColor, dither,
                                    static_cast<uint16_t>(settings.delayMs));
        });
    if (!settler_.joinable()) settler_ = std::thread([this] { Settle(); });
    {
        const std::lock_guard lock(settleMutex_);
        toSettle_.push_back(making);
    }
    settleReady_.notify_one();
    making_.push_back(std::move(making));
}

void GifSink::Settle() {
    std::shared_ptr<Making> before;  // the last frame settled
    while (true) {
        std::shared_ptr<Making> next;
        {
            std::unique_lock lock(settleMutex_);
            settleReady_.wait(lock, [this] { return stopSettling_ || !toSettle_.empty(); });
            if (stopSettling_) return;
            next = std::move(toSettle_.front());
            toSettle_.pop_front();
        }
        try {
            IndexedFrame frame = next->reduced.get();
            // Pixels that did not move keep their index and the frame before's table serves the
            // rest where it costs little, so an optimised file stores only what moved.
            if (before)
                ContinueFrame(frame, *next->bitmap, before->frame, *before->bitmap, next->colors,
                              next->keyColor, options_.dither);
            next->packed = PackedFrames::Pack(frame);
            next->frame = std::move(frame);
            next->settling.set_value();
            before = std::move(next);
        } catch (...) {
            next->settling.set_exception(std::current_exception());
            before.reset();
        }
    }
}

std::uint64_t GifSink::HeldBytes() const {
    // A frame being made will keep an index a pixel, until it is packed.
    std::uint64_t making = 0;
    for (const auto& m : making_)
        making += std::uint64_t(m->bitmap->Width()) * std::uint64_t(m->bitmap->Height());
    return recording_.HeldBytes() + making + indexed_.HeldBytes();
}

void GifSink::Drain(size_t pending) {
    while (making_.size() > pending) {
        making_.front()->settled.get();
        indexed_.Append(std::move(making_.front()->packed));
        making_.pop_front();
    }
}

std::uintmax_t GifSink::Commit() {
    // From here a signal removes the temporary itself: encoding has no loop to stop.
    const SavingGuard guard;
    // Encoded in memory and written in one piece.
    TMemoryStream encoded;
    if (options_.palette == PaletteKind::Popularity && !options_.optimize) {
        recording_.FinishGif({.loop = loop_, .grayscale = grayscale_}, encoded);
    } else {
        Drain(0);
        if (image_.FrameCount() > 0) {
            if (grayscale_) image_.MakeGrayscale(true);
            for (int i = 0; i < image_.FrameCount(); ++i) {
                indexed_.Append(IndexedFromFrame(*image_.FrameAt(i)));
                // The frame's pictures are not needed twice.
                image_.FrameAt(i)->SetCachedBitmap(nullptr);
                image_.FrameAt(i)->Item().Encoded.reset();
            }
        }
        WriteIndexedGif(indexed_, {.optimize = options_.optimize, .loop = loop_}, encoded);
    }
    const auto& bytes = encoded.Bytes();
    file_.Stream().WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return file_.Commit();
}

}  // namespace fw::cli
