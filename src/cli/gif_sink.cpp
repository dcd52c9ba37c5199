#include "cli/gif_sink.h"

#include "app/recorder/recorder_depths.h"
#include "cli/output_file.h"

namespace fw::cli {

GifSink::GifSink(const ConvertOptions& options)
    : target_(options.output), loop_(options.loop),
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
    image_.SetLoopEnabled(false);
    if (loop_) {
        image_.SetLoopEnabled(true);
        image_.SetLoopCount(0);
    }
    if (grayscale_) image_.MakeGrayscale(true);
    OutputFile file(target_);
    image_.SaveToFile(file.WorkPath().string());
    return file.Commit();
}

}  // namespace fw::cli
