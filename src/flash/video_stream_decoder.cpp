#include "flash/video_stream_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace fw {

namespace {

// Damaged headers must not make a decoder allocate without bound.
constexpr std::int64_t kMaxPixels = std::int64_t{4096} * 4096;
// Pictures kept per stream for instances showing other frames than the decoder's last one.
constexpr std::size_t kMaxCachedPictures = 8;
constexpr std::size_t kMaxCachedBytes = std::size_t{32} << 20;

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

AVCodecID CodecIdOf(std::uint8_t codecId) {
    switch (codecId) {
    case swf::video_codec::SorensonH263:
        return AV_CODEC_ID_FLV1;
    case swf::video_codec::ScreenVideo:
        return AV_CODEC_ID_FLASHSV;
    case swf::video_codec::Vp6:
        return AV_CODEC_ID_VP6F;
    case swf::video_codec::Vp6Alpha:
        return AV_CODEC_ID_VP6A;
    case swf::video_codec::ScreenVideo2:
        return AV_CODEC_ID_FLASHSV2;
    default:
        return AV_CODEC_ID_NONE;
    }
}

bool IsScreenVideo(std::uint8_t codecId) {
    return codecId == swf::video_codec::ScreenVideo || codecId == swf::video_codec::ScreenVideo2;
}

bool IsVp6(std::uint8_t codecId) {
    return codecId == swf::video_codec::Vp6 || codecId == swf::video_codec::Vp6Alpha;
}

}  // namespace

struct VideoStreamDecoder::Impl {
    const swf::VideoStream& stream;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
    std::unique_ptr<AVFrame, FrameFreer> latest{av_frame_alloc()};  // last picture decoded
    std::unique_ptr<SwsContext, SwsFreer> sws;
    bool openFailed = false;
    bool haveLatest = false;
    int lastDecoded = -1;  // frame number of the packet the decoder saw last
    int lastShown = -1;    // frame number whose picture `shown` is
    QImage shown;
    std::uint64_t packetsDecoded = 0;
    std::vector<std::pair<std::uint16_t, QImage>> cache;  // oldest first

    explicit Impl(const swf::VideoStream& s) : stream(s) {}

    bool Open() {
        if (codec) return true;
        if (openFailed || !packet || !frame || !latest) return false;
        openFailed = true;
        av_log_set_level(AV_LOG_FATAL);  // damaged packets are expected; they are skipped
        const AVCodec* decoder = avcodec_find_decoder(CodecIdOf(stream.codecId));
        if (!decoder) return false;
        std::unique_ptr<AVCodecContext, CodecFreer> ctx(avcodec_alloc_context3(decoder));
        if (!ctx) return false;
        // One thread: frame threading would hold pictures back, and every packet must come out
        // as the picture of its own frame number.
        ctx->thread_count = 1;
        ctx->max_pixels = kMaxPixels;
        if (avcodec_open2(ctx.get(), decoder, nullptr) < 0) return false;
        codec = std::move(ctx);
        openFailed = false;
        return true;
    }

    void Restart() {
        avcodec_flush_buffers(codec.get());
        av_frame_unref(latest.get());
        haveLatest = false;
    }

    void Decode(const swf::VideoPacket& p) {
        // Screen video packets carry a leading frame-type byte that the decoder does not expect.
        const std::size_t skip = IsScreenVideo(stream.codecId) ? 1 : 0;
        if (p.data.size() <= skip) return;
        const std::size_t size = p.data.size() - skip;
        if (av_new_packet(packet.get(), static_cast<int>(size)) < 0) return;
        std::memcpy(packet->data, p.data.data() + skip, size);
        ++packetsDecoded;
        const int sent = avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent < 0) return;
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            av_frame_unref(latest.get());
            av_frame_move_ref(latest.get(), frame.get());
            haveLatest = true;
        }
    }

    QImage Convert(const AVFrame* f) {
        int width = f->width;
        int height = f->height;
        // VP6 codes whole macroblocks; the picture is the top-left part of the stream's size.
        if (IsVp6(stream.codecId)) {
            if (stream.width > 0) width = std::min<int>(width, stream.width);
            if (stream.height > 0) height = std::min<int>(height, stream.height);
        }
        if (width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxPixels) return {};
        const auto src = static_cast<AVPixelFormat>(f->format);
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(src);
        if (!desc) return {};
        const bool alpha = (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
        sws.reset(sws_getCachedContext(
            sws.release(), width, height, src, width, height, AV_PIX_FMT_RGB32,
            SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
        if (!sws) return {};
        // swscale writes whole blocks of pixels: rows get padding so that it stays inside.
        const int stride = FFALIGN(width * 4, 64) + 64;
        auto* buffer = static_cast<uchar*>(av_malloc(static_cast<size_t>(stride) * (height + 1)));
        if (!buffer) return {};
        QImage image(buffer, width, height, stride,
                     alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, av_free, buffer);
        std::uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
        int dstStride[4] = {stride, 0, 0, 0};
        sws_scale(sws.get(), f->data, f->linesize, 0, height, dst, dstStride);
        if (alpha) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) line[x] |= 0xff000000u;
        }
        return image;
    }

    const QImage* Cached(std::uint16_t number) {
        auto it = std::find_if(cache.begin(), cache.end(),
                               [&](const auto& entry) { return entry.first == number; });
        if (it == cache.end()) return nullptr;
        std::rotate(it, it + 1, cache.end());
        return &cache.back().second;
    }

    void Keep(std::uint16_t number, const QImage& image) {
        if (image.isNull()) return;
        cache.emplace_back(number, image);
        auto bytes = [&] {
            std::size_t sum = 0;
            for (const auto& entry : cache)
                sum += static_cast<std::size_t>(entry.second.sizeInBytes());
            return sum;
        };
        while (cache.size() > 1 && (cache.size() > kMaxCachedPictures || bytes() > kMaxCachedBytes))
            cache.erase(cache.begin());
    }

    QImage Picture(std::uint16_t number) {
        const auto& packets = stream.packets;
        // The packet whose picture shows: the last one at or before the number that has one.
        auto target = packets.upper_bound(number);
        for (;;) {
            if (target == packets.begin()) return {};
            --target;
            if (!target->second.repeatsPrevious) break;
        }
        const int wanted = target->first;
        if (wanted == lastShown) return shown;
        if (const QImage* cached = Cached(target->first)) return *cached;
        if (!Open()) return {};
        // Decode from the nearest key frame at or before the target, or go on from the last
        // packet decoded when that lies between the two.
        auto key = target;
        while (key != packets.begin() && !key->second.keyFrame) --key;
        auto from = key;
        if (lastDecoded >= key->first && lastDecoded < wanted) {
            from = packets.upper_bound(static_cast<std::uint16_t>(lastDecoded));
        } else {
            Restart();
        }
        for (auto it = from;; ++it) {
            if (!it->second.repeatsPrevious) Decode(it->second);
            if (it == target) break;
        }
        lastDecoded = wanted;
        lastShown = wanted;
        shown = haveLatest ? Convert(latest.get()) : QImage();
        Keep(target->first, shown);
        return shown;
    }
};

VideoStreamDecoder::VideoStreamDecoder(const swf::VideoStream& stream)
    : impl_(std::make_unique<Impl>(stream)) {}

VideoStreamDecoder::~VideoStreamDecoder() = default;

QImage VideoStreamDecoder::Picture(std::uint16_t frame) {
    return impl_->Picture(frame);
}

std::uint64_t VideoStreamDecoder::PacketsDecoded() const {
    return impl_->packetsDecoded;
}

}  // namespace fw
