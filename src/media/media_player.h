#pragma once

#include "media/player_mode.h"
#include "media/video_playback.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace fw {

class VideoSurface;

// The video player of the AVI page: opens a file named by FileName, decodes it with FFmpeg and draws
// its current picture stretched into the display rectangle of the Display widget.
//
// Time unit: milliseconds. Position, Length and SetPosition all count milliseconds from the start of
// the video, so a track bar can use them unchanged.
//
// The player plays at the video's own rate by the wall clock, or, with SetExternalClock(true), only
// as far as AdvanceBy moves it, which makes playback deterministic and as fast as decoding allows.
// Every call and every signal belongs to the user-interface thread.
// The playing is VideoPlayback's; the player shows it and reports it by signals.
class TMediaPlayer : public QObject {
    Q_OBJECT

public:
    explicit TMediaPlayer(QObject* parent = nullptr);
    ~TMediaPlayer() override;

    QString FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    // The widget the video is drawn into; the picture is a child widget placed at DisplayRect.
    QWidget* Display() const { return display_; }
    void SetDisplay(QWidget* display);
    // On: Play at the end of the video starts again from its beginning.
    bool AutoRewind() const { return playback_.AutoRewind(); }
    void SetAutoRewind(bool on) { playback_.SetAutoRewind(on); }

    // Closes a video already open, then opens FileName: the first picture is shown at the video's own
    // size, the position is 0 and the mode ModeStopped. Throws MediaError naming the file and the
    // reason when it cannot be opened; the player is then closed.
    void Open();
    // Releases the video; the mode becomes ModeNotReady and the picture leaves the display.
    void Close();
    // Plays from the current position, from the start when the position is the length (AutoRewind).
    void Play() { playback_.Play(); }
    // Halts at the current position; the mode becomes ModeStopped.
    void Stop() { playback_.Stop(); }
    // Halts while playing, keeping the position; does nothing otherwise.
    void Pause() { playback_.Pause(); }
    // Moves to `ms` (clamped to 0..Length) and shows the picture due there; the mode stays as it was.
    // Length is the length the file's headers give, shortened to one picture past the last one when
    // playing or seeking finds the pictures end earlier (a damaged or truncated file).
    void SetPosition(int ms) { playback_.SetPosition(ms); }
    int Position() const { return playback_.Position(); }
    int Length() const { return playback_.Length(); }
    PlayerMode Mode() const { return playback_.Mode(); }
    // Stretches the video into `rect` of the display widget (left, top, width, height); ignored while
    // no video is open.
    void SetDisplayRect(const QRect& rect);
    // The rectangle the video is drawn into; empty while no video is open.
    QRect DisplayRect() const { return displayRect_; }

    // With the outside clock on, time passes for the player only through AdvanceBy.
    void SetExternalClock(bool on) { playback_.SetExternalClock(on); }
    bool ExternalClock() const { return playback_.ExternalClock(); }
    // Moves a playing video on by `ms`, decoding and presenting exactly the pictures due in that time.
    // Returns how many pictures were presented; does nothing unless playing.
    int AdvanceBy(int ms) { return playback_.AdvanceBy(ms); }

    // The picture shown now (null while no video is open), the video's frame size and frame rate.
    QImage CurrentFrame() const { return playback_.CurrentFrame(); }
    QSize FrameSize() const { return playback_.FrameSize(); }
    double FrameRate() const { return playback_.FrameRate(); }

    // True while the open video has sound that plays.
    bool HasSound() const { return playback_.HasSound(); }
    // Sends the sound to `sink` instead of the audio device (null: silent).
    void SetAudioSink(std::unique_ptr<audio::AudioSink> sink) {
        playback_.SetAudioSink(std::move(sink));
    }

signals:
    void ModeChanged(fw::PlayerMode mode);
    // A new picture is shown; `positionMs` is the position at that moment.
    void FramePresented(int positionMs);

private:
    void ShowPicture();
    void EnsureSurface();

    QString fileName_;
    QPointer<QWidget> display_;
    QPointer<VideoSurface> surface_;
    QRect displayRect_;
    VideoPlayback playback_;
};

}  // namespace fw
