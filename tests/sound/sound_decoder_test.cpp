// Compressed SWF sound (ADPCM, MP3, Nellymoser) decoded as FFmpeg's command line decodes the same
// data from FLV and MP3 files, and damaged sound data decoded without a crash or a hang.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "sound/sound_decoder.h"
#include "sound/sound_mixer.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/sound/ffmpeg_tool.h"

using namespace fw;
using namespace fw::swf;
using namespace fw::swftest;
using namespace fw::soundtest;
using sound::StereoPcm;

namespace {

constexpr std::int64_t kSamplesPerFrame = 4410;  // at 10 fps

// Reads `bytes` bytes at `at` as one big-endian unsigned value, so {0x00, 0x01, 0x02} gives 258;
// the caller keeps at + bytes within b.
std::uint32_t Be(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The audio packets of an FLV file, without their one-byte audio header.
std::vector<Bytes> FlvAudioPackets(const Bytes& flv) {
    std::vector<Bytes> packets;
    // An FLV header of fewer than 13 bytes cannot hold the 9-byte file header and the first 4-byte
    // previous-tag size, so no packets are returned.
    if (flv.size() < 13) return packets;
    // Bytes 5 to 8 of the file header give the header's length; the 4 added skip the previous-tag
    // size that comes before the first tag.
    std::size_t at = Be(flv, 5, 4) + 4;
    // Each tag starts with an 11-byte header: a type byte, a 3-byte data size, then timestamp and
    // stream fields.
    while (at + 11 <= flv.size()) {
        const std::uint32_t type = flv[at];
        const std::uint32_t size = Be(flv, at + 1, 3);
        // A tag whose data runs past the end of the file ends the walk, so a truncated file yields
        // only its complete packets.
        if (at + 11 + size > flv.size()) break;
        // Type 8 marks audio; its first data byte is the audio header, so the payload starts at at
        // + 12, and a tag holding only that byte is skipped.
        if (type == 8 && size > 1)
            packets.emplace_back(flv.begin() + static_cast<std::ptrdiff_t>(at + 12),
                                 flv.begin() + static_cast<std::ptrdiff_t>(at + 11 + size));
        // Skips the header, the data and the trailing 4-byte tag size; for example, a tag at 13
        // with 100 data bytes puts the next tag at 128.
        at += 11 + size + 4;
    }
    return packets;
}

// MP3 frames of a file in order.
std::vector<Bytes> Mp3Frames(const Bytes& mp3) {
    std::vector<Bytes> frames;
    std::size_t at = 0;
    while (at + 4 <= mp3.size()) {
        const std::size_t length = sound::MpegFrameLength(mp3.data() + at);
        // A zero length or a frame running past the end stops the split, so bytes after the last
        // whole frame are dropped.
        if (length == 0 || at + length > mp3.size()) break;
        frames.emplace_back(mp3.begin() + static_cast<std::ptrdiff_t>(at),
                            mp3.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return frames;
}

// Plays a movie whose frames each hold one stream block, at 10 fps, and renders its sound.
StereoPcm MixStream(const SoundStreamHead& head, const std::vector<Bytes>& blocks,
                    std::int64_t frames) {
    // The 10 fps rate makes each movie frame last kSamplesPerFrame 44.1 kHz sample frames.
    SwfWriter w(8, {0, 4000, 0, 3000}, 10.0);
    w.SoundStreamHead(head);
    // Each block is followed by its own ShowFrame, so block i belongs to frame i; the last
    // ShowFrame adds a frame with no block.
    for (const Bytes& b : blocks) w.SoundStreamBlock(b).ShowFrame();
    w.ShowFrame();
    auto movie = std::make_shared<const Movie>(ReadMovie(w.FileBytes()));
    Player player(movie);
    sound::SoundMixer mixer(movie, frames);
    // Step 0 takes the first frame's sound before any tick. Each later tick advances the player
    // and steps the mixer to that frame's start, i * 4410.
    mixer.Step(0, player.SoundFrames());
    for (std::size_t i = 1; i <= blocks.size(); ++i) {
        player.Tick();
        mixer.Step(static_cast<std::int64_t>(i) * kSamplesPerFrame, player.SoundFrames());
    }
    mixer.Finish();
    // gtest builds the streamed message only on failure, and failure means the list is not empty,
    // so front() is never called on an empty list.
    EXPECT_TRUE(mixer.Warnings().empty()) << mixer.Warnings().front();
    return mixer.Render(0, frames);
}

StereoPcm Padded(StereoPcm pcm, std::int64_t frames) {
    // StereoPcm interleaves left and right, so frames sample frames take frames * 2 values; resize
    // pads with zeros, or cuts a longer mix.
    pcm.resize(static_cast<std::size_t>(frames) * 2, 0);
    return pcm;
}

// Returns "" when the two match, so EXPECT_EQ against "" prints the first mismatch; the index is
// halved because values are interleaved.
std::string FirstDifference(const StereoPcm& got, const StereoPcm& want) {
    if (got.size() != want.size())
        return "lengths " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "sample frame " + std::to_string(i / 2) + ": " + std::to_string(got[i]) +
                   " instead of " + std::to_string(want[i]);
    return "";
}

SoundFormatInfo Format(SoundFormat f, int rateCode, bool stereo) {
    // The 16-bit flag is always set here; the rate code follows the SWF table, where 2 stands for
    // 22050 Hz.
    return {static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(rateCode), true, stereo};
}

}  // namespace

TEST(SoundDecoder, AdpcmStreamBlocksDecodeAsFfmpegDecodesThem) {
    TempDir dir;
    const std::string flv = dir.File("adpcm.flv");
    // The 22050 Hz mono source matches rate code 2 and the mono flag given in head below.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=700:sample_rate=22050:duration=0.8",
                        "-c:a", "adpcm_swf", "-f", "flv", flv}));
    const std::vector<Bytes> blocks = FlvAudioPackets(ReadBytes(flv));
    // More than two packets gives a run of several frames, each with its own block.
    ASSERT_GT(blocks.size(), 2u);
    const StereoPcm ref = DecodeTo44k({}, flv, 1);
    ASSERT_FALSE(ref.empty());
    SoundStreamHead head;
    head.stream = head.playback = Format(SoundFormat::Adpcm, 2, false);
    // The 1000 extra frames past the reference check that nothing is heard after the sound ends,
    // because Padded fills them with zeros.
    const std::int64_t frames = static_cast<std::int64_t>(ref.size() / 2) + 1000;
    EXPECT_EQ(FirstDifference(MixStream(head, blocks, frames), Padded(ref, frames)), "");
}

TEST(SoundDecoder, Mp3EventAndStreamSoundDecodeAsFfmpegDecodesThem) {
    TempDir dir;
    const std::string mp3 = dir.File("tone.mp3");
    // Turning off the Xing header and ID3v2 leaves a file of bare MPEG frames, so Mp3Frames can
    // split it from byte 0.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=0.6",
                        "-c:a", "libmp3lame", "-b:a", "48k", "-write_xing", "0", "-id3v2_version",
                        "0", "-f", "mp3", mp3}));
    const Bytes bytes = ReadBytes(mp3);
    const StereoPcm ref = DecodeTo44k({}, mp3, 1);
    ASSERT_FALSE(ref.empty());

    Sound event;
    event.id = 1;
    event.format = Format(SoundFormat::Mp3, 2, false);
    event.data = {0, 0};  // SeekSamples
    event.data.insert(event.data.end(), bytes.begin(), bytes.end());
    std::vector<std::string> warnings;
    EXPECT_EQ(FirstDifference(sound::DecodeEventSound(event, &warnings), ref), "");
    // Decoding the whole file as one event sound must match FFmpeg and add no warnings.
    EXPECT_TRUE(warnings.empty());

    // Stream blocks of four frames: SampleCount, SeekSamples, then the frames.
    const std::vector<Bytes> frames = Mp3Frames(bytes);
    // More than 8 frames gives at least three blocks of four frames.
    ASSERT_GT(frames.size(), 8u);
    std::vector<Bytes> blocks;
    for (std::size_t i = 0; i < frames.size(); i += 4) {
        // Read little-endian, 0x00 0x09 is 0x0900 = 2304, four 576-sample frames; a last block
        // with fewer frames still claims 2304.
        Bytes block = {0x00, 0x09, 0, 0};  // 2304 samples
        for (std::size_t j = i; j < std::min(frames.size(), i + 4); ++j)
            block.insert(block.end(), frames[j].begin(), frames[j].end());
        blocks.push_back(block);
    }
    SoundStreamHead head;
    head.stream = head.playback = Format(SoundFormat::Mp3, 2, false);
    // The 5000 extra frames cover the MP3 decoding tail and check for silence after it.
    const std::int64_t length = static_cast<std::int64_t>(ref.size() / 2) + 5000;
    EXPECT_EQ(FirstDifference(MixStream(head, blocks, length), Padded(ref, length)), "");
}

TEST(SoundDecoder, NellymoserDecodesAsFfmpegDecodesIt) {
    TempDir dir;
    const std::string flv = dir.File("nelly.flv");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=8000:duration=0.5",
                        "-c:a", "nellymoser", "-f", "flv", flv}));
    Sound s;
    s.id = 1;
    s.format = Format(SoundFormat::Nellymoser8k, 1, false);
    // The FLV packets, already stripped of their audio headers, are joined into one event sound.
    for (const Bytes& p : FlvAudioPackets(ReadBytes(flv)))
        s.data.insert(s.data.end(), p.begin(), p.end());
    ASSERT_FALSE(s.data.empty());
    const StereoPcm ref = DecodeTo44k({}, flv, 1);
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(FirstDifference(sound::DecodeEventSound(s), ref), "");
}

TEST(SoundDecoder, DamagedDataDecodesWhatItCanAndNoMore) {
    TempDir dir;
    const std::string mp3 = dir.File("tone.mp3");
    ASSERT_TRUE(
        Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.3", "-c:a",
                "libmp3lame", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3", mp3}));
    // Two zero bytes stand first as SeekSamples, as in the event sound above.
    Bytes mp3Data = {0, 0};
    const Bytes mp3Bytes = ReadBytes(mp3);
    mp3Data.insert(mp3Data.end(), mp3Bytes.begin(), mp3Bytes.end());
    const std::string flv = dir.File("adpcm.flv");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=700:sample_rate=11025:duration=0.3",
                        "-c:a", "adpcm_swf", "-f", "flv", flv}));
    // Only the first ADPCM packet is used; at(0) throws if the file held none.
    const Bytes adpcm = FlvAudioPackets(ReadBytes(flv)).at(0);

    // A fixed seed makes the noise the same on every run.
    std::mt19937 rng(5);
    Bytes noise(5000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    struct Case {
        const char* name;
        SoundFormat format;
        bool stereo;
        Bytes data;
        std::uint32_t sampleCount;
    } cases[] = {
        {"MP3 cut inside a frame", SoundFormat::Mp3, false,
         Bytes(mp3Data.begin(),
               mp3Data.begin() + static_cast<std::ptrdiff_t>(mp3Data.size() / 2 + 7)),
         0},
        {"MP3 frames with noise between", SoundFormat::Mp3, false,
         [&] {
             Bytes b(mp3Data.begin(), mp3Data.begin() + 600);
             b.insert(b.end(), noise.begin(), noise.begin() + 300);
             b.insert(b.end(), mp3Data.begin() + 600, mp3Data.end());
             return b;
         }(),
         0},
        {"MP3 noise", SoundFormat::Mp3, true, noise, 0},
        {"ADPCM cut short", SoundFormat::Adpcm, false,
         Bytes(adpcm.begin(), adpcm.begin() + static_cast<std::ptrdiff_t>(adpcm.size() / 3)), 4096},
        {"ADPCM header only", SoundFormat::Adpcm, true, Bytes{0x80, 1}, 100},
        {"ADPCM noise with a lying count", SoundFormat::Adpcm, true, noise, 0xFFFFFFFF},
        {"PCM of an odd length", SoundFormat::PcmLittleEndian, true, Bytes(4003, 7), 1001},
        {"Nellymoser noise", SoundFormat::Nellymoser, false, noise, 0},
        {"Speex noise", SoundFormat::Speex, false, noise, 0},
        {"unknown format", static_cast<SoundFormat>(9), false, noise, 0},
        {"empty", SoundFormat::Mp3, false, {}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound s;
        s.id = 3;
        s.format = Format(c.format, 2, c.stereo);
        s.data = c.data;
        s.sampleCount = c.sampleCount;
        const StereoPcm pcm = sound::DecodeEventSound(s);
        // An even size means only whole stereo frames come out, even from odd or cut data.
        EXPECT_EQ(pcm.size() % 2, 0u);
        // No more than the data can hold (Speex frames can be a few bytes for 320 samples: only
        // the decoder's own bound holds there).
        if (c.format == SoundFormat::Speex)
            EXPECT_LE(pcm.size(), 2 * static_cast<std::size_t>(sound::kMaxDecodedFrames));
        else
            EXPECT_LE(pcm.size(), 64 * c.data.size() + 16384);
    }
    // A cut ADPCM sound keeps the part before the cut.
    Sound whole;
    whole.id = 4;
    whole.format = Format(SoundFormat::Adpcm, 1, false);
    whole.data = adpcm;
    // The cut copy keeps the format and takes only the first half of the data.
    Sound cut = whole;
    cut.data.resize(adpcm.size() / 2);
    const StereoPcm a = sound::DecodeEventSound(whole);
    const StereoPcm b = sound::DecodeEventSound(cut);
    // More than 1000 values must come from the cut half, and their first 1000 must equal the whole
    // decode's.
    ASSERT_GT(b.size(), 1000u);
    EXPECT_LT(b.size(), a.size());
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 1000, a.begin()));
}
