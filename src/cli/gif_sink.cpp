#include "cli/gif_sink.h"

#include "app/recorder/recorder_depths.h"
#include "cli/interruption.h"
#include "platform/streams.h"

namespace fw::cli {

GifSink::GifSink(const ConvertOptions& options)
    : file_(options.output), loop_(options.loop),
      grayscale_(GifDepthItems()[static_cast<size_t>(options.depthIndex)].grayscale) {}

void GifSink::Append(const TBitmap& captured, const FrameSettings& settings) {
    image_.AppendFrame(captured);
    TGIFFrame& frame = *image_.FrameAt(image_.ActiveFrame());
    frame.SetDelayMs(static_cast<uint16_t>(settings.delayMs));
    frame.SetKeyColor(settings.keyColor);
    ApplyDepthItem(*frame.FrameBitmap(), GifDepthItems(), settings.depthIndex);
    held_ += std::uint64_t(frame.FrameBitmap()->RowBytes()) * frame.FrameBitmap()->Height();
}

std::uintmax_t GifSink::Commit() {
    // From here a signal removes the temporary itself: encoding has no loop to stop.
    const SavingGuard guard(file_.WorkPath());
    image_.SetLoopEnabled(false);
    if (loop_) {
        image_.SetLoopEnabled(true);
        image_.SetLoopCount(0);
    }
    if (grayscale_) image_.MakeGrayscale(true);
    // Encoded in memory and written by us, so a failed write says why.
    TMemoryStream encoded;
    image_.SaveToStream(encoded);
    file_.Write(encoded.Bytes());
    return file_.Commit();
}

}  // namespace fw::cli
