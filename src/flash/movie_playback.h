#pragma once
// MoviePlayback: a loaded movie with its player, renderer, sound and clock, without any widget.
// The Flash control shows one; the converter drives one by its outside clock and draws its frames
// into images, so it needs no widgets at all.

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

#include "audio/audio_output.h"
#include "flash/movie_renderer.h"
#include "flash/movie_sound_source.h"
#include "flash/swf/player.h"

namespace fw {

class MoviePlayback {
public:
    MoviePlayback();
    ~MoviePlayback();
    // The timer and the observers refer to this object.
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // Path of the loaded movie; empty when none is loaded.
    QString Movie() const { return moviePath_; }
    // The movie as read (stage, warnings of damaged tags), or null without one.
    const swf::Movie* MovieData() const { return player_ ? &player_->GetMovie() : nullptr; }
    // Loads the movie at `path`, or unloads with an empty path. A file that cannot be played leaves
    // no movie loaded and raises swf::SwfError with the reason.
    void SetMovie(const QString& path);

    int TotalFrames() const;  // frames of the main timeline; 0 without a movie
    // The main timeline plays. A movie whose main timeline has a single frame animates in its
    // sprites: that timeline has no end to reach and nothing for its own stop() to halt, so such a
    // movie plays from its loading, or its Play, until Stop.
    bool Playing() const;
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);  // false: playback halts on the last frame instead of starting over

    void Play();
    void Stop();
    void Rewind();
    void GotoFrame(int frame);  // 0-based, clamped to the movie
    int CurrentFrame() const;   // 0-based

    // External clock: with it on, the internal timer is off and only AdvanceBy moves the movie.
    void SetExternalClock(bool on);
    bool ExternalClock() const { return externalClock_; }
    // Runs as many ticks as `ms` milliseconds of playback hold (the remainder carries over).
    void AdvanceBy(int ms);

    // Interval between ticks in milliseconds: the movie's rate, a rate of 0 treated as the cap.
    double TickIntervalMs() const;

    // The current frame drawn fitted into an opaque image of `size` (white without a movie).
    QImage RenderFrame(QSize size);

    // Sends the movie's sound to `sink` instead of the audio device (null: silent).
    void SetAudioSink(std::unique_ptr<audio::AudioSink> sink) { audio_.SetSink(std::move(sink)); }
    // True when the loaded movie has sound to play.
    bool HasSound() const { return sound_ != nullptr; }

    // The player of the loaded movie, or null.
    const swf::Player* GetPlayer() const { return player_.get(); }
    // Called after every step of the player (each tick and each jump) with the number of ticks
    // run since the movie was loaded, so that the sound of the frames it entered can be followed.
    void SetStepObserver(std::function<void(std::uint64_t ticks)> observer) {
        stepObserver_ = std::move(observer);
    }
    // Called whenever the picture may have changed (a step, a jump, a load or an unload).
    void SetChangeObserver(std::function<void()> observer) {
        changeObserver_ = std::move(observer);
    }

private:
    void Unload();
    void RunTicks(long long count);
    void OnTimer();
    bool TickBySound();
    void UpdateTimer();
    void Changed();

    QString moviePath_;
    std::unique_ptr<swf::Player> player_;
    std::unique_ptr<MovieRenderer> renderer_;
    std::unique_ptr<MovieSoundSource> sound_;
    audio::AudioOutput audio_;  // after sound_: it renders from it until it goes
    bool loop_ = true;
    bool singleFramePlaying_ = false;
    bool externalClock_ = false;
    double carryMs_ = 0.0;
    QTimer timer_;
    QElapsedTimer clock_;
    std::function<void(std::uint64_t)> stepObserver_;
    std::function<void()> changeObserver_;
};

}  // namespace fw
