#include "cli/gif_sink.h"

#include "cli/interruption.h"
#include "codec/adaptive_palette.h"
#include "gif/adaptive_frames.h"
#include "gif/optimized_writer.h"
#include "platform/streams.h"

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
    // Reductions still running refer to nothing of the sink, but are waited for here.
    for (auto& r : reducing_)
        if (r.frame.valid()) r.frame.wait();
}

void GifSink::Append(const TBitmap& captured, const FrameSettings& settings) {
    const int colors = AdaptiveColors(options_, settings.depthIndex);
    if (colors > 0) {
        // A copy of its own: the reduction runs beside the recording.
        auto bitmap = std::make_shared<TBitmap>(captured.Width(), captured.Height());
        if (captured.GetPixelDepth() == PixelDepth::Device) {
            for (int32_t y = 0; y < captured.Height(); ++y)
                std::memcpy(bitmap->ScanLine(y), captured.ScanLine(y), captured.RowBytes());
        } else {
            bitmap->CopyFrom(&captured);
            bitmap->ConvertToDeviceFormat();
            bitmap->ScanLine(0);  // its own pixels, not shared with the captured picture
        }
        Drain(Workers() * 2);
        auto reduced =
            std::async(std::launch::async, [bitmap, colors, settings, dither = options_.dither] {
                return ReduceAdaptively(*bitmap, colors, settings.keyColor, dither,
                                        static_cast<uint16_t>(settings.delayMs));
            });
        reducing_.push_back({bitmap, std::move(reduced), colors});
        keyColor_ = settings.keyColor;
        return;
    }
    recording_.Append(captured, settings);
}

std::uint64_t GifSink::HeldBytes() const {
    // A frame being reduced will keep an index a pixel, until it is packed.
    std::uint64_t reducing = 0;
    for (const Reducing& r : reducing_)
        reducing += std::uint64_t(r.bitmap->Width()) * std::uint64_t(r.bitmap->Height());
    return recording_.HeldBytes() + reducing + indexed_.HeldBytes();
}

void GifSink::Drain(size_t pending) {
    while (reducing_.size() > pending) {
        IndexedFrame frame = reducing_.front().frame.get();
        const std::shared_ptr<TBitmap> bitmap = std::move(reducing_.front().bitmap);
        const int colors = reducing_.front().colors;
        reducing_.pop_front();
        // Pixels that did not move keep their index and the frame before's table serves the
        // rest where it costs little, so an optimised file stores only what moved.
        if (indexed_.Count() > 0 && before_)
            ContinueFrame(frame, *bitmap, indexed_.Last(), *before_, colors, keyColor_,
                          options_.dither);
        before_ = bitmap;
        indexed_.Append(std::move(frame));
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
