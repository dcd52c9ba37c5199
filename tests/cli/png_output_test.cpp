// PNG-folder output: frames at the frame delay of source time, the same pictures on every run.
#include "tests/cli/cli_runner.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/media/video_fixtures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace fw::test {
namespace {

// Runs the converter into PNG folders and checks what it writes. Frames are compared with ffmpeg's
// own decoding through ClosestFrame and MeanDifference. Range and size options decide which frames
// and what size are written. Every frame records 96 dpi in its pHYs chunk, and two runs of one
// movie give byte-identical files. ReadFrames loads each folder entry in the order FolderEntries
// gives. An unreadable one fails the test but is still returned as a null image, so later indexes
// stay aligned.
std::vector<QImage> ReadFrames(const QString& folder) {
    std::vector<QImage> frames;
    for (const QString& name : FolderEntries(folder)) {
        frames.emplace_back(folder + "/" + name);
        EXPECT_FALSE(frames.back().isNull()) << name.toStdString();
    }
    return frames;
}

// The resolution a PNG file gives in its pHYs chunk: dots per unit across and down, and the unit
// (1: the metre); all zero without one.
struct PngResolution {
    quint32 x = 0;
    quint32 y = 0;
    int unit = 0;
    // The defaulted equality compares all three fields. PrintTo lets gtest print both sides on a
    // mismatch.
    bool operator==(const PngResolution&) const = default;
};

void PrintTo(const PngResolution& r, std::ostream* os) {
    *os << r.x << " x " << r.y << " dots per unit " << r.unit;
}

// Walks the chunks after the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a
// 4-byte type, the data, then a 4-byte CRC, so the next chunk starts at at + 12 + length. A pHYs
// chunk holds 9 data bytes: x at at+8, y at at+12, unit at at+16. If no such chunk exists, all
// fields are zero.
PngResolution ReadPngResolution(const QByteArray& png) {
    // Reads a big-endian word; bytes 00 00 0E C4 give 3780.
    const auto word = [&](qsizetype at) {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<quint8>(png[at + i]);
        return value;
    };
    // The walk stops once fewer than 8 bytes remain for a chunk header.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = word(at);
        if (png.mid(at + 4, 4) == "pHYs" && length == 9 && at + 17 <= png.size())
            return {word(at + 8), word(at + 12), static_cast<quint8>(png[at + 16])};
        at += 12 + static_cast<qsizetype>(length);
    }
    return {};
}

// 25 pictures a second for 2 s is 50 pictures, and at 100 ms per frame that is 20 frames. Frame k
// falls at k·100 ms, which is picture k·100/40 = 2.5k, rounded down by integer division: k = 3
// gives picture 7.
TEST(PngOutput, AviFramesAreThePicturesDueAtEachDelay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 25 pictures a second for 2 s; at a 100 ms delay frame k shows picture floor(2.5 k).
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "ffv1"}, QSize(160, 120), 25, 50);
    ASSERT_FALSE(avi.isEmpty());
    const CliResult result = RunConvert({avi, dir.filePath("frames"), "--delay", "100"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("20 frames, 160x120")) << result.out.toStdString();

    const std::vector<QImage> frames = ReadFrames(dir.filePath("frames"));
    const std::vector<QImage> pictures = FfmpegFrames(avi);
    ASSERT_EQ(frames.size(), 20u);
    ASSERT_EQ(pictures.size(), 50u);
    for (size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(frames[k].size(), QSize(160, 120));
        EXPECT_EQ(ClosestFrame(frames[k], pictures), static_cast<int>(k * 5 / 2));
        EXPECT_LT(MeanDifference(frames[k], pictures[k * 5 / 2]), 1.0);
    }
    // No work folder is left beside the result.
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{"clip.avi", "frames"}));
}

TEST(PngOutput, RangeAndSizeChooseWhatIsRecorded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "ffv1"}, QSize(160, 120), 25, 50);
    ASSERT_FALSE(avi.isEmpty());
    const std::vector<QImage> pictures = FfmpegFrames(avi);
    ASSERT_EQ(pictures.size(), 50u);
    struct Case {
        QStringList options;
        int frames;
        int firstPicture;
        QSize size;
    };
    // "--start 1s --delay 200" leaves 1 s, giving 5 frames from picture 25. Frames 10 to 30 span
    // 800 ms, so 80 ms steps give 10 frames. An --end of 20s lies past the 2 s clip, so 500 ms
    // steps give 4 frames.
    const Case cases[] = {
        {{"--start", "1s", "--delay", "200"}, 5, 25, QSize(160, 120)},
        {{"--start", "10f", "--end", "30f", "--delay", "80"}, 10, 10, QSize(160, 120)},
        {{"--end", "400ms", "--delay", "40"}, 10, 0, QSize(160, 120)},
        {{"--end", "20s", "--delay", "500", "--width", "80", "--height", "60"},
         4,
         0,
         QSize(80, 60)},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString out = dir.filePath(QString("run%1").arg(run++));
        const CliResult result = RunConvert(QStringList{avi, out} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const std::vector<QImage> frames = ReadFrames(out);
        ASSERT_EQ(static_cast<int>(frames.size()), c.frames);
        EXPECT_EQ(frames[0].size(), c.size);
        // Only frames at full size are matched, because the ffmpeg pictures are 160x120.
        if (c.size == QSize(160, 120)) {
            EXPECT_EQ(ClosestFrame(frames[0], pictures), c.firstPicture);
        }
    }
}

TEST(PngOutput, FramesOfAVideoAndOfAMovieSayNinetySixDotsPerInch) {
    // A video converts without Qt's GUI, a movie with it (for its fonts); the frames' resolution
    // must not tell them apart, nor depend on a screen.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "ffv1"}, QSize(32, 24), 10, 3);
    ASSERT_FALSE(avi.isEmpty());
    swftest::SwfWriter writer(10, {0, 640, 0, 480}, 10.0);
    for (int f = 0; f < 3; ++f) writer.ShowFrame();
    const auto bytes = writer.FileBytes();
    const QString movie = dir.filePath("movie.swf");
    WriteFile(movie,
              QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    for (const QString& source : {avi, movie}) {
        SCOPED_TRACE(source.toStdString());
        const QString out = source + "-frames/";
        const CliResult result = RunConvert({source, out, "--end", "1f"});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        // 3780 dots per metre is 96 dots per inch (96 / 0.0254 ≈ 3779.5). "--end 1f" writes a
        // single frame, frame00000.png.
        EXPECT_EQ(ReadPngResolution(ReadFile(out + "frame00000.png")),
                  (PngResolution{3780, 3780, 1}));
    }
}

// "a" and "b/" both name folders. The byte-for-byte comparison shows that a repeated run gives
// exactly the same files.
TEST(PngOutput, SwfFramesFollowTheMovieAndRepeatExactly) {
    const QString samples = SwfSamples();
    if (samples.isEmpty()) GTEST_SKIP() << "the shared SWF samples are not here";
    const QString movie = samples + "/real/glitch-rainbow-goodjob/test.swf";
    ASSERT_TRUE(QFile::exists(movie));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 95 frames at 24 fps: 3958 ms, so a frame every 100 ms gives 40 frames.
    const CliResult first = RunConvert({movie, dir.filePath("a"), "--depth", "source"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const CliResult second = RunConvert({movie, dir.filePath("b/"), "--depth", "source"});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const QStringList names = FolderEntries(dir.filePath("a"));
    ASSERT_EQ(names.size(), 40);
    EXPECT_EQ(FolderEntries(dir.filePath("b")), names);
    for (const QString& name : names)
        EXPECT_EQ(ReadFile(dir.filePath("a/" + name)), ReadFile(dir.filePath("b/" + name)))
            << name.toStdString();
    const std::vector<QImage> frames = ReadFrames(dir.filePath("a"));
    EXPECT_EQ(frames[0].size(), QSize(330, 200));  // the stage

    // 8-bit frames hold at most 256 colours.
    const CliResult reduced =
        RunConvert({movie, dir.filePath("c"), "--end", "10f", "--width", "165"});
    ASSERT_EQ(reduced.exitCode, 0) << reduced.err.toStdString();
    const std::vector<QImage> small = ReadFrames(dir.filePath("c"));
    ASSERT_EQ(small.size(), 5u);  // 10 frames at 24 fps end at 417 ms
    EXPECT_EQ(small[0].size(), QSize(165, 100));
    QSet<QRgb> colours;
    for (int y = 0; y < small[0].height(); ++y)
        for (int x = 0; x < small[0].width(); ++x) colours.insert(small[0].pixel(x, y));
    EXPECT_LE(colours.size(), 256);
}

}  // namespace
}  // namespace fw::test
