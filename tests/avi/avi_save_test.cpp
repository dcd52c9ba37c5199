// The final AVI file: layout, what ffprobe and ffmpeg read from it, the copied soundtrack,
// OpenDML continuation and the failures of the save.
#include "avi/avi_save.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>

#include <gtest/gtest.h>

#include "avi/avi_file_errors.h"
#include "avi/byte_source.h"
#include "tests/avi/riff_walk.h"
#include "tests/avi/test_support.h"

namespace fw {
namespace {

using test::Bytes;
using test::Pattern;
using test::RiffWave;
using test::WaveFormat;

// A palette whose colours differ enough to survive decoding exactly.
Bytes TestBitmapInfo(std::int32_t w, std::int32_t h) {
    // BITMAPINFOHEADER fields: size 40, width, a positive height so rows are bottom-up, one plane,
    // 8 bits, uncompressed, and the image size from 4-byte padded rows; the 16 zero bytes fill the
    // resolution and colour-count fields. For w 37 and h 23: (37+3)&~3 = 40, so the image size is
    // 920.
    Bytes b = test::Concat(
        {test::Le32(40), test::Le32(static_cast<std::uint32_t>(w)),
         test::Le32(static_cast<std::uint32_t>(h)), test::Le16(1), test::Le16(8), test::Le32(0),
         test::Le32(static_cast<std::uint32_t>(((w + 3) & ~3) * h)), Bytes(16, 0)});
    // 256 entries in blue, green, red, reserved order; the green value 255-i alone differs for
    // every index. The 40-byte header plus 1024 palette bytes makes the 1064-byte strf checked
    // below.
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<std::uint8_t>(i * 7));    // blue
        b.push_back(static_cast<std::uint8_t>(255 - i));  // green
        b.push_back(static_cast<std::uint8_t>(i));        // red
        b.push_back(0);
    }
    return b;
}

// `frames` patterned 8-bit frames, described as the video stream.
struct WorkVideo {
    test::ScratchDir& Dir;
    VideoStreamData Video;
    std::vector<Bytes> Pixels;  // each frame's DIB rows, bottom-up

    // frameTime in milliseconds becomes the scale against a rate of 1000, so 100 ms gives 1000/100
    // = 10 frames per second.
    WorkVideo(test::ScratchDir& dir, std::int32_t w, std::int32_t h, int frames,
              std::uint32_t frameTime)
        : Dir(dir) {
        Video.Format.Type = {'v', 'i', 'd', 's'};
        Video.Format.Scale = frameTime;
        Video.Format.Rate = 1000;
        Video.Format.FrameRight = static_cast<std::int16_t>(w);
        Video.Format.FrameBottom = static_cast<std::int16_t>(h);
        Video.Format.Format = TestBitmapInfo(w, h);
        Video.Width = static_cast<std::uint32_t>(w);
        Video.Height = static_cast<std::uint32_t>(h);
        Video.FrameTimeMs = frameTime;
        // Each frame is patterned by its own index, so a swapped or repeated frame shows up in the
        // decoded output.
        for (int i = 0; i < frames; ++i)
            Pixels.push_back(Pattern(static_cast<std::size_t>(((w + 3) & ~3) * h),
                                     static_cast<std::uint32_t>(i)));
        Video.FrameCount = Pixels.size();
        // One frame's padded byte size, or 0 when there are no frames.
        Video.FrameBytes = Pixels.empty() ? 0 : Pixels.front().size();
        // The reader captures this, which is why copying is deleted below: a copy would still read
        // the original's Pixels.
        Video.ReadFrame = [this](std::size_t k, std::vector<std::uint8_t>& out) {
            out = Pixels[k];
        };
    }
    WorkVideo(const WorkVideo&) = delete;
    WorkVideo& operator=(const WorkVideo&) = delete;

    // The RGB24 picture ffmpeg should decode for frame i: top-down rows, palette applied.
    Bytes ExpectedRgb(int i) const {
        // stride is the row length padded up to a multiple of 4 bytes.
        const std::uint32_t w = Video.Width, h = Video.Height, stride = (w + 3) & ~3u;
        Bytes rgb;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                // Output row y comes from DIB row h-1-y because the DIB is stored bottom-up.
                const std::uint8_t index =
                    Pixels[static_cast<std::size_t>(i)][(h - 1 - y) * stride + x];
                // The palette look-up written out: red i, green 255-i, blue i*7, matching
                // TestBitmapInfo.
                rgb.insert(rgb.end(), {index, static_cast<std::uint8_t>(255 - index),
                                       static_cast<std::uint8_t>(index * 7)});
            }
        return rgb;
    }
    // All frames' RGB back to back, in the same form DecodeRgb returns.
    Bytes AllExpectedRgb() const {
        Bytes all;
        for (std::size_t i = 0; i < Pixels.size(); ++i) {
            Bytes f = ExpectedRgb(static_cast<int>(i));
            all.insert(all.end(), f.begin(), f.end());
        }
        return all;
    }
};

// Opens the WAV read-only with close-on-exec, reads its header through a byte source on that
// descriptor, and keeps the handle in the result so the save can read the samples later.
AudioStreamData OpenAudio(const std::string& path) {
    AudioStreamData audio;
    audio.File = FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    audio.Info = ReadWavInfo(FileByteSource(audio.File.Get()));
    return audio;
}

// Every video frame as ffmpeg decodes it; anything ffmpeg reports on the way fails the test.
Bytes DecodeRgb(const std::string& file) {
    const std::string raw = file + ".rgb";
    // -v error makes ffmpeg print only errors, so any captured output fails the test; -map 0:v
    // keeps only the video stream.
    const test::CommandResult r =
        test::RunCapturingErrors("ffmpeg -nostdin -v error -y -i " + test::Quote(file) +
                                 " -map 0:v -f rawvideo -pix_fmt rgb24 " + test::Quote(raw));
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "");
    // A missing output gives an empty buffer, so the comparison fails instead of the file read.
    return test::FileExists(raw) ? test::ReadFile(raw) : Bytes{};
}

// Ids and sizes of every chunk in each part's movi list, in file order across all RIFF parts.
std::vector<std::pair<std::string, std::uint32_t>> MoviChunks(const Bytes& file) {
    std::vector<std::pair<std::string, std::uint32_t>> chunks;
    for (const test::RiffNode& part : test::WalkRiff(file))
        for (const test::RiffNode& c : part.Child("movi")->Children)
            chunks.emplace_back(c.Id, c.Size);
    return chunks;
}

// Video with no sound: the headers, the idx1 index and ffmpeg's view of a 37 by 23 paletted file.
TEST(AviSave, VideoAloneHasTheStatedHeadersAndDecodesToThePalettedPixels) {
    test::ScratchDir dir;
    WorkVideo work(dir, 37, 23, 5, 100);  // rows of 37 pixels are padded to 40 bytes
    const std::string out = dir.File("out.avi");
    SaveAviFile(out, work.Video, nullptr);

    const Bytes file = test::ReadFile(out);
    const auto parts = test::WalkRiff(file);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].Type, "AVI ");
    const test::RiffNode* hdrl = parts[0].Child("hdrl");
    const test::RiffNode* avih = hdrl->Child("avih");
    // The 100 ms frame time times 1000; offsets 16, 24, 32 and 36 below are total frames, stream
    // count, width and height in the AVI main header.
    EXPECT_EQ(test::U32At(file, avih->DataOffset + 0), 100000u);        // µs per frame
    EXPECT_EQ(test::U32At(file, avih->DataOffset + 12) & 0x10, 0x10u);  // has index
    EXPECT_EQ(test::U32At(file, avih->DataOffset + 16), 5u);
    EXPECT_EQ(test::U32At(file, avih->DataOffset + 24), 1u);
    EXPECT_EQ(test::U32At(file, avih->DataOffset + 32), 37u);
    EXPECT_EQ(test::U32At(file, avih->DataOffset + 36), 23u);
    const test::RiffNode* strh = hdrl->Child("strl")->Child("strh");
    EXPECT_EQ(std::string(file.begin() + static_cast<long>(strh->DataOffset),
                          file.begin() + static_cast<long>(strh->DataOffset) + 4),
              "vids");
    EXPECT_EQ(test::U32At(file, strh->DataOffset + 4), 0u);      // uncompressed
    EXPECT_EQ(test::U32At(file, strh->DataOffset + 20), 100u);   // dwScale = frame time
    EXPECT_EQ(test::U32At(file, strh->DataOffset + 24), 1000u);  // dwRate
    EXPECT_EQ(test::U32At(file, strh->DataOffset + 32), 5u);     // dwLength
    EXPECT_EQ(test::U16At(file, strh->DataOffset + 52), 37u);    // rcFrame right
    EXPECT_EQ(test::U16At(file, strh->DataOffset + 54), 23u);    // rcFrame bottom
    // 40 + 256 × 4 = 1064: the header plus the palette.
    EXPECT_EQ(hdrl->Child("strl")->Child("strf")->Size, 1064u);
    // A file of one part carries no OpenDML extension header.
    EXPECT_EQ(hdrl->Child("odml"), nullptr);

    const test::RiffNode* movi = parts[0].Child("movi");
    ASSERT_EQ(movi->Children.size(), 5u);
    const test::RiffNode* idx1 = parts[0].Child("idx1");
    // Each idx1 entry is 16 bytes: chunk id, flags, offset and size.
    ASSERT_EQ(idx1->Size, 5u * 16);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::uint64_t e = idx1->DataOffset + 16 * i;
        EXPECT_EQ(std::string(file.begin() + static_cast<long>(e),
                              file.begin() + static_cast<long>(e) + 4),
                  "00db");
        EXPECT_EQ(test::U32At(file, e + 4), 0x10u);  // key frame
        // idx1 offsets count from 8 bytes past the movi node's offset, so adding both gives the
        // chunk's place in the file.
        EXPECT_EQ(test::U32At(file, e + 8) + movi->Offset + 8, movi->Children[i].Offset);
        // Each frame chunk holds 40 padded bytes times 23 rows = 920.
        EXPECT_EQ(test::U32At(file, e + 12), 40u * 23);
    }

    // Everything above reads the bytes directly; the checks from here on need ffmpeg and ffprobe.
    FW_REQUIRE_FFMPEG();
    auto streams = test::ProbeStreams(out);
    ASSERT_EQ(streams.size(), 1u);
    auto& v = streams[0];
    EXPECT_EQ(v["codec_type"], "video");
    EXPECT_EQ(v["codec_name"], "rawvideo");
    EXPECT_EQ(v["pix_fmt"], "pal8");
    EXPECT_EQ(v["width"], "37");
    EXPECT_EQ(v["height"], "23");
    // 1000 / 100 = 10 frames per second.
    EXPECT_EQ(v["r_frame_rate"], "10/1");
    EXPECT_EQ(v["nb_read_packets"], "5");
    EXPECT_EQ(DecodeRgb(out), work.AllExpectedRgb());
}

struct SoundCase {
    const char* Name;
    Bytes Wav;
};

// Builds WAV files of several layouts, each holding about `seconds` of sound.
std::vector<SoundCase> SoundCases(double seconds) {
    // Bytes for the given seconds at perSecond bytes per second, truncated and rounded down to
    // whole blocks; for 1.3 s of 16-bit stereo, 1.3 × 176400 = 229320, already a multiple of 4.
    auto bytes = [seconds](std::uint32_t perSecond, std::uint32_t align) {
        return static_cast<std::size_t>(seconds * perSecond) / align * align;
    };
    std::vector<SoundCase> cases;
    // 8-bit mono with an odd number of bytes: chunks and the data need their pad bytes.
    cases.push_back({"PCM 8-bit mono", RiffWave({{"fmt ", WaveFormat(1, 1, 11025, 11025, 1, 8)},
                                                 {"data", Pattern(bytes(11025, 1) | 1, 1)}})});
    cases.push_back(
        {"PCM 16-bit stereo", RiffWave({{"fmt ", WaveFormat(1, 2, 44100, 176400, 4, 16)},
                                        {"data", Pattern(bytes(176400, 4), 2)}})});
    // A 512-byte mono IMA block holds 1017 samples; for 1.3 s, 1.3 × 22050 / 1017 ≈ 28.2 gives 28,
    // plus one makes 29 blocks and a fact count of 29 × 1017 = 29493.
    const std::size_t imaBlocks = static_cast<std::size_t>(seconds * 22050 / 1017) + 1;
    cases.push_back(
        {"IMA ADPCM",
         RiffWave({{"fmt ", WaveFormat(0x11, 1, 22050, 11100, 512, 4, true, test::Le16(1017))},
                   {"data", test::ImaAdpcmData(imaBlocks, 512, 1)},
                   {"fact", test::Le32(static_cast<std::uint32_t>(imaBlocks * 1017))}})});
    // Chunks before, between and after fmt and data, which the save has to pass over rather than
    // copy as sound.
    cases.push_back(
        {"extra chunks around the data", RiffWave({{"LIST", Pattern(21, 3)},
                                                   {"fmt ", WaveFormat(1, 1, 22050, 44100, 2, 16)},
                                                   {"bext", Pattern(33, 4)},
                                                   {"data", Pattern(bytes(44100, 2), 5)},
                                                   {"id3 ", Pattern(9, 6)}})});
    cases.push_back(
        {"extensible 24-bit stereo", RiffWave({{"fmt ", test::ExtensiblePcmFormat(2, 48000, 24)},
                                               {"data", Pattern(bytes(288000, 6), 7)}})});
    return cases;
}

// For every sound layout and both lengths, the AVI's audio must probe and decode like the WAV,
// keep its bytes, and be spread among the frames by playing time.
TEST(AviSave, SoundtrackIsCopiedUnchangedAndInterleaved) {
    FW_REQUIRE_FFMPEG();
    // 12 frames of 250 ms: 3 s of video, against sound of 1.3 s and of 4.7 s.
    for (double seconds : {1.3, 4.7}) {
        for (const SoundCase& c : SoundCases(seconds)) {
            SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(seconds) + " s");
            // A fresh directory for each case, so no file from an earlier case is reused.
            test::ScratchDir dir;
            WorkVideo work(dir, 64, 48, 12, 250);
            const std::string wav = dir.File("sound.wav");
            test::WriteFile(wav, c.Wav);
            AudioStreamData audio = OpenAudio(wav);
            const std::string out = dir.File("out.avi");
            SaveAviFile(out, work.Video, &audio);

            auto streams = test::ProbeStreams(out);
            auto wavStreams = test::ProbeStreams(wav);
            ASSERT_EQ(streams.size(), 2u);
            ASSERT_EQ(wavStreams.size(), 1u);
            EXPECT_EQ(streams[0]["codec_type"], "video");
            EXPECT_EQ(streams[0]["nb_read_packets"], "12");
            EXPECT_EQ(streams[1]["codec_type"], "audio");
            for (const char* key : {"codec_name", "sample_rate", "channels", "sample_fmt",
                                    "bits_per_sample", "block_align"})
                EXPECT_EQ(streams[1][key], wavStreams[0][key]) << key;
            // Decoded samples and the copied bytes both equal the WAV's.
            const test::DecodeReport fromAvi = test::DecodeAll(out, true),
                                     fromWav = test::DecodeAll(wav, false);
            EXPECT_EQ(fromAvi.Errors, "");
            EXPECT_EQ(fromAvi.DecodedAudioMd5, fromWav.DecodedAudioMd5);
            EXPECT_EQ(fromAvi.CopiedAudioMd5, fromWav.CopiedAudioMd5);
            // Rules out both sides being empty, which would let the equality above pass trivially.
            EXPECT_FALSE(fromWav.CopiedAudioMd5.empty());

            // Before frame k lies exactly the sound that plays until frame k ends; the rest of a
            // longer sound follows the last frame.
            const std::uint64_t blocks = audio.Info.Blocks();
            std::uint64_t audioBlocks = 0;
            std::size_t frame = 0;
            for (const auto& [id, size] : MoviChunks(test::ReadFile(out))) {
                if (id == "01wb") {
                    // Audio chunks hold whole blocks, so the byte size divided by BlockAlign
                    // counts them.
                    audioBlocks += size / audio.Info.BlockAlign;
                    continue;
                }
                ASSERT_EQ(id, "00db");
                // Frame k, counted from 0, ends at 250 × (k+1) ms; before the third frame (k 2),
                // for example, lie the blocks of the first 750 ms. With 1.3 s of sound the count
                // stops growing once the sound has run out.
                EXPECT_EQ(audioBlocks, AudioBlocksBefore(audio.Info, 250 * (frame + 1)))
                    << "frame " << frame;
                ++frame;
            }
            // Every block of the WAV appears exactly once: for 4.7 s, the sound past the 3 s of
            // video comes after the last frame.
            EXPECT_EQ(audioBlocks, blocks);
            EXPECT_EQ(frame, 12u);
        }
    }
}

// With a 64 KiB limit per part the save must carry on in AVIX parts, each with its own index,
// while readers still see one 30-frame stream.
TEST(AviSave, LongRecordingContinuesInOpenDmlParts) {
    test::ScratchDir dir;
    // 30 frames of 19200 bytes make 576000 bytes, far more than one part can hold.
    WorkVideo work(dir, 160, 120, 30, 40);  // 19200 bytes a frame
    const std::string wav = dir.File("sound.wav");
    // 16000 bytes at 16000 bytes per second is 1 s of 16-bit mono at 8000 Hz, shorter than the 1.2
    // s of video.
    test::WriteFile(wav, RiffWave({{"fmt ", WaveFormat(1, 1, 8000, 16000, 2, 16)},
                                   {"data", Pattern(16000, 9)}}));
    AudioStreamData audio = OpenAudio(wav);
    const std::string out = dir.File("long.avi");
    const std::uint64_t limit = 64 * 1024;
    // The fourth argument caps each RIFF part's size in bytes.
    SaveAviFile(out, work.Video, &audio, limit);

    const Bytes file = test::ReadFile(out);
    const auto parts = test::WalkRiff(file);
    ASSERT_GT(parts.size(), 3u);
    EXPECT_EQ(parts[0].Type, "AVI ");
    std::uint32_t framesSeen = 0, firstPartFrames = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(parts[i].Type, "AVIX");
        }
        // A part's size leaves out its own 8-byte header, so the header is added before comparing
        // with the limit.
        EXPECT_LE(parts[i].Size + 8u, limit);
        const test::RiffNode* movi = parts[i].Child("movi");
        ASSERT_NE(movi, nullptr);
        const std::uint32_t frames = static_cast<std::uint32_t>(movi->All("00db").size());
        if (i == 0) firstPartFrames = frames;
        framesSeen += frames;
        // Every part's movi list carries a standard index chunk for the video stream.
        EXPECT_NE(movi->Child("ix00"), nullptr);
    }
    EXPECT_EQ(framesSeen, 30u);
    EXPECT_NE(parts[0].Child("idx1"), nullptr);
    const test::RiffNode* hdrl = parts[0].Child("hdrl");
    // avih counts only the frames of the first part; dmlh holds the total of 30.
    EXPECT_EQ(test::U32At(file, hdrl->Child("avih")->DataOffset + 16), firstPartFrames);
    const test::RiffNode* odml = hdrl->Child("odml");
    ASSERT_NE(odml, nullptr);
    EXPECT_EQ(test::U32At(file, odml->Child("dmlh")->DataOffset), 30u);
    const test::RiffNode* indx = hdrl->Child("strl")->Child("indx");
    ASSERT_NE(indx, nullptr);
    // Offset 4 of the super index holds its number of entries in use: one for each part.
    EXPECT_EQ(test::U32At(file, indx->DataOffset + 4), static_cast<std::uint32_t>(parts.size()));

    FW_REQUIRE_FFMPEG();
    auto streams = test::ProbeStreams(out);
    ASSERT_EQ(streams.size(), 2u);
    // Readers see all 30 frames across the parts.
    EXPECT_EQ(streams[0]["nb_read_packets"], "30");
    EXPECT_EQ(DecodeRgb(out), work.AllExpectedRgb());
    const test::DecodeReport fromAvi = test::DecodeAll(out, true);
    EXPECT_EQ(fromAvi.Errors, "");
    EXPECT_EQ(fromAvi.CopiedAudioMd5, test::DecodeAll(wav, false).CopiedAudioMd5);
}

// A save that runs into the file-size limit must fail with EFBIG, keep the older file's content,
// and leave the directory as it was.
TEST(AviSave, FailedSaveLeavesNoPartialFileAndKeepsAnOlderOne) {
    test::ScratchDir dir;
    WorkVideo work(dir, 64, 48, 40, 100);
    const std::string out = dir.File("out.avi");
    test::WriteFile(out, Bytes{'o', 'l', 'd'});
    const auto before = test::ListDir(dir.Path());

    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 40 frames of 64 × 48 = 3072 bytes come to about 123 KB, so the 20000-byte limit is passed
    // after about six frames.
    small.rlim_cur = 20000;  // the disk fills up after a few frames
    ::setrlimit(RLIMIT_FSIZE, &small);
    int error = 0;
    try {
        SaveAviFile(out, work.Video, nullptr);
    } catch (const std::system_error& e) {
        error = e.code().value();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    // The limit and the handler were restored before this first check, so a failure here does not
    // leave the process limited.
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(test::ReadFile(out), (Bytes{'o', 'l', 'd'}));
    // An unchanged listing means no temporary file was left behind.
    EXPECT_EQ(test::ListDir(dir.Path()), before);
}

TEST(AviSave, AFrameThatCannotBeMadeLeavesTheOlderFile) {
    // Frames are made while the file is written: one failing half way ends the save with its own
    // error, and the temporary goes with it.
    test::ScratchDir dir;
    WorkVideo work(dir, 8, 8, 5, 100);
    // The replacement reader captures work by reference and fails on the fourth frame, after three
    // frames were read.
    work.Video.ReadFrame = [&work](std::size_t k, std::vector<std::uint8_t>& out) {
        if (k == 3) throw std::runtime_error("frame 3 is gone");
        out = work.Pixels[k];
    };
    const std::string out = dir.File("out.avi");
    test::WriteFile(out, Bytes{'o', 'l', 'd'});
    const auto before = test::ListDir(dir.Path());
    try {
        SaveAviFile(out, work.Video, nullptr);
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        // The reader's own exception reaches the caller unchanged, not turned into a system error.
        EXPECT_STREQ(e.what(), "frame 3 is gone");
    }
    EXPECT_EQ(test::ReadFile(out), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(test::ListDir(dir.Path()), before);
}

// Targets that cannot be created fail with the operating system's error code and add nothing to
// the directory.
TEST(AviSave, UnwritableTargetsFailWithTheirReason) {
    test::ScratchDir dir;
    WorkVideo work(dir, 8, 8, 2, 100);
    ::mkdir(dir.File("folder.avi").c_str(), 0755);
    const std::pair<std::string, int> cases[] = {
        {dir.File("folder.avi"), EISDIR},
        {dir.File("missing/out.avi"), ENOENT},
    };
    for (const auto& [target, code] : cases) {
        SCOPED_TRACE(target);
        // The listing is taken for each case after the mkdir, so each case is judged on its own.
        const auto before = test::ListDir(dir.Path());
        try {
            SaveAviFile(target, work.Video, nullptr);
            ADD_FAILURE() << "saved";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), code);
        }
        EXPECT_EQ(test::ListDir(dir.Path()), before);
    }
}

// The WAV's header is read while the file is whole, then the file is cut short, so the save finds
// fewer bytes than the header promised.
TEST(AviSave, SoundFileShrinkingBeforeTheSaveIsAReadError) {
    test::ScratchDir dir;
    WorkVideo work(dir, 8, 8, 4, 500);
    const std::string wav = dir.File("sound.wav");
    // 16000 bytes at 8000 bytes per second is 2 s, matching 4 frames of 500 ms.
    test::WriteFile(
        wav, RiffWave({{"fmt ", WaveFormat(1, 1, 8000, 8000, 1, 8)}, {"data", Pattern(16000, 1)}}));
    AudioStreamData audio = OpenAudio(wav);
    // 5000 bytes leave the header and fewer than 5000 sample bytes, well short of the 16000
    // stated.
    ASSERT_EQ(::truncate(wav.c_str(), 5000), 0);
    const std::string out = dir.File("out.avi");
    try {
        SaveAviFile(out, work.Video, &audio);
        ADD_FAILURE() << "saved";
    } catch (const EAviError& e) {
        EXPECT_EQ(e.Code(), AVIERR_FILEREAD);
    }
    // No older file existed, and none is left behind.
    EXPECT_FALSE(test::FileExists(out));
}

}  // namespace
}  // namespace fw
