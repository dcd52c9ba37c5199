#pragma once
// The sound output both players share. It plays a SoundSource while its player plays, pauses and
// stops with it and starts again where a seek lands.
//
// With the audio device the sound clock leads: the device takes samples as it plays them, the
// output keeps it filled a little ahead, and the player asks Clock() for its position so that the
// picture follows the sound. With any other sink (tests) or with the player on its outside clock,
// the player's clock leads and AdvanceTo hands over exactly the samples of the time it moved.
// Without a device the sound is dropped and the player keeps its own clock: silent, never an error.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/audio_sink.h"

namespace fw::audio {

class AudioOutput : public QObject {
public:
    explicit AudioOutput(QObject* parent = nullptr);
    ~AudioOutput() override;

    // Replaces the device by `sink` (null: silent); the device is then never opened.
    void SetSink(std::unique_ptr<AudioSink> sink);
    // What is played; not owned, null for nothing. Stops the output.
    void SetSource(SoundSource* source);
    // On: the player runs on its outside clock, so a device is left silent (the picture does not
    // run in real time) while other sinks get exactly the time the player moves.
    void SetExternalClock(bool on);

    // Starts playing from sample frame `at` (a seek while playing starts again there).
    void Play(std::int64_t at);
    void Pause();
    void Resume();
    void Stop();
    bool Playing() const { return state_ == State::Playing; }

    // The player moved to sample frame `to`: a sink other than a device gets the samples up to it.
    void AdvanceTo(std::int64_t to);
    // Fills the device up to what it takes and the source knows (also run by the output's timer).
    void Pump();
    // The sample frame the device is playing now, while the device plays; nothing otherwise, and
    // the player then keeps its own clock.
    std::optional<std::int64_t> Clock() const;

    // The next sample frame to be handed over.
    std::int64_t Position() const { return position_; }

private:
    enum class State { Stopped, Playing, Paused };
    bool DeviceLeads() const;
    void Deliver(std::int64_t frames);

    std::unique_ptr<AudioSink> sink_;
    bool sinkGiven_ = false;
    bool deviceTried_ = false;
    bool external_ = false;
    SoundSource* source_ = nullptr;
    State state_ = State::Stopped;
    std::int64_t base_ = 0;              // sample frame of the device's first sample since Play
    std::int64_t position_ = 0;          // next sample frame to render
    std::vector<std::int16_t> pending_;  // rendered, not yet taken by the device
    QTimer timer_;
};

}  // namespace fw::audio
