/*
 * Reduces recorded 32-bit bitmaps to indexed frames. ReduceAdaptively quantises one picture on its
 * own. ContinueFrame offers ContinuePicture the frame before as a base and keeps whatever it
 * returns. ReduceRecording runs both over a whole recording. Each batch of frames is reduced in
 * parallel on std::async threads, while continuations and progress reports run on the calling
 * thread in frame order, because each frame continues the already final frame before it.
 */
#include "gif/adaptive_frames.h"

#include <algorithm>
#include <future>
#include <optional>
#include <thread>

#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"

namespace fw {
namespace {

// How much more error than its own reduction a frame takes to continue the frame before: a
// little, for a file that stores only what moved.
constexpr double kSharedMargin = 1.1;

// The key as 0xRRGGBB for the quantiser: TColor keeps red in its low byte, so red and blue swap
// places, and pure red 0x0000FF becomes 0xFF0000. ColorToRGB resolves system colours first.
std::optional<uint32_t> KeyRgb(TColor key) {
    if (key == clNone) return std::nullopt;
    const TColor rgb = ColorToRGB(key);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

std::span<const uint8_t> PixelsOf(const TBitmap& bitmap) {
    // The rows as one span of RowBytes × Height bytes; the product is taken in size_t so a large
    // bitmap does not overflow int.
    return {bitmap.Bits(), size_t{bitmap.RowBytes()} * size_t(bitmap.Height())};
}

}  // namespace

IndexedFrame ReduceAdaptively(const TBitmap& bitmap, int colors, TColor key, DitherMode dither,
                              uint16_t delayMs) {
    AdaptivePicture picture = QuantizePicture(PixelsOf(bitmap), bitmap.Width(), bitmap.Height(),
                                              bitmap.RowBytes(), colors, KeyRgb(key), dither);
    IndexedFrame frame;
    frame.width = bitmap.Width();
    frame.height = bitmap.Height();
    frame.indexes = std::move(picture.indexes);
    frame.colors = picture.colors;
    frame.transparent = picture.key;
    frame.delayMs = delayMs;
    frame.error = picture.error;
    return frame;
}

void ContinueFrame(IndexedFrame& frame, const TBitmap& picture, const IndexedFrame& before,
                   const TBitmap& beforePicture, int colors, TColor key, DitherMode dither) {
    // Only undithered frames with equal sizes and equal row layouts are continued, since
    // ContinuePicture gets one row stride for both bitmaps.
    if (dither != DitherMode::None || frame.width != before.width ||
        frame.height != before.height || picture.Width() != beforePicture.Width() ||
        picture.Height() != beforePicture.Height() ||
        picture.RowBytes() != beforePicture.RowBytes())
        return;
    AdaptivePicture own;
    // The frame's own reduction is moved out, not copied; it is both the fallback and what
    // ContinuePicture weighs the continuation against.
    own.indexes = std::move(frame.indexes);
    own.colors = frame.colors;
    own.key = frame.transparent;
    own.error = frame.error;
    std::optional<AdaptivePicture> continued =
        ContinuePicture(PixelsOf(picture), picture.Width(), picture.Height(), picture.RowBytes(),
                        {.pixels = PixelsOf(beforePicture),
                         .indexes = before.indexes,
                         .colors = &before.colors,
                         .key = before.transparent},
                        own, colors, KeyRgb(key), kSharedMargin);
    // The continuation when ContinuePicture gives one, else the frame's own reduction back
    // unchanged.
    AdaptivePicture& chosen = continued ? *continued : own;
    frame.indexes = std::move(chosen.indexes);
    frame.colors = chosen.colors;
    frame.transparent = chosen.key;
    frame.error = chosen.error;
}

std::vector<IndexedFrame> ReduceRecording(TGIFImage& image, int colors, DitherMode dither,
                                          const ProgressCallback& progress) {
    const int count = image.FrameCount();
    if (progress) progress(ProgressStage::Starting, 0, std::string());
    std::vector<std::shared_ptr<TBitmap>> pictures(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<TBitmap> bitmap = image.FrameAt(i)->FrameBitmapShared();
        // Only device-depth pixels reach the quantiser.
        if (bitmap->GetPixelDepth() != PixelDepth::Device) {
            // A copy of its own: the recording keeps its frames as they are.
            auto copy = std::make_shared<TBitmap>(bitmap->Width(), bitmap->Height());
            copy->CopyFrom(bitmap.get());
            copy->ConvertToDeviceFormat();
            bitmap = std::move(copy);
        }
        pictures[static_cast<size_t>(i)] = std::move(bitmap);
    }
    std::vector<IndexedFrame> frames(static_cast<size_t>(count));
    // hardware_concurrency may report 0, so at least one worker runs; with 8 workers the batches
    // are frames 0–7, 8–15 and so on.
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int first = 0; first < count; first += workers) {
        const int end = std::min(count, first + workers);
        std::vector<std::future<IndexedFrame>> reducing;
        for (int i = first; i < end; ++i) {
            const TGIFFrame& frame = *image.FrameAt(i);
            // Each task captures its picture's shared pointer and the frame's key and delay by
            // value, so it never reads the image itself.
            reducing.push_back(std::async(
                std::launch::async, [picture = pictures[static_cast<size_t>(i)], colors,
                                     key = frame.KeyColor(), dither, delay = frame.DelayMs()] {
                    return ReduceAdaptively(*picture, colors, key, dither, delay);
                }));
        }
        // Results are taken in frame order, and frame i is continued from frame i - 1, which is
        // already final even when it ended the previous batch.
        for (int i = first; i < end; ++i) {
            IndexedFrame& frame = frames[static_cast<size_t>(i)];
            frame = reducing[static_cast<size_t>(i - first)].get();
            if (i > 0)
                ContinueFrame(frame, *pictures[static_cast<size_t>(i)],
                              frames[static_cast<size_t>(i - 1)],
                              *pictures[static_cast<size_t>(i - 1)], colors,
                              image.FrameAt(i)->KeyColor(), dither);
            // The share done after frame i: with 3 frames, 33, 66, then 100. With no frames this
            // line is never reached, so there is no division by zero.
            if (progress)
                progress(ProgressStage::Running, static_cast<uint8_t>((i + 1) * 100 / count),
                         std::string());
        }
    }
    if (progress) progress(ProgressStage::Ending, 100, std::string());
    return frames;
}

}  // namespace fw
