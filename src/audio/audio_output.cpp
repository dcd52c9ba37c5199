/*
 * Plays a SoundSource through an AudioSink in step with a player. Play, Pause, Resume and Stop
 * drive a three-state machine. While the device leads, a precise timer runs Pump, which first
 * retries leftover samples and then renders what the device has room for, and Clock reports base_
 * plus the device's played count. Otherwise the player calls AdvanceTo with its own position.
 * Changing the sink or source, or switching the clock mode, stops the output first, so buffered
 * sound never outlives the change.
 */
#include "audio/audio_output.h"

#include "audio/device_sink.h"

#include <algorithm>
#include <vector>

namespace fw::audio {

namespace {
// How often the device is topped up: well inside its buffer.
constexpr int kPumpMs = 15;
// Samples rendered per piece, so a long advance never needs a long buffer.
constexpr std::int64_t kChunkFrames = 4096;
}  // namespace

AudioOutput::AudioOutput(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kPumpMs);
    connect(&timer_, &QTimer::timeout, this, &AudioOutput::Pump);
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::SetSink(std::unique_ptr<AudioSink> sink) {
    Stop();
    sink_ = std::move(sink);
    sinkGiven_ = true;
}

void AudioOutput::SetSource(SoundSource* source) {
    Stop();
    source_ = source;
}

void AudioOutput::SetExternalClock(bool on) {
    if (on == external_) return;
    const bool playing = state_ == State::Playing;
    // Kept before Stop so that switching clocks while playing resumes at the same frame.
    const std::int64_t at = position_;
    Stop();
    external_ = on;
    if (playing) Play(at);
}

bool AudioOutput::DeviceLeads() const {
    return sink_ && sink_->Live() && !external_;
}

void AudioOutput::Play(std::int64_t at) {
    if (!source_) return;
    // The device is looked for once, at the first sound played on the player's own clock, so a
    // player that only records never touches it.
    if (!sink_ && !sinkGiven_ && !deviceTried_ && !external_) {
        deviceTried_ = true;
        sink_ = OpenDeviceSink();
    }
    timer_.stop();
    // Drops buffered sound and restarts the played count at 0, so Clock (base_ plus PlayedFrames)
    // matches the new start frame.
    if (sink_) sink_->Reset();
    pending_.clear();
    state_ = State::Playing;
    base_ = at;
    position_ = at;
    if (DeviceLeads()) {
        sink_->Resume();
        Pump();
        timer_.start();
    }
}

void AudioOutput::Pause() {
    if (state_ != State::Playing) return;
    timer_.stop();
    if (DeviceLeads()) sink_->Suspend();
    state_ = State::Paused;
}

void AudioOutput::Resume() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    if (DeviceLeads()) {
        sink_->Resume();
        Pump();
        timer_.start();
    }
}

void AudioOutput::Stop() {
    timer_.stop();
    if (sink_ && state_ != State::Stopped) sink_->Reset();
    pending_.clear();
    state_ = State::Stopped;
}

void AudioOutput::AdvanceTo(std::int64_t to) {
    if (state_ != State::Playing || DeviceLeads() || to <= position_) return;
    if (sink_ && !sink_->Live() && source_) {
        Deliver(to - position_);
    } else {
        // There is no sink, or a device is present while the player runs on its outside clock:
        // nothing is rendered, the sound is dropped and only the position moves.
        position_ = to;
    }
}

void AudioOutput::Pump() {
    if (state_ != State::Playing || !DeviceLeads() || !source_) return;
    if (!pending_.empty()) {
        const std::int64_t took = sink_->Write(pending_);
        pending_.erase(pending_.begin(),
                       pending_.begin() + static_cast<std::ptrdiff_t>(took * kChannels));
        if (!pending_.empty()) return;
    }
    const std::int64_t known = source_->KnownUntil();
    // Never renders past KnownUntil, since later sound may still change: 3000 free frames with the
    // source known 1000 frames ahead gives 1000.
    const std::int64_t frames = std::min(sink_->FreeFrames(), known - position_);
    if (frames > 0) Deliver(frames);
}

void AudioOutput::Deliver(std::int64_t frames) {
    std::vector<std::int16_t> buffer;
    while (frames > 0) {
        const std::int64_t n = std::min(frames, kChunkFrames);
        buffer.assign(static_cast<std::size_t>(n * kChannels), 0);
        source_->Render(position_, buffer);
        const std::int64_t took = sink_->Write(buffer);
        position_ += n;
        frames -= n;
        // What a full device did not take waits for the next pump; other sinks take all.
        if (sink_->Live() && took < n) {
            pending_.assign(buffer.begin() + static_cast<std::ptrdiff_t>(took * kChannels),
                            buffer.end());
            break;
        }
    }
}

std::optional<std::int64_t> AudioOutput::Clock() const {
    if (state_ == State::Stopped || !DeviceLeads()) return std::nullopt;
    return base_ + sink_->PlayedFrames();
}

}  // namespace fw::audio
