// The mix of a movie's event and stream sound, sample by sample against FFmpeg's own decoding and
// resampling of the same sound data placed at the time of the frame that starts it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "sound/sound_mixer.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/sound/ffmpeg_tool.h"

using namespace fw;
using namespace fw::swf;
using namespace fw::swftest;
using namespace fw::soundtest;
using namespace fw::swftest::act;
using sound::MsToSamples;
using sound::StereoPcm;

namespace {

constexpr double kFps = 10.0;
constexpr std::int64_t kSamplesPerFrame = 4410;  // at 10 fps

// Maps SWF rate codes to Hz: 0 gives 5512, and 1, 2 and 3 give 44100 shifted right by 2, 1 and 0,
// so 11025, 22050 and 44100.
int RateOf(int code) {
    return code == 0 ? 5512 : 44100 >> (3 - code);
}

// A two-tone test sound made by ffmpeg as raw samples (16-bit, or unsigned 8-bit).
Bytes MakeTone(const TempDir& dir, const std::string& name, int rate, int channels, double seconds,
               bool eightBit = false) {
    const std::string file = dir.File(name);
    // A stereo tone puts a different tone in each channel, so a swapped or mixed channel shows; a
    // mono tone is amplitude-modulated.
    const std::string exprs = channels == 2 ? "0.5*sin(2*PI*440*t)|0.3*sin(2*PI*660*t+1)"
                                            : "0.6*sin(2*PI*523*t)*cos(2*PI*3*t)";
    // An empty result means FFmpeg failed; every caller asserts non-empty before going on.
    if (!Ffmpeg({"-f", "lavfi", "-i",
                 "aevalsrc=exprs=" + exprs + ":s=" + std::to_string(rate) +
                     ":d=" + std::to_string(seconds),
                 "-ac", std::to_string(channels), "-f", eightBit ? "u8" : "s16le", "-c:a",
                 eightBit ? "pcm_u8" : "pcm_s16le", file}))
        return {};
    return ReadBytes(file);
}

// FFmpeg's decoding of raw samples as the mixer plays them (44.1 kHz stereo).
StereoPcm Reference(const TempDir& dir, const std::string& name, const Bytes& raw, int rateCode,
                    int channels, bool eightBit = false) {
    const std::string file = dir.File(name);
    WriteBytes(file, raw);
    // Rate code 0 is not declared to FFmpeg as 5512 Hz but as 11025 Hz, with `five` passed to
    // DecodeTo44k.
    const bool five = rateCode == 0;
    return DecodeTo44k({"-f", eightBit ? "u8" : "s16le", "-ar",
                        five ? "11025" : std::to_string(RateOf(rateCode)), "-ac",
                        std::to_string(channels)},
                       file, channels, five);
}

// Plays the movie for `ticks` ticks at 10 fps and renders its sound from the start.
StereoPcm Mix(const SwfWriter& w, int ticks, std::int64_t frames) {
    auto movie = std::make_shared<const Movie>(ReadMovie(w.FileBytes()));
    Player player(movie);
    sound::SoundMixer mixer(movie, frames);
    // This overload of Step takes the player itself rather than its sound frames; the timing
    // matches MixStream, one tick every 4410 sample frames.
    mixer.Step(0, player);
    for (int i = 1; i <= ticks; ++i) {
        player.Tick();
        mixer.Step(i * kSamplesPerFrame, player);
    }
    mixer.Finish();
    EXPECT_TRUE(mixer.Warnings().empty()) << mixer.Warnings().front();
    return mixer.Render(0, frames);
}

// Where two mixes first differ, for a readable failure.
std::string FirstDifference(const StereoPcm& got, const StereoPcm& want) {
    if (got.size() != want.size())
        return "lengths " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "sample frame " + std::to_string(i / 2) + " channel " + std::to_string(i % 2) +
                   ": " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    return "";
}

Sound MakeSound(std::uint16_t id, SoundFormat format, int rateCode, int channels, bool is16,
                const Bytes& data) {
    Sound s;
    s.id = id;
    s.format = {static_cast<std::uint8_t>(format), static_cast<std::uint8_t>(rateCode), is16,
                channels == 2};
    // sampleCount counts sample frames per channel; for example, 4000 bytes of 16-bit stereo give
    // 1000.
    s.sampleCount = static_cast<std::uint32_t>(data.size() / channels / (is16 ? 2 : 1));
    s.data = data;
    return s;
}

}  // namespace

TEST(SoundMixer, EventSoundsStartAtTheTimeOfTheirFrame) {
    struct Case {
        const char* name;
        SoundFormat format;
        int rateCode;
        int channels;
        bool eightBit;
    } cases[] = {
        {"16-bit stereo 22 kHz", SoundFormat::PcmLittleEndian, 2, 2, false},
        {"8-bit mono 11 kHz", SoundFormat::PcmNative, 1, 1, true},
        {"16-bit mono 5.5 kHz", SoundFormat::PcmNative, 0, 1, false},
        {"16-bit stereo 44 kHz", SoundFormat::PcmLittleEndian, 3, 2, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes raw =
            MakeTone(dir, "tone.raw", RateOf(c.rateCode), c.channels, 0.25, c.eightBit);
        ASSERT_FALSE(raw.empty());
        const StereoPcm ref = Reference(dir, "ref.raw", raw, c.rateCode, c.channels, c.eightBit);
        ASSERT_FALSE(ref.empty());

        SwfWriter w(8, {0, 4000, 0, 3000}, kFps);
        w.DefineSound(MakeSound(1, c.format, c.rateCode, c.channels, !c.eightBit, raw));
        // StartSound comes after two ShowFrames, so the sound starts in frame 2 at sample frame
        // 8820, which is value 2 * 2 * 4410 of the interleaved mix.
        w.ShowFrame().ShowFrame().StartSound(1).ShowFrame();
        for (int i = 0; i < 5; ++i) w.ShowFrame();
        // Seven frames, 30870 sample frames, leave room after the 0.25 s tone (11025 frames from
        // 8820).
        const std::int64_t frames = 7 * kSamplesPerFrame;
        StereoPcm want(static_cast<std::size_t>(frames) * 2, 0);
        std::copy(ref.begin(), ref.end(), want.begin() + 2 * 2 * kSamplesPerFrame);
        EXPECT_EQ(FirstDifference(Mix(w, 7, frames), want), "");
    }
}

// s.method(args...) with the result dropped.
ActionList CallOnS(const std::string& method, std::vector<PushValue> args) {
    ActionList out;
    // Arguments are pushed last-first, then their count, the object and the method name, which is
    // the order the call pops them in.
    for (auto it = args.rbegin(); it != args.rend(); ++it) out.push_back(Push(*it));
    out.push_back(Push(static_cast<double>(args.size())));
    out.push_back(Push(std::string("s")));
    out.push_back(Raw(0x1C));  // GetVariable
    out.push_back(Push(method));
    out.push_back(Raw(0x52));  // CallMethod
    out.push_back(Raw(0x17));  // Pop
    return out;
}

TEST(SoundMixer, ScriptsStartAndStopLibrarySoundsThroughTheirTransform) {
    TempDir dir;
    const Bytes raw = MakeTone(dir, "tone.raw", 44100, 2, 0.25);
    ASSERT_FALSE(raw.empty());
    const StereoPcm ref = Reference(dir, "ref.raw", raw, 3, 2);
    ASSERT_FALSE(ref.empty());

    SwfWriter w(8, {0, 4000, 0, 3000}, kFps);
    w.DefineSound(MakeSound(1, SoundFormat::PcmLittleEndian, 3, 2, true, raw));
    w.RawTag(56, {1, 0, 1, 0, 't', 'o', 'n', 'e', 0});  // ExportAssets: sound 1 as "tone"
    // s = new Sound(); s.attachSound("tone"); s.setVolume(50); s.setPan(-100); s.start()
    ActionList start = {Push(std::string("s")), Push(0.0), Push(std::string("Sound")), Raw(0x40),
                        Raw(0x1D)};
    for (ActionList part :
         {CallOnS("attachSound", {std::string("tone")}), CallOnS("setVolume", {50.0}),
          CallOnS("setPan", {-100.0}), CallOnS("start", {})})
        start.insert(start.end(), part.begin(), part.end());
    // The start script runs in frame 2 and the stop script in frame 4, so the tone is heard for
    // exactly two frames.
    w.ShowFrame().ShowFrame().DoAction(start).ShowFrame().ShowFrame();
    w.DoAction(CallOnS("stop", {})).ShowFrame();
    for (int i = 0; i < 3; ++i) w.ShowFrame();
    const std::int64_t frames = 8 * kSamplesPerFrame;
    // half volume, panned fully left: the right channel is silent; stopped two frames in
    StereoPcm want(static_cast<std::size_t>(frames) * 2, 0);
    // Only the left values (even indices) are filled from the reference's left channel at half
    // gain; the right channel stays zero.
    for (std::int64_t i = 0; i < 2 * kSamplesPerFrame; ++i) {
        const auto at = static_cast<std::size_t>(i) * 2;
        want[static_cast<std::size_t>(2 * kSamplesPerFrame) * 2 + at] =
            static_cast<std::int16_t>(std::llround(0.5 * ref[at]));
    }
    EXPECT_EQ(FirstDifference(Mix(w, 8, frames), want), "");
}

// `name = new Sound(target)`, or `new Sound()` with an empty target.
ActionList NewSound(const std::string& name, const std::string& target) {
    ActionList out = {Push(name)};
    // The target is pushed only when one is given, and the argument count that follows is 0 or 1
    // to match.
    if (!target.empty()) out.push_back(Push(target));
    out.push_back(Push(target.empty() ? 0.0 : 1.0));
    out.push_back(Push(std::string("Sound")));
    out.push_back(Raw(0x40));  // NewObject
    out.push_back(Raw(0x1D));  // SetVariable
    return out;
}

// `new Sound(target).method(arg)` through a variable named "s".
ActionList OnSoundOf(const std::string& target, const std::string& method, double arg) {
    ActionList out = NewSound("s", target);
    const ActionList call = CallOnS(method, {arg});
    out.insert(out.end(), call.begin(), call.end());
    return out;
}

TEST(SoundMixer, TransformsChangeSoundsAlreadyPlaying) {
    // Sounds started by a clip's timeline are heard through that clip's transform, inside its
    // parents' and the movie's, and a change reaches the sounds already playing from its frame on.
    TempDir dir;
    const Bytes raw = MakeTone(dir, "tone.raw", 44100, 2, 1.2);
    ASSERT_FALSE(raw.empty());
    struct Change {
        int frame;
        ActionList script;
    };
    struct Case {
        const char* name;
        bool stream;  // the root's stream sound, else an event sound started by a sprite
        std::vector<Change> changes;
        // the gains heard in each frame from the first change on: {ll, lr, rl, rr}
        std::vector<swf::SoundGains> gains;
    } cases[] = {
        {"a sprite's event sound",
         false,
         {{2, OnSoundOf("mc", "setVolume", 50)},
          {4, OnSoundOf("", "setVolume", 50)},
          {6, OnSoundOf("_root", "setPan", 100)}},
         {{0.5, 0, 0, 0.5}, {0.5, 0, 0, 0.5}, {0.25, 0, 0, 0.25}, {0.25, 0, 0, 0.25},
          {0, 0, 0, 0.25}}},
        {"the root's stream sound",
         true,
         {{3, OnSoundOf("mc", "setVolume", 10)},  // not the stream's clip: no change
          {5, OnSoundOf("", "setVolume", 0)}},
         {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 0}}},
    };
    constexpr int kFrames = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // build(false) gives the same movie without the scripts, so its mix is the baseline that
        // the gains are applied to.
        auto build = [&](bool scripted) {
            SwfWriter w(8, {0, 4000, 0, 3000}, kFps);
            w.DefineSound(MakeSound(1, SoundFormat::PcmLittleEndian, 3, 2, true, raw));
            TimelineWriter sprite;
            // Only the sprite's timeline starts the event sound, so the sound belongs to "mc" and
            // hears its transform.
            if (!c.stream) sprite.StartSound(1);
            sprite.DoAction({Stop()}).ShowFrame();
            w.DefineSprite(10, sprite);
            w.PlaceNew(1, 10, {}, std::nullopt, "mc");
            SoundStreamHead head;
            head.stream = {static_cast<std::uint8_t>(SoundFormat::PcmLittleEndian), 3, true, true};
            head.playback = head.stream;
            // One block per frame of 4410 stereo 16-bit samples, 17640 bytes, which is the `block`
            // size below.
            head.sampleCount = static_cast<std::uint16_t>(kSamplesPerFrame);
            if (c.stream) w.SoundStreamHead(head);
            const std::size_t block = static_cast<std::size_t>(kSamplesPerFrame) * 4;
            for (int f = 0; f < kFrames; ++f) {
                for (const Change& change : c.changes)
                    if (scripted && change.frame == f) w.DoAction(change.script);
                // A block is written only while a whole one fits; 1.2 s at 44.1 kHz is 52920
                // sample frames, exactly 12 blocks.
                if (c.stream && (f + 1) * block <= raw.size())
                    w.SoundStreamBlock(Bytes(raw.begin() + f * block, raw.begin() + (f + 1) * block));
                w.ShowFrame();
            }
            return w;
        };
        const std::int64_t frames = kFrames * kSamplesPerFrame;
        const StereoPcm plain = Mix(build(false), kFrames, frames);
        // A silent baseline would make every gain check pass, so some value must be non-zero.
        ASSERT_NE(std::count(plain.begin(), plain.end(), 0), static_cast<long>(plain.size()));
        StereoPcm want = plain;
        const int first = c.changes.front().frame;
        for (std::int64_t t = first * kSamplesPerFrame; t < frames; ++t) {
            const auto k = static_cast<std::size_t>(t / kSamplesPerFrame - first);
            // k counts frames since the first change, and the last gain holds after it. For the
            // sprite case, frames 2 and 3 get 0.5, frames 4 and 5 get 0.5 * 0.5 = 0.25 from the
            // root's volume, and frame 6 on gets pan 100, which keeps only rr.
            const swf::SoundGains g = c.gains[std::min(k, c.gains.size() - 1)];
            const auto o = static_cast<std::size_t>(t) * 2;
            const double l = plain[o], r = plain[o + 1];
            // Each output channel mixes both input channels: left is ll * l + lr * r and right is
            // rr * r + rl * l, rounded to the nearest integer.
            want[o] = static_cast<std::int16_t>(std::llround(g.ll * l + g.lr * r));
            want[o + 1] = static_cast<std::int16_t>(std::llround(g.rr * r + g.rl * l));
        }
        EXPECT_EQ(FirstDifference(Mix(build(true), kFrames, frames), want), "");
    }
}

TEST(SoundMixer, LoopsEnvelopesAndSyncFlags) {
    TempDir dir;
    const Bytes raw = MakeTone(dir, "tone.raw", 22050, 1, 0.2);
    ASSERT_FALSE(raw.empty());
    const StereoPcm ref = Reference(dir, "ref.raw", raw, 2, 1);
    ASSERT_FALSE(ref.empty());

    // In and out points and envelope times count 44.1 kHz samples whatever the sound's rate.
    SoundInfo info;
    // The loop runs from 1000 to 7000, so each pass lasts 6000 sample frames at 44.1 kHz, although
    // the sound is 22050 Hz.
    info.inPoint = 1000;
    info.outPoint = 7000;
    info.loopCount = 3;
    // Each point is {position, left level, right level}: left rises from 0 to 32768 and right
    // falls from 32768 to 8192 between 2000 and 14000.
    info.envelope = {{2000, 0, 32768}, {14000, 32768, 8192}};
    SoundInfo again = info;
    again.syncNoMultiple = true;
    SwfWriter w(8, {0, 4000, 0, 3000}, kFps);
    w.DefineSound(MakeSound(1, SoundFormat::PcmLittleEndian, 2, 1, true, raw));
    w.ShowFrame().StartSound(1, info).ShowFrame();
    // syncNoMultiple ignores the start while the first instance still plays, so want holds one
    // instance only.
    w.StartSound(1, again).ShowFrame();  // still playing: no second instance
    w.ShowFrame();
    SoundInfo stopInfo;
    stopInfo.syncStop = true;
    // The stop comes in frame 4, so the sound plays from frame 1 to 4, 13230 sample frames.
    w.StartSound(1, stopInfo).ShowFrame();  // stops it at frame 4
    w.ShowFrame().ShowFrame();
    const std::int64_t frames = 7 * kSamplesPerFrame;
    StereoPcm want(static_cast<std::size_t>(frames) * 2, 0);
    const std::int64_t length = 6000;
    const std::int64_t start = kSamplesPerFrame;
    const std::int64_t stop = 4 * kSamplesPerFrame;
    // 13230 is less than 3 * 6000, so the stop, not the loop count, ends the sound.
    ASSERT_LT(stop - start, 3 * length);
    for (std::int64_t k = 0; k < stop - start; ++k) {
        // k % length wraps into the 6000 frames from inPoint, indexed in the reference's 44.1 kHz
        // frames.
        const auto at = static_cast<std::size_t>(1000 + k % length) * 2;
        // Linear between the points, held before the first and after the last.
        const std::int64_t since = std::clamp<std::int64_t>(k - 2000, 0, 12000);
        const std::int64_t left = 32768 * since / 12000;
        const std::int64_t right = 32768 - 24576 * since / 12000;
        const auto o = static_cast<std::size_t>(start + k) * 2;
        want[o] = static_cast<std::int16_t>(ref[at] * left / 32768);
        want[o + 1] = static_cast<std::int16_t>(ref[at + 1] * right / 32768);
    }
    EXPECT_EQ(FirstDifference(Mix(w, 7, frames), want), "");
}

TEST(SoundMixer, StreamSoundFollowsItsFrames) {
    TempDir dir;
    for (int rateCode = 0; rateCode < 4; ++rateCode) {
        for (int channels = 1; channels <= 2; ++channels) {
            SCOPED_TRACE(std::to_string(RateOf(rateCode)) + " Hz, " + std::to_string(channels) +
                         " channels");
            const Bytes raw = MakeTone(dir, "tone.raw", RateOf(rateCode), channels, 1.0);
            ASSERT_FALSE(raw.empty());
            const StereoPcm ref = Reference(dir, "ref.raw", raw, rateCode, channels);
            ASSERT_FALSE(ref.empty());

            // One block per frame, each as many samples as the frame lasts (5.5 kHz is 5512.5).
            SoundStreamHead head;
            head.stream = {static_cast<std::uint8_t>(SoundFormat::PcmLittleEndian),
                           static_cast<std::uint8_t>(rateCode), true, channels == 2};
            head.playback = head.stream;
            // The frame's share of samples, for example 5512.5 / 10 = 551.25, or 2205 at 22050 Hz;
            // sampleCount truncates it to 551.
            const double perFrame = (rateCode == 0 ? 5512.5 : RateOf(rateCode)) / kFps;
            head.sampleCount = static_cast<std::uint16_t>(perFrame);
            SwfWriter w(8, {0, 4000, 0, 3000}, kFps);
            // The head is in frame 1, so the stream is heard from sample frame 4410, which is
            // value 2 * 4410 below.
            w.ShowFrame().SoundStreamHead(head);
            const std::size_t bytesPerFrame = 2 * static_cast<std::size_t>(channels);
            const std::size_t total = raw.size() / bytesPerFrame;
            for (int f = 0;; ++f) {
                // Block f holds samples floor(f * perFrame) up to floor((f + 1) * perFrame); at
                // 551.25 the blocks hold 551, 551, 551, 552, and so on, so none are lost or
                // repeated.
                const auto a = static_cast<std::size_t>(std::floor(f * perFrame));
                const auto b =
                    std::min(total, static_cast<std::size_t>(std::floor((f + 1) * perFrame)));
                if (a >= total) break;
                w.SoundStreamBlock(
                     Bytes(raw.begin() + a * bytesPerFrame, raw.begin() + b * bytesPerFrame))
                    .ShowFrame();
            }
            w.ShowFrame().ShowFrame();
            // One empty frame, ten blocks for 1.0 s and two closing frames make 13.
            const std::int64_t frames = 13 * kSamplesPerFrame;
            StereoPcm want(static_cast<std::size_t>(frames) * 2, 0);
            ASSERT_LE(ref.size() + 2 * kSamplesPerFrame, want.size());
            std::copy(ref.begin(), ref.end(), want.begin() + 2 * kSamplesPerFrame);
            EXPECT_EQ(FirstDifference(Mix(w, 13, frames), want), "");
        }
    }
}

TEST(SoundMixer, SoundLetGoOfLeavesTheRestAsItWas) {
    // A movie played live: each step, the sound more than half a frame old is let go of, while a
    // stream runs and an event sound loops across it.
    TempDir dir;
    // 22050 Hz mono blocks of 2205 samples, 4410 bytes, last one frame each at 10 fps.
    const Bytes stream = MakeTone(dir, "stream.raw", 22050, 1, 1.0);
    const Bytes event = MakeTone(dir, "event.raw", 22050, 2, 0.3);
    ASSERT_FALSE(stream.empty());
    ASSERT_FALSE(event.empty());
    SoundStreamHead head;
    head.stream = {static_cast<std::uint8_t>(SoundFormat::PcmLittleEndian), 2, true, false};
    head.playback = head.stream;
    head.sampleCount = 2205;
    SwfWriter w(8, {0, 4000, 0, 3000}, kFps);
    w.DefineSound(MakeSound(1, SoundFormat::PcmLittleEndian, 2, 2, true, event));
    SoundInfo loop;
    loop.loopCount = 3;
    // The looping event sound starts in frame 0, and the stream head and its blocks start in frame
    // 1.
    w.StartSound(1, loop).ShowFrame().SoundStreamHead(head);
    for (std::size_t at = 0; at < stream.size(); at += 2205 * 2)
        w.SoundStreamBlock(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                 stream.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min(stream.size(), at + 2205 * 2))))
            .ShowFrame();
    auto movie = std::make_shared<const Movie>(ReadMovie(w.FileBytes()));
    Player player(movie);
    const std::int64_t end = 14 * kSamplesPerFrame;
    sound::SoundMixer whole(movie, end);
    // Both mixers get the same steps; only `live` forgets, so any difference comes from Forget.
    sound::SoundMixer live(movie, end);
    whole.Step(0, player.SoundFrames());
    live.Step(0, player.SoundFrames());
    for (int i = 1; i <= 13; ++i) {
        player.Tick();
        const std::int64_t now = i * kSamplesPerFrame;
        whole.Step(now, player.SoundFrames());
        live.Step(now, player.SoundFrames());
        const std::int64_t from = now - kSamplesPerFrame;
        // The frame that has just passed is compared between the mixers before `live` drops
        // anything older.
        EXPECT_EQ(FirstDifference(live.Render(from, kSamplesPerFrame),
                                  whole.Render(from, kSamplesPerFrame)),
                  "")
            << "tick " << i;
        // Keeps the last half frame, 2205 sample frames, so the next tick's Render(from, ...)
        // starts after data that has already been dropped.
        live.Forget(now - kSamplesPerFrame / 2);
    }
}
