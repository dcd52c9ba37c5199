/*
 * An Impl holds one FFmpeg decoder, a resampler and the counters that cut their output;
 * SoundDecoder only forwards to it. Data goes Decode → Send (one packet) → Receive (each frame the
 * decoder has ready) → Consume (skip and limit applied) → Convert through the resampler → Append
 * (stereo, length bound). The resampler is rebuilt only when a frame's format, rate or channel
 * count changes, after the old one is drained. Finish sends the decoder's end of stream and then
 * drains the resampler, so it comes after the last Decode. Failures leave the codec unset or skip
 * a packet, and only add a warning.
 */
#include "sound/sound_decoder.h"

#include <algorithm>
#include <array>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace fw::sound {

namespace {

constexpr std::size_t kMaxWarnings = 20;
// Uncompressed and Nellymoser data is fed in pieces of about this size, so no single decoded
// frame grows with the sound.
constexpr std::size_t kPacketBytes = 64 * 1024;

// Deleters that let unique_ptr release the FFmpeg objects through their own free functions.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

std::string FfmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// What the resampler was set up for.
struct InputShape {
    int format = -1;
    int rate = 0;
    int channels = 0;
    // Compared whole by the defaulted ==, so a change in any one field rebuilds the resampler.
    bool operator==(const InputShape&) const = default;
};

}  // namespace

// Only the two low bits of the rate code pick the rate, so every code stays inside the table.
int NominalRate(const swf::SoundFormatInfo& format) {
    static constexpr std::array<int, 4> kRates{5512, 11025, 22050, 44100};
    return kRates[format.rateCode & 3];
}

// Reads only the first three header bytes: the 11 sync bits, then version, layer, bitrate, rate
// and padding.
std::size_t MpegFrameLength(const std::uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0 = 2.5, 1 = reserved, 2 = MPEG-2, 3 = MPEG-1
    const int layer = (p[1] >> 1) & 3;    // 1 = Layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    // The reserved version, any layer but III, the free and bad bitrate indexes and the reserved
    // rate all give 0.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr std::array<int, 15> kMpeg1{0,   32,  40,  48,  56,  64,  80, 96,
                                                112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kMpeg2{0,  8,  16, 24,  32,  40,  48, 56,
                                                64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> kRates{44100, 48000, 32000};
    // The rate is halved for MPEG-2 and quartered for MPEG-2.5.
    const int rate = kRates[static_cast<std::size_t>(rateIndex)] >> (version == 3   ? 0
                                                                     : version == 2 ? 1
                                                                                    : 2);
    const int kbps = (version == 3 ? kMpeg1 : kMpeg2)[static_cast<std::size_t>(bitrateIndex)];
    // A Layer III frame is perFrame × kbps ÷ rate bytes plus padding: 144000 × 128 ÷ 44100 = 417
    // in integer division, or 418 when padded.
    const int perFrame = version == 3 ? 144000 : 72000;
    return static_cast<std::size_t>(perFrame * kbps / rate + padding);
}

// Per-decoder state. skip and limit count per-channel samples at the decoder's own rate, before
// resampling; produced counts output frames after it.
struct SoundDecoder::Impl {
    swf::SoundFormatInfo format;
    std::unique_ptr<AVCodecContext, CodecContextFree> codec;
    // Frame and packet are allocated here and reused for every packet; the constructor throws if
    // either is missing, but only once a decoder is found.
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    std::unique_ptr<SwrContext, SwrFree> swr;
    InputShape shape;
    bool fiveKilohertz = false;  // the 5.5 kHz code: resampled by exactly 8
    std::int64_t skip = 0;
    std::int64_t limit = -1;  // samples still allowed; -1 = no limit
    std::int64_t produced = 0;
    // Set once the length bound is reached, so its warning is given only once.
    bool cut = false;
    std::vector<std::string> warnings;
    std::vector<std::int16_t> scratch;

    void Warn(std::string text) {
        if (warnings.size() < kMaxWarnings) warnings.push_back(std::move(text));
    }

    // Picks the codec and its input rate and channels from the format. Any failure warns and
    // returns with codec unset, which makes Playable false and Decode and Finish do nothing.
    explicit Impl(const swf::SoundFormatInfo& f) : format(f) {
        AVCodecID id = AV_CODEC_ID_NONE;
        int rate = NominalRate(f);
        int channels = f.Channels();
        switch (static_cast<swf::SoundFormat>(f.format)) {
        case swf::SoundFormat::PcmNative:
        case swf::SoundFormat::PcmLittleEndian:
            // Uncompressed data is read as 16-bit little-endian or unsigned 8-bit; native order is
            // treated as little-endian here.
            id = f.is16Bit ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_U8;
            break;
        case swf::SoundFormat::Adpcm:
            id = AV_CODEC_ID_ADPCM_SWF;
            break;
        case swf::SoundFormat::Mp3:
            id = AV_CODEC_ID_MP3;
            break;
        // Nellymoser and Speex are decoded as mono; plain Nellymoser keeps the format's nominal
        // rate.
        case swf::SoundFormat::Nellymoser16k:
            id = AV_CODEC_ID_NELLYMOSER;
            rate = 16000;
            channels = 1;
            break;
        case swf::SoundFormat::Nellymoser8k:
            id = AV_CODEC_ID_NELLYMOSER;
            rate = 8000;
            channels = 1;
            break;
        case swf::SoundFormat::Nellymoser:
            id = AV_CODEC_ID_NELLYMOSER;
            channels = 1;
            break;
        case swf::SoundFormat::Speex:
            id = AV_CODEC_ID_SPEEX;
            rate = 16000;
            channels = 1;
            break;
        default:
            Warn("sound format " + std::to_string(f.format) + " cannot be played in SWF");
            return;
        }
        const AVCodec* decoder = avcodec_find_decoder(id);
        if (!decoder) {
            Warn(std::string("no FFmpeg decoder for ") + avcodec_get_name(id));
            return;
        }
        std::unique_ptr<AVCodecContext, CodecContextFree> ctx(avcodec_alloc_context3(decoder));
        // A missing context or buffer means memory ran out, not that the data is bad, so this
        // throws instead of warning.
        if (!ctx || !frame || !packet) throw std::bad_alloc();
        ctx->sample_rate = rate;
        av_channel_layout_default(&ctx->ch_layout, channels);
        // Remembered so that 5512 Hz frames of this decoder can be resampled as 5512.5 Hz.
        fiveKilohertz = rate == 5512;
        const int opened = avcodec_open2(ctx.get(), decoder, nullptr);
        if (opened < 0) {
            Warn(std::string("FFmpeg cannot open its ") + decoder->name +
                 " decoder: " + FfmpegError(opened));
            return;
        }
        codec = std::move(ctx);
    }

    // Sets the resampler up for frames of this shape; what an older one holds comes out first.
    bool PrepareResampler(const InputShape& in, StereoPcm& out) {
        // The same shape reuses the resampler, so its state carries on across packets and frames.
        if (swr && shape == in) return true;
        if (swr) Drain(out);
        swr.reset();
        shape = in;
        // An unusable shape leaves no resampler, so each frame of that shape is dropped and warned
        // about again, within the warning bound.
        if (in.channels < 1 || in.channels > 2 || in.rate <= 0) {
            Warn("decoded sound has " + std::to_string(in.channels) + " channels at " +
                 std::to_string(in.rate) + " Hz");
            return false;
        }
        AVChannelLayout layout;
        av_channel_layout_default(&layout, in.channels);
        // 5512.5 Hz is not a whole number: the same ratio as 11025 -> 88200.
        const int inRate = in.rate == 5512 && fiveKilohertz ? 11025 : in.rate;
        // Example: 5512 Hz input is set up as 11025 → 88200, a factor of 8, the same as 5512.5 × 8
        // = 44100. Every other rate goes straight to 44100.
        const int outRate = in.rate == 5512 && fiveKilohertz ? 8 * 11025 : kOutputRate;
        SwrContext* raw = nullptr;
        // The output keeps the input's channel count, as interleaved signed 16-bit; Append widens
        // mono afterwards.
        if (swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_S16, outRate, &layout,
                                static_cast<AVSampleFormat>(in.format), inRate, 0, nullptr) < 0 ||
            swr_init(raw) < 0) {
            swr_free(&raw);
            Warn("FFmpeg cannot resample the decoded sound");
            return false;
        }
        swr.reset(raw);
        return true;
    }

    // Appends resampled samples, mono doubled onto both channels, up to the length bound.
    void Append(const std::int16_t* samples, int count, StereoPcm& out) {
        // room may reach 0, and then everything is dropped. Example: a frame of 1152 arriving with
        // 1000 frames of room left keeps 1000.
        const std::int64_t room = kMaxDecodedFrames - produced;
        if (count > room) {
            if (!cut) Warn("sound is longer than 10 minutes: cut there");
            cut = true;
            count = static_cast<int>(room);
        }
        if (count <= 0) return;
        produced += count;
        if (shape.channels == 2) {
            out.insert(out.end(), samples, samples + 2 * static_cast<std::ptrdiff_t>(count));
        } else {
            const std::size_t at = out.size();
            out.resize(at + 2 * static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) out[at + 2 * i] = out[at + 2 * i + 1] = samples[i];
        }
    }

    void Convert(const std::uint8_t** planes, int count, StereoPcm& out) {
        // Asks for the most output that count inputs plus the buffered ones could give, and sizes
        // scratch for that many per channel.
        const int capacity = swr_get_out_samples(swr.get(), count);
        if (capacity <= 0) return;
        scratch.resize(static_cast<std::size_t>(capacity) * shape.channels);
        auto* dst = reinterpret_cast<std::uint8_t*>(scratch.data());
        // Errors (negative) and empty output both append nothing.
        const int got = swr_convert(swr.get(), &dst, capacity, planes, count);
        if (got > 0) Append(scratch.data(), got, out);
    }

    void Drain(StereoPcm& out) {
        if (!swr) return;
        // Flushes buffered samples 4096 frames at a time until none come, in at most 64 rounds.
        for (int guard = 0; guard < 64; ++guard) {
            scratch.resize(4096 * static_cast<std::size_t>(shape.channels));
            auto* dst = reinterpret_cast<std::uint8_t*>(scratch.data());
            const int got = swr_convert(swr.get(), &dst, 4096, nullptr, 0);
            if (got <= 0) break;
            Append(scratch.data(), got, out);
        }
    }

    void Consume(const AVFrame& f, StereoPcm& out) {
        // The frame's shape as FFmpeg reports it, which may differ from the rate and channels the
        // codec was opened with.
        const InputShape in{f.format, f.sample_rate, f.ch_layout.nb_channels};
        if (f.nb_samples <= 0 || !PrepareResampler(in, out)) return;
        // Skip drops from the front, across frames if needed: skipping 1500 over frames of 1152
        // drops the whole first frame and 348 of the second.
        std::int64_t first = std::min<std::int64_t>(skip, f.nb_samples);
        skip -= first;
        std::int64_t count = f.nb_samples - first;
        // The limit keeps at most limit samples and counts down; at 0 later frames give nothing,
        // and Send stops feeding.
        if (limit >= 0) {
            count = std::min(count, limit);
            limit -= count;
        }
        if (count <= 0) return;
        const auto fmt = static_cast<AVSampleFormat>(f.format);
        const int bytes = av_get_bytes_per_sample(fmt);
        const std::uint8_t* planes[2] = {};
        // The kept part starts first samples in: on each plane for planar formats, or first whole
        // interleaved frames in for packed ones.
        if (av_sample_fmt_is_planar(fmt)) {
            for (int c = 0; c < in.channels; ++c) planes[c] = f.extended_data[c] + first * bytes;
        } else {
            planes[0] = f.extended_data[0] + first * bytes * in.channels;
        }
        Convert(planes, static_cast<int>(count), out);
    }

    void Receive(StereoPcm& out) {
        for (;;) {
            const int r = avcodec_receive_frame(codec.get(), frame.get());
            // EAGAIN means the decoder wants more input, and EOF that it is done after Finish;
            // neither is an error.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r < 0) {
                Warn("damaged sound data skipped: " + FfmpegError(r));
                return;
            }
            Consume(*frame, out);
            av_frame_unref(frame.get());
        }
    }

    void Send(std::span<const std::uint8_t> data, StereoPcm& out) {
        // Once the limit is used up, no more data is decoded.
        if (data.empty() || limit == 0) return;
        // The packet gets its own copy of the bytes; an allocation failure throws, as in the
        // constructor.
        if (av_new_packet(packet.get(), static_cast<int>(data.size())) < 0) throw std::bad_alloc();
        std::copy(data.begin(), data.end(), packet->data);
        int r = avcodec_send_packet(codec.get(), packet.get());
        // Unreferencing right after sending leaves the packet empty for the next call.
        av_packet_unref(packet.get());
        // A rejected packet is skipped, but frames the decoder already holds are still collected.
        if (r < 0 && r != AVERROR(EAGAIN)) Warn("damaged sound data skipped: " + FfmpegError(r));
        Receive(out);
    }

    void Decode(std::span<const std::uint8_t> data, StereoPcm& out) {
        if (!codec) return;
        const auto kind = static_cast<swf::SoundFormat>(format.format);
        if (kind == swf::SoundFormat::Mp3) {
            // Whole frames, one per packet; bytes that are no frame are stepped over.
            std::size_t pos = 0;
            bool lost = false;
            // Each position with a header's 4 bytes left is tried; a header whose frame fits is
            // sent whole and stepped past.
            while (pos + 4 <= data.size()) {
                const std::size_t length = MpegFrameLength(data.data() + pos);
                // Anything else moves one byte on. It is noted as lost when no header is there, or
                // when more than the 4 header bytes of a frame too long for the data remain.
                if (length < 4 || length > data.size() - pos) {
                    lost = lost || length == 0 || pos + 4 < data.size();
                    ++pos;
                    continue;
                }
                Send(data.subspan(pos, length), out);
                pos += length;
            }
            if (lost) Warn("MP3 data holds bytes that are no whole frame: skipped");
        } else if (kind == swf::SoundFormat::Adpcm || kind == swf::SoundFormat::Speex) {
            Send(data, out);  // one bit stream each
        } else {
            // Pieces of whole sample frames (or 64-byte Nellymoser blocks).
            const std::size_t unit =
                kind == swf::SoundFormat::PcmNative || kind == swf::SoundFormat::PcmLittleEndian
                    ? static_cast<std::size_t>(format.Channels() * (format.is16Bit ? 2 : 1))
                    : 64;
            // Rounded down to whole units: 65536 bytes for every unit used here (1, 2 or 4 bytes,
            // or 64).
            const std::size_t piece = kPacketBytes / unit * unit;
            for (std::size_t pos = 0; pos < data.size(); pos += piece)
                Send(data.subspan(pos, std::min(piece, data.size() - pos)), out);
        }
    }
};

SoundDecoder::SoundDecoder(const swf::SoundFormatInfo& format)
    : impl_(std::make_unique<Impl>(format)) {}
SoundDecoder::~SoundDecoder() = default;

bool SoundDecoder::Playable() const {
    return impl_->codec != nullptr;
}
void SoundDecoder::Skip(std::int64_t count) {
    // Negative counts become 0, meaning no skipping.
    impl_->skip = std::max<std::int64_t>(count, 0);
}
void SoundDecoder::Limit(std::int64_t count) {
    // Negative counts become 0, which stops all further decoding.
    impl_->limit = std::max<std::int64_t>(count, 0);
}
void SoundDecoder::Decode(std::span<const std::uint8_t> data, StereoPcm& out) {
    impl_->Decode(data, out);
}
void SoundDecoder::Finish(StereoPcm& out) {
    if (!impl_->codec) return;
    // The null packet starts the decoder's drain; Receive collects what it still held, and then
    // the resampler's buffer follows.
    if (avcodec_send_packet(impl_->codec.get(), nullptr) >= 0) impl_->Receive(out);
    impl_->Drain(out);
}
const std::vector<std::string>& SoundDecoder::Warnings() const {
    return impl_->warnings;
}

StereoPcm DecodeEventSound(const swf::Sound& sound, std::vector<std::string>* warnings) {
    SoundDecoder decoder(sound.format);
    std::span<const std::uint8_t> data(sound.data);
    // An MP3 DefineSound starts with a signed 16-bit little-endian SeekSamples, which is dropped
    // from the decoded output; with fewer than 2 bytes there is nothing to decode.
    if (static_cast<swf::SoundFormat>(sound.format.format) == swf::SoundFormat::Mp3) {
        if (data.size() < 2) {
            data = {};
        } else {
            decoder.Skip(static_cast<std::int16_t>(data[0] | (data[1] << 8)));
            data = data.subspan(2);
        }
    }
    // A sample count of 0 means no limit.
    if (sound.sampleCount > 0) decoder.Limit(sound.sampleCount);
    StereoPcm out;
    decoder.Decode(data, out);
    decoder.Finish(out);
    if (warnings) {
        // Each warning is prefixed with the sound's id.
        for (const std::string& w : decoder.Warnings())
            warnings->push_back("sound " + std::to_string(sound.id) + ": " + w);
    }
    return out;
}

}  // namespace fw::sound
