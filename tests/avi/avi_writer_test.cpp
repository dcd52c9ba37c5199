// TAviWriter end to end: its properties, its messages, and the files it writes read back by
// ffprobe and ffmpeg.
#include "avi/avi_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "avi/avi_errors.h"
#include "platform/palettes.h"
#include "tests/avi/riff_walk.h"
#include "tests/avi/test_support.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Colours of the halftone cube (levels 0, 51, ..., 255): they pass the 8-bit mapping exactly.
TColor CubeColour(int r, int g, int b) {
    // Red goes in the low byte, green in the next and blue in the third. For example, (3, 2, 1)
    // gives 153 | 102 << 8 | 51 << 16 = 0x336699.
    return static_cast<TColor>(r * 51) | (static_cast<TColor>(g * 51) << 8) |
           (static_cast<TColor>(b * 51) << 16);
}

// A bitmap whose pixel (x, y) has a cube colour that depends on x, y and seed.
std::shared_ptr<TBitmap> PatternBitmap(int w, int h, int seed, int cell = 1) {
    auto bitmap = std::make_shared<TBitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each channel index is taken mod 6, so it stays within the cube's six levels. With
            // cell above 1, every cell x cell block shares one colour, for example 8 x 6 flat
            // blocks for cell 50 in a 400 x 300 bitmap.
            const int cx = x / cell, cy = y / cell;
            bitmap->SetPixel(
                x, y, CubeColour((cx + seed) % 6, (cy * 2 + seed) % 6, (cx + cy + seed / 6) % 6));
        }
    return bitmap;
}

// Splits a TColor into red, green and blue bytes in that order, reading the bytes as CubeColour
// packs them.
std::array<std::uint8_t, 3> Rgb(TColor c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
            static_cast<std::uint8_t>(c >> 16)};
}

// What the decoded frame must show: colour(x, y) for every pixel, rows top-down.
template <typename ColourAt>
Bytes ExpectedFrame(int w, int h, ColourAt colour) {
    // The rgb24 layout has three bytes per pixel and no row padding, matching ffmpeg's rawvideo
    // output. A 102 x 76 frame is 23256 bytes.
    Bytes rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto c = Rgb(colour(x, y));
            rgb.insert(rgb.end(), c.begin(), c.end());
        }
    return rgb;
}

Bytes DecodeFrames(const std::string& file) {
    const std::string raw = file + ".rgb";
    const test::CommandResult r =
        test::RunCapturingErrors("ffmpeg -nostdin -v error -y -i " + test::Quote(file) +
                                 " -map 0:v -f rawvideo -pix_fmt rgb24 " + test::Quote(raw));
    // ffmpeg runs with -v error, so anything captured means decoding reported a problem.
    EXPECT_EQ(r.Out, "");
    // A missing raw file gives an empty result, so the test then fails on the comparison rather
    // than on the read.
    return test::FileExists(raw) ? test::ReadFile(raw) : Bytes{};
}

// Runs one save and reduces its outcome to text: the EAviError message, or "no error" when
// WriteAvi returns. Other exception types pass through.
std::string MessageOf(TAviWriter& writer) {
    try {
        writer.WriteAvi();
    } catch (const EAviError& e) {
        return e.what();
    }
    return "no error";
}

class AviWriterTest : public ::testing::Test {
protected:
    test::ScratchDir dir;  // also the temporary folder: anything staged there would show
    TAviWriter writer;
    // Members are built in declaration order, so dir already exists when this name is made from
    // it; moving out above dir would break that.
    std::string out = dir.File("out.avi");

    void SetUp() override { writer.FileName = out; }
    // No output, nor any temporary, is left behind.
    void ExpectNothingLeft() {
        EXPECT_FALSE(test::FileExists(out));
        // Only names containing .wav (the sound files tests place there) and the folder "in" are
        // allowed. Any other entry, such as a staged temporary, fails the test.
        for (const std::string& name : test::ListDir(dir.Path()))
            EXPECT_TRUE(name.find(".wav") != std::string::npos || name == "in")
                << "left behind: " << name;
    }
};

TEST_F(AviWriterTest, StartsWithTheStatedValues) {
    // The defaults are 102 x 76, 1000 ms a frame, stretched, with no sound file and an empty list.
    EXPECT_EQ(writer.Width, 102);
    EXPECT_EQ(writer.Height, 76);
    EXPECT_EQ(writer.FrameTime, 1000);
    EXPECT_TRUE(writer.Stretch);
    EXPECT_TRUE(writer.WavFileName().empty());
    EXPECT_TRUE(writer.Bitmaps().empty());
    // Built from a size, the writer here gives 192 x 108 for 1920 x 1080.
    const TAviWriter wide(1920, 1080);
    EXPECT_EQ(wide.Width, 192);
    EXPECT_EQ(wide.Height, 108);
}

// Each row sets Before when it is not empty, then tries Value. A value equal but for case to the
// name already held is accepted without change, which is why "" is accepted on a new writer. Any
// other value must end with .wav, in any case, at the very end of the whole string; a .wav on a
// folder or before a further colon part is refused.
TEST(AviWriterWavName, AcceptsOnlyTheWavExtension) {
    const std::string refused = "WavFileName must name a file with the .wav extension";
    const struct {
        const char* Before;
        const char* Value;
        bool Accepted;
        const char* After;
    } cases[] = {
        {"", "Music.WAV", true, "Music.WAV"},
        {"", ".wav", true, ".wav"},
        {"", "/home/me/a.Wav", true, "/home/me/a.Wav"},
        {"", "", true, ""},
        {"", "song.mp3", false, ""},
        {"", "song", false, ""},
        {"", "song.wav.bak", false, ""},
        {"", "C:\\sounds.wav\\song", false, ""},
        {"", "/tmp/sounds.wav/song", false, ""},
        {"", "C:.wav:x", false, ""},
        {"a.wav", "A.WAV", true, "a.wav"},  // equal but for case: nothing changes
        {"a.wav", "", false, "a.wav"},
        {"a.wav", "b.wav", true, "b.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Before) + " -> " + c.Value);
        TAviWriter writer;
        if (*c.Before) writer.SetWavFileName(c.Before);
        try {
            writer.SetWavFileName(c.Value);
            EXPECT_TRUE(c.Accepted);
        } catch (const EAviError& e) {
            EXPECT_FALSE(c.Accepted);
            EXPECT_EQ(e.what(), refused);
        }
        // A refused value leaves the previous name in place, as the "a.wav" then "" row shows.
        EXPECT_EQ(writer.WavFileName(), c.After);
    }
}

// The checks run in order: an empty list, then a null entry, then FrameTime. Each one fails before
// any file appears.
TEST_F(AviWriterTest, RefusesABadListBeforeTouchingAnyFile) {
    EXPECT_EQ(MessageOf(writer), "No bitmaps on the Bitmaps list");
    ExpectNothingLeft();
    for (int i = 0; i < 7; ++i)
        writer.Bitmaps().push_back(i == 3 || i == 5 ? nullptr : PatternBitmap(4, 4, i));
    // Only the first null entry is named: index 3, although index 5 is null too.
    EXPECT_EQ(MessageOf(writer), "Bitmaps[3] is not a TBitmap");
    ExpectNothingLeft();
    writer.Bitmaps()[3] = PatternBitmap(4, 4, 3);
    writer.Bitmaps()[5] = PatternBitmap(4, 4, 5);
    writer.FrameTime = 0;
    EXPECT_EQ(MessageOf(writer), "FrameTime must be a positive number of milliseconds");
    ExpectNothingLeft();
    // The failed saves did not alter the list; it still holds seven entries.
    EXPECT_EQ(writer.Bitmaps().size(), 7u);
}

TEST_F(AviWriterTest, StretchedFramesAreKeyFramesOfTheHalftoneMapping) {
    // 25 bitmaps at half the frame size: each pixel becomes a 2 x 2 block.
    for (int i = 0; i < 25; ++i) writer.Bitmaps().push_back(PatternBitmap(51, 38, i));
    writer.FrameTime = 100;
    writer.WriteAvi();

    const Bytes file = test::ReadFile(out);
    const auto parts = test::WalkRiff(file);
    ASSERT_EQ(parts.size(), 1u);
    const test::RiffNode* strl = parts[0].Child("hdrl")->Child("strl");
    // In the stream header, offset 20 is the scale and 24 the rate. 1000 / 100 gives 10 frames a
    // second for FrameTime 100.
    EXPECT_EQ(test::U32At(file, strl->Child("strh")->DataOffset + 20), 100u);
    EXPECT_EQ(test::U32At(file, strl->Child("strh")->DataOffset + 24), 1000u);
    // strf is a 40-byte BITMAPINFOHEADER plus 256 four-byte colour entries: 40 + 1024 = 1064.
    EXPECT_EQ(strl->Child("strf")->Size, 1064u);
    const auto frames = parts[0].Child("movi")->All("00db");
    ASSERT_EQ(frames.size(), 25u);
    // Each 8-bit row of 102 pixels is padded to 104 bytes, and 104 x 76 rows is 7904.
    for (const test::RiffNode* f : frames) EXPECT_EQ(f->Size, 7904u);
    const test::RiffNode* idx1 = parts[0].Child("idx1");
    // idx1 entries are 16 bytes each, and their second word is the flags. 0x10 marks a key frame,
    // so every frame must be one.
    for (std::uint32_t i = 0; i < 25; ++i)
        EXPECT_EQ(test::U32At(file, idx1->DataOffset + 16 * i + 4), 0x10u);

    FW_REQUIRE_FFMPEG();
    auto streams = test::ProbeStreams(out);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]["codec_name"], "rawvideo");
    EXPECT_EQ(streams[0]["pix_fmt"], "pal8");
    EXPECT_EQ(streams[0]["width"], "102");
    EXPECT_EQ(streams[0]["height"], "76");
    EXPECT_EQ(streams[0]["r_frame_rate"], "10/1");
    EXPECT_EQ(streams[0]["nb_read_packets"], "25");
    Bytes expected;
    for (int i = 0; i < 25; ++i) {
        // Stretching 51 x 38 to 102 x 76 doubles each side, so output pixel (x, y) shows source
        // pixel (x / 2, y / 2).
        const Bytes f = ExpectedFrame(102, 76, [&](int x, int y) {
            return writer.Bitmaps()[static_cast<std::size_t>(i)]->GetPixel(x / 2, y / 2);
        });
        expected.insert(expected.end(), f.begin(), f.end());
    }
    EXPECT_EQ(DecodeFrames(out), expected);
}

// Unstretched, a smaller bitmap sits at the top left and the rest of the frame takes the colour of
// its pixel (0, 0). A larger bitmap is cut to the frame's 40 x 30.
TEST_F(AviWriterTest, UnstretchedFramesSitTopLeftOnTheirCornerColour) {
    writer.Stretch = false;
    writer.Width = 40;
    writer.Height = 30;
    auto small = PatternBitmap(25, 20, 4);
    // The corner is made red so the fill can be told apart from the pattern.
    small->SetPixel(0, 0, clRed);
    auto large = PatternBitmap(60, 50, 7);
    writer.Bitmaps() = {small, large};
    writer.WriteAvi();

    FW_REQUIRE_FFMPEG();
    const Bytes expected =
        test::Concat({ExpectedFrame(40, 30,
                                    [&](int x, int y) {
                                        return x < 25 && y < 20 ? small->GetPixel(x, y) : clRed;
                                    }),
                      ExpectedFrame(40, 30, [&](int x, int y) { return large->GetPixel(x, y); })});
    EXPECT_EQ(DecodeFrames(out), expected);
}

TEST_F(AviWriterTest, FramesOfTheFrameSizeShareOneColourTable) {
    // Device-format frames of exactly the frame size, and between them a palettised one whose own
    // palette lists the cube colours in another order: the file still has one table, the
    // halftone one, and every pixel its colour.
    writer.Width = 30;
    writer.Height = 20;
    auto first = PatternBitmap(30, 20, 1);
    auto palettised = std::make_shared<TBitmap>(30, 20, PixelDepth::Bits8);
    std::vector<RGBQuad> reversed;
    // Entry i holds i % 6, i / 6 % 6 and i / 36, each times 51, listed from 215 down to 0. The
    // colours are the cube's, but the indices differ from the halftone table.
    for (int i = 215; i >= 0; --i)
        reversed.push_back(RGBQuad{static_cast<std::uint8_t>(i % 6 * 51),
                                   static_cast<std::uint8_t>(i / 6 % 6 * 51),
                                   static_cast<std::uint8_t>(i / 36 * 51), 0});
    palettised->SetPalette(reversed);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            palettised->ScanLine(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 216);
    auto last = PatternBitmap(30, 20, 9);
    writer.Bitmaps() = {first, palettised, last};
    writer.WriteAvi();

    const Bytes file = test::ReadFile(out);
    const auto parts = test::WalkRiff(file);
    const test::RiffNode* strf = parts[0].Child("hdrl")->Child("strl")->Child("strf");
    const std::vector<RGBQuad>& halftone = HalftonePalette();
    for (std::size_t i = 0; i < 256; ++i) {
        // The colour entries follow the 40-byte header at four bytes each.
        const std::uint64_t at = strf->DataOffset + 40 + 4 * i;
        ASSERT_EQ((RGBQuad{file[at], file[at + 1], file[at + 2], file[at + 3]}), halftone[i])
            << "entry " << i;
    }
    FW_REQUIRE_FFMPEG();
    const Bytes expected = test::Concat(
        {ExpectedFrame(30, 20, [&](int x, int y) { return first->GetPixel(x, y); }),
         ExpectedFrame(30, 20, [&](int x, int y) { return palettised->GetPixel(x, y); }),
         ExpectedFrame(30, 20, [&](int x, int y) { return last->GetPixel(x, y); })});
    EXPECT_EQ(DecodeFrames(out), expected);
    // Writing did not convert the bitmaps: the first keeps its device depth and the palettised one
    // keeps its reversed palette.
    EXPECT_EQ(first->GetPixelDepth(),
              PixelDepth::Device);  // the recorded frames are left as they were
    EXPECT_TRUE(std::equal(reversed.begin(), reversed.end(), palettised->Palette().begin()));
}

TEST_F(AviWriterTest, SoundtrackGoesBesideTheVideo) {
    FW_REQUIRE_FFMPEG();
    const std::string wav = dir.File("Sound.WAV");
    // The arguments follow the WAVE format fields: PCM, stereo, 22050 Hz, 88200 bytes a second,
    // 4-byte blocks, 16 bits. The data is one and a half seconds, against 6 x 200 ms = 1.2 s of
    // video.
    test::WriteFile(wav, test::RiffWave({{"fmt ", test::WaveFormat(1, 2, 22050, 88200, 4, 16)},
                                         {"data", test::Pattern(88200 * 3 / 2, 5)}}));
    for (int i = 0; i < 6; ++i) writer.Bitmaps().push_back(PatternBitmap(20, 10, i));
    writer.FrameTime = 200;
    writer.SetWavFileName(wav);
    writer.WriteAvi();

    auto streams = test::ProbeStreams(out);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0]["nb_read_packets"], "6");
    EXPECT_EQ(streams[1]["codec_name"], "pcm_s16le");
    EXPECT_EQ(streams[1]["sample_rate"], "22050");
    EXPECT_EQ(streams[1]["channels"], "2");
    const test::DecodeReport fromAvi = test::DecodeAll(out, true);
    EXPECT_EQ(fromAvi.Errors, "");
    // The AVI's audio must decode to exactly the WAV's audio, compared by the digest of the
    // decoded samples.
    EXPECT_EQ(fromAvi.DecodedAudioMd5, test::DecodeAll(wav, false).DecodedAudioMd5);
}

TEST_F(AviWriterTest, SoundFileFailuresLeaveNothingAndCanBeRetried) {
    for (int i = 0; i < 3; ++i) writer.Bitmaps().push_back(PatternBitmap(8, 8, i));
    // The fmt chunk is cut by four bytes, so the sizes in its headers claim more than the file
    // holds.
    Bytes cutFormat = test::RiffWave({{"fmt ", test::WaveFormat(1, 1, 8000, 8000, 1, 8)}});
    cutFormat.resize(cutFormat.size() - 4);
    test::WriteFile(dir.File("cut.wav"), cutFormat);
    // Bytes with no RIFF header, under a .wav name.
    test::WriteFile(dir.File("mp3.wav"), test::Pattern(3000, 1));
    ::mkdir(dir.File("folder.wav").c_str(), 0700);
    ::mkfifo(dir.File("fifo.wav").c_str(), 0600);
    // A missing file, a folder and a FIFO all fail at opening. Content that is not RIFF WAVE is a
    // format error, and the truncated chunk is a read error.
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("missing.wav"), "A disk error occurred while opening the audio file."},
        {dir.File("folder.wav"), "A disk error occurred while opening the audio file."},
        {dir.File("fifo.wav"), "A disk error occurred while opening the audio file."},
        {dir.File("mp3.wav"),
         "The file could not be read, indicating a corrupt file or an unrecognized format."},
        {dir.File("cut.wav"), "A disk error occurred while reading the audio file."},
    };
    for (const auto& [wav, message] : cases) {
        SCOPED_TRACE(wav);
        writer.SetWavFileName(wav);
        EXPECT_EQ(MessageOf(writer), message);
        // After each failure neither out.avi nor any other new entry remains.
        ExpectNothingLeft();
    }
    // Another WAV file, and the same list is written.
    const std::string good = dir.File("good.wav");
    test::WriteFile(good, test::RiffWave({{"fmt ", test::WaveFormat(1, 1, 8000, 8000, 1, 8)},
                                          {"data", test::Pattern(9001, 2)}}));
    writer.SetWavFileName(good);
    // After five failed saves, the same writer writes the same three bitmaps once it has a good
    // file.
    writer.WriteAvi();
    EXPECT_TRUE(test::FileExists(out));
    EXPECT_EQ(writer.Bitmaps().size(), 3u);
}

TEST_F(AviWriterTest, WritersRunInParallelAndStageNothingElsewhere) {
    // Three saves at once, as three conversions started together make them: each completes, and
    // nothing but the outputs appears (the scratch folder is also the temporary folder).
    constexpr int kWriters = 3;
    constexpr int kFrames = 12;
    std::vector<std::unique_ptr<TAviWriter>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto& each = writers.emplace_back(std::make_unique<TAviWriter>());
        each->FileName = dir.File("out" + std::to_string(w) + ".avi");
        each->FrameTime = 40;
        for (int i = 0; i < kFrames; ++i)
            each->Bitmaps().push_back(PatternBitmap(102, 76, w * 100 + i));
    }
    std::vector<std::string> messages(kWriters);
    {
        // Each jthread joins when this block ends, so every save has finished before the messages
        // are read.
        std::vector<std::jthread> threads;
        for (int w = 0; w < kWriters; ++w)
            threads.emplace_back([&, w] { messages[w] = MessageOf(*writers[w]); });
    }
    std::vector<std::string> expectedFiles;
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(messages[w], "no error") << w;
        expectedFiles.push_back("out" + std::to_string(w) + ".avi");
    }
    std::vector<std::string> names = test::ListDir(dir.Path());
    std::sort(names.begin(), names.end());
    // The folder may hold only the three outputs, compared in sorted order.
    EXPECT_EQ(names, expectedFiles);
    FW_REQUIRE_FFMPEG();
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(test::ProbeStreams(writers[w]->FileName)[0]["nb_read_packets"],
                  std::to_string(kFrames));
}

TEST_F(AviWriterTest, FailedFinalSaveNamesTheFileAndTheReason) {
    writer.Bitmaps() = {PatternBitmap(8, 8, 1)};
    ::mkdir(dir.File("in").c_str(), 0700);
    // The reason is the system's text for the failure: a folder as target, then a missing parent
    // folder.
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("in"), "Is a directory"},
        {dir.File("no/such/dir/out.avi"), "No such file or directory"},
    };
    for (const auto& [target, reason] : cases) {
        writer.FileName = target;
        EXPECT_EQ(MessageOf(writer), "Failed to save AVI file \"" + target + "\": " + reason);
        ExpectNothingLeft();
        // Nothing was created inside the folder named as target.
        EXPECT_TRUE(test::ListDir(dir.File("in")).empty());
    }
}

TEST_F(AviWriterTest, AnErrorWhileTheFramesAreWrittenReachesTheCallerAsRaised) {
    // Frames are drawn into the file as it is written. An error raised then (by a frame, or as
    // here by the progress notification) must not be taken for a failed read of the soundtrack,
    // whose coded errors the save turns into the soundtrack's messages.
    for (int i = 0; i < 3; ++i) writer.Bitmaps().push_back(PatternBitmap(8, 8, i));
    // Throws once Running progress passes 50 percent, so the error arrives while frames are being
    // written.
    writer.OnProgress = [](ProgressStage stage, std::uint8_t percent, const std::string&) {
        if (stage == ProgressStage::Running && percent > 50) throw EAviError("frame 2 is gone");
    };
    // The caller sees the thrown message unchanged, and no partial output remains.
    EXPECT_EQ(MessageOf(writer), "frame 2 is gone");
    ExpectNothingLeft();
}

TEST_F(AviWriterTest, LongRecordingGoesOnInOpenDmlParts) {
    for (int i = 0; i < 40; ++i) writer.Bitmaps().push_back(PatternBitmap(34, 19, i));
    // With 64 KiB a part and 7904-byte frames, about 8 frames fit each part, so 40 frames need at
    // least 5 parts.
    writer.RiffSizeLimit = 64 * 1024;  // about 8 frames of 102 x 76 a part
    writer.FrameTime = 40;
    writer.WriteAvi();
    const auto parts = test::WalkRiff(test::ReadFile(out));
    EXPECT_GE(parts.size(), 5u);

    FW_REQUIRE_FFMPEG();
    auto streams = test::ProbeStreams(out);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]["nb_read_packets"], "40");
    // FrameTime 40 ms gives 25 frames a second.
    EXPECT_EQ(streams[0]["r_frame_rate"], "25/1");
    Bytes expected;
    for (int i = 0; i < 40; ++i) {
        const Bytes f = ExpectedFrame(102, 76, [&](int x, int y) {
            // 34 x 19 stretched to 102 x 76 scales x by 3 and y by 4.
            return writer.Bitmaps()[static_cast<std::size_t>(i)]->GetPixel(x / 3, y / 4);
        });
        expected.insert(expected.end(), f.begin(), f.end());
    }
    EXPECT_EQ(DecodeFrames(out), expected);
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

TEST(AviWriterPackedFrames, FramesGivenOneAtATimeWriteTheSameFile) {
    test::ScratchDir dir;
    auto palettised = std::make_shared<TBitmap>(30, 20, PixelDepth::Bits8);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            palettised->ScanLine(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 216);
    struct Case {
        const char* name;
        bool stretch;
        TBitmapList frames;
    };
    const Case cases[] = {
        {"stretched, of two sizes",
         true,
         {PatternBitmap(30, 20, 1), PatternBitmap(51, 38, 2), PatternBitmap(30, 20, 3)}},
        {"unstretched, smaller and larger",
         false,
         {PatternBitmap(25, 12, 4), PatternBitmap(60, 50, 7)}},
        {"palettised between device frames",
         true,
         {PatternBitmap(30, 20, 1), palettised, PatternBitmap(30, 20, 9, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both writers get the same settings; they differ only in how the frames are given.
        const auto configure = [&](TAviWriter& w, const std::string& name) {
            w.FileName = dir.File(name);
            w.Width = 30;
            w.Height = 20;
            w.Stretch = c.stretch;
            w.FrameTime = 40;
        };
        TAviWriter listed;
        configure(listed, "listed.avi");
        listed.Bitmaps() = c.frames;
        listed.WriteAvi();
        TAviWriter packed;
        configure(packed, "packed.avi");
        // Frames are passed one by one to AppendFrame instead of being put on the Bitmaps list.
        for (const auto& frame : c.frames) packed.AppendFrame(*frame);
        EXPECT_EQ(packed.PackedFrameCount(), c.frames.size());
        // Width and height are those at the first frame.
        packed.Width = 99;
        packed.WriteAvi();
        // The two files must be equal byte for byte.
        EXPECT_EQ(test::ReadFile(dir.File("packed.avi")), test::ReadFile(dir.File("listed.avi")));
        // A list in use is not mixed with frames given one at a time.
        EXPECT_THROW(listed.AppendFrame(*c.frames[0]), EAviError);
    }

    // A movie's flat frames hold a small part of their pixels.
    TAviWriter flat;
    flat.FileName = dir.File("flat.avi");
    flat.Width = 400;
    flat.Height = 300;
    // Cells of 50 pixels give each 400 x 300 frame 8 x 6 flat blocks.
    for (int i = 0; i < 20; ++i) flat.AppendFrame(*PatternBitmap(400, 300, i, 50));
    // The packed bytes must stay under a twentieth of 20 frames at one byte a pixel: 20 x 120000 /
    // 20 = 120000.
    EXPECT_LT(flat.PackedBytes(), 20u * 400 * 300 / 20);
}

}  // namespace
}  // namespace fw
