// GIF output: read back by giflib, with the recorder's delay, depth, key colour and looping.
#include "tests/cli/cli_runner.h"
#include "tests/gif/gif_reader.h"
#include "tests/media/video_fixtures.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// For each case, the test checks the frame count, looping, screen and frame size, per-frame delay,
// table size, grey table and absence of transparency.
TEST(GifOutput, AviSettingsReachTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "ffv1"}, QSize(160, 120), 25, 50);
    ASSERT_FALSE(avi.isEmpty());
    struct Case {
        QStringList options;
        size_t frames;
        int delayCs;
        bool loops;
        int maxColors;
        bool gray;
        bool transparent;
    };
    // The frame counts fit a two-second clip sampled at each delay: 2000/150 rounds up to 14,
    // 2000/200 is 10, a 1 s end gives 1000/150 rounding up to 7, and 2000/500 is 4.
    const Case cases[] = {
        // The AVI page starts at 150 ms, "As in source file", looping; nothing is transparent.
        {{}, 14, 15, true, 256, false, false},
        {{"--delay", "200", "--loop", "off", "--depth", "4"}, 10, 20, false, 16, false, false},
        {{"--depth", "bw", "--transparent", "none", "--end", "1s"}, 7, 15, true, 2, false, false},
        {{"--depth", "gray", "--delay", "500"}, 4, 50, true, 256, true, true},
        {{"--depth", "8", "--width", "80", "--height", "60", "--transparent", "white"},
         14,
         15,
         true,
         256,
         false,
         true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // Each case gets its own file (out0.gif, out1.gif and so on), so every result stays for
        // the final check for .part leftovers.
        const QString out = dir.filePath(QString("out%1.gif").arg(run++));
        // Full frames, so that every frame shows the size.
        const CliResult result =
            RunConvert(QStringList{avi, out} + c.options + QStringList{"--optimize", "off"});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const ReadGif gif = ReadGifFile(out.toStdString());
        ASSERT_TRUE(gif.decoded);
        ASSERT_EQ(gif.frames.size(), c.frames);
        // In the GIF looping extension 0 means loop forever; the reader gives -1 when looping is
        // off.
        EXPECT_EQ(gif.loopCount, c.loops ? 0 : -1);
        const QSize size = c.options.contains("--width") ? QSize(80, 60) : QSize(160, 120);
        EXPECT_EQ(QSize(gif.screenWidth, gif.screenHeight), size);
        for (const ReadFrame& frame : gif.frames) {
            EXPECT_EQ(QSize(frame.width, frame.height), size);
            EXPECT_EQ(frame.delayCs, c.delayCs);
            // Depth 4 allows 16 colours and bw allows 2; the other cases allow a full 256-entry
            // table.
            EXPECT_LE(frame.tableSize, c.maxColors);
            // A two-colour black and white table is grey whichever depth asked for it, so the grey
            // check only means something above two colours.
            if (c.maxColors > 2) {  // black and white is gray either way
                const bool grayTable =
                    std::all_of(frame.table.begin(), frame.table.end(), [](TColor t) {
                        return GetRValue(t) == GetGValue(t) && GetGValue(t) == GetBValue(t);
                    });
                EXPECT_EQ(grayTable, c.gray);
            }
            // Transparency is checked only one way: cases expecting none must have no transparent
            // index, and cases expecting it are not inspected.
            if (!c.transparent) {
                EXPECT_EQ(frame.transparentIndex, -1);
            }
        }
        // The stdout line must state the same frame count that the file holds.
        EXPECT_TRUE(result.out.contains(QString("%1 frames").arg(c.frames)))
            << result.out.toStdString();
    }
    // No name containing ".part" may be left in the folder after all the runs.
    EXPECT_EQ(FolderEntries(dir.path()).filter(".part").size(), 0);
}

// Two runs of one command must give byte-identical files. The SWF sample is added to the AVI only
// when the shared samples exist.
TEST(GifOutput, TheSameCommandGivesTheSameFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"}, QSize(96, 64), 25, 25);
    ASSERT_FALSE(avi.isEmpty());
    QStringList inputs{avi};
    if (const QString samples = SwfSamples(); !samples.isEmpty())
        inputs << samples + "/real/glitch-rainbow-goodjob/test.swf";
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const CliResult first = RunConvert({input, dir.filePath("first.gif"), "--delay", "80"});
        const CliResult second = RunConvert({input, dir.filePath("second.gif"), "--delay", "80"});
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
        ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
        const QByteArray bytes = ReadFile(dir.filePath("first.gif"));
        // Two empty files would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_EQ(bytes, ReadFile(dir.filePath("second.gif")));
        EXPECT_TRUE(ReadGifFile(dir.filePath("first.gif").toStdString()).decoded);
    }
}

TEST(GifOutput, SwfMovieBecomesAnAnimation) {
    const QString samples = SwfSamples();
    // The test is skipped, not failed, when the shared samples are absent.
    if (samples.isEmpty()) GTEST_SKIP() << "the shared SWF samples are not here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("movie.gif");
    const CliResult result = RunConvert({samples + "/real/glitch-rainbow-goodjob/test.swf", out});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const ReadGif gif = ReadGifFile(out.toStdString());
    ASSERT_TRUE(gif.decoded);
    // 95 frames at 24 fps, a frame every 100 ms, at the size of the movie's stage: 4 seconds. The
    // movie's first second is still, so that picture shows for a second.
    ASSERT_EQ(ComposeTimeline(gif).size(), gif.frames.size());
    int total = 0;
    for (const auto& frame : gif.frames) total += frame.delayCs;
    // The delays are in centiseconds and must sum to 400, the four seconds of the movie.
    EXPECT_EQ(total, 400);
    EXPECT_EQ(QSize(gif.screenWidth, gif.screenHeight), QSize(330, 200));
    EXPECT_EQ(gif.frames[0].delayCs, 100);
    EXPECT_EQ(gif.loopCount, 0);
}

TEST(GifOutput, AOneFrameMovieIsRecordedForAsLongAsAsked) {
    const QString samples = SwfSamples();
    if (samples.isEmpty()) GTEST_SKIP() << "the shared SWF samples are not here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The bird flies in sprites of a main timeline of one frame.
    const QString movie = samples + "/real/glitch-rook-fly-side/test.swf";
    // With --end 2s the one-frame main timeline is recorded for two seconds: 20 frames at the 100
    // ms step. No note is printed.
    const CliResult bounded = RunConvert({movie, dir.filePath("bird.gif"), "--end", "2s"});
    ASSERT_EQ(bounded.exitCode, 0) << bounded.err.toStdString();
    const ReadGif gif = ReadGifFile(dir.filePath("bird.gif").toStdString());
    ASSERT_TRUE(gif.decoded);
    ASSERT_EQ(gif.frames.size(), 20u);
    const auto pictures = ComposeFrames(gif);
    // Frames 0 and 5 must differ, showing the sprites' motion was recorded rather than one picture
    // repeated.
    EXPECT_NE(pictures[0], pictures[5]) << "the bird moves";
    EXPECT_FALSE(bounded.err.contains("note:"));

    const CliResult unbounded = RunConvert({movie, dir.filePath("still.gif")});
    ASSERT_EQ(unbounded.exitCode, 0) << unbounded.err.toStdString();
    // Without --end the converter still succeeds, but it warns the user to give --end.
    EXPECT_TRUE(unbounded.err.contains("give --end")) << unbounded.err.toStdString();
}

// Every way of writing a GIF against the classic one (popularity palette, full frames): the
// optimised files compose the same pictures, the adaptive palette keeps a picture of few colours
// exactly and comes closer to a video's colours.
TEST(GifOutput, PaletteAndOptimisationChoices) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "ffv1"}, QSize(96, 64), 10, 8);
    ASSERT_FALSE(avi.isEmpty());
    // Converts the clip with delay 100 plus the given options and reads the result back. A failed
    // run is recorded, and the read-back's decoded flag decides the rest.
    const auto run = [&](const QString& name, const QStringList& options) {
        const QString out = dir.filePath(name);
        const CliResult result = RunConvert(QStringList{avi, out, "--delay", "100"} + options);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return ReadGifFile(out.toStdString());
    };
    // Reference pixels come from ffmpeg's own decoding of the clip, each packed with RGB into the
    // low bytes with the top byte set.
    const std::vector<std::vector<uint32_t>> source = [&] {
        std::vector<std::vector<uint32_t>> frames;
        for (const QImage& image : FfmpegFrames(avi)) {
            std::vector<uint32_t> pixels;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    pixels.push_back(0xFF000000u |
                                     static_cast<uint32_t>(RGB(qRed(p), qGreen(p), qBlue(p))));
                }
            frames.push_back(std::move(pixels));
        }
        return frames;
    }();
    // Mean squared difference per pixel, summed over the colour bytes at shifts 0, 8 and 16, so
    // the top byte never counts. Only frames present in both sequences are compared.
    const auto error = [&](const std::vector<std::vector<uint32_t>>& pictures) {
        double sum = 0;
        size_t n = 0;
        for (size_t f = 0; f < pictures.size() && f < source.size(); ++f)
            for (size_t i = 0; i < pictures[f].size(); ++i, ++n)
                for (int shift : {0, 8, 16}) {
                    const int d = static_cast<int>((pictures[f][i] >> shift) & 0xFF) -
                                  static_cast<int>((source[f][i] >> shift) & 0xFF);
                    sum += d * d;
                }
        return sum / static_cast<double>(n);
    };
    // Each depth compares several ways of writing. File names are reused, so each run overwrites
    // the previous depth's file.
    for (const char* depth : {"source", "8", "4", "bw", "gray"}) {
        SCOPED_TRACE(depth);
        const ReadGif classic =
            run("classic.gif", {"--depth", depth, "--palette", "popularity", "--optimize", "off"});
        const ReadGif optimized =
            run("optimized.gif", {"--depth", depth, "--palette", "popularity"});
        ASSERT_TRUE(classic.decoded && optimized.decoded);
        // Optimisation may change how frames are stored, but must compose the same pictures as
        // full frames.
        EXPECT_EQ(ComposeFrames(optimized), ComposeFrames(classic));

        const ReadGif adaptive = run("adaptive.gif", {"--depth", depth});
        const ReadGif adaptiveWhole =
            run("adaptive-whole.gif", {"--depth", depth, "--optimize", "off"});
        ASSERT_TRUE(adaptive.decoded && adaptiveWhole.decoded);
        EXPECT_EQ(ComposeFrames(adaptive), ComposeFrames(adaptiveWhole));
        if (std::string(depth) == "source")
            EXPECT_LE(error(ComposeFrames(adaptive)), error(ComposeFrames(classic)));
        if (std::string(depth) == "8")  // against the fixed halftone palette
            EXPECT_LT(error(ComposeFrames(adaptive)), error(ComposeFrames(classic)));
        for (const char* dither : {"ordered", "diffusion"}) {
            // Dithering is only checked to give a readable file, not for closeness to the source.
            const ReadGif dithered = run("dithered.gif", {"--depth", depth, "--dither", dither});
            EXPECT_TRUE(dithered.decoded) << dither;
        }
    }
}

// A failed conversion onto an existing file must leave that file's bytes unchanged and no
// temporary beside it.
TEST(GifOutput, AFailedWriteKeepsTheOlderFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath("old.gif"), QByteArray("older file"));
    WriteFile(dir.filePath("broken.avi"), QByteArray(2000, 'x'));
    const CliResult result = RunConvert({dir.filePath("broken.avi"), dir.filePath("old.gif")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ReadFile(dir.filePath("old.gif")), QByteArray("older file"));
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{"broken.avi", "old.gif"}));
}

}  // namespace
}  // namespace fw::test
