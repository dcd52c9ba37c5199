// SWF to AVI with the movie's own sound: read back by ffprobe and ffmpeg, the soundtrack lasts as
// long as the video and a click started at a known frame sits at that frame's time.
#include "tests/cli/cli_runner.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/media/video_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace fw::test {
namespace {

using swftest::Bytes;
using swftest::SwfWriter;

// codec_type,duration of each stream.
QStringList StreamDurations(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,duration", "-of",
                            "csv=p=0", path});
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0) return {"ffprobe failed"};
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

double DurationOf(const QStringList& streams, const QString& type) {
    for (const QString& s : streams)
        if (s.startsWith(type + ",")) return s.section(',', 1, 1).toDouble();
    return -1;
}

// The AVI's sound as ffmpeg decodes it: 44.1 kHz stereo 16-bit samples.
std::vector<std::int16_t> AudioOf(const QString& avi, const QString& raw) {
    if (!RunFfmpeg({"-i", avi, "-map", "0:a", "-ac", "2", "-ar", "44100", "-f", "s16le", "-c:a",
                    "pcm_s16le", raw}))
        return {};
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    std::vector<std::int16_t> s(static_cast<std::size_t>(b.size()) / 2);
    std::memcpy(s.data(), b.data(), s.size() * 2);
    return s;
}

// Length of 44.1 kHz stereo samples in seconds.
double Seconds(const std::vector<std::int16_t>& s) {
    return static_cast<double>(s.size() / 2) / 44100.0;
}

// Time in seconds of the first sample frame louder than `level`, or -1.
double FirstLoud(const std::vector<std::int16_t>& s, int level) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > level) return static_cast<double>(i / 2) / 44100.0;
    return -1;
}

void Save(const QString& path, const Bytes& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// 20 frames at 10 fps; a click (a few loud samples) starts at frame 7.
Bytes ClickMovie(bool withSound) {
    SwfWriter w(8, {0, 2000, 0, 2000}, 10.0);
    swf::Sound click;
    click.id = 1;
    click.format = {static_cast<std::uint8_t>(swf::SoundFormat::PcmLittleEndian), 3, true, false};
    click.sampleCount = 400;
    click.data.assign(800, 0);
    for (int i = 0; i < 10; ++i) {
        click.data[2 * i] = 0x20;
        click.data[2 * i + 1] = 0x4E;  // 20000
    }
    if (withSound) w.DefineSound(click);
    for (int f = 0; f < 20; ++f) {
        if (f == 7 && withSound) w.StartSound(1);
        w.ShowFrame();
    }
    return w.FileBytes();
}

TEST(MovieSound, TheMoviesSoundBecomesTheSoundtrackInStepWithTheFrames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Save(dir.filePath("click.swf"), ClickMovie(true));
    Save(dir.filePath("silent.swf"), ClickMovie(false));
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a",
                           "pcm_s16le", dir.filePath("tone.wav")}));
    struct Case {
        const char* movie;
        QStringList options;
        double click;  // seconds into the AVI; -1: no soundtrack
    } cases[] = {
        {"click.swf", {}, 0.7},
        {"click.swf", {"--delay", "40"}, 0.7},
        {"click.swf", {"--start", "300ms", "--delay", "50"}, 0.4},
        {"click.swf", {"--sound", "none"}, -1},
        {"silent.swf", {}, -1},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.movie).toStdString() + " " + c.options.join(' ').toStdString());
        const QString out = dir.filePath(QString("out%1.avi").arg(run++));
        const CliResult result = RunConvert(QStringList{dir.filePath(c.movie), out} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList streams = StreamDurations(out);
        const double video = DurationOf(streams, "video");
        ASSERT_GT(video, 0) << streams.join(" | ").toStdString();
        if (c.click < 0) {
            EXPECT_EQ(streams.size(), 1) << streams.join(" | ").toStdString();
            continue;
        }
        ASSERT_EQ(streams.size(), 2) << streams.join(" | ").toStdString();
        const std::vector<std::int16_t> samples = AudioOf(out, out + ".raw");
        EXPECT_NEAR(Seconds(samples), video, 0.04);
        EXPECT_NEAR(FirstLoud(samples, 10000), c.click, 0.001);
    }
    // A chosen WAV file still replaces the movie's sound.
    const QString out = dir.filePath("wav.avi");
    const CliResult result =
        RunConvert({dir.filePath("click.swf"), out, "--wav", dir.filePath("tone.wav")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const std::vector<std::int16_t> wav = AudioOf(out, out + ".raw");
    EXPECT_NEAR(Seconds(wav), 1.0, 0.01);
    EXPECT_NEAR(FirstLoud(wav, 100), 0.0, 0.01);
}

// 3 frames at 10 fps; frame 1 starts a one-second tone that ends in a loud last 10 ms.
Bytes LongSoundMovie(std::uint16_t loops) {
    SwfWriter w(8, {0, 2000, 0, 2000}, 10.0);
    swf::Sound tone;
    tone.id = 1;
    tone.format = {static_cast<std::uint8_t>(swf::SoundFormat::PcmLittleEndian), 3, true, false};
    tone.sampleCount = 44100;
    tone.data.assign(2 * 44100, 0);
    for (std::size_t i = 44100 - 441; i < 44100; ++i) {
        tone.data[2 * i] = 0x20;
        tone.data[2 * i + 1] = 0x4E;  // 20000
    }
    w.DefineSound(tone);
    swf::SoundInfo info;
    info.loopCount = loops;
    w.ShowFrame();
    w.StartSound(1, info).ShowFrame();
    w.ShowFrame();
    return w.FileBytes();
}

// Time in seconds of the last sample frame louder than `level`, or -1.
double LastLoud(const std::vector<std::int16_t>& s, int level) {
    for (std::size_t i = s.size(); i-- > 0;)
        if (std::abs(s[i]) > level) return static_cast<double>(i / 2) / 44100.0;
    return -1;
}

TEST(MovieSound, ASoundThatOutlastsTheMovieIsRecordedOnceThrough) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Save(dir.filePath("once.swf"), LongSoundMovie(1));
    Save(dir.filePath("looped.swf"), LongSoundMovie(50));
    struct Case {
        const char* movie;
        QStringList options;
        double video;     // seconds
        double lastLoud;  // seconds into the AVI; -1: the sound's end is not in it
    } cases[] = {
        // The sound plays from 0.1 s to 1.1 s: the last picture is held until it has.
        {"once.swf", {}, 1.1, 1.1 - 1.0 / 44100},
        // A looping sound is followed through its first play only.
        {"looped.swf", {}, 1.1, 1.1 - 1.0 / 44100},
        // A given end is the end.
        {"once.swf", {"--end", "300ms"}, 0.3, -1},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.movie).toStdString() + " " + c.options.join(' ').toStdString());
        const QString out = dir.filePath(QString("tail%1.avi").arg(run++));
        const CliResult result = RunConvert(QStringList{dir.filePath(c.movie), out} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList streams = StreamDurations(out);
        ASSERT_EQ(streams.size(), 2) << streams.join(" | ").toStdString();
        EXPECT_NEAR(DurationOf(streams, "video"), c.video, 0.001);
        const std::vector<std::int16_t> samples = AudioOf(out, out + ".raw");
        EXPECT_NEAR(Seconds(samples), c.video, 0.04);
        if (c.lastLoud < 0)
            EXPECT_LT(LastLoud(samples, 10000), 0.0);
        else
            EXPECT_NEAR(LastLoud(samples, 10000), c.lastLoud, 0.001);
    }
}

TEST(MovieSound, SharedSoundMoviesCarryTheirSounds) {
    const QString shared = qEnvironmentVariable("FRAMEWELD_SHARED") + "/swf-sounds";
    if (!QDir(shared).exists()) GTEST_SKIP() << "the shared sound movies are not here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& name : QDir(shared).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        SCOPED_TRACE(name.toStdString());
        const QString out = dir.filePath(name + ".avi");
        const CliResult result =
            RunConvert({shared + "/" + name + "/test.swf", out, "--end", "3s"});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList streams = StreamDurations(out);
        const double video = DurationOf(streams, "video");
        if (streams.size() != 2) {
            ADD_FAILURE() << "no soundtrack: " << streams.join(" | ").toStdString();
            continue;
        }
        const std::vector<std::int16_t> samples = AudioOf(out, out + ".raw");
        EXPECT_NEAR(Seconds(samples), video, 0.1);
        EXPECT_GE(FirstLoud(samples, 500), 0.0) << "the soundtrack is silent";
    }
}

}  // namespace
}  // namespace fw::test
