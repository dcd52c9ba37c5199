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

std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// Envelope levels at `k` sample frames after the start, 0 .. 32768 per channel.
void EnvelopeAt(const std::vector<swf::SoundEnvelopePoint>& env, std::int64_t k, std::int64_t& left,
                std::int64_t& right) {
    if (k <= env.front().pos44) {
        left = env.front().left;
        right = env.front().right;
        return;
    }
    for (std::size_t i = 1; i < env.size(); ++i) {
        const auto& a = env[i - 1];
        const auto& b = env[i];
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

SampleTime MsToSamples(double ms) {
    return std::llround(ms * kOutputRate / 1000.0);
}

struct SoundMixer::Voice {
    std::uint16_t soundId = 0;
    Pcm pcm;
    const swf::SoundInfo* info = nullptr;  // points into the movie
    SampleTime start = 0;
    SampleTime end = 0;  // exclusive
    std::int64_t in = 0;
    std::int64_t length = 0;  // of one play, in sample frames
    // Started by a script: the clip it speaks for, its own SoundInfo, and the channel gains of
    // its transform (left from left and right, right from right and left).
    std::uint64_t owner = 0;
    bool scripted = false;
    std::shared_ptr<const swf::SoundInfo> ownInfo;
    double ll = 1, lr = 0, rr = 1, rl = 0;
};

struct SoundMixer::StreamRun {
    std::uint64_t timeline = 0;
    SampleTime start = 0;
    StereoPcm samples;
    std::unique_ptr<SoundDecoder> decoder;  // while the stream runs
    int lastFrame = 0;
    std::uint64_t lastStep = 0;
};

SoundMixer::SoundMixer(std::shared_ptr<const swf::Movie> movie, SampleTime end)
    : movie_(std::move(movie)), end_(end) {}

SoundMixer::~SoundMixer() = default;

void SoundMixer::Warn(const std::string& text) {
    if (warnings_.size() < kMaxWarnings &&
        std::find(warnings_.begin(), warnings_.end(), text) == warnings_.end())
        warnings_.push_back(text);
}

void SoundMixer::Step(SampleTime time, std::span<const swf::SoundFrameEntry> frames,
                      std::span<const swf::ScriptSoundEvent> scripts) {
    ++step_;
    for (const swf::SoundFrameEntry& entry : frames) {
        if (!entry.source || entry.frame < 0 ||
            entry.frame >= static_cast<int>(entry.source->frames.size()))
            continue;
        const swf::Frame& frame = entry.source->frames[static_cast<std::size_t>(entry.frame)];
        for (const swf::StartSound& start : frame.startSounds) StartEvent(time, start);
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
    auto it = decoded_.find(sound.id);
    if (it != decoded_.end()) return it->second;
    std::vector<std::string> problems;
    auto pcm = std::make_shared<StereoPcm>(DecodeEventSound(sound, &problems));
    for (const std::string& p : problems) Warn(p);
    const auto frames = static_cast<std::int64_t>(pcm->size() / 2);
    if (decodedFrames_ + frames > kMaxDecodedTotal) {
        Warn("sound " + std::to_string(sound.id) + " left silent: the movie's sounds are too long");
        pcm = std::make_shared<StereoPcm>();
    }
    decodedFrames_ += static_cast<std::int64_t>(pcm->size() / 2);
    decoded_.emplace(sound.id, pcm);
    return pcm;
}

void SoundMixer::StartEvent(SampleTime time, const swf::StartSound& start) {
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
    if (info.syncStop) {
        for (Voice& v : voices_)
            if (playing(v)) v.end = time;
        return;
    }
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
    v.info = &info;
    v.start = time;
    v.in = in;
    v.length = out - in;
    const std::int64_t loops = std::max<std::int64_t>(info.loopCount, 1);
    v.end = time + std::min(loops * v.length, end_ - time);
    voices_.push_back(std::move(v));
}

void SoundMixer::StartScripted(SampleTime time, const swf::ScriptSoundEvent& e) {
    swf::StartSound start;
    start.soundId = e.soundId;
    if (e.offsetMs > 0)
        start.info.inPoint =
            static_cast<std::uint32_t>(std::min(e.offsetMs * kOutputRate / 1000.0, 4e9));
    start.info.loopCount = static_cast<std::uint16_t>(std::clamp(e.loops, 1, 65535));
    const std::size_t before = voices_.size();
    StartEvent(time, start);
    if (voices_.size() == before) return;
    Voice& v = voices_.back();
    v.ownInfo = std::make_shared<const swf::SoundInfo>(start.info);
    v.info = v.ownInfo.get();
    v.owner = e.owner;
    v.scripted = true;
    // the clip's volume, and the movie's over every clip's
    auto level = [](std::int32_t percent) { return std::clamp(percent, -1000, 1000) / 100.0; };
    double volume = level(e.transform.volume);
    if (e.owner) volume *= level(e.movieTransform.volume);
    v.ll = volume * level(e.transform.ll);
    v.lr = volume * level(e.transform.lr);
    v.rr = volume * level(e.transform.rr);
    v.rl = volume * level(e.transform.rl);
}

void SoundMixer::StopScripted(SampleTime time, const swf::ScriptSoundEvent& e) {
    for (Voice& v : voices_) {
        if (v.start > time || time >= v.end) continue;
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
            seek = static_cast<std::int16_t>(data[2] | (data[3] << 8));
            data = data.subspan(4);
        }
    }
    if (!run) {
        if (time >= end_) return;
        auto fresh = std::make_unique<StreamRun>();
        fresh->timeline = entry.timeline;
        fresh->start = time;
        fresh->decoder = std::make_unique<SoundDecoder>(head.stream);
        if (mp3) fresh->decoder->Skip(seek);
        run = fresh.get();
        runs_.push_back(std::move(fresh));
        activeRuns_[entry.timeline] = run;
    }
    run->lastFrame = entry.frame;
    run->lastStep = step_;
    if (run->decoder && run->start + static_cast<SampleTime>(run->samples.size() / 2) < end_)
        run->decoder->Decode(data, run->samples);
}

void SoundMixer::Finish() {
    for (auto& [timeline, run] : activeRuns_) FinishRun(*run);
    activeRuns_.clear();
}

void SoundMixer::Forget(SampleTime before) {
    std::erase_if(voices_, [&](const Voice& v) { return v.end <= before; });
    for (const auto& run : runs_) {
        const SampleTime drop = std::min<SampleTime>(
            before - run->start, static_cast<SampleTime>(run->samples.size() / 2));
        if (drop <= 0) continue;
        run->samples.erase(run->samples.begin(),
                           run->samples.begin() + static_cast<std::ptrdiff_t>(drop * 2));
        run->start += drop;
    }
    // A run still decoding stays: its timeline may go on to its next block.
    std::erase_if(runs_, [](const std::unique_ptr<StreamRun>& run) {
        return !run->decoder && run->samples.empty();
    });
}

void SoundMixer::FinishRun(StreamRun& run) {
    if (!run.decoder) return;
    run.decoder->Finish(run.samples);
    for (const std::string& w : run.decoder->Warnings()) Warn("stream sound: " + w);
    run.decoder.reset();
    const auto room = static_cast<std::size_t>(std::max<SampleTime>(end_ - run.start, 0)) * 2;
    if (run.samples.size() > room) run.samples.resize(room);
    run.samples.shrink_to_fit();
}

SampleTime SoundMixer::FirstPlaysEnd() const {
    SampleTime end = 0;
    for (const Voice& v : voices_) end = std::max(end, std::min(v.end, v.start + v.length));
    for (const auto& run : runs_)
        end = std::max(end, run->start + static_cast<SampleTime>(run->samples.size() / 2));
    return end;
}

StereoPcm SoundMixer::Render(SampleTime from, SampleTime count) const {
    if (count <= 0) return {};
    std::vector<std::int32_t> mix(static_cast<std::size_t>(count) * 2, 0);
    const SampleTime to = from + count;
    for (const Voice& v : voices_) {
        const SampleTime a = std::max(from, v.start);
        const SampleTime b = std::min(to, v.end);
        const StereoPcm& pcm = *v.pcm;
        const auto& env = v.info->envelope;
        for (SampleTime t = a; t < b; ++t) {
            const std::int64_t k = t - v.start;
            const auto at = static_cast<std::size_t>(v.in + k % v.length) * 2;
            std::int64_t left = pcm[at];
            std::int64_t right = pcm[at + 1];
            if (!env.empty()) {
                std::int64_t levelLeft = 0, levelRight = 0;
                EnvelopeAt(env, k, levelLeft, levelRight);
                left = left * levelLeft / 32768;
                right = right * levelRight / 32768;
            }
            if (v.scripted) {
                const double l = static_cast<double>(left), r = static_cast<double>(right);
                left = std::llround(v.ll * l + v.lr * r);
                right = std::llround(v.rr * r + v.rl * l);
            }
            const auto o = static_cast<std::size_t>(t - from) * 2;
            mix[o] += static_cast<std::int32_t>(left);
            mix[o + 1] += static_cast<std::int32_t>(right);
        }
    }
    for (const auto& run : runs_) {
        const SampleTime a = std::max(from, run->start);
        const SampleTime b =
            std::min(to, run->start + static_cast<SampleTime>(run->samples.size() / 2));
        for (SampleTime t = a; t < b; ++t) {
            const auto at = static_cast<std::size_t>(t - run->start) * 2;
            const auto o = static_cast<std::size_t>(t - from) * 2;
            mix[o] += run->samples[at];
            mix[o + 1] += run->samples[at + 1];
        }
    }
    StereoPcm out(mix.size());
    std::transform(mix.begin(), mix.end(), out.begin(), [](std::int32_t v) { return Clamp16(v); });
    return out;
}

}  // namespace fw::sound
