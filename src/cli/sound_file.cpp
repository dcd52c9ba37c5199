/*
 * Decodes the audio of a file with FFmpeg into interleaved signed 16-bit samples, at the requested
 * rate and channel count or the file's own, with the file's count clamped to mono or stereo. The
 * path is checked to be a regular file, then opened and probed. The best audio stream gets a
 * decoder and a resampler, and packets are then read, decoded and converted chunk by chunk. Only
 * the sample frames inside the requested time window are kept. Every failure throws through one
 * helper that names the file and the reason.
 */
#include "cli/sound_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace fw::cli {

namespace {

// Deleters for std::unique_ptr, so each FFmpeg object made below is freed on every return and
// every throw.
struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// The zero-filled buffer of FFmpeg's maximum size always holds a terminated message.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

DecodedSound DecodeSoundFile(const std::string& path, const SoundRequest& request,
                             const std::string& what) {
    // Always throws. The DecodedSound return type only lets callers write `return fail(...)` in a
    // function that must return a value.
    const auto fail = [&](const std::string& reason) -> DecodedSound {
        throw std::runtime_error(what + " \"" + path + "\": " + reason);
    };
    // Only a plain file: a FIFO named like a sound file would hang the reading.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a file");
    AVFormatContext* opened = nullptr;
    if (const int e = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); e < 0)
        return fail("not a sound file we can read (" + AvError(e) + ")");
    const std::unique_ptr<AVFormatContext, InputClose> input(opened);
    if (const int e = avformat_find_stream_info(input.get(), nullptr); e < 0)
        return fail("not a sound file we can read (" + AvError(e) + ")");
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
        // When the sound is optional, a file with no decodable audio stream gives an empty result
        // with zero channels and zero rate.
        if (!request.required) return {};
        return fail("it holds no sound we can decode");
    }
    const std::unique_ptr<AVCodecContext, CodecContextFree> context(
        avcodec_alloc_context3(decoder));
    if (!context) throw std::bad_alloc();
    avcodec_parameters_to_context(context.get(), input->streams[stream]->codecpar);
    if (const int e = avcodec_open2(context.get(), decoder, nullptr); e < 0)
        return fail("cannot decode its sound (" + AvError(e) + ")");

    DecodedSound sound;
    // Zero requested channels takes the file's count clamped to 1..2, so a six-channel source
    // comes out stereo.
    sound.channels =
        request.channels ? request.channels : std::clamp(context->ch_layout.nb_channels, 1, 2);
    sound.rate = request.rate ? request.rate : context->sample_rate;
    // Both the source rate and the output rate are checked, because a requested rate can be out of
    // range too.
    if (context->sample_rate <= 0 || context->sample_rate > 384000 || sound.rate > 384000)
        return fail("its sample rate cannot be real");
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, sound.channels);
    SwrContext* made = nullptr;
    // Converts from the decoder's layout, format and rate to the default layout for sound.channels
    // as interleaved 16-bit at sound.rate. On failure `made` is freed by hand, because no
    // unique_ptr owns it yet.
    if (swr_alloc_set_opts2(&made, &layout, AV_SAMPLE_FMT_S16, sound.rate, &context->ch_layout,
                            context->sample_fmt, context->sample_rate, 0, nullptr) < 0 ||
        swr_init(made) < 0) {
        swr_free(&made);
        return fail("cannot convert its samples");
    }
    const std::unique_ptr<SwrContext, SwrFree> convert(made);
    const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!frame || !packet) throw std::bad_alloc();

    // Sample frames of the output: the first kept and how many (-1: all).
    const long long first = request.fromMs * sound.rate / 1000;
    // For example, fromMs 1500 and ms 2000 at 44100 Hz keep the output frames from 66150 up to
    // 66150 + 88200.
    const long long wanted = request.ms < 0 ? -1 : request.ms * sound.rate / 1000;
    long long position = 0;  // of the next converted sample frame
    std::vector<std::int16_t> chunk;
    const auto take = [&](const AVFrame* decoded) {
        // The room covers this frame's samples and whatever the converter still buffers. A null
        // frame asks for that buffer alone.
        const int room = swr_get_out_samples(convert.get(), decoded ? decoded->nb_samples : 0);
        if (room <= 0) return;
        chunk.resize(std::size_t(room) * std::size_t(sound.channels));
        auto* out = reinterpret_cast<std::uint8_t*>(chunk.data());
        const int got = swr_convert(
            convert.get(), &out, room,
            decoded ? const_cast<const std::uint8_t**>(decoded->extended_data) : nullptr,
            decoded ? decoded->nb_samples : 0);
        if (got <= 0) return;
        // The part of this chunk inside the range.
        const long long begin = std::max<long long>(first - position, 0);
        long long end = got;
        if (wanted >= 0) end = std::min<long long>(end, first + wanted - position);
        // The position advances by the whole chunk even when none of it is kept, so it always
        // counts converted frames from the start of the file.
        position += got;
        if (begin >= end) return;
        const std::size_t kept = sound.samples.size();
        const std::size_t adding = std::size_t(end - begin) * std::size_t(sound.channels);
        // The limit covers all samples kept so far plus this chunk. fail throws, so nothing past
        // the budget is inserted.
        if ((kept + adding) * sizeof(std::int16_t) > request.limit)
            fail("longer than the memory budget allows; give --memory or a shorter sound");
        sound.samples.insert(sound.samples.end(),
                             chunk.begin() + std::ptrdiff_t(begin * sound.channels),
                             chunk.begin() + std::ptrdiff_t(end * sound.channels));
    };
    const auto receive = [&] {
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            take(frame.get());
            av_frame_unref(frame.get());
        }
    };
    // Reads until the end of the file or until the window is full. Packets of other streams are
    // only released.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(context.get(), packet.get());
            receive();
        }
        av_packet_unref(packet.get());
        if (wanted >= 0 && position >= first + wanted) break;
    }
    // A null packet starts the decoder draining, and receive then collects its last frames.
    // take(nullptr) then flushes the resampler.
    avcodec_send_packet(context.get(), nullptr);
    receive();
    take(nullptr);
    if (wanted >= 0) {
        // A fixed length pads with zeros, which is silence, when the sound ended before the window
        // did. Without a fixed length, an empty result is an error only when the sound is
        // required.
        sound.samples.resize(std::size_t(wanted) * std::size_t(sound.channels), 0);
    } else if (sound.samples.empty() && request.required) {
        return fail("it holds no sound");
    }
    return sound;
}

}  // namespace fw::cli
