#include "media/video_decoder.h"

#include "media/media_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <functional>
#include <queue>
#include <vector>

namespace fw {

namespace {

// Pictures larger than this are refused: a damaged header must not make us allocate without bound.
constexpr int kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{4096} * 4096;
// Consecutive failures of the demuxer or decoder after which the stream counts as ended.
constexpr int kMaxConsecutiveErrors = 64;
// More pictures than this are never held back inside a decoder (reordering plus threads).
constexpr size_t kMaxPacketTimes = 64;

std::string ErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

bool SizeAcceptable(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && std::int64_t{w} * h <= kMaxPixels;
}

// The deprecated full-range ("J") formats, mapped to their plain twins; the range is passed apart.
AVPixelFormat PlainFormat(AVPixelFormat f, bool& fullRange) {
    switch (f) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return f;
    }
}

struct FormatCloser {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecFreer {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct SwsFreer {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

FramePtr AllocFrame() {
    FramePtr f(av_frame_alloc());
    if (!f) throw std::bad_alloc();
    return f;
}

}  // namespace

struct VideoDecoder::Impl {
    std::string path;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<AVPacket, PacketFreer> packet;
    FramePtr frame = AllocFrame();
    std::unique_ptr<SwsContext, SwsFreer> sws;
    int stream = -1;
    AVRational timeBase{1, 1000};
    std::int64_t startPts = 0;
    std::int64_t frameDurationMs = 40;
    std::int64_t lastTimeMs = -1;
    bool inputEnded = false;
    bool drained = false;
    std::deque<DecodedFrame> pending;
    // AVI carries no presentation times, only the order of the chunks. The pictures of a constant-rate
    // stream take the chunk times in display order, so the decoder's output gets the smallest chunk
    // time still unused.
    std::priority_queue<std::int64_t, std::vector<std::int64_t>, std::greater<>> packetTimes;

    void Restart() {
        inputEnded = false;
        drained = false;
        lastTimeMs = -1;
        pending.clear();
        packetTimes = {};
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        throw MediaError("Cannot open video file \"" + path + "\": " + reason);
    }

    // Opens the file from its start. All or nothing: on failure the decoder keeps what it had.
    void Open() {
        AVFormatContext* raw = nullptr;
        int r = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
        if (r < 0) Fail(ErrorText(r));
        std::unique_ptr<AVFormatContext, FormatCloser> newFormat(raw);
        r = avformat_find_stream_info(newFormat.get(), nullptr);
        if (r < 0) Fail(ErrorText(r));
        const AVCodec* decoder = nullptr;
        r = av_find_best_stream(newFormat.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (r == AVERROR_STREAM_NOT_FOUND) Fail("no video stream");
        if (r < 0) Fail(ErrorText(r));
        const int newStream = r;
        const AVStream* st = newFormat->streams[newStream];
        AVRational newTimeBase = st->time_base;
        if (newTimeBase.num <= 0 || newTimeBase.den <= 0) newTimeBase = AVRational{1, 1000};
        if (st->codecpar->width != 0 && !SizeAcceptable(st->codecpar->width, st->codecpar->height))
            Fail("unsupported picture size " + std::to_string(st->codecpar->width) + "x" +
                 std::to_string(st->codecpar->height));

        std::unique_ptr<AVCodecContext, CodecFreer> newCodec(avcodec_alloc_context3(decoder));
        std::unique_ptr<AVPacket, PacketFreer> newPacket(av_packet_alloc());
        if (!newCodec || !newPacket) throw std::bad_alloc();
        r = avcodec_parameters_to_context(newCodec.get(), st->codecpar);
        if (r < 0) Fail(ErrorText(r));
        newCodec->pkt_timebase = newTimeBase;
        newCodec->thread_count = 0;
        newCodec->max_pixels = kMaxPixels;
        r = avcodec_open2(newCodec.get(), decoder, nullptr);
        if (r < 0) Fail(ErrorText(r));

        startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        stream = newStream;
        timeBase = newTimeBase;
        codec = std::move(newCodec);
        format = std::move(newFormat);
        packet = std::move(newPacket);
        Restart();
    }

    std::int64_t ToMs(std::int64_t ts) const {
        return av_rescale_q(ts - startPts, timeBase, AVRational{1, 1000});
    }

    // Feeds the decoder one packet of our stream, or the end of input.
    void Feed() {
        int errors = 0;
        for (;;) {
            int r = av_read_frame(format.get(), packet.get());
            if (r < 0) {
                if (r != AVERROR_EOF && ++errors < kMaxConsecutiveErrors &&
                    !(format->pb && avio_feof(format->pb)))
                    continue;
                avcodec_send_packet(codec.get(), nullptr);
                inputEnded = true;
                return;
            }
            if (packet->stream_index != stream) {
                av_packet_unref(packet.get());
                continue;
            }
            // A packet the decoder refuses is damaged data: it is skipped and decoding goes on.
            const bool timeless = packet->pts == AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE;
            const std::int64_t dtsMs = timeless ? ToMs(packet->dts) : 0;
            if (avcodec_send_packet(codec.get(), packet.get()) >= 0 && timeless) {
                packetTimes.push(dtsMs);
                while (packetTimes.size() > kMaxPacketTimes) packetTimes.pop();
            }
            av_packet_unref(packet.get());
            return;
        }
    }

    // Decodes the next picture into `out`; false at the end of the stream.
    bool Receive(AVFrame* out, std::int64_t& timeMs) {
        int errors = 0;
        while (!drained) {
            int r = avcodec_receive_frame(codec.get(), out);
            if (r == 0) {
                if (!SizeAcceptable(out->width, out->height)) {
                    av_frame_unref(out);
                    if (++errors >= kMaxConsecutiveErrors) drained = true;
                    continue;
                }
                std::int64_t t = 0;
                if (out->pts == AV_NOPTS_VALUE && !packetTimes.empty()) {
                    t = packetTimes.top();
                    packetTimes.pop();
                } else if (out->best_effort_timestamp != AV_NOPTS_VALUE) {
                    t = ToMs(out->best_effort_timestamp);
                } else {
                    t = lastTimeMs < 0 ? 0 : lastTimeMs + frameDurationMs;
                }
                // Damaged timestamps must not send the clock backwards.
                t = std::max<std::int64_t>({t, lastTimeMs, 0});
                lastTimeMs = t;
                timeMs = t;
                return true;
            }
            if (r == AVERROR(EAGAIN)) {
                if (inputEnded) {
                    drained = true;
                    break;
                }
                Feed();
                continue;
            }
            if (r == AVERROR_EOF || ++errors >= kMaxConsecutiveErrors) drained = true;
        }
        return false;
    }

    // Pictures handed out earlier, kept so that their memory is written again once nobody else holds
    // them: a fresh allocation per picture costs more in page faults than the conversion itself.
    std::vector<QImage> recycled;

    // The buffer to convert into; it is written while the pool's reference is the only one.
    QImage& PictureBuffer(int width, int height) {
        for (QImage& old : recycled)
            if (old.width() == width && old.height() == height && old.isDetached()) return old;
        // swscale's vector code writes whole blocks of pixels: rows get padding so that the end of a
        // row that is not a multiple of the block stays inside the buffer and converts correctly.
        const int stride = FFALIGN(width * 4, 64) + 64;
        auto* buffer = static_cast<uchar*>(av_malloc(static_cast<size_t>(stride) * (height + 1)));
        if (!buffer) throw std::bad_alloc();
        QImage image(buffer, width, height, stride, QImage::Format_RGB32, av_free, buffer);
        if (recycled.size() >= 4) recycled.erase(recycled.begin());
        recycled.push_back(image);
        return recycled.back();
    }

    QImage Convert(const AVFrame* f) {
        bool fullRange = f->color_range == AVCOL_RANGE_JPEG;
        AVPixelFormat src = PlainFormat(static_cast<AVPixelFormat>(f->format), fullRange);
        // Same scaler settings as the ffmpeg tool, so both show the same pixels.
        sws.reset(sws_getCachedContext(sws.release(), f->width, f->height, src, f->width, f->height,
                                       AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
        QImage& image = PictureBuffer(f->width, f->height);
        if (!sws) {
            image.fill(Qt::black);
            return image;
        }
        int* inverse = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(sws.get(), &inverse, &srcRange, &table, &dstRange, &brightness,
                                     &contrast, &saturation) >= 0 &&
            srcRange != (fullRange ? 1 : 0))
            sws_setColorspaceDetails(sws.get(), inverse, fullRange ? 1 : 0, table, dstRange,
                                     brightness, contrast, saturation);
        std::uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
        sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
        // RGB32 pictures are opaque; sources with alpha (or a palette's reserved byte) must not leak it.
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(src);
        if (desc && (desc->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL))) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) line[x] |= 0xff000000u;
            }
        }
        return image;
    }

    std::optional<DecodedFrame> DecodeNext() {
        std::int64_t t = 0;
        if (!Receive(frame.get(), t)) return std::nullopt;
        DecodedFrame out{t, Convert(frame.get())};
        av_frame_unref(frame.get());
        return out;
    }

    // Length from the headers; when they give none, from the timestamps of all packets.
    std::int64_t MeasureLength(double rate) {
        AVStream* st = format->streams[stream];
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            return av_rescale_q(st->duration, timeBase, AVRational{1, 1000});
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            return av_rescale(format->duration, 1000, AV_TIME_BASE);
        std::int64_t endMs = 0;
        std::int64_t count = 0;
        while (av_read_frame(format.get(), packet.get()) >= 0) {
            if (packet->stream_index == stream) {
                ++count;
                std::int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                if (ts != AV_NOPTS_VALUE)
                    endMs = std::max(endMs, ToMs(ts + std::max<std::int64_t>(packet->duration, 0)));
            }
            av_packet_unref(packet.get());
        }
        endMs = std::max(endMs, static_cast<std::int64_t>(count * 1000 / rate));
        Open();  // back to the start
        return endMs;
    }
};

VideoDecoder::VideoDecoder(const std::string& path) : impl_(std::make_unique<Impl>()) {
    av_log_set_level(AV_LOG_FATAL);
    impl_->path = path;
    impl_->Open();
    AVStream* st = impl_->format->streams[impl_->stream];
    AVRational rate = av_guess_frame_rate(impl_->format.get(), st, nullptr);
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    if (!(frameRate_ > 0.1 && frameRate_ < 10000)) frameRate_ = 25.0;
    frameDurationMs_ =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(1000 / frameRate_)));
    impl_->frameDurationMs = frameDurationMs_;
    lengthMs_ = std::clamp<std::int64_t>(impl_->MeasureLength(frameRate_), 0, INT_MAX);

    auto first = impl_->DecodeNext();
    if (!first) impl_->Fail("no picture could be decoded");
    size_ = first->image.size();
    impl_->pending.push_back(std::move(*first));
}

VideoDecoder::~VideoDecoder() = default;

std::optional<DecodedFrame> VideoDecoder::Next() {
    if (!impl_->pending.empty()) {
        DecodedFrame f = std::move(impl_->pending.front());
        impl_->pending.pop_front();
        return f;
    }
    return impl_->DecodeNext();
}

void VideoDecoder::Seek(std::int64_t timeMs) {
    Impl& d = *impl_;
    d.pending.clear();
    timeMs = std::max<std::int64_t>(timeMs, 0);
    std::int64_t target = d.startPts + av_rescale_q(timeMs, AVRational{1, 1000}, d.timeBase);
    if (av_seek_frame(d.format.get(), d.stream, target, AVSEEK_FLAG_BACKWARD) >= 0) {
        avcodec_flush_buffers(d.codec.get());
        d.Restart();
    } else {
        // No usable index: decode forward from the start. If even that fails (the file changed under
        // us), the video simply has no more pictures.
        try {
            d.Open();
        } catch (const MediaError&) {
            d.drained = true;
        }
    }

    // Decode up to the target; only the picture shown there and the one after it are converted.
    FramePtr shown = AllocFrame();
    bool haveShown = false;
    std::int64_t shownTime = 0;
    std::int64_t t = 0;
    while (d.Receive(d.frame.get(), t)) {
        if (!haveShown || t <= timeMs) {
            av_frame_unref(shown.get());
            av_frame_move_ref(shown.get(), d.frame.get());
            shownTime = t;
            haveShown = true;
            continue;
        }
        d.pending.push_back(DecodedFrame{shownTime, d.Convert(shown.get())});
        d.pending.push_back(DecodedFrame{t, d.Convert(d.frame.get())});
        av_frame_unref(d.frame.get());
        return;
    }
    if (haveShown) d.pending.push_back(DecodedFrame{shownTime, d.Convert(shown.get())});
}

}  // namespace fw
