// AVI output: read back by ffprobe, with the recorder's frame time, size and soundtrack.
#include "tests/cli/cli_runner.h"
#include "tests/media/video_fixtures.h"

#include <QProcess>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// ffprobe's description of each stream: codec_type,codec_name,width,height,r_frame_rate,nb_read_frames.
QStringList Streams(const QString& path) {
    QProcess probe;
    // csv=p=0 prints one comma-separated line per stream without a section name, with codec_name
    // ahead of codec_type as the expected strings show; -count_frames decodes every frame to fill
    // in nb_read_frames.
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames",
                            "-of", "csv=p=0", path});
    // A timeout of 120 seconds or a nonzero exit yields a one-line list holding the error text, so
    // comparisons fail and show the reason.
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0)
        return {"ffprobe failed: " + QString::fromUtf8(probe.readAllStandardError())};
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(AviOutput, FramesSizeRateAndSoundtrack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "ffv1"}, QSize(160, 120), 25, 50);
    ASSERT_FALSE(avi.isEmpty());
    // A 2-second 440 Hz tone stored as 16-bit PCM, used as the soundtrack in the last case.
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a",
                           "pcm_s16le", dir.filePath("tone.wav")}));
    struct Case {
        QStringList options;
        QString video;  // as ffprobe describes the stream, the frames read last
        bool sound;
    };
    // Each delay in milliseconds becomes a rate of 1000/delay: 100 gives 10/1, 250 gives 4/1 and
    // 200 gives 5/1. The frame counts 20, 8 and 10 each work out to 2 seconds.
    const Case cases[] = {
        {{"--delay", "100"}, "rawvideo,video,160,120,10/1,20", false},
        {{"--delay", "250", "--depth", "24", "--width", "64", "--height", "48"},
         "rawvideo,video,64,48,4/1,8",
         false},
        {{"--delay", "200", "--depth", "bw", "--wav", dir.filePath("tone.wav")},
         "rawvideo,video,160,120,5/1,10",
         true},
    };
    // The counter gives each case its own output file.
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString out = dir.filePath(QString("out%1.avi").arg(run++));
        const CliResult result = RunConvert(QStringList{avi, out} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList streams = Streams(out);
        ASSERT_FALSE(streams.isEmpty());
        EXPECT_EQ(streams[0], c.video);
        // Only the case with --wav may produce a second stream.
        EXPECT_EQ(streams.size(), c.sound ? 2 : 1) << streams.join(" | ").toStdString();
        if (c.sound && streams.size() > 1) {
            EXPECT_TRUE(streams[1].startsWith("pcm_s16le,audio")) << streams[1].toStdString();
        }
    }
}

TEST(AviOutput, SwfToAviRepeatsExactly) {
    const QString samples = SwfSamples();
    if (samples.isEmpty()) GTEST_SKIP() << "the shared SWF samples are not here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = samples + "/real/glitch-rainbow-goodjob/test.swf";
    // The same movie is converted twice, each time up to 1 second.
    const CliResult first = RunConvert({movie, dir.filePath("a.avi"), "--end", "1s"});
    const CliResult second = RunConvert({movie, dir.filePath("b.avi"), "--end", "1s"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(Streams(dir.filePath("a.avi")), QStringList{"rawvideo,video,330,200,10/1,10"});
    // The two conversions must produce byte-identical files.
    EXPECT_EQ(ReadFile(dir.filePath("a.avi")), ReadFile(dir.filePath("b.avi")));
}

TEST(AviOutput, ThreeConversionsAtOnceAllWriteTheirFiles) {
    // Started together, in the same temporary folder: no file is shared between them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"}, QSize(64, 48), 10, 20);
    ASSERT_FALSE(avi.isEmpty());
    std::array<QProcess, 3> runs;
    for (std::size_t i = 0; i < runs.size(); ++i)
        StartConvert(runs[i], {avi, dir.filePath(QString("out%1.avi").arg(i))});
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        // Each run gets up to 300 seconds.
        ASSERT_TRUE(runs[i].waitForFinished(300000));
        EXPECT_EQ(runs[i].exitCode(), 0) << runs[i].readAllStandardError().toStdString();
        EXPECT_EQ(Streams(dir.filePath(QString("out%1.avi").arg(i))).size(), 1);
    }
}

TEST(AviOutput, ASoundtrackThatCannotBeReadWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"}, QSize(64, 48), 10, 10);
    ASSERT_FALSE(avi.isEmpty());
    // noise.wav starts with a RIFF/WAVE header but is not a usable WAV, and sound.mp3 holds only
    // an ID3 marker.
    WriteFile(dir.filePath("noise.wav"), QByteArray("RIFF....WAVEjunk"));
    WriteFile(dir.filePath("sound.mp3"), QByteArray("ID3"));
    // The folder listing taken before any conversion is compared after each failed one.
    const QStringList before = FolderEntries(dir.path());
    for (const QString& wav :
         {dir.filePath("missing.wav"), dir.filePath("noise.wav"), dir.filePath("sound.mp3")}) {
        SCOPED_TRACE(wav.toStdString());
        const CliResult result = RunConvert({avi, dir.filePath("out.avi"), "--wav", wav});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.err.isEmpty());
        // A failed soundtrack leaves neither an output file nor any other new entry in the folder.
        EXPECT_EQ(FolderEntries(dir.path()), before);
    }
}

}  // namespace
}  // namespace fw::test
