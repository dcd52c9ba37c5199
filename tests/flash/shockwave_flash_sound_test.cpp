// The Flash control's sound: the movie's sounds reach the audio output in movie time, in step with
// the ticks, following play, stop and jumps, sample for sample as FFmpeg decodes the sound data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <fstream>
#include <functional>

#include "flash/shockwave_flash.h"
#include "sound/sound_mixer.h"
#include "tests/audio/counting_sink.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/sound/ffmpeg_tool.h"

namespace fw {
namespace {

using sound::MsToSamples;
using soundtest::Bytes;
using soundtest::DecodeTo44k;
using soundtest::Ffmpeg;
using soundtest::ReadBytes;
using soundtest::TempDir;
using soundtest::WriteBytes;
using swftest::SwfWriter;

constexpr std::int64_t kSamplesPerTick = 4410;  // at 10 fps

QApplication& App() {
    static int argc = 1;
    static char name[] = "shockwave_flash_sound_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// A 22 kHz test tone made by ffmpeg as raw 16-bit samples, and FFmpeg's decoding of it as it is
// mixed (44.1 kHz stereo).
struct Tone {
    Bytes raw;
    std::vector<std::int16_t> mixed;
};

Tone MakeTone(const TempDir& dir, int channels, double seconds) {
    const std::string raw = dir.File("tone.raw");
    const std::string exprs = channels == 2 ? "0.5*sin(2*PI*440*t)|0.3*sin(2*PI*660*t+1)"
                                            : "0.6*sin(2*PI*523*t)*cos(2*PI*3*t)";
    if (!Ffmpeg({"-f", "lavfi", "-i",
                 "aevalsrc=exprs=" + exprs + ":s=22050:d=" + std::to_string(seconds), "-ac",
                 std::to_string(channels), "-f", "s16le", "-c:a", "pcm_s16le", raw}))
        return {};
    Tone tone{ReadBytes(raw), {}};
    tone.mixed = DecodeTo44k({"-f", "s16le", "-ar", "22050", "-ac", std::to_string(channels)}, raw,
                             channels);
    return tone;
}

swf::SoundFormatInfo Pcm22k(int channels) {
    return {static_cast<std::uint8_t>(swf::SoundFormat::PcmLittleEndian), 2, true, channels == 2};
}

swf::Sound EventSound(const Bytes& raw) {
    swf::Sound s;
    s.id = 1;
    s.format = Pcm22k(2);
    s.sampleCount = static_cast<std::uint32_t>(raw.size() / 4);
    s.data = raw;
    return s;
}

// Stream blocks of a mono 22 kHz tone, one per frame of 10 fps (2205 samples).
void AddStream(SwfWriter& w, const Bytes& raw) {
    swf::SoundStreamHead head;
    head.stream = Pcm22k(1);
    head.playback = head.stream;
    head.sampleCount = 2205;
    w.ShowFrame().SoundStreamHead(head);
    for (std::size_t at = 0; at < raw.size(); at += 2205 * 2)
        w.SoundStreamBlock(
             Bytes(raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(std::min(raw.size(), at + 2205 * 2))))
            .ShowFrame();
}

// A base built before the test's widgets.
struct WithApplication {
    WithApplication() { App(); }
};

class FlashSound : public ::testing::Test, protected WithApplication {
protected:
    QString Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_.File(name);
        WriteBytes(path, bytes);
        return QString::fromStdString(path);
    }

    void Load(const SwfWriter& w, bool counting = true) {
        if (counting) flash_.SetAudioSink(std::make_unique<test::CountingSink>(record_));
        flash_.SetExternalClock(counting);
        flash_.SetMovie(Write("movie.swf", w.FileBytes()));
        ASSERT_TRUE(flash_.HasSound());
    }

    std::int64_t Ticks() const { return static_cast<std::int64_t>(flash_.GetPlayer()->Ticks()); }

    TempDir dir_;
    std::shared_ptr<test::SinkRecord> record_ = std::make_shared<test::SinkRecord>();
    TShockwaveFlash flash_;
};

TEST_F(FlashSound, SoundStaysInStepWithTheTicksOverAMinute) {
    const Tone stereo = MakeTone(dir_, 2, 0.25);
    const Tone mono = MakeTone(dir_, 1, 1.9);
    ASSERT_FALSE(stereo.raw.empty());
    ASSERT_FALSE(mono.raw.empty());
    // A 2-second loop: an event sound in frame 1 and a stream sound from frame 1 on.
    SwfWriter w(8, {0, 4000, 0, 3000}, 10.0);
    w.DefineSound(EventSound(stereo.raw));
    w.StartSound(1);
    AddStream(w, mono.raw);
    Load(w);
    const int steps[] = {37, 100, 250, 13, 66};
    for (int i = 0; Ticks() < 600; ++i) {
        flash_.AdvanceBy(steps[i % 5]);
        ASSERT_EQ(record_->Frames(), MsToSamples(static_cast<double>(Ticks()) * 100.0))
            << "after " << Ticks() << " ticks";
    }
    // Every loop brought its sound: no second of the minute is silent.
    for (std::int64_t second = 0; second < 60; ++second) {
        const auto begin = record_->samples.begin() + second * 44100 * 2;
        EXPECT_GT(*std::max_element(begin, begin + 44100 * 2), 1000) << "second " << second;
    }
}

TEST_F(FlashSound, SamplesAreFfmpegsDecodingAtTheTimeOfTheirFrame) {
    const Tone stereo = MakeTone(dir_, 2, 0.25);
    const Tone mono = MakeTone(dir_, 1, 0.5);
    ASSERT_FALSE(stereo.mixed.empty());
    ASSERT_FALSE(mono.mixed.empty());
    struct Case {
        const char* name;
        bool stream;
        int startTick;  // the tick that enters the frame starting the sound
    } cases[] = {{"event sound in frame 2", false, 2}, {"stream sound from frame 1", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfWriter w(8, {0, 4000, 0, 3000}, 10.0);
        const Tone& tone = c.stream ? mono : stereo;
        if (c.stream) {
            AddStream(w, mono.raw);
        } else {
            w.DefineSound(EventSound(stereo.raw));
            w.ShowFrame().ShowFrame().StartSound(1).ShowFrame();
        }
        for (int i = 0; i < 8; ++i) w.ShowFrame();
        record_ = std::make_shared<test::SinkRecord>();
        flash_.SetLoop(false);
        Load(w);
        for (int i = 0; i < 10; ++i) flash_.AdvanceBy(100);
        std::vector<std::int16_t> want(10 * kSamplesPerTick * 2, 0);
        std::copy(tone.mixed.begin(), tone.mixed.end(),
                  want.begin() + c.startTick * kSamplesPerTick * 2);
        ASSERT_EQ(record_->samples.size(), want.size());
        std::size_t firstDifference = want.size();
        for (std::size_t i = 0; i < want.size() && firstDifference == want.size(); ++i)
            if (record_->samples[i] != want[i]) firstDifference = i;
        EXPECT_EQ(firstDifference, want.size()) << "first difference at sample " << firstDifference;
    }
}

TEST_F(FlashSound, StopPlayAndJumpsMoveTheSound) {
    const Tone stereo = MakeTone(dir_, 2, 0.25);
    ASSERT_FALSE(stereo.mixed.empty());
    SwfWriter w(8, {0, 4000, 0, 3000}, 10.0);
    w.DefineSound(EventSound(stereo.raw));
    for (int f = 0; f < 30; ++f) {
        if (f == 20) w.StartSound(1);
        w.ShowFrame();
    }
    Load(w);
    flash_.AdvanceBy(500);
    EXPECT_EQ(record_->Frames(), 5 * kSamplesPerTick);
    // Stopped, the movie's time runs on without sound; playing again goes on from that time.
    flash_.Stop();
    flash_.AdvanceBy(300);
    EXPECT_EQ(record_->Frames(), 5 * kSamplesPerTick);
    flash_.Play();
    flash_.AdvanceBy(200);
    EXPECT_EQ(record_->Frames(), 7 * kSamplesPerTick);
    // A jump to the frame that starts the sound starts it at the time of the jump.
    flash_.GotoFrame(20);
    const std::size_t jump = record_->samples.size();
    flash_.AdvanceBy(300);
    ASSERT_EQ(record_->samples.size() - jump, static_cast<std::size_t>(3 * kSamplesPerTick * 2));
    std::vector<std::int16_t> want(3 * kSamplesPerTick * 2, 0);
    std::copy(stereo.mixed.begin(), stereo.mixed.end(), want.begin());
    EXPECT_TRUE(std::equal(want.begin(), want.end(),
                           record_->samples.begin() + static_cast<std::ptrdiff_t>(jump)));
}

TEST_F(FlashSound, WithoutADevicePlayingGoesOnSilently) {
    // No sound server here (nor on a build machine): the device is looked for and missed.
    const Tone stereo = MakeTone(dir_, 2, 0.25);
    ASSERT_FALSE(stereo.raw.empty());
    SwfWriter w(8, {0, 4000, 0, 3000}, 10.0);
    w.DefineSound(EventSound(stereo.raw));
    w.StartSound(1);
    for (int f = 0; f < 5; ++f) w.ShowFrame();
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    Load(w, false);
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qInstallMessageHandler(previous);
    EXPECT_GE(Ticks(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

TEST_F(FlashSound, WithADeviceTheTicksFollowTheSoundHeard) {
    const Tone stereo = MakeTone(dir_, 2, 0.25);
    ASSERT_FALSE(stereo.raw.empty());
    SwfWriter w(8, {0, 4000, 0, 3000}, 10.0);
    w.DefineSound(EventSound(stereo.raw));
    w.StartSound(1);
    for (int f = 0; f < 40; ++f) w.ShowFrame();
    auto device = std::make_shared<test::DeviceRecord>();
    flash_.SetAudioSink(std::make_unique<test::ScriptedDevice>(device));
    flash_.SetMovie(Write("device.swf", w.FileBytes()));
    auto processFor = [](
                          int ms, const std::function<bool()>& done = [] { return false; }) {
        QElapsedTimer wall;
        wall.start();
        while (!done() && wall.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    // Nothing heard yet: the movie runs one tick ahead of the sound (and the lead), no further,
    // and the device holds the sound of the ticks run.
    processFor(250);
    EXPECT_EQ(Ticks(), 1);
    EXPECT_EQ(device->Frames(), kSamplesPerTick);
    // A second heard: the ticks follow to a tick ahead of it.
    device->played = 44100;
    processFor(2000, [&] { return Ticks() >= 11; });
    processFor(50);
    EXPECT_EQ(Ticks(), 11);
    EXPECT_EQ(device->Frames(), 11 * kSamplesPerTick);
    // Stopped, the movie keeps the wall clock and the device is let go.
    flash_.Stop();
    EXPECT_EQ(device->Frames(), 0);
    processFor(250);
    EXPECT_GT(Ticks(), 11);
}

}  // namespace
}  // namespace fw
