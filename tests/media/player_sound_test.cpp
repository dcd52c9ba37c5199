// The AVI page's player with sound: the video's first audio stream reaches the audio output in
// step with the picture, as FFmpeg decodes it.
#include "tests/audio/counting_sink.h"
#include "tests/media/video_fixtures.h"

#include "media/media_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fw {
namespace {

// Sample frames at 44.1 kHz in `ms` milliseconds, as the player counts them.
std::int64_t FramesIn(std::int64_t ms) {
    return ms * 44100 / 1000;
}

// A clip of `seconds`: testsrc pictures and a sine tone, the sound encoded with `audioArgs`.
QString MakeClip(const QTemporaryDir& dir, const QString& name, int seconds,
                 const QStringList& audioArgs, int rate = 44100, int channels = 2) {
    const QString path = dir.filePath(name);
    QStringList args{
        "-f",   "lavfi",
        "-i",   QString("testsrc=size=32x24:rate=10:duration=%1").arg(seconds),
        "-f",   "lavfi",
        "-i",   QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
        "-ac",  QString::number(channels),
        "-c:v", "mjpeg"};
    args << audioArgs << "-shortest" << path;
    return test::RunFfmpeg(args) ? path : QString();
}

// FFmpeg's own decoding of the file's first audio stream at 44.1 kHz, stereo, 16 bits.
std::vector<std::int16_t> FfmpegSound(const QTemporaryDir& dir, const QString& path) {
    const QString raw = dir.filePath("reference.raw");
    if (!test::RunFfmpeg(
            {"-i", path, "-map", "0:a:0", "-f", "s16le", "-ac", "2", "-ar", "44100", raw}))
        return {};
    const QByteArray bytes = test::ReadFile(raw);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

class PlayerSound : public ::testing::Test, protected test::WithApplication {
protected:
    void UseCountingSink() { player.SetAudioSink(std::make_unique<test::CountingSink>(record)); }

    QTemporaryDir dir;
    std::shared_ptr<test::SinkRecord> record = std::make_shared<test::SinkRecord>();
    TMediaPlayer player;
};

TEST_F(PlayerSound, PictureAndSoundStayInStepOverAMinute) {
    const QString path = MakeClip(dir, "minute.avi", 61, {"-c:a", "pcm_s16le"});
    ASSERT_FALSE(path.isEmpty());
    UseCountingSink();
    player.SetExternalClock(true);
    player.SetFileName(path);
    player.Open();
    ASSERT_TRUE(player.HasSound());
    player.Play();
    // Steps of an uneven size, as a recording's frame delays come.
    const int steps[] = {40, 33, 67, 100, 1};
    for (int i = 0; player.Position() < 60000; ++i) {
        player.AdvanceBy(steps[i % 5]);
        ASSERT_EQ(record->Frames(), FramesIn(player.Position())) << "at " << player.Position();
    }
    // A pause holds both; playing on goes on from the same place.
    player.Pause();
    player.AdvanceBy(500);
    EXPECT_EQ(record->Frames(), FramesIn(player.Position()));
    const int held = player.Position();
    player.Play();
    player.AdvanceBy(500);
    EXPECT_EQ(player.Position(), held + 500);
    EXPECT_EQ(record->Frames(), FramesIn(held + 500));
}

struct CodecCase {
    const char* name;
    QStringList audioArgs;
    int rate;
    int channels;
    int tolerance;  // largest difference of one sample from FFmpeg's
};

class PlayerSoundCodecs : public PlayerSound, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(PlayerSoundCodecs, SamplesAreFfmpegsDecoding) {
    const CodecCase& c = GetParam();
    const QString path =
        MakeClip(dir, QString("%1.avi").arg(c.name), 2, c.audioArgs, c.rate, c.channels);
    ASSERT_FALSE(path.isEmpty());
    const std::vector<std::int16_t> reference = FfmpegSound(dir, path);
    ASSERT_GT(reference.size(), 44100u * 2);
    UseCountingSink();
    player.SetExternalClock(true);
    player.SetFileName(path);
    player.Open();
    ASSERT_TRUE(player.HasSound());
    player.Play();
    while (player.Mode() == PlayerMode::ModePlaying) player.AdvanceBy(100);
    // The first 1.5 s, away from where the picture ends: sample by sample.
    const std::size_t count = 66150 * 2;
    ASSERT_GE(record->samples.size(), count);
    int worst = 0;
    for (std::size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(record->samples[i] - reference[i]));
    EXPECT_LE(worst, c.tolerance);
    // Not silence: the tone is there.
    EXPECT_GT(*std::max_element(record->samples.begin(), record->samples.begin() + count), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, PlayerSoundCodecs,
    ::testing::Values(CodecCase{"pcm", {"-c:a", "pcm_s16le"}, 44100, 2, 0},
                      CodecCase{"pcm_mono_22k", {"-c:a", "pcm_s16le"}, 22050, 1, 1},
                      CodecCase{"adpcm_ms", {"-c:a", "adpcm_ms"}, 22050, 1, 1},
                      CodecCase{"mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100, 2, 1},
                      CodecCase{"pcm_u8_11k", {"-c:a", "pcm_u8"}, 11025, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerSound, SeekingStartsTheSoundAtTheNewPosition) {
    const QString path = MakeClip(dir, "seek.avi", 3, {"-c:a", "pcm_s16le"});
    ASSERT_FALSE(path.isEmpty());
    const std::vector<std::int16_t> reference = FfmpegSound(dir, path);
    UseCountingSink();
    player.SetExternalClock(true);
    player.SetFileName(path);
    player.Open();
    player.Play();
    player.AdvanceBy(300);
    player.SetPosition(2000);
    record->samples.clear();
    player.AdvanceBy(500);
    ASSERT_EQ(record->Frames(), FramesIn(2500) - FramesIn(2000));
    const auto from = static_cast<std::size_t>(FramesIn(2000)) * 2;
    for (std::size_t i = 0; i < record->samples.size(); ++i)
        ASSERT_EQ(record->samples[i], reference[from + i]) << "sample " << i;
}

TEST_F(PlayerSound, WithoutADevicePlayingGoesOnSilently) {
    // No sound server here (and none in a build machine): the device is looked for and missed.
    const QString path = MakeClip(dir, "silent.avi", 1, {"-c:a", "pcm_s16le"});
    ASSERT_FALSE(path.isEmpty());
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    player.SetFileName(path);
    player.Open();
    player.Play();
    QElapsedTimer wall;
    wall.start();
    while (player.Mode() == PlayerMode::ModePlaying && wall.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qInstallMessageHandler(previous);
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(player.Position(), player.Length());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// Runs the event loop until `done` holds or `ms` have passed.
template <class Done>
void ProcessUntil(Done done, int ms) {
    QElapsedTimer wall;
    wall.start();
    while (!done() && wall.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST_F(PlayerSound, WithADeviceThePictureFollowsTheSoundHeard) {
    const QString path = MakeClip(dir, "device.avi", 3, {"-c:a", "pcm_s16le"});
    ASSERT_FALSE(path.isEmpty());
    auto device = std::make_shared<test::DeviceRecord>();
    player.SetAudioSink(std::make_unique<test::ScriptedDevice>(device));
    player.SetFileName(path);
    player.Open();
    player.Play();
    // Nothing heard yet: the picture waits however the wall clock runs, and the device is full.
    ProcessUntil([] { return false; }, 60);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(device->Frames(), device->capacity);
    // One second heard: the picture is there, and the device is kept full ahead of it.
    device->played = 44100;
    ProcessUntil([&] { return device->Frames() >= 44100 + device->capacity; }, 2000);
    ProcessUntil([] { return false; }, 40);
    EXPECT_EQ(player.Position(), 1000);
    EXPECT_EQ(device->Frames(), 44100 + device->capacity);
    // A pause holds the device; a seek starts it again at the new place.
    player.Pause();
    EXPECT_TRUE(device->suspended);
    player.SetPosition(2000);
    player.Play();
    EXPECT_FALSE(device->suspended);
    ProcessUntil([] { return false; }, 40);
    EXPECT_EQ(player.Position(), 2000);
    ASSERT_EQ(device->Frames(), device->capacity);
    const std::vector<std::int16_t> reference = FfmpegSound(dir, path);
    EXPECT_TRUE(std::equal(device->samples.begin(), device->samples.end(),
                           reference.begin() + FramesIn(2000) * 2));
}

}  // namespace
}  // namespace fw
