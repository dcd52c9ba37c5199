/*
 * Mixes a movie's sounds on one 44.1 kHz sample clock. Step runs once per player step with that
 * step's time. Frame entries start event sounds (Voices sharing PCM cached per sound id) and feed
 * stream blocks to one StreamRun per timeline. Script events start or stop voices, and runs not
 * fed in that step are finished. Volume and pan are kept as time-stamped GainChanges per voice and
 * run. Render sums everything over a span and clamps it; Finish must run before it so running
 * streams are flushed, and Forget drops what lies before a time.
 */
#include "sound/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fw::sound {

namespace {

constexpr std::size_t kMaxWarnings = 50;
// Sound instances over a whole recording; later starts are dropped.
constexpr std::size_t kMaxVoices = 100000;
// Decoded event sounds kept at once, in sample frames (about 20 minutes).
constexpr std::int64_t kMaxDecodedTotal = std::int64_t{kOutputRate} * 60 * 20;
// Changes of volume or pan kept over a whole recording (a fade is one change per frame).
constexpr std::size_t kMaxGainChanges = 1 << 20;

// Mixed sums are saturated, so 40000 becomes 32767.
std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// Envelope levels at `k` sample frames after the start, 0 .. 32768 per channel.
void EnvelopeAt(const std::vector<swf::SoundEnvelopePoint>& env, std::int64_t k, std::int64_t& left,
                std::int64_t& right) {
    // Before the first point the first level holds, and after the last point the last; between
    // points the level is linear in k. Example: points (0, 0) and (44100, 32768) give 8192 at k =
    // 11025. env must not be empty.
    if (k <= env.front().pos44) {
        left = env.front().left;
        right = env.front().right;
        return;
    }
    for (std::size_t i = 1; i < env.size(); ++i) {
        const auto& a = env[i - 1];
        const auto& b = env[i];
        // The first point past k closes the segment that k lies in.
        if (k < b.pos44) {
            const std::int64_t span = std::int64_t{b.pos44} - a.pos44;
            const std::int64_t at = k - a.pos44;
            left = a.left + (std::int64_t{b.left} - a.left) * at / span;
            right = a.right + (std::int64_t{b.right} - a.right) * at / span;
            return;
        }
    }
    left = env.back().left;
    right = env.back().right;
}

}  // namespace

// Rounded to the nearest frame: 1000 ms is 44100, and 0.5 ms (22.05) is 22.
SampleTime MsToSamples(double ms) {
    return std::llround(ms * kOutputRate / 1000.0);
}

// One start of an event sound. It is heard over [start, end) of output time, playing pcm from
// frame in for length frames and then again from in.
struct SoundMixer::Voice {
    std::uint16_t soundId = 0;
    // Shared with the decode cache and with the other voices of the same sound.
    Pcm pcm;
    const swf::SoundInfo* info = nullptr;  // points into the movie
    SampleTime start = 0;
    SampleTime end = 0;  // exclusive
    std::int64_t in = 0;
    std::int64_t length = 0;  // of one play, in sample frames
    // The clip whose timeline or script started it (0: the movie as a whole), and how its
    // scripts' transforms changed its level while it played.
    std::uint64_t owner = 0;
    GainChanges gains;
    bool scripted = false;
    std::shared_ptr<const swf::SoundInfo> ownInfo;  // a script's start has no tag to point into
};

// A stream's decoded samples on one timeline: samples[0] plays at start, which Forget moves on as
// it drops the front.
struct SoundMixer::StreamRun {
    std::uint64_t timeline = 0;
    SampleTime start = 0;
    StereoPcm samples;
    std::unique_ptr<SoundDecoder> decoder;  // while the stream runs
    // The frame and step of the last block fed; the run goes on only with the next frame in the
    // very next step.
    int lastFrame = 0;
    std::uint64_t lastStep = 0;
    GainChanges gains;
};

// end bounds everything kept: nothing starts at or after it, and nothing is heard past it.
SoundMixer::SoundMixer(std::shared_ptr<const swf::Movie> movie, SampleTime end)
    : movie_(std::move(movie)), end_(end) {}

SoundMixer::~SoundMixer() = default;

// Each text is kept once, and at most kMaxWarnings texts in all.
void SoundMixer::Warn(const std::string& text) {
    if (warnings_.size() < kMaxWarnings &&
        std::find(warnings_.begin(), warnings_.end(), text) == warnings_.end())
        warnings_.push_back(text);
}

void SoundMixer::Step(SampleTime time, std::span<const swf::SoundFrameEntry> frames,
                      std::span<const swf::ScriptSoundEvent> scripts) {
    // step_ numbers the steps, so FeedStream and the stop check below can tell whether a run was
    // fed in this step or in the one before.
    ++step_;
    for (const swf::SoundFrameEntry& entry : frames) {
        if (!entry.source || entry.frame < 0 ||
            entry.frame >= static_cast<int>(entry.source->frames.size()))
            continue;
        const swf::Frame& frame = entry.source->frames[static_cast<std::size_t>(entry.frame)];
        for (const swf::StartSound& start : frame.startSounds)
            StartEvent(time, start, entry.timeline);
        // A block is fed only when its timeline has a stream head to decode it with.
        if (frame.streamBlock && entry.source->streamHead)
            FeedStream(time, entry, *entry.source->streamHead, *frame.streamBlock);
    }
    for (const swf::ScriptSoundEvent& e : scripts) {
        if (e.kind == swf::ScriptSoundEvent::Kind::Start)
            StartScripted(time, e);
        else
            StopScripted(time, e);
    }
    // A stream stops with the first step in which its timeline did not go on to its next block.
    for (auto it = activeRuns_.begin(); it != activeRuns_.end();) {
        if (it->second->lastStep != step_) {
            FinishRun(*it->second);
            it = activeRuns_.erase(it);
        } else {
            ++it;
        }
    }
}

SoundMixer::Pcm SoundMixer::Decoded(const swf::Sound& sound) {
    // Decoded once per sound id, and later starts share the result. This includes the empty one
    // kept after the budget ran out, so that sound stays silent.
    auto it = decoded_.find(sound.id);
    if (it != decoded_.end()) return it->second;
    std::vector<std::string> problems;
    auto pcm = std::make_shared<StereoPcm>(DecodeEventSound(sound, &problems));
    for (const std::string& p : problems) Warn(p);
    const auto frames = static_cast<std::int64_t>(pcm->size() / 2);
    // Over the 20-minute total, a sound is replaced by nothing rather than cut.
    if (decodedFrames_ + frames > kMaxDecodedTotal) {
        Warn("sound " + std::to_string(sound.id) + " left silent: the movie's sounds are too long");
        pcm = std::make_shared<StereoPcm>();
    }
    decodedFrames_ += static_cast<std::int64_t>(pcm->size() / 2);
    decoded_.emplace(sound.id, pcm);
    return pcm;
}

void SoundMixer::ChangeGains(GainChanges& changes, SampleTime time, const swf::SoundGains& gains) {
    // Starts from the default gains, so a first change equal to them is not stored.
    const swf::SoundGains now = changes.empty() ? swf::SoundGains{} : changes.back().second;
    if (gains == now) return;
    // Two changes at one time keep only the later gains.
    if (!changes.empty() && changes.back().first == time) {
        changes.back().second = gains;
        return;
    }
    if (gainChanges_ >= kMaxGainChanges) {
        Warn("too many changes of sound volume: later ones are left out");
        return;
    }
    ++gainChanges_;
    changes.emplace_back(time, gains);
}

void SoundMixer::Step(SampleTime time, const swf::Player& player) {
    // The counts before the step mark which voices and runs this step started.
    const std::size_t voicesBefore = voices_.size();
    const std::size_t runsBefore = runs_.size();
    Step(time, player.SoundFrames(), player.ScriptSoundEvents());
    const std::uint64_t revision = player.SoundTransformRevision();
    if (revision == 0) return;  // no script ever set a transform: every sound at its own level
    // After a change every sound playing follows it; otherwise only the ones just started need
    // their clip's level.
    const bool changed = revision != gainsRevision_;
    gainsRevision_ = revision;
    // Each owner's gains are asked of the player at most once per call.
    std::unordered_map<std::uint64_t, swf::SoundGains> gainsOf;
    auto gains = [&](std::uint64_t owner) {
        auto it = gainsOf.find(owner);
        if (it == gainsOf.end()) it = gainsOf.emplace(owner, player.SoundGainsOf(owner)).first;
        return it->second;
    };
    // Only voices sounding at time get a change; ended voices keep their history.
    for (std::size_t i = changed ? 0 : voicesBefore; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (v.start <= time && time < v.end) ChangeGains(v.gains, time, gains(v.owner));
    }
    for (std::size_t i = changed ? 0 : runsBefore; i < runs_.size(); ++i) {
        StreamRun& run = *runs_[i];
        const SampleTime end = run.start + static_cast<SampleTime>(run.samples.size() / 2);
        // A run follows the change while it still decodes or still has samples to play at time.
        if (run.decoder || time < end) ChangeGains(run.gains, time, gains(run.timeline));
    }
}

void SoundMixer::StartEvent(SampleTime time, const swf::StartSound& start, std::uint64_t owner) {
    if (time >= end_) return;
    if (!start.className.empty()) return;  // an ActionScript 3 class: no timeline sound
    const swf::Sound* sound = movie_->FindSound(start.soundId);
    if (!sound) {
        Warn("StartSound names sound " + std::to_string(start.soundId) + ", which is not defined");
        return;
    }
    const swf::SoundInfo& info = start.info;
    auto playing = [&](const Voice& v) {
        return v.soundId == start.soundId && v.start <= time && time < v.end;
    };
    // SyncStop starts nothing: at time it ends every voice of this sound that is sounding.
    if (info.syncStop) {
        for (Voice& v : voices_)
            if (playing(v)) v.end = time;
        return;
    }
    // SyncNoMultiple adds nothing while a voice of this sound is sounding.
    if (info.syncNoMultiple && std::any_of(voices_.begin(), voices_.end(), playing)) return;
    if (voices_.size() >= kMaxVoices) {
        Warn("too many sounds started: later ones are left out");
        return;
    }
    Pcm pcm = Decoded(*sound);
    const auto frames = static_cast<std::int64_t>(pcm->size() / 2);
    // In and out points count 44.1 kHz samples, which the decoded sound is in.
    const std::int64_t in = std::min<std::int64_t>(info.inPoint.value_or(0), frames);
    const std::int64_t out = std::min<std::int64_t>(info.outPoint.value_or(frames), frames);
    if (out <= in) return;
    Voice v;
    v.soundId = start.soundId;
    v.pcm = std::move(pcm);
    // Points into start's info, which for a frame's StartSound belongs to the movie; StartScripted
    // replaces it.
    v.info = &info;
    v.start = time;
    v.in = in;
    v.length = out - in;
    v.owner = owner;
    // A loop count of 0 plays once. Example: length 44100, 3 loops, time 0 and end_ 100000 end the
    // voice at 100000 instead of 132300.
    const std::int64_t loops = std::max<std::int64_t>(info.loopCount, 1);
    v.end = time + std::min(loops * v.length, end_ - time);
    voices_.push_back(std::move(v));
}

void SoundMixer::StartScripted(SampleTime time, const swf::ScriptSoundEvent& e) {
    swf::StartSound start;
    start.soundId = e.soundId;
    // The offset becomes an in point in output frames, so 500 ms is 22050; the cap keeps it within
    // 32 bits.
    if (e.offsetMs > 0)
        start.info.inPoint =
            static_cast<std::uint32_t>(std::min(e.offsetMs * kOutputRate / 1000.0, 4e9));
    start.info.loopCount = static_cast<std::uint16_t>(std::clamp(e.loops, 1, 65535));
    const std::size_t before = voices_.size();
    StartEvent(time, start, e.owner);
    if (voices_.size() == before) return;
    Voice& v = voices_.back();
    // start is local, so the voice gets its own copy of the info and points there.
    v.ownInfo = std::make_shared<const swf::SoundInfo>(start.info);
    v.info = v.ownInfo.get();
    v.scripted = true;
    // the clip's transform, heard through the movie's
    swf::SoundGains gains = swf::GainsOf(e.transform);
    // A clip's transform is combined with the movie's; a start by the movie itself (owner 0) uses
    // only its own.
    if (e.owner) gains = swf::Through(swf::GainsOf(e.movieTransform), gains);
    ChangeGains(v.gains, time, gains);
}

void SoundMixer::StopScripted(SampleTime time, const swf::ScriptSoundEvent& e) {
    for (Voice& v : voices_) {
        if (v.start > time || time >= v.end) continue;
        // With a sound id, every sounding voice of that sound stops, whoever started it. Without
        // one, owner 0 stops all voices, and a clip stops only the voices its scripts started.
        const bool match =
            e.soundId ? v.soundId == e.soundId : (!e.owner || (v.scripted && v.owner == e.owner));
        if (match) v.end = time;
    }
}

void SoundMixer::FeedStream(SampleTime time, const swf::SoundFrameEntry& entry,
                            const swf::SoundStreamHead& head, const swf::SoundStreamBlock& block) {
    const bool mp3 = head.stream.format == static_cast<std::uint8_t>(swf::SoundFormat::Mp3);
    StreamRun* run = nullptr;
    if (auto it = activeRuns_.find(entry.timeline); it != activeRuns_.end()) {
        run = it->second;
        // A jump, or a step without this timeline's next block, ends the stream there.
        if (run->lastFrame + 1 != entry.frame || run->lastStep + 1 != step_) {
            FinishRun(*run);
            activeRuns_.erase(it);
            run = nullptr;
        }
    }
    std::span<const std::uint8_t> data(block.data);
    std::int64_t seek = 0;
    if (mp3) {
        // SampleCount UI16, SeekSamples SI16, then whole frames.
        if (data.size() < 4)
            data = {};
        else {
            // Read from every MP3 block, but used only when a run starts.
            seek = static_cast<std::int16_t>(data[2] | (data[3] << 8));
            data = data.subspan(4);
        }
    }
    if (!run) {
        // A new run starts only before end_; a block after it is dropped.
        if (time >= end_) return;
        auto fresh = std::make_unique<StreamRun>();
        fresh->timeline = entry.timeline;
        fresh->start = time;
        fresh->decoder = std::make_unique<SoundDecoder>(head.stream);
        // SeekSamples drops decoded samples only at the start of this run.
        if (mp3) fresh->decoder->Skip(seek);
        run = fresh.get();
        runs_.push_back(std::move(fresh));
        // runs_ owns the run; activeRuns_ only points at it while its timeline goes on.
        activeRuns_[entry.timeline] = run;
    }
    run->lastFrame = entry.frame;
    run->lastStep = step_;
    // Once the samples reach end_, nothing more is decoded, but the run still tracks frames and
    // steps so that it is not restarted.
    if (run->decoder && run->start + static_cast<SampleTime>(run->samples.size() / 2) < end_)
        run->decoder->Decode(data, run->samples);
}

void SoundMixer::Finish() {
    // Each running stream is flushed and trimmed and none stays active, so Render sees all their
    // samples.
    for (auto& [timeline, run] : activeRuns_) FinishRun(*run);
    activeRuns_.clear();
}

void SoundMixer::Forget(SampleTime before) {
    // Voices that ended by before are removed. Example for a run: start 1000, 3000 frames and
    // before 1500 drop 500 frames and move the start to 1500.
    std::erase_if(voices_, [&](const Voice& v) { return v.end <= before; });
    for (const auto& run : runs_) {
        const SampleTime drop = std::min<SampleTime>(
            before - run->start, static_cast<SampleTime>(run->samples.size() / 2));
        if (drop <= 0) continue;
        run->samples.erase(run->samples.begin(),
                           run->samples.begin() + static_cast<std::ptrdiff_t>(drop * 2));
        run->start += drop;
    }
    for (const auto& run : runs_) {
        // the change in force at `before` stays; earlier ones are done with
        auto& g = run->gains;
        // upper_bound finds the first change after before; everything ahead of the change just
        // before that one is erased.
        auto inForce = std::upper_bound(g.begin(), g.end(), before,
                                        [](SampleTime t, const auto& c) { return t < c.first; });
        if (inForce != g.begin()) g.erase(g.begin(), std::prev(inForce));
    }
    // A run still decoding stays: its timeline may go on to its next block.
    std::erase_if(runs_, [](const std::unique_ptr<StreamRun>& run) {
        return !run->decoder && run->samples.empty();
    });
}

void SoundMixer::FinishRun(StreamRun& run) {
    // A run is finished once; later calls do nothing.
    if (!run.decoder) return;
    run.decoder->Finish(run.samples);
    for (const std::string& w : run.decoder->Warnings()) Warn("stream sound: " + w);
    run.decoder.reset();
    // Samples past end_ are cut: a run starting 100 frames before end_ keeps at most 200 values,
    // which is 100 frames.
    const auto room = static_cast<std::size_t>(std::max<SampleTime>(end_ - run.start, 0)) * 2;
    if (run.samples.size() > room) run.samples.resize(room);
    run.samples.shrink_to_fit();
}

SampleTime SoundMixer::FirstPlaysEnd() const {
    SampleTime end = 0;
    // A voice counts its first play only, cut short if it stopped early; a stream counts all it
    // decoded.
    for (const Voice& v : voices_) end = std::max(end, std::min(v.end, v.start + v.length));
    for (const auto& run : runs_)
        end = std::max(end, run->start + static_cast<SampleTime>(run->samples.size() / 2));
    return end;
}

StereoPcm SoundMixer::Render(SampleTime from, SampleTime count) const {
    // Sums in 32 bits per channel, so overlapping sounds can pass the 16-bit range before the
    // final clamp.
    if (count <= 0) return {};
    std::vector<std::int32_t> mix(static_cast<std::size_t>(count) * 2, 0);
    const SampleTime to = from + count;
    // Calls `add(a, b, gains)` for the pieces of [a, b) over which `changes` hold one level.
    auto byLevel = [](const GainChanges& changes, SampleTime a, SampleTime b, auto&& add) {
        // The gains in force at a come from the last change at or before it, or the defaults
        // before any change. Each later change inside [a, b) starts a new piece. Example: a change
        // at 200 over [100, 300) gives the pieces [100, 200) and [200, 300).
        auto next = std::upper_bound(changes.begin(), changes.end(), a,
                                     [](SampleTime t, const auto& c) { return t < c.first; });
        swf::SoundGains gains =
            next == changes.begin() ? swf::SoundGains{} : std::prev(next)->second;
        while (a < b) {
            const SampleTime until = next == changes.end() ? b : std::min(b, next->first);
            if (a < until) add(a, until, gains);
            a = until;
            if (next != changes.end()) gains = (next++)->second;
        }
    };
    // A transform mixes each output channel from both input channels.
    auto place = [&](SampleTime t, std::int64_t left, std::int64_t right, const swf::SoundGains& g,
                     bool unity) {
        // Unity gains skip the matrix. Otherwise left = ll·L + lr·R and right = rr·R + rl·L,
        // rounded.
        if (!unity) {
            const double l = static_cast<double>(left), r = static_cast<double>(right);
            left = std::llround(g.ll * l + g.lr * r);
            right = std::llround(g.rr * r + g.rl * l);
        }
        const auto o = static_cast<std::size_t>(t - from) * 2;
        mix[o] += static_cast<std::int32_t>(left);
        mix[o + 1] += static_cast<std::int32_t>(right);
    };
    for (const Voice& v : voices_) {
        const StereoPcm& pcm = *v.pcm;
        const auto& env = v.info->envelope;
        // Each voice is visited only over its overlap with [from, to); an empty overlap does
        // nothing.
        byLevel(v.gains, std::max(from, v.start), std::min(to, v.end),
                [&](SampleTime a, SampleTime b, const swf::SoundGains& g) {
                    const bool unity = g.Unity();
                    for (SampleTime t = a; t < b; ++t) {
                        const std::int64_t k = t - v.start;
                        // k modulo the play length loops the voice: with length 1000, k = 2500
                        // reads frame in + 500.
                        const auto at = static_cast<std::size_t>(v.in + k % v.length) * 2;
                        std::int64_t left = pcm[at];
                        std::int64_t right = pcm[at + 1];
                        if (!env.empty()) {
                            std::int64_t levelLeft = 0, levelRight = 0;
                            // The envelope follows k, the time since the start, not the position
                            // inside a loop.
                            EnvelopeAt(env, k, levelLeft, levelRight);
                            // 32768 is full level, so a level of 16384 halves the sample.
                            left = left * levelLeft / 32768;
                            right = right * levelRight / 32768;
                        }
                        place(t, left, right, g, unity);
                    }
                });
    }
    for (const auto& run : runs_) {
        const SampleTime end = run->start + static_cast<SampleTime>(run->samples.size() / 2);
        byLevel(run->gains, std::max(from, run->start), std::min(to, end),
                [&](SampleTime a, SampleTime b, const swf::SoundGains& g) {
                    const bool unity = g.Unity();
                    for (SampleTime t = a; t < b; ++t) {
                        const auto at = static_cast<std::size_t>(t - run->start) * 2;
                        place(t, run->samples[at], run->samples[at + 1], g, unity);
                    }
                });
    }
    StereoPcm out(mix.size());
    std::transform(mix.begin(), mix.end(), out.begin(), [](std::int32_t v) { return Clamp16(v); });
    return out;
}

}  // namespace fw::sound
