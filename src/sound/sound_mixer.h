#pragma once
// The movie's own sound in movie time: event sounds placed at the time of the step that started
// them (in and out points, loops, envelopes, the stop and no-multiple flags) and stream sound
// laid down block after block from the step that started the stream. Fed the player's steps as
// they happen, it renders any stretch of the mix afterwards.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "flash/swf/movie.h"
#include "flash/swf/player.h"
#include "flash/swf/script_sounds.h"
#include "sound/sound_decoder.h"

namespace fw::sound {

// Movie time in sample frames at kOutputRate.
using SampleTime = std::int64_t;

SampleTime MsToSamples(double ms);

class SoundMixer {
public:
    // Nothing at or after `end` is kept, which bounds the memory a movie can make us use.
    SoundMixer(std::shared_ptr<const swf::Movie> movie, SampleTime end);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // One step of the player at `time` (its loading, a tick, or a jump between ticks) with the
    // frames with sound it entered and the sounds its scripts started and stopped (after the
    // frames' own). Steps come in order of time.
    void Step(SampleTime time, std::span<const swf::SoundFrameEntry> frames,
              std::span<const swf::ScriptSoundEvent> scripts = {});
    // The player's last step at `time`, with the sound transforms its scripts hold: from `time`
    // on, every sound playing is heard through its clip's transform as it is now.
    void Step(SampleTime time, const swf::Player& player);
    // Ends the running streams (the end of a recording): the decoders give what they hold.
    void Finish();
    // Lets go of the sound before `before`, which will not be rendered again (a movie playing
    // live), so memory stays bounded however long it plays.
    void Forget(SampleTime before);
    // The mix of [from, from + count): interleaved stereo, silence where nothing plays.
    StereoPcm Render(SampleTime from, SampleTime count) const;
    // Where the sounds started so far have played once through (a looping sound counts one
    // play, a stopped one ends where it stopped) and the streams have ended; 0 when none.
    SampleTime FirstPlaysEnd() const;
    // True while nothing was started.
    bool Silent() const { return voices_.empty() && runs_.empty(); }
    // Sounds that could not be decoded or started (bounded).
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    struct Voice;
    struct StreamRun;
    using Pcm = std::shared_ptr<const StereoPcm>;
    // Gains from a time on, in order of time; unity before the first.
    using GainChanges = std::vector<std::pair<SampleTime, swf::SoundGains>>;

    void StartEvent(SampleTime time, const swf::StartSound& start, std::uint64_t owner);
    void StartScripted(SampleTime time, const swf::ScriptSoundEvent& e);
    void StopScripted(SampleTime time, const swf::ScriptSoundEvent& e);
    void FeedStream(SampleTime time, const swf::SoundFrameEntry& entry,
                    const swf::SoundStreamHead& head, const swf::SoundStreamBlock& block);
    void FinishRun(StreamRun& run);
    Pcm Decoded(const swf::Sound& sound);
    void Warn(const std::string& text);
    void ChangeGains(GainChanges& changes, SampleTime time, const swf::SoundGains& gains);

    std::shared_ptr<const swf::Movie> movie_;
    SampleTime end_;
    std::uint64_t step_ = 0;
    std::vector<Voice> voices_;
    std::vector<std::unique_ptr<StreamRun>> runs_;
    std::map<std::uint64_t, StreamRun*> activeRuns_;  // by timeline serial
    std::unordered_map<std::uint16_t, Pcm> decoded_;
    std::int64_t decodedFrames_ = 0;
    std::uint64_t gainsRevision_ = 0;
    std::size_t gainChanges_ = 0;
    std::vector<std::string> warnings_;
};

}  // namespace fw::sound
