/*
 * Routes captured frames to a GIF image, to an AVI writer, or to both, and then finishes them as
 * files. Append converts each frame to the chosen colour depth, and in the GIF path it packs the
 * previous frame as each new one arrives. HeldBytes sums what the video and the frames hold, for
 * the memory budget check. The GIF finish applies the loop and gray settings first, then writes
 * either plainly or through an adaptive palette.
 */
#include "recording/recording.h"

#include "avi/avi_writer.h"
#include "gif/adaptive_frames.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/optimized_writer.h"

#include <cstdint>
#include <stdexcept>

namespace fw {

GifFinish GifFinishFor(std::span<const DepthItem> depths, int index, bool loop) {
    const DepthItem* item = ItemAt(depths, index);
    // An index outside the list gives a plain finish, neither gray nor adaptive.
    return {.loop = loop, .grayscale = item && item->grayscale, .adaptive = item && item->adaptive};
}

Recording::Recording(TGIFImage& frames, std::span<const DepthItem> depths, TAviWriter* video)
    : frames_(&frames), depths_(depths), video_(video) {}

Recording::Recording(TAviWriter& video, std::span<const DepthItem> depths)
    : frames_(nullptr), depths_(depths), video_(&video) {}

void Recording::Append(const TBitmap& captured, const FrameSettings& settings) {
    if (!frames_) {
        TBitmap frame;
        frame.CopyFrom(&captured);
        ApplyDepthItem(frame, depths_, settings.depthIndex);
        // The writer draws a frame at the size the video has when it is given.
        if (video_->PackedFrameCount() == 0) {
            video_->Width = frame.Width();
            video_->Height = frame.Height();
        }
        video_->AppendFrame(frame);
        return;
    }
    frames_->AppendFrame(captured);
    TGIFFrame& frame = *frames_->FrameAt(frames_->ActiveFrame());
    // The cast keeps the low 16 bits: a delay within 1..65535 passes unchanged, and larger ones
    // wrap.
    frame.SetDelayMs(static_cast<uint16_t>(settings.delayMs));
    // A frame that is also written to video gets no key colour.
    if (!video_) frame.SetKeyColor(settings.keyColor);
    ApplyDepthItem(*frame.FrameBitmap(), depths_, settings.depthIndex);
    if (video_) video_->AppendFrame(*frame.FrameBitmap());
    // Each frame is packed when the next one arrives, so only the newest stays unpacked.
    if (frames_->FrameCount() > 1) frames_->FrameAt(frames_->FrameCount() - 2)->PackBitmap();
}

std::uint64_t Recording::HeldBytes() const {
    std::uint64_t bytes = video_ ? video_->PackedBytes() : 0;
    if (frames_)
        for (int i = 0; i < frames_->FrameCount(); ++i) bytes += frames_->FrameAt(i)->HeldBytes();
    return bytes;
}

void Recording::FinishGif(const GifFinish& how, TStream& out) {
    SettleGif(how);
    WriteGif(how, out);
}

void Recording::SettleGif(const GifFinish& how) {
    if (!frames_) throw std::logic_error("a video alone finished as GIF");
    // Looping is switched off first, so a recording finished without loop does not keep an earlier
    // loop setting.
    frames_->SetLoopEnabled(false);
    if (how.loop) {
        frames_->SetLoopEnabled(true);
        frames_->SetLoopCount(0);
    }
    if (how.grayscale) frames_->MakeGrayscale(true);
}

void Recording::WriteGif(const GifFinish& how, TStream& out, const ProgressCallback& reduction) {
    if (!frames_) throw std::logic_error("a video alone finished as GIF");
    // Adaptive output reduces the frames to one 256-colour palette without dithering and writes
    // them optimised.
    if (how.adaptive)
        WriteIndexedGif(ReduceRecording(*frames_, 256, DitherMode::None, reduction),
                        {.optimize = true, .loop = how.loop}, out);
    else
        frames_->SaveToStream(out);
    // What the writing inflated goes again: the recording stays packed.
    for (int i = 0; i < frames_->FrameCount(); ++i) frames_->FrameAt(i)->ReleaseInflated();
}

void Recording::FinishAvi(const std::string& path) {
    if (!video_) throw std::logic_error("a recording without a video finished as AVI");
    video_->FileName = path;
    video_->WriteAvi();
}

void Recording::FinishAvi(AtomicOutputFile& out) {
    if (!video_) throw std::logic_error("a recording without a video finished as AVI");
    video_->WriteAvi(out);
}

}  // namespace fw
