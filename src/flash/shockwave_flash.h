#pragma once
// TShockwaveFlash: the Flash control of the SWF pages. Loads a movie from a path, plays it at its
// own frame rate (or steps it by an outside clock), and draws its current frame fitted "show
// all" into the widget. The playing is MoviePlayback's; the control shows it.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "flash/movie_playback.h"

namespace fw {

class TShockwaveFlash : public QWidget {
    Q_OBJECT

public:
    explicit TShockwaveFlash(QWidget* parent = nullptr);
    ~TShockwaveFlash() override;

    // Path of the loaded movie; empty when none is loaded.
    QString Movie() const { return playback_.Movie(); }
    // The movie as read (stage, warnings of damaged tags), or null without one.
    const swf::Movie* MovieData() const { return playback_.MovieData(); }
    // Loads the movie at `path`, or unloads with an empty path. A file that cannot be played leaves
    // no movie loaded and raises swf::SwfError with the reason.
    void SetMovie(const QString& path) { playback_.SetMovie(path); }

    // Frames of the main timeline; 0 without a movie.
    int TotalFrames() const { return playback_.TotalFrames(); }
    // The main timeline plays. A movie whose main timeline has a single frame animates in its
    // sprites: that timeline has no end to reach and nothing for its own stop() to halt, so such a
    // movie plays from its loading, or its Play, until Stop or StopPlay.
    bool Playing() const { return playback_.Playing(); }
    bool Loop() const { return playback_.Loop(); }
    // False: playback halts on the last frame instead of starting over.
    void SetLoop(bool loop) { playback_.SetLoop(loop); }

    void Play() { playback_.Play(); }
    void Stop() { playback_.Stop(); }
    void Rewind() { playback_.Rewind(); }
    void StopPlay() { playback_.Stop(); }
    void GotoFrame(int frame) { playback_.GotoFrame(frame); }      // 0-based, clamped to the movie
    int CurrentFrame() const { return playback_.CurrentFrame(); }  // 0-based

    // External clock: with it on, the internal timer is off and only AdvanceBy moves the movie.
    void SetExternalClock(bool on) { playback_.SetExternalClock(on); }
    bool ExternalClock() const { return playback_.ExternalClock(); }
    // Runs as many ticks as `ms` milliseconds of playback hold (the remainder carries over).
    void AdvanceBy(int ms) { playback_.AdvanceBy(ms); }

    // Interval between ticks in milliseconds: the movie's rate, a rate of 0 treated as the cap.
    double TickIntervalMs() const { return playback_.TickIntervalMs(); }

    // The current frame drawn fitted into an opaque image of `size`.
    QImage RenderFrame(QSize size) { return playback_.RenderFrame(size); }

    QSize sizeHint() const override { return {423, 316}; }

    // Sends the movie's sound to `sink` instead of the audio device (null: silent).
    void SetAudioSink(std::unique_ptr<audio::AudioSink> sink) {
        playback_.SetAudioSink(std::move(sink));
    }
    // True when the loaded movie has sound to play.
    bool HasSound() const { return playback_.HasSound(); }

    // The player of the loaded movie, or null.
    const swf::Player* GetPlayer() const { return playback_.GetPlayer(); }
    // Called after every step of the player (each tick and each jump) with the number of ticks
    // run since the movie was loaded, so that the sound of the frames it entered can be followed.
    void SetStepObserver(std::function<void(std::uint64_t ticks)> observer) {
        playback_.SetStepObserver(std::move(observer));
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MoviePlayback playback_;
    QImage cache_;
    bool cacheValid_ = false;
};

}  // namespace fw
