// MP4 and WebM output: read back by ffprobe and ffmpeg with the recording's frame count, rate,
// size, colours and soundtrack; the movie's own sound stays in step with the pictures; a failed
// conversion leaves an older file of that name as it was.
#include "tests/cli/cli_runner.h"
#include "tests/cli/support/long_movie.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/media/video_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

using swftest::Bytes;
using swftest::SwfWriter;

// codec_name,codec_type,width,height,r_frame_rate,nb_read_frames of each stream (audio streams
// show their sample rate and channels in place of the size).
QStringList Streams(const QString& path) {
    // -count_frames makes ffprobe decode each stream so that nb_read_frames is filled. csv=p=0
    // prints one line per stream without the section name.
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_"
                            "frames,sample_rate,channels",
                            "-of", "csv=p=0", path});
    // On failure, the single error line becomes the first stream. Comparisons against it fail with
    // ffprobe's message shown, instead of indexing an empty list.
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0)
        return {"ffprobe failed: " + QString::fromUtf8(probe.readAllStandardError())};
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

double Duration(const QString& path, const QString& stream) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                            "packet=pts_time,duration_time", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(120000)) return -1;
    double end = -1;
    for (const QString& line :
         QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        end =
            std::max(end, line.section(',', 0, 0).toDouble() + line.section(',', 1, 1).toDouble());
    return end;
}

// The first audio stream as ffmpeg decodes it, 44.1 kHz mono 16-bit.
std::vector<std::int16_t> Audio(const QString& path, const QString& raw) {
    // Decodes the first audio stream to raw mono 44.1 kHz signed 16-bit little-endian in `raw`. An
    // empty vector means ffmpeg failed.
    if (!RunFfmpeg({"-i", path, "-map", "0:a", "-ac", "1", "-ar", "44100", "-f", "s16le", "-c:a",
                    "pcm_s16le", raw}))
        return {};
    const QByteArray b = ReadFile(raw);
    // Two bytes per sample. Halving the size drops an odd trailing byte.
    std::vector<std::int16_t> s(static_cast<std::size_t>(b.size()) / 2);
    std::memcpy(s.data(), b.data(), s.size() * 2);
    return s;
}

double FirstLoud(const std::vector<std::int16_t>& s, int level) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > level) return static_cast<double>(i) / 44100.0;
    return -1;
}

TEST(VideoOutput, FramesRateSizeColoursAndSoundtrack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = MakeTestAvi(dir, "clip.avi", {"-c:v", "ffv1"}, QSize(160, 120), 25, 50);
    ASSERT_FALSE(clip.isEmpty());
    // A one-second 440 Hz mono tone at 22050 Hz. The cases expect it in full as the soundtrack,
    // with length near 1.0 s.
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "1", "-ar",
                           "22050", "-c:a", "pcm_s16le", dir.filePath("tone.wav")}));
    const std::vector<QImage> source = FfmpegFrames(clip);
    ASSERT_EQ(source.size(), 50u);
    struct Case {
        QString output;
        QString encoder;  // skipped when this FFmpeg lacks it
        QStringList options;
        QString video;  // as ffprobe describes the stream
        QString audio;  // empty: none
    };
    const QString wav = dir.filePath("tone.wav");
    // The source lasts 2 s, as case b's 25/1 with 50 frames shows. --delay is milliseconds per
    // frame, so 100 gives 10/1 and 20 frames, and 250 gives 4/1 and 8 frames. --width 75 keeps
    // 160x120's shape: 75*120/160 = 56.25, rounded to 56. H.264 and MPEG-4 then pad the width to
    // 76.
    const Case cases[] = {
        {"a.mp4", "libx264", {"--delay", "100"}, "h264,video,160,120,10/1,20", ""},
        {"b.mp4",
         "libx264",
         {"--delay", "40", "--wav", wav, "--crf", "18"},
         "h264,video,160,120,25/1,50",
         "aac,audio,22050,1"},
        {"c.webm",
         "libvpx-vp9",
         {"--delay", "40", "--wav", wav},
         "vp9,video,160,120,25/1,50",
         "opus,audio,48000,1"},
        // Odd sides: H.264 and MPEG-4 take one more column (a copy of the last), VP8 does not.
        {"d.mp4",
         "mpeg4",
         {"--encoder", "mpeg4", "--width", "75"},
         "mpeg4,video,76,56,10/1,20",
         ""},
        {"e.mp4", "libx264", {"--fit", "75x75"}, "h264,video,76,56,10/1,20", ""},
        {"f.webm",
         "libvpx",
         {"--encoder", "libvpx", "--width", "75", "--delay", "250"},
         "vp8,video,75,56,4/1,8",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString() + " " + c.options.join(' ').toStdString());
        // An encoder this FFmpeg build lacks skips its case with a note on stderr rather than
        // failing.
        if (!FfmpegHasEncoder(c.encoder)) {
            std::cerr << "no " << c.encoder.toStdString() << " here: case skipped\n";
            continue;
        }
        const QString out = dir.filePath(c.output);
        const CliResult result = RunConvert(QStringList{clip, out} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList streams = Streams(out);
        ASSERT_FALSE(streams.isEmpty());
        // Fields 0 to 5 are codec, type, width, height, rate and frame count. These are compared
        // as one string so a mismatch shows all six.
        EXPECT_EQ(streams[0].section(',', 0, 5).toStdString(), c.video.toStdString());
        if (c.audio.isEmpty()) {
            EXPECT_EQ(streams.size(), 1) << streams.join(" | ").toStdString();
        } else {
            ASSERT_EQ(streams.size(), 2) << streams.join(" | ").toStdString();
            // Audio lines have empty size fields. Skipping empty parts and taking four gives
            // codec, type, sample rate and channels.
            EXPECT_EQ(streams[1].split(',', Qt::SkipEmptyParts).mid(0, 4).join(',').toStdString(),
                      c.audio.toStdString());
            // The whole WAV is the soundtrack, as in an AVI.
            EXPECT_NEAR(Duration(out, "a:0"), 1.0, 0.05);
        }
        // Colours as in the source (no red and blue swapped, no range mix-up) at full size.
        if (c.video.contains(",160,120,")) {
            const std::vector<QImage> frames = FfmpegFrames(out);
            ASSERT_FALSE(frames.empty());
            EXPECT_LT(MeanDifference(frames[0], source[0]), 6.0);
            EXPECT_LT(MeanDifference(frames.back(), source.back()), 6.0);
        }
        // A successful run leaves no .part file beside its output.
        EXPECT_TRUE(Temporaries(dir.path()).isEmpty());
    }
}

// 20 frames at 10 fps; a click starts at frame 7.
Bytes ClickMovie() {
    // A 100x100 px stage (2000 twips) at 10 frames per second.
    SwfWriter w(8, {0, 2000, 0, 2000}, 10.0);
    swf::Sound click;
    click.id = 1;
    click.format = {static_cast<std::uint8_t>(swf::SoundFormat::PcmLittleEndian), 3, true, false};
    // 400 samples in 800 bytes, two bytes each.
    click.sampleCount = 400;
    click.data.assign(800, 0);
    for (int i = 0; i < 10; ++i) {
        // The first ten samples are 0x4E20, that is 20000, little-endian, and the rest is silence.
        // This is well over the 4000 level FirstLoud looks for.
        click.data[2 * i] = 0x20;
        click.data[2 * i + 1] = 0x4E;
    }
    w.DefineSound(click);
    for (int f = 0; f < 20; ++f) {
        // Started on frame 7, which at 10 fps is 0.7 s. The test expects the click there within 30
        // ms.
        if (f == 7) w.StartSound(1);
        w.ShowFrame();
    }
    return w.FileBytes();
}

TEST(VideoOutput, TheMoviesSoundStaysInStepWithThePictures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Bytes movie = ClickMovie();
    WriteFile(dir.filePath("click.swf"),
              QByteArray(reinterpret_cast<const char*>(movie.data()), qsizetype(movie.size())));
    for (const QString output : {"click.mp4", "click.webm"}) {
        SCOPED_TRACE(output.toStdString());
        const QString out = dir.filePath(output);
        const CliResult result = RunConvert({dir.filePath("click.swf"), out});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        // 20 frames at 10 fps gives 2.0 s of video. The sound must match it within 50 ms.
        EXPECT_NEAR(Duration(out, "v:0"), 2.0, 0.01);
        EXPECT_NEAR(Duration(out, "a:0"), 2.0, 0.05);
        const auto samples = Audio(out, dir.filePath(output + ".raw"));
        EXPECT_NEAR(FirstLoud(samples, 4000), 0.7, 0.03);
    }
}

TEST(VideoOutput, AVideosOwnSoundFollowsTheRecordedRange) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath("talk.avi");
    // A tone that starts at 1.5 s of a 3-second video.
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=96x64:rate=25", "-f", "lavfi", "-i",
                           "aevalsrc='if(gte(t,1.5),0.5*sin(2*PI*300*t),0)':s=22050", "-t", "3",
                           "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-shortest", clip}));
    struct Case {
        QString output;
        QStringList options;
        double seconds;  // of sound; negative: none
        double loud;     // where the tone starts in the output
    };
    // Skipping 1 s moves the tone from 1.5 s to 0.5 s and leaves 2 s. The range 500 ms to 2500 ms
    // leaves 2 s with the tone at 1.0 s.
    const Case cases[] = {
        {"a.mp4", {}, 3.0, 1.5},
        {"b.mp4", {"--start", "1s"}, 2.0, 0.5},
        {"c.webm", {"--start", "500ms", "--end", "2500ms"}, 2.0, 1.0},
        {"d.avi", {"--start", "1s"}, 2.0, 0.5},
        {"e.mp4", {"--sound", "none"}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString() + " " + c.options.join(' ').toStdString());
        const QString out = dir.filePath(c.output);
        const CliResult result = RunConvert(QStringList{clip, out} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList streams = Streams(out);
        if (c.seconds < 0) {
            EXPECT_EQ(streams.size(), 1) << streams.join(" | ").toStdString();
            continue;
        }
        ASSERT_EQ(streams.size(), 2) << streams.join(" | ").toStdString();
        const auto samples = Audio(out, out + ".raw");
        // The sample count over 44100 gives the soundtrack's length in seconds.
        EXPECT_NEAR(static_cast<double>(samples.size()) / 44100.0, c.seconds, 0.05);
        EXPECT_NEAR(FirstLoud(samples, 3000), c.loud, 0.03);
    }
}

TEST(VideoOutput, AFailedConversionKeepsTheOlderFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"}, QSize(64, 48), 10, 10);
    ASSERT_FALSE(clip.isEmpty());
    // Plain text with no RIFF header, so the --wav case fails on reading the soundtrack.
    WriteFile(dir.filePath("notes.wav"), "not a sound");
    WriteFile(dir.filePath("old.mp4"), "an older file");
    const QStringList before = FolderEntries(dir.path());
    struct Case {
        QStringList options;
        QString message;
    };
    // One bad soundtrack, one missing soundtrack, an encoder refused for MP4, and an unknown
    // encoder. Each must fail with old.mp4 untouched.
    const Case cases[] = {
        {{"--wav", dir.filePath("notes.wav")}, "soundtrack \"" + dir.filePath("notes.wav")},
        {{"--wav", dir.filePath("none.wav")}, "No such file"},
        {{"--encoder", "libvpx"}, "does not encode video for MP4"},
        {{"--encoder", "nothing"}, "has no encoder \"nothing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CliResult result = RunConvert(QStringList{clip, dir.filePath("old.mp4")} + c.options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        // The older file keeps its exact bytes, and no temporary is left next to it.
        EXPECT_EQ(ReadFile(dir.filePath("old.mp4")), "an older file");
        EXPECT_EQ(FolderEntries(dir.path()), before);
    }
    // A good one replaces it.
    const CliResult result = RunConvert({clip, dir.filePath("old.mp4")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // value(0) gives an empty string if ffprobe printed nothing. Fields 2 and 3 are width and
    // height, here the clip's 64x48.
    EXPECT_EQ(Streams(dir.filePath("old.mp4")).value(0).section(',', 2, 3), "64,48");
}

}  // namespace
}  // namespace fw::test
