/*
 * Reads the declared frame rate and pixel shape of the best video stream in a file through FFmpeg.
 * Each keeps its default, 0 frames a second and aspect 1, when the file cannot be opened or probed
 * or has no video stream. Each also keeps it when its own value is unusable.
 */
#include "cli/video_declaration.h"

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

VideoDeclaration ReadVideoDeclaration(const std::string& path) {
    VideoDeclaration declared;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return declared;
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return declared;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return declared;
    AVStream* st = format->streams[stream];
    // A non-positive numerator or denominator leaves frameRate at 0, meaning unknown. An aspect
    // outside 0.05..20 leaves 1.
    const AVRational rate = av_guess_frame_rate(format.get(), st, nullptr);
    if (rate.num > 0 && rate.den > 0) declared.frameRate = av_q2d(rate);
    const AVRational sar = av_guess_sample_aspect_ratio(format.get(), st, nullptr);
    const double aspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
    // Beyond these a declaration is damage, not a pixel shape.
    if (aspect >= 0.05 && aspect <= 20.0) declared.sampleAspect = aspect;
    return declared;
}

}  // namespace fw::cli
