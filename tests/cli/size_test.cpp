// Output sizes: the source's own size by default (a video's display size with its pixel shape, a
// movie's stage), one side given keeps the aspect ratio, both stretch, --fit fits inside a box;
// sizes beyond a side of 8192 or the memory budget are refused before anything is written.
#include "tests/cli/cli_runner.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/gif/gif_reader.h"
#include "tests/media/video_fixtures.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// A movie of `frames` frames on a stage of `stage` pixels: its left half red on a blue
// background, so a letterboxed picture differs from a stretched one.
QString HalfRedMovie(const QTemporaryDir& dir, const QString& name, QSize stage, int frames = 3) {
    swftest::SwfWriter writer(10, {0, stage.width() * 20, 0, stage.height() * 20}, 10.0);
    writer.BackgroundColor({0, 0, 255, 255});
    writer.DefineShape(swftest::RectangleShape(1, {0, stage.width() * 10, 0, stage.height() * 20},
                                               swftest::SolidFill({255, 0, 0, 255})));
    writer.PlaceNew(1, 1);
    for (int f = 0; f < frames; ++f) writer.ShowFrame();
    const auto bytes = writer.FileBytes();
    WriteFile(dir.filePath(name),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    return dir.filePath(name);
}

QSize GifSize(const QString& path) {
    const ReadGif gif = ReadGifFile(path.toStdString());
    return gif.decoded ? QSize(gif.screenWidth, gif.screenHeight) : QSize();
}

TEST(OutputSize, VideosKeepTheirDisplayShape) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 480x270 stored; with pixels 4/3 as wide as high it is shown 640x270.
    const QString square = MakeTestAvi(dir, "square.avi", {"-c:v", "ffv1"}, QSize(480, 270), 10, 5);
    const QString wide = MakeTestAvi(dir, "wide.avi", {"-vf", "setsar=4/3", "-c:v", "mpeg4"},
                                     QSize(480, 270), 10, 5);
    ASSERT_FALSE(square.isEmpty() || wide.isEmpty());
    struct Case {
        QString input;
        QStringList options;
        QSize size;
    };
    const Case cases[] = {
        {square, {}, {480, 270}},
        {wide, {}, {640, 270}},
        {square, {"--width", "240"}, {240, 135}},
        {wide, {"--width", "320"}, {320, 135}},
        {wide, {"--height", "100"}, {237, 100}},
        {wide, {"--fit", "200x200"}, {200, 84}},
        {square, {"--fit", "1000x135"}, {240, 135}},
        {wide, {"--width", "100", "--height", "100"}, {100, 100}},
        {square, {"--width", "1000"}, {1000, 563}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.input + " " + c.options.join(' ')).toStdString());
        const QString out = dir.filePath(QString("out%1.gif").arg(run++));
        const CliResult result = RunConvert(QStringList{c.input, out, "--end", "2f"} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(GifSize(out), c.size);
    }

    // The picture is the video's own, stretched to the display shape: not squashed, not boxed.
    const CliResult frames = RunConvert({wide, dir.filePath("frames"), "--end", "1f"});
    ASSERT_EQ(frames.exitCode, 0) << frames.err.toStdString();
    const QImage ours(dir.filePath("frames/frame00000.png"));
    const std::vector<QImage> reference = FfmpegFrames(wide);
    ASSERT_FALSE(reference.empty());
    ASSERT_EQ(ours.size(), QSize(640, 270));
    EXPECT_LT(MeanDifference(
                  ours.convertToFormat(QImage::Format_RGB32),
                  reference[0].scaled(640, 270, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
              4.0);
}

TEST(OutputSize, MoviesTakeTheirStage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString banner = HalfRedMovie(dir, "banner.swf", {468, 60});
    const QString odd = HalfRedMovie(dir, "odd.swf", {101, 37});
    struct Case {
        QString input;
        QStringList options;
        QSize size;
    };
    const Case cases[] = {
        {banner, {}, {468, 60}},
        {odd, {}, {101, 37}},
        {banner, {"--width", "234"}, {234, 30}},
        {banner, {"--fit", "100x100"}, {100, 13}},
        {odd, {"--height", "74"}, {202, 74}},
        {odd, {"--width", "60", "--height", "90"}, {60, 90}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.input + " " + c.options.join(' ')).toStdString());
        const QString out = dir.filePath(QString("out%1").arg(run++));
        const CliResult result = RunConvert(QStringList{c.input, out, "--end", "1f"} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QImage frame(out + "/frame00000.png");
        ASSERT_EQ(frame.size(), c.size);
        // Whatever the shape, the stage fills the frame: red on the left, blue on the right.
        const int y = frame.height() / 2;
        EXPECT_EQ(frame.pixelColor(1, 1), QColor(255, 0, 0));
        EXPECT_EQ(frame.pixelColor(frame.width() / 4, y), QColor(255, 0, 0));
        EXPECT_EQ(frame.pixelColor(frame.width() * 3 / 4, y), QColor(0, 0, 255));
        EXPECT_EQ(frame.pixelColor(frame.width() - 2, frame.height() - 2), QColor(0, 0, 255));
    }
}

TEST(OutputSize, SizesBeyondTheLimitsAreRefusedBeforeWriting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString banner = HalfRedMovie(dir, "banner.swf", {468, 60});
    const QStringList before = FolderEntries(dir.path());
    struct Case {
        QStringList options;
        QString message;
    };
    const Case cases[] = {
        {{"--height", "8000"}, "62400x8000"},
        {{"--width", "8192", "--height", "8192", "--memory", "512"}, "memory budget of 512 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CliResult result =
            RunConvert(QStringList{banner, dir.filePath("out.gif")} + c.options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("banner.swf")) << result.err.toStdString();
        EXPECT_EQ(FolderEntries(dir.path()), before);
    }
    // The largest size is no special case.
    const CliResult large = RunConvert(
        {banner, dir.filePath("large.gif"), "--end", "1f", "--width", "8192", "--height", "64"});
    ASSERT_EQ(large.exitCode, 0) << large.err.toStdString();
    EXPECT_EQ(GifSize(dir.filePath("large.gif")), QSize(8192, 64));
}

}  // namespace
}  // namespace fw::test
