#include "media/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace fw {

namespace {

// Consecutive failures of the demuxer or decoder after which the sound counts as ended.
constexpr int kMaxConsecutiveErrors = 64;
// A position at most this far past what is decoded is reached by decoding on, not by a seek.
constexpr std::int64_t kReadOnFrames = audio::kRate;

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
struct SwrFreer {
    void operator()(SwrContext* p) const { swr_free(&p); }
};

}  // namespace

struct AudioDecoder::Impl {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
    std::unique_ptr<SwrContext, SwrFreer> swr;
    int stream = -1;
    AVRational timeBase{1, 1000};
    std::int64_t startPts = 0;
    // The resampler's input as last set up, to notice a stream that changes its format.
    int swrRate = 0;
    int swrFormat = -1;
    AVChannelLayout swrLayout{};

    std::vector<std::int16_t> buffer;  // decoded, interleaved stereo
    std::int64_t bufferStart = 0;      // sample frame of buffer[0]
    bool timed = false;                // bufferStart is known (from the first frame's time)
    bool inputEnded = false;
    bool ended = false;

    ~Impl() { av_channel_layout_uninit(&swrLayout); }

    std::int64_t BufferEnd() const {
        return bufferStart + static_cast<std::int64_t>(buffer.size() / audio::kChannels);
    }

    void Restart() {
        buffer.clear();
        bufferStart = 0;
        timed = false;
        inputEnded = false;
        ended = false;
        swr.reset();
    }

    bool SetUpResampler(const AVFrame* f) {
        AVChannelLayout in{};
        if (f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && f->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &f->ch_layout);
        else
            av_channel_layout_default(&in, std::max(f->ch_layout.nb_channels, 1));
        if (swr && swrRate == f->sample_rate && swrFormat == f->format &&
            av_channel_layout_compare(&swrLayout, &in) == 0) {
            av_channel_layout_uninit(&in);
            return true;
        }
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* raw = nullptr;
        const bool made = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, audio::kRate, &in,
                                              static_cast<AVSampleFormat>(f->format),
                                              f->sample_rate, 0, nullptr) >= 0 &&
                          swr_init(raw) >= 0;
        swr.reset(raw);
        av_channel_layout_uninit(&swrLayout);
        swrLayout = in;  // takes over what `in` holds
        swrRate = f->sample_rate;
        swrFormat = f->format;
        if (!made) swr.reset();
        return made;
    }

    void Append(const std::uint8_t** data, int count) {
        const int room = swr_get_out_samples(swr.get(), count);
        if (room <= 0) return;
        const std::size_t at = buffer.size();
        buffer.resize(at + static_cast<std::size_t>(room) * audio::kChannels);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(buffer.data() + at)};
        const int got = swr_convert(swr.get(), out, room, data, count);
        buffer.resize(at + static_cast<std::size_t>(std::max(got, 0)) * audio::kChannels);
    }

    void Take(AVFrame* f) {
        if (f->sample_rate <= 0 || f->nb_samples <= 0 || !SetUpResampler(f)) return;
        if (!timed) {
            // The first sound after opening or a seek says where the samples stand.
            const std::int64_t pts = f->best_effort_timestamp;
            bufferStart = pts == AV_NOPTS_VALUE
                              ? 0
                              : av_rescale_q(pts - startPts, timeBase, AVRational{1, audio::kRate});
            timed = true;
        }
        Append(const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
    }

    // Decodes on until more samples are buffered; false once the stream has ended.
    bool DecodeMore() {
        int errors = 0;
        const std::size_t before = buffer.size();
        while (!ended && buffer.size() == before) {
            int r = avcodec_receive_frame(codec.get(), frame.get());
            if (r == 0) {
                Take(frame.get());
                av_frame_unref(frame.get());
                continue;
            }
            if (r == AVERROR(EAGAIN) && !inputEnded) {
                Feed();
                continue;
            }
            if (r == AVERROR_EOF || r == AVERROR(EAGAIN) || ++errors >= kMaxConsecutiveErrors) {
                if (swr) Append(nullptr, 0);  // what the resampler still holds
                ended = true;
            }
        }
        return buffer.size() > before;
    }

    void Feed() {
        int errors = 0;
        for (;;) {
            const int r = av_read_frame(format.get(), packet.get());
            if (r < 0) {
                if (r != AVERROR_EOF && ++errors < kMaxConsecutiveErrors &&
                    !(format->pb && avio_feof(format->pb)))
                    continue;
                avcodec_send_packet(codec.get(), nullptr);
                inputEnded = true;
                return;
            }
            if (packet->stream_index == stream) {
                // A packet the decoder refuses is damaged: skipped, decoding goes on.
                avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
                return;
            }
            av_packet_unref(packet.get());
        }
    }
};

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const std::string& path) {
    auto d = std::make_unique<Impl>();
    if (!d->packet || !d->frame) throw std::bad_alloc();
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return nullptr;
    d->format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return nullptr;
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return nullptr;
    const AVStream* st = raw->streams[stream];
    d->codec.reset(avcodec_alloc_context3(decoder));
    if (!d->codec) throw std::bad_alloc();
    if (avcodec_parameters_to_context(d->codec.get(), st->codecpar) < 0) return nullptr;
    d->timeBase =
        st->time_base.num > 0 && st->time_base.den > 0 ? st->time_base : AVRational{1, 1000};
    d->codec->pkt_timebase = d->timeBase;
    if (avcodec_open2(d->codec.get(), decoder, nullptr) < 0) return nullptr;
    d->stream = stream;
    d->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(d)));
}

void AudioDecoder::Seek(std::int64_t frame) {
    Impl& d = *impl_;
    const std::int64_t target =
        d.startPts + av_rescale_q(frame, AVRational{1, audio::kRate}, d.timeBase);
    d.Restart();
    if (av_seek_frame(d.format.get(), d.stream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(d.format.get(), d.stream, d.startPts, AVSEEK_FLAG_BACKWARD) < 0) {
        d.ended = true;  // neither there nor back at the start: no more sound
        return;
    }
    avcodec_flush_buffers(d.codec.get());
}

void AudioDecoder::Render(std::int64_t from, std::span<std::int16_t> out) {
    Impl& d = *impl_;
    std::fill(out.begin(), out.end(), std::int16_t{0});
    const auto count = static_cast<std::int64_t>(out.size() / audio::kChannels);
    if (count <= 0) return;
    // Past the end of a sound that ended there is only silence: no seek needed (the sound may
    // be shorter than the picture).
    if (d.timed ? (from < d.bufferStart || (!d.ended && from > d.BufferEnd() + kReadOnFrames))
                : (!d.ended && from > kReadOnFrames))
        Seek(from);
    while (!d.ended && (!d.timed || d.BufferEnd() < from + count)) {
        d.DecodeMore();
        // Sound before the piece (decoded on from a seek's key point) is not kept.
        if (d.timed && d.BufferEnd() <= from) {
            d.bufferStart = d.BufferEnd();
            d.buffer.clear();
        }
    }
    if (!d.timed) return;
    // Copy what overlaps [from, from + count); silence stands where the stream has nothing.
    const std::int64_t a = std::max(from, d.bufferStart);
    const std::int64_t b = std::min(from + count, d.BufferEnd());
    if (b > a)
        std::memcpy(out.data() + (a - from) * audio::kChannels,
                    d.buffer.data() + (a - d.bufferStart) * audio::kChannels,
                    static_cast<std::size_t>(b - a) * audio::kChannels * sizeof(std::int16_t));
    // What lies before the end of this piece is not needed again.
    const std::int64_t drop =
        std::clamp<std::int64_t>(from + count - d.bufferStart, 0, d.BufferEnd() - d.bufferStart);
    d.buffer.erase(d.buffer.begin(),
                   d.buffer.begin() + static_cast<std::ptrdiff_t>(drop * audio::kChannels));
    d.bufferStart += drop;
}

}  // namespace fw
