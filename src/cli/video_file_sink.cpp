/*
 * Records captured frames into an MP4 or WebM file with FFmpeg, with an optional soundtrack. The
 * video encoder opens at the first frame and takes its size from it. Each appended frame is
 * converted to YUV 4:2:0 and encoded at once, and its packets are held in memory, counted by
 * HeldBytes. Commit flushes the video encoder and encodes the whole soundtrack. It then writes
 * both packet lists, interleaved by timestamp, into the output file's temporary and commits that
 * file. The sound is the WAV from the options or, failing that, the samples given to
 * SetSoundtrack.
 */
#include "cli/video_file_sink.h"

#include "app/bridge/bitmap_image.h"
#include "cli/interruption.h"
#include "cli/memory_budget.h"
#include "cli/sound_file.h"

#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace fw::cli {

namespace {

// OutputFree closes the muxer's I/O context only when one is still open, then frees the context.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Any kind other than Mp4 is treated as WebM.
const char* ContainerOf(OutputKind kind) {
    return kind == OutputKind::Mp4 ? "mp4" : "webm";
}

// The usual encoders of each container, best first.
std::vector<const char*> VideoEncoders(OutputKind kind) {
    // The order matters: the first name that this FFmpeg has and that fits the container is taken.
    if (kind == OutputKind::Mp4) return {"libx264", "libopenh264", "mpeg4"};
    return {"libvpx-vp9", "libvpx"};
}
std::vector<const char*> AudioEncoders(OutputKind kind) {
    if (kind == OutputKind::Mp4) return {"aac", "libfdk_aac"};
    return {"libopus", "libvorbis"};
}

// avformat_query_codec returns 1 only when the container's muxer can store the codec at normal
// compliance. Other answers, such as unknown, count as not fitting.
bool Fits(const AVCodec* codec, AVMediaType type, OutputKind kind) {
    const AVOutputFormat* format = av_guess_format(ContainerOf(kind), nullptr, nullptr);
    return codec && av_codec_is_encoder(codec) && codec->type == type && format &&
           avformat_query_codec(format, codec->id, FF_COMPLIANCE_NORMAL) == 1;
}

const AVCodec* FirstEncoder(const std::vector<const char*>& names, AVMediaType type,
                            OutputKind kind) {
    for (const char* name : names)
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name); Fits(codec, type, kind))
            return codec;
    return nullptr;
}

std::string Joined(const std::vector<const char*>& names) {
    std::string text;
    // For example, {"aac", "libfdk_aac"} becomes "aac, libfdk_aac" for the error messages.
    for (const char* name : names) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// Moves what the encoder has ready into `packets`.
void Drain(AVCodecContext& encoder, std::vector<PacketPtr>& packets, std::uint64_t& bytes,
           const std::string& target) {
    // Ends when the encoder needs more input (EAGAIN) or is finished (EOF). Every other negative
    // code throws. A fresh packet is allocated each round, because each ready one is moved into
    // `packets`.
    while (true) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) throw std::bad_alloc();
        const int got = avcodec_receive_packet(&encoder, packet.get());
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        if (got < 0) throw std::runtime_error("cannot encode \"" + target + "\": " + AvError(got));
        bytes += static_cast<std::uint64_t>(packet->size);
        packets.push_back(std::move(packet));
    }
}

// A null frame starts the encoder draining. Drain then takes every remaining packet until EOF.
void Send(AVCodecContext& encoder, const AVFrame* frame, std::vector<PacketPtr>& packets,
          std::uint64_t& bytes, const std::string& target) {
    const int sent = avcodec_send_frame(&encoder, frame);
    if (sent < 0) throw std::runtime_error("cannot encode \"" + target + "\": " + AvError(sent));
    Drain(encoder, packets, bytes, target);
}

}  // namespace

// A name that was asked for must exist and fit the container, and the error says which check
// failed. An empty name takes the first fitting default, for example libx264 before libopenh264
// for MP4. The constructor looks up the returned name again.
std::string ChooseVideoEncoder(OutputKind kind, const std::string& asked) {
    const std::string container = kind == OutputKind::Mp4 ? "MP4" : "WebM";
    if (!asked.empty()) {
        const AVCodec* codec = avcodec_find_encoder_by_name(asked.c_str());
        if (!codec)
            throw std::runtime_error("--encoder: this FFmpeg has no encoder \"" + asked + "\"");
        if (!Fits(codec, AVMEDIA_TYPE_VIDEO, kind))
            throw std::runtime_error("--encoder: \"" + asked + "\" does not encode video for " +
                                     container);
        return asked;
    }
    if (const AVCodec* codec = FirstEncoder(VideoEncoders(kind), AVMEDIA_TYPE_VIDEO, kind))
        return codec->name;
    throw std::runtime_error("this FFmpeg has no video encoder for " + container + " (looked for " +
                             Joined(VideoEncoders(kind)) + "); install one or write .gif or .avi");
}

// Everything that Append, SetSoundtrack, HeldBytes and Commit share. video, scale and picture stay
// null until OpenVideo runs on the first frame, and Commit uses a null video as "nothing
// recorded".
struct VideoFileSink::State {
    OutputKind kind = OutputKind::Mp4;
    std::string target;
    int delayMs = 100;
    std::optional<int> crf;
    const AVCodec* videoCodec = nullptr;
    CodecContextPtr video;
    std::unique_ptr<SwsContext, SwsFree> scale;
    FramePtr picture;
    int width = 0;  // of the recorded frames; the coded size may be one more (even sides)
    int height = 0;
    // Counts frames. One frame is one time_base unit, one delay.
    std::int64_t nextPts = 0;
    std::vector<PacketPtr> videoPackets;
    // Bytes of the held video packets only.
    std::uint64_t packetBytes = 0;
    DecodedSound sound;

    // Must run before any frame is sent. Append calls it once, on the first frame, and every later
    // frame is fitted to w x h.
    void OpenVideo(int w, int h) {
        width = w;
        height = h;
        video.reset(avcodec_alloc_context3(videoCodec));
        if (!video) throw std::bad_alloc();
        const std::string name = videoCodec->name;
        // 4:2:0 H.264 and MPEG-4 need even sides: an odd one gets a copy of its last line.
        const bool even = name != "libvpx-vp9" && name != "libvpx";
        // Rounds up: a 321x241 recording is coded as 322x242, and Append fills the extra column
        // and row.
        video->width = even ? (w + 1) / 2 * 2 : w;
        video->height = even ? (h + 1) / 2 * 2 : h;
        // The time base is one frame delay in lowest terms. delayMs 40 gives gcd 40, a time base
        // of 1/25 s and a frame rate of 25/1, so each pts step is exactly one frame.
        const int divisor = std::gcd(delayMs, 1000);
        video->time_base = {delayMs / divisor, 1000 / divisor};
        video->framerate = {1000 / divisor, delayMs / divisor};
        // The planar 4:2:0 format matches the scaler built below. At delayMs 100 the GOP below is
        // 10000 / 100 = 100 frames.
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        // A key frame every ten seconds or so, for seeking.
        video->gop_size = std::max(1, 10000 / delayMs);
        // The picture is converted with BT.601 coefficients in limited range: say so.
        video->color_range = AVCOL_RANGE_MPEG;
        video->colorspace = AVCOL_SPC_SMPTE170M;
        video->color_primaries = AVCOL_PRI_SMPTE170M;
        video->color_trc = AVCOL_TRC_SMPTE170M;
        const AVOutputFormat* format = av_guess_format(ContainerOf(kind), nullptr, nullptr);
        // Where the container stores codec setup in its own header, the encoder must put it in
        // extradata instead of in the stream.
        if (format->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* settings = nullptr;
        // libx264 gets a crf only when one was given, and otherwise keeps its own default.
        if (name == "libx264") {
            if (crf) av_dict_set_int(&settings, "crf", *crf, 0);
        } else if (name == "libvpx-vp9" || name == "libvpx") {
            // Constant quality; VP8 wants a ceiling of rate beside it.
            av_dict_set_int(&settings, "crf", crf.value_or(name == "libvpx" ? 10 : 32), 0);
            // With bit_rate 0, VP9 runs on crf alone. VP8 gets a 20 Mb/s ceiling beside its
            // default crf of 10.
            video->bit_rate = name == "libvpx" ? 20'000'000 : 0;
            // These libvpx options pick the good-quality deadline at speed 4 and row-based
            // multithreading.
            av_dict_set(&settings, "deadline", "good", 0);
            av_dict_set(&settings, "cpu-used", "4", 0);
            av_dict_set(&settings, "row-mt", "1", 0);
        } else if (name == "mpeg4") {
            video->flags |= AV_CODEC_FLAG_QSCALE;
            // mpeg4 uses a fixed quantiser: crf, 4 by default, is clamped to 2..31 and scaled to a
            // lambda.
            video->global_quality = FF_QP2LAMBDA * std::clamp(crf.value_or(4), 2, 31);
        }
        // The dictionary is freed whether or not opening succeeded. Any options the encoder did
        // not take are left in it and dropped.
        const int opened = avcodec_open2(video.get(), videoCodec, &settings);
        av_dict_free(&settings);
        if (opened < 0)
            throw std::runtime_error("cannot encode \"" + target + "\" with " + name + ": " +
                                     AvError(opened));
        // The size is the same in and out, so this only converts BGRA to YUV 4:2:0. Append passes
        // RGB32 QImage bytes, which on a little-endian machine lie in memory as B, G, R, A.
        scale.reset(sws_getContext(video->width, video->height, AV_PIX_FMT_BGRA, video->width,
                                   video->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                   nullptr));
        picture.reset(av_frame_alloc());
        if (!scale || !picture) throw std::bad_alloc();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = video->width;
        picture->height = video->height;
        // Allocated once and reused for every frame. Append makes it writable again before each
        // fill.
        if (av_frame_get_buffer(picture.get(), 0) < 0) throw std::bad_alloc();
    }

    // The soundtrack encoded into packets in the encoder's own time base.
    CodecContextPtr EncodeSound(std::vector<PacketPtr>& packets) {
        // Runs only at commit and encodes the complete sound in one pass.
        const AVCodec* codec = FirstEncoder(AudioEncoders(kind), AVMEDIA_TYPE_AUDIO, kind);
        if (!codec)
            throw std::runtime_error("cannot write the soundtrack of \"" + target +
                                     "\": this FFmpeg has none of " + Joined(AudioEncoders(kind)));
        CodecContextPtr audio(avcodec_alloc_context3(codec));
        if (!audio) throw std::bad_alloc();
        // Takes the encoder's first listed sample format, or planar float when it lists none.
        audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = sound.rate;
        // Prefers the sound's own rate, then 48000, then the first listed. A 44100 sound with an
        // encoder listing 8000 and 48000 gets 48000, while one listing 44100 keeps 44100.
        if (codec->supported_samplerates) {
            const int* rates = codec->supported_samplerates;
            int chosen = rates[0];
            for (const int* r = rates; *r; ++r)
                if (*r == sound.rate || (*r == 48000 && chosen != sound.rate)) chosen = *r;
            audio->sample_rate = chosen;
        }
        av_channel_layout_default(&audio->ch_layout, sound.channels);
        // 64 kb/s per channel.
        audio->bit_rate = 64000 * sound.channels;
        // One sample per tick, so a frame's pts is the index of its first sample.
        audio->time_base = {1, audio->sample_rate};
        const AVOutputFormat* format = av_guess_format(ContainerOf(kind), nullptr, nullptr);
        if (format->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int e = avcodec_open2(audio.get(), codec, nullptr); e < 0)
            throw std::runtime_error("cannot encode the soundtrack of \"" + target + "\" with " +
                                     codec->name + ": " + AvError(e));

        AVChannelLayout layout{};
        av_channel_layout_default(&layout, sound.channels);
        SwrContext* made = nullptr;
        // The reverse direction of the decoding converter: interleaved 16-bit at the sound's rate
        // into the encoder's layout, format and rate.
        if (swr_alloc_set_opts2(&made, &audio->ch_layout, audio->sample_fmt, audio->sample_rate,
                                &layout, AV_SAMPLE_FMT_S16, sound.rate, 0, nullptr) < 0 ||
            swr_init(made) < 0) {
            swr_free(&made);
            throw std::runtime_error("cannot convert the soundtrack of \"" + target + "\"");
        }
        const std::unique_ptr<SwrContext, SwrFree> convert(made);
        // The frame size is the encoder's fixed frame_size unless the encoder takes any size or
        // reports none, in which case it is 1024. A short last frame is kept short only when the
        // encoder allows that.
        const bool anySize = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
        const int size = audio->frame_size > 0 && !anySize ? audio->frame_size : 1024;
        const bool shortLast = anySize || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
        const auto* in = reinterpret_cast<const std::uint8_t*>(sound.samples.data());
        // Counted in sample frames, one per instant across all channels.
        int inCount = static_cast<int>(sound.samples.size() / std::size_t(sound.channels));
        std::int64_t pts = 0;
        std::uint64_t ignored = 0;
        while (true) {
            FramePtr frame(av_frame_alloc());
            if (!frame) throw std::bad_alloc();
            frame->nb_samples = size;
            frame->format = audio->sample_fmt;
            frame->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout);
            if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
            // All the input at the first call; the converter keeps what does not fit yet.
            const int got =
                swr_convert(convert.get(), frame->data, size, inCount ? &in : nullptr, inCount);
            // Later calls pass no input, which drains the converter's buffer. A call producing
            // nothing ends the loop.
            inCount = 0;
            if (got <= 0) break;
            frame->nb_samples = got;
            // For example, with size 1024 and 300 samples left, the other 724 are silence and
            // nb_samples stays 1024.
            if (got < size && !shortLast) {
                av_samples_set_silence(frame->data, got, size - got, audio->ch_layout.nb_channels,
                                       audio->sample_fmt);
                frame->nb_samples = size;
            }
            frame->pts = pts;
            pts += frame->nb_samples;
            Send(*audio, frame.get(), packets, ignored, target);
        }
        // A null frame flushes the encoder's last packets. Their byte count goes to `ignored`, so
        // HeldBytes stays video-only.
        Send(*audio, nullptr, packets, ignored, target);
        return audio;
    }
};

// Everything that can fail before recording is checked here: the video encoder's choice, the WAV's
// decoding and the presence of an audio encoder. A bad setup is therefore reported before any
// frame is captured.
VideoFileSink::VideoFileSink(const ConvertOptions& options)
    : state_(std::make_unique<State>()), file_(options.output) {
    // The encoders' reports of their settings and statistics are not the user's business.
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    state_->kind = options.outputKind;
    state_->target = options.output;
    state_->delayMs = options.delayMs;
    state_->crf = options.crf;
    state_->videoCodec = avcodec_find_encoder_by_name(
        ChooseVideoEncoder(options.outputKind, options.encoder).c_str());
    if (!options.wav.empty()) {
        const std::uint64_t budget =
            options.memoryBudget ? options.memoryBudget : DefaultMemoryBudget();
        SoundRequest request;
        // The decoded sound may take at most half of the memory budget, counted in bytes of
        // samples.
        request.limit = budget / 2;
        // The default request keeps the file's own rate and its channels as mono or stereo, and
        // requires sound.
        state_->sound = DecodeSoundFile(options.wav, request, "soundtrack");
    }
    if (!options.wav.empty() &&
        !FirstEncoder(AudioEncoders(options.outputKind), AVMEDIA_TYPE_AUDIO, options.outputKind))
        throw std::runtime_error("cannot write the soundtrack of \"" + options.output +
                                 "\": this FFmpeg has none of " +
                                 Joined(AudioEncoders(options.outputKind)));
}

VideoFileSink::~VideoFileSink() = default;

// The first frame sets the recorded size. A later frame of another size is scaled to it before
// padding and conversion.
void VideoFileSink::Append(const TBitmap& captured, const FrameSettings& settings) {
    (void)settings;
    State& s = *state_;
    QImage image = BitmapToImage(captured).convertToFormat(QImage::Format_RGB32);
    if (!s.video) s.OpenVideo(image.width(), image.height());
    if (image.width() != s.width || image.height() != s.height)
        image = image.scaled(s.width, s.height);
    // For example, for 321x241 in 322x242, row 241 copies row 240 and column 321 of each row
    // repeats column 320.
    if (s.video->width != s.width || s.video->height != s.height) {
        // Even sides: the last column and row repeated.
        QImage padded(s.video->width, s.video->height, QImage::Format_RGB32);
        for (int y = 0; y < padded.height(); ++y) {
            const auto* from =
                reinterpret_cast<const QRgb*>(image.constScanLine(std::min(y, s.height - 1)));
            auto* to = reinterpret_cast<QRgb*>(padded.scanLine(y));
            std::copy(from, from + s.width, to);
            std::fill(to + s.width, to + padded.width(), from[s.width - 1]);
        }
        image = std::move(padded);
    }
    // The encoder may still reference the previous picture's buffer. In that case make_writable
    // gives the frame a fresh buffer.
    if (av_frame_make_writable(s.picture.get()) < 0) throw std::bad_alloc();
    const std::uint8_t* planes[] = {image.constBits()};
    const int strides[] = {static_cast<int>(image.bytesPerLine())};
    sws_scale(s.scale.get(), planes, strides, 0, image.height(), s.picture->data,
              s.picture->linesize);
    s.picture->pts = s.nextPts++;
    Send(*s.video, s.picture.get(), s.videoPackets, s.packetBytes, s.target);
}

// Ignored when a sound is already set, by the WAV or an earlier call, or when the samples are
// empty. Otherwise they are taken as interleaved stereo at 44100 Hz.
void VideoFileSink::SetSoundtrack(std::vector<std::int16_t> samples) {
    if (!state_->sound.samples.empty() || samples.empty()) return;
    state_->sound = {std::move(samples), 2, 44100};
}

// Only the video packets, because the soundtrack is encoded at commit.
std::uint64_t VideoFileSink::HeldBytes() const {
    return state_->packetBytes;
}

std::uintmax_t VideoFileSink::Commit() {
    State& s = *state_;
    // Without a frame there is no encoder, size or stream to write.
    if (!s.video) throw std::runtime_error("nothing was recorded for \"" + s.target + "\"");
    Send(*s.video, nullptr, s.videoPackets, s.packetBytes, s.target);
    std::vector<PacketPtr> audioPackets;
    CodecContextPtr audio;
    if (!s.sound.samples.empty()) audio = s.EncodeSound(audioPackets);

    const SavingGuard guard;
    // FFmpeg opens the temporary by its name; the commit flushes it to the disk.
    const std::string work = file_.TemporaryPath().string();
    // Always throws, naming the step and FFmpeg's message.
    const auto fail = [&](const std::string& step, int code) {
        throw std::runtime_error("cannot write \"" + s.target + "\" (" + step +
                                 "): " + AvError(code));
    };
    AVFormatContext* made = nullptr;
    if (const int e =
            avformat_alloc_output_context2(&made, nullptr, ContainerOf(s.kind), work.c_str());
        e < 0)
        fail("container", e);
    const std::unique_ptr<AVFormatContext, OutputFree> output(made);
    AVStream* videoStream = avformat_new_stream(output.get(), nullptr);
    if (!videoStream) throw std::bad_alloc();
    // The stream's parameters are copied from the opened encoder, including any global header,
    // before the header is written.
    avcodec_parameters_from_context(videoStream->codecpar, s.video.get());
    videoStream->time_base = s.video->time_base;
    videoStream->avg_frame_rate = s.video->framerate;
    AVStream* audioStream = nullptr;
    if (audio) {
        audioStream = avformat_new_stream(output.get(), nullptr);
        if (!audioStream) throw std::bad_alloc();
        avcodec_parameters_from_context(audioStream->codecpar, audio.get());
        audioStream->time_base = audio->time_base;
    }
    // The context was allocated with the file name only, so its output must be opened here before
    // the header.
    if (const int e = avio_open(&output->pb, work.c_str(), AVIO_FLAG_WRITE); e < 0) fail("open", e);
    AVDictionary* settings = nullptr;
    // The index first, so that a player over the network starts at once.
    if (s.kind == OutputKind::Mp4) av_dict_set(&settings, "movflags", "+faststart", 0);
    // Writing the header may set each stream's time base to the muxer's own, so packets are
    // rescaled after it, below.
    const int header = avformat_write_header(output.get(), &settings);
    av_dict_free(&settings);
    if (header < 0) fail("header", header);

    // Pictures and sound in time order.
    std::size_t v = 0;
    std::size_t a = 0;
    // A two-way merge by dts in which video wins ties. Once one list is used up the rest of the
    // other follows. audio's time base is read only while audio packets remain.
    while (v < s.videoPackets.size() || a < audioPackets.size()) {
        const bool takeVideo = a >= audioPackets.size() ||
                               (v < s.videoPackets.size() &&
                                av_compare_ts(s.videoPackets[v]->dts, s.video->time_base,
                                              audioPackets[a]->dts, audio->time_base) <= 0);
        AVPacket& packet = takeVideo ? *s.videoPackets[v++] : *audioPackets[a++];
        AVStream* stream = takeVideo ? videoStream : audioStream;
        // Converts from the encoder's time base to the stream's, which the header may have
        // changed.
        av_packet_rescale_ts(&packet, takeVideo ? s.video->time_base : audio->time_base,
                             stream->time_base);
        packet.stream_index = stream->index;
        if (const int e = av_interleaved_write_frame(output.get(), &packet); e < 0)
            fail("frame", e);
    }
    // With faststart, writing the trailer also moves the MP4 index to the front of the file.
    if (const int e = av_write_trailer(output.get()); e < 0) fail("trailer", e);
    // Closing flushes the I/O buffer and its error is checked, so a write that failed at the end
    // is reported instead of committed. OutputFree then sees pb as null.
    if (const int e = avio_closep(&output->pb); e < 0) fail("close", e);
    // Returns what the output file's Commit returns, reached only after the trailer and the close
    // both succeeded.
    return file_.Commit();
}

}  // namespace fw::cli
