// Writes the seed corpus of the SWF sound fuzzer: small movies with event and stream sound in
// every format FFmpeg can make for us. Usage: make_sound_seeds <output folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "sound/sound_decoder.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/sound/ffmpeg_tool.h"

using namespace fw::swf;
using namespace fw::swftest;
using namespace fw::soundtest;

namespace {

// Builds the format info with its members in declaration order: format, rate code, 16-bit flag,
// stereo.
SoundFormatInfo Format(SoundFormat f, int rateCode, bool stereo, bool is16 = true) {
    return {static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(rateCode), is16, stereo};
}

// Splits an FLV file into the data of its audio tags. Each tag is an 11-byte header (type, 3-byte
// big-endian size, then 7 more bytes), its data, and a 4-byte back size. The packet skips the
// tag's first data byte, the audio format byte, and a tag holding only that byte is skipped; a
// truncated tag ends the scan.
std::vector<Bytes> FlvAudioPackets(const Bytes& flv) {
    std::vector<Bytes> packets;
    auto be = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | flv[at + static_cast<std::size_t>(i)];
        return v;
    };
    if (flv.size() < 13) return packets;
    // Bytes 5 to 8 give the header length, and +4 skips the first back size; with a 9-byte header
    // the first tag is at 13.
    std::size_t at = be(5, 4) + 4;
    while (at + 11 <= flv.size()) {
        const std::uint32_t size = be(at + 1, 3);
        if (at + 11 + size > flv.size()) break;
        if (flv[at] == 8 && size > 1)
            packets.emplace_back(flv.begin() + static_cast<std::ptrdiff_t>(at + 12),
                                 flv.begin() + static_cast<std::ptrdiff_t>(at + 11 + size));
        at += 11 + size + 4;
    }
    return packets;
}

// Encodes a lavfi-generated source to one file per format in the temporary folder; empty when
// ffmpeg fails, for example when this build lacks the codec.
Bytes Encode(const TempDir& dir, const std::string& source, const std::vector<std::string>& codec,
             const std::string& format) {
    const std::string file = dir.File("out." + format);
    std::vector<std::string> args{"-f", "lavfi", "-i", source};
    args.insert(args.end(), codec.begin(), codec.end());
    args.insert(args.end(), {"-f", format, file});
    return Ffmpeg(args) ? ReadBytes(file) : Bytes{};
}

// An event sound started on frames 0 and 2 (looped, with an envelope), and a stream.
Bytes SoundMovie(const Sound& event, const SoundStreamHead& head,
                 const std::vector<Bytes>& blocks) {
    SwfWriter w(8, {0, 4000, 0, 3000}, 10.0);
    w.DefineSound(event);
    SoundInfo looped;
    looped.loopCount = 2;
    looped.inPoint = 10;
    looped.envelope = {{0, 0, 32768}, {2000, 32768, 0}};
    // The stream head comes before the first frame, and the event sound starts plainly on frame 0.
    w.SoundStreamHead(head).StartSound(event.id);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // On frame 2 the same sound starts again, with the loop, in-point and envelope.
        if (i == 2) w.StartSound(event.id, looped);
        // Each block ends one frame, so the movie has as many frames as blocks.
        w.SoundStreamBlock(blocks[i]).ShowFrame();
    }
    return w.FileBytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sound_seeds <output folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    TempDir dir;
    const std::string tone = "sine=frequency=440:sample_rate=11025:duration=0.3";

    const Bytes pcm = Encode(dir, tone, {"-c:a", "pcm_s16le"}, "s16le");
    // The sample count is bytes / 2 because the event sound is 16-bit mono.
    Sound pcmSound{1, Format(SoundFormat::PcmLittleEndian, 1, false),
                   static_cast<std::uint32_t>(pcm.size() / 2), pcm};
    SoundStreamHead pcmHead{Format(SoundFormat::PcmNative, 1, true, false),
                            Format(SoundFormat::PcmNative, 1, true, false), 1102, 0};
    std::vector<Bytes> pcmBlocks;
    // Only whole 2204-byte blocks are kept, three at most: 0.3 s at 11025 Hz is 3307 samples, 6614
    // bytes, which gives exactly three blocks (6612 bytes).
    for (std::size_t i = 0; i + 2204 <= pcm.size() && pcmBlocks.size() < 3; i += 2204)
        pcmBlocks.emplace_back(pcm.begin() + static_cast<std::ptrdiff_t>(i),
                               pcm.begin() + static_cast<std::ptrdiff_t>(i + 2204));
    WriteBytes((out / "pcm.swf").string(), SoundMovie(pcmSound, pcmHead, pcmBlocks));

    const std::vector<Bytes> adpcm =
        FlvAudioPackets(Encode(dir, tone, {"-c:a", "adpcm_swf", "-ac", "2"}, "flv"));
    // A codec that the local ffmpeg cannot make leaves no packets, and that seed file is skipped.
    if (!adpcm.empty()) {
        // The first packet becomes the event sound's data; all packets become stream blocks.
        Sound s{2, Format(SoundFormat::Adpcm, 1, true), 4096, adpcm[0]};
        SoundStreamHead h{Format(SoundFormat::Adpcm, 1, true), Format(SoundFormat::Adpcm, 1, true),
                          4096, 0};
        WriteBytes((out / "adpcm.swf").string(), SoundMovie(s, h, adpcm));
    }

    const Bytes mp3 = Encode(
        dir, "sine=frequency=440:sample_rate=22050:duration=0.3",
        {"-c:a", "libmp3lame", "-b:a", "32k", "-write_xing", "0", "-id3v2_version", "0"}, "mp3");
    if (!mp3.empty()) {
        Sound s{3, Format(SoundFormat::Mp3, 2, false), 0, {0x20, 0x00}};
        s.data.insert(s.data.end(), mp3.begin(), mp3.end());
        SoundStreamHead h{Format(SoundFormat::Mp3, 2, false), Format(SoundFormat::Mp3, 2, false),
                          2205, 0};
        std::vector<Bytes> blocks;
        std::size_t at = 0;
        // Cuts the MP3 into at most four whole frames by their header lengths, stopping at an
        // unreadable header or a frame running past the end.
        while (at + 4 <= mp3.size() && blocks.size() < 4) {
            const std::size_t length = fw::sound::MpegFrameLength(mp3.data() + at);
            if (length == 0 || at + length > mp3.size()) break;
            Bytes block{0x40, 0x02, 0x10, 0x00};
            block.insert(block.end(), mp3.begin() + static_cast<std::ptrdiff_t>(at),
                         mp3.begin() + static_cast<std::ptrdiff_t>(at + length));
            blocks.push_back(block);
            at += length;
        }
        WriteBytes((out / "mp3.swf").string(), SoundMovie(s, h, blocks));
    }

    const std::vector<Bytes> nelly = FlvAudioPackets(Encode(
        dir, "sine=frequency=300:sample_rate=8000:duration=0.3", {"-c:a", "nellymoser"}, "flv"));
    if (!nelly.empty()) {
        // The event sound uses the 8 kHz Nellymoser format, and the stream uses plain Nellymoser.
        Sound s{4, Format(SoundFormat::Nellymoser8k, 0, false), 256, nelly[0]};
        SoundStreamHead h{Format(SoundFormat::Nellymoser, 1, false),
                          Format(SoundFormat::Nellymoser, 1, false), 1102, 0};
        WriteBytes((out / "nellymoser.swf").string(), SoundMovie(s, h, nelly));
    }

    const std::vector<Bytes> speex = FlvAudioPackets(Encode(
        dir, "sine=frequency=300:sample_rate=16000:duration=0.3", {"-c:a", "libspeex"}, "flv"));
    if (!speex.empty()) {
        Sound s{5, Format(SoundFormat::Speex, 0, false), 320, speex[0]};
        SoundStreamHead h{Format(SoundFormat::Speex, 0, false),
                          Format(SoundFormat::Speex, 0, false), 320, 0};
        WriteBytes((out / "speex.swf").string(), SoundMovie(s, h, speex));
    }
    return 0;
}
