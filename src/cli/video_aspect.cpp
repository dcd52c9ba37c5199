/*
 * Reads the pixel shape of the best video stream in a file through FFmpeg. It falls back to 1
 * (square pixels) when the file cannot be opened or probed, has no video stream, or declares no
 * usable ratio.
 */
#include "cli/video_aspect.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>

namespace fw::cli {

namespace {
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
}  // namespace

double SampleAspect(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return 1.0;
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return 1.0;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return 1.0;
    // An undeclared ratio comes back with a zero numerator, and the check below catches it.
    const AVRational sar =
        av_guess_sample_aspect_ratio(format.get(), format->streams[stream], nullptr);
    if (sar.num <= 0 || sar.den <= 0) return 1.0;
    const double aspect = av_q2d(sar);
    // Beyond these a declaration is damage, not a pixel shape.
    return aspect >= 0.05 && aspect <= 20.0 ? aspect : 1.0;
}

}  // namespace fw::cli
