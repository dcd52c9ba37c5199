// Nothing unbounded and nothing silent: a recording ends at its memory budget with the frames so
// far written, timing no real source has is refused, and damage in a movie is reported.
#include "tests/cli/cli_runner.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/gif/gif_reader.h"
#include "tests/media/video_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

QString WriteMovie(const QTemporaryDir& dir, const QString& name, const swftest::Bytes& bytes) {
    WriteFile(dir.filePath(name),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    return dir.filePath(name);
}

// A square moving over a 400x400 stage for `frames` frames at `fps`.
swftest::SwfWriter MovingSquare(int frames, double fps) {
    swftest::SwfWriter writer(10, {0, 8000, 0, 8000}, fps);
    writer.BackgroundColor({255, 255, 255, 255});
    writer.DefineShape(
        swftest::RectangleShape(1, {0, 400, 0, 400}, swftest::SolidFill({200, 0, 0, 255})));
    for (int f = 0; f < frames; ++f) {
        if (f == 0)
            writer.PlaceNew(1, 1);
        else
            writer.Move(1, swftest::Translation(20.0 * (f % 380), 20.0 * (f / 380 % 380)));
        writer.ShowFrame();
    }
    return writer;
}

TEST(Limits, TheMemoryBudgetEndsARecordingAndKeepsItsFrames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = WriteMovie(dir, "long.swf", MovingSquare(400, 10.0).FileBytes());
    // Classic frames are packed as they are recorded, but noise does not pack: 8-bit frames of
    // 400x400 hold 160 000 bytes each all the same, and 16 MiB take about 90 of the 200.
    const QString noise = dir.filePath("noise.avi");
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i",
                           "nullsrc=s=400x400:r=10:d=20,geq=lum='random(1)*255':cb=128:cr=128",
                           "-c:v", "ffv1", noise}));
    const CliResult result = RunConvert(
        {noise, dir.filePath("long.gif"), "--memory", "16", "--palette", "popularity", "--quiet"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("memory budget of 16 MiB")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("long.gif")) << result.err.toStdString();
    const ReadGif gif = ReadGifFile(dir.filePath("long.gif").toStdString());
    ASSERT_TRUE(gif.decoded);
    EXPECT_GT(gif.frames.size(), 50u);
    EXPECT_LT(gif.frames.size(), 110u);
    EXPECT_TRUE(result.err.contains(QString("after %1 frames").arg(gif.frames.size())))
        << result.err.toStdString();

    // Adaptive frames are packed as they are settled: the whole movie fits in the same budget.
    const CliResult packed =
        RunConvert({movie, dir.filePath("packed.gif"), "--memory", "16", "--quiet"});
    ASSERT_EQ(packed.exitCode, 0) << packed.err.toStdString();
    EXPECT_FALSE(packed.err.contains("memory budget")) << packed.err.toStdString();
    const ReadGif whole = ReadGifFile(dir.filePath("packed.gif").toStdString());
    ASSERT_TRUE(whole.decoded);
    EXPECT_GE(whole.frames.size(), 390u);
}

TEST(Limits, TimingThatCannotBeRealIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 65 535 real frames at 1/256 frame a second: 194 days of a tiny file.
    const QString ages = WriteMovie(dir, "ages.swf", MovingSquare(65535, 1.0 / 256).FileBytes());
    // Pictures two hours apart.
    const QString slow =
        MakeTestAvi(dir, "slow.avi", {"-c:v", "ffv1", "-r", "1/7200"}, QSize(64, 48), 1, 3);
    ASSERT_FALSE(slow.isEmpty());
    const QStringList before = FolderEntries(dir.path());
    struct Case {
        QString input;
        QString message;
    };
    const Case cases[] = {
        {ages, "ages.swf\": the range to record lasts 4660.3 hours, more than a day; give --end"},
        {slow, "slow.avi\": a frame lasts 2.0 hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const CliResult result = RunConvert({c.input, dir.filePath("out.gif")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        EXPECT_EQ(FolderEntries(dir.path()), before);
    }
    // A part of the long movie is an ordinary recording.
    const CliResult part = RunConvert({ages, dir.filePath("part.gif"), "--end", "2s"});
    ASSERT_EQ(part.exitCode, 0) << part.err.toStdString();
    int total = 0;
    for (const auto& frame : ReadGifFile(dir.filePath("part.gif").toStdString()).frames)
        total += frame.delayCs;
    EXPECT_EQ(total, 200);
}

TEST(Limits, DamageInAMovieIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    swftest::Bytes whole = MovingSquare(60, 10.0).FileBytes(swf::Compression::Zlib);
    const QString cut = WriteMovie(
        dir, "cut.swf", swftest::Bytes(whole.begin(), whole.begin() + long(whole.size() * 2 / 3)));
    // Header and stage, then the first shape cut off: nothing that shows is left.
    const swftest::Bytes plain = MovingSquare(60, 10.0).FileBytes();
    const QString stub =
        WriteMovie(dir, "stub.swf", swftest::Bytes(plain.begin(), plain.begin() + 30));
    const QString bare =
        WriteMovie(dir, "bare.swf", swftest::Bytes(whole.begin(), whole.begin() + 12));

    const CliResult partial = RunConvert({cut, dir.filePath("cut.gif")});
    ASSERT_EQ(partial.exitCode, 0) << partial.err.toStdString();
    EXPECT_TRUE(partial.err.contains("warning: \"" + cut + "\": ")) << partial.err.toStdString();
    EXPECT_TRUE(ReadGifFile(dir.filePath("cut.gif").toStdString()).decoded);

    const CliResult nothing = RunConvert({stub, dir.filePath("stub.gif")});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(nothing.err.contains("stub.swf\": nothing of the movie could be read"))
        << nothing.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("stub.gif")));

    const CliResult unreadable = RunConvert({bare, dir.filePath("bare.gif")});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(unreadable.err.contains("bare.swf\": ")) << unreadable.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("bare.gif")));
}

}  // namespace
}  // namespace fw::test
