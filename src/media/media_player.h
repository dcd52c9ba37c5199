#pragma once

#include "audio/audio_output.h"
#include "media/audio_decoder.h"
#include "media/player_mode.h"
#include "media/video_decoder.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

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
    bool AutoRewind() const { return autoRewind_; }
    void SetAutoRewind(bool on) { autoRewind_ = on; }

    // Closes a video already open, then opens FileName: the first picture is shown at the video's own
    // size, the position is 0 and the mode ModeStopped. Throws MediaError naming the file and the
    // reason when it cannot be opened; the player is then closed.
    void Open();
    // Releases the video; the mode becomes ModeNotReady and the picture leaves the display.
    void Close();
    // Plays from the current position, from the start when the position is the length (AutoRewind).
    void Play();
    // Halts at the current position; the mode becomes ModeStopped.
    void Stop();
    // Halts while playing, keeping the position; does nothing otherwise.
    void Pause();
    // Moves to `ms` (clamped to 0..Length) and shows the picture due there; the mode stays as it was.
    // Length is the length the file's headers give, shortened to one picture past the last one when
    // playing or seeking finds the pictures end earlier (a damaged or truncated file).
    void SetPosition(int ms);
    int Position() const;
    int Length() const;
    PlayerMode Mode() const { return mode_; }
    // Stretches the video into `rect` of the display widget (left, top, width, height); ignored while
    // no video is open.
    void SetDisplayRect(const QRect& rect);
    // The rectangle the video is drawn into; empty while no video is open.
    QRect DisplayRect() const { return displayRect_; }

    // With the outside clock on, time passes for the player only through AdvanceBy.
    void SetExternalClock(bool on);
    bool ExternalClock() const { return externalClock_; }
    // Moves a playing video on by `ms`, decoding and presenting exactly the pictures due in that time.
    // Returns how many pictures were presented; does nothing unless playing.
    int AdvanceBy(int ms);

    // The picture shown now (null while no video is open), the video's frame size and frame rate.
    QImage CurrentFrame() const { return current_; }
    QSize FrameSize() const;
    double FrameRate() const;

    // True while the open video has sound that plays.
    bool HasSound() const { return audioDecoder_ != nullptr; }
    // Sends the sound to `sink` instead of the audio device (null: silent).
    void SetAudioSink(std::unique_ptr<audio::AudioSink> sink) { audio_.SetSink(std::move(sink)); }

signals:
    void ModeChanged(fw::PlayerMode mode);
    // A new picture is shown; `positionMs` is the position at that moment.
    void FramePresented(int positionMs);

private:
    void RequireOpen(const char* operation) const;
    void SetMode(PlayerMode mode);
    void StartClock();
    void StopClock();
    void OnTick();
    int AdvanceTo(std::int64_t timeMs);
    void StartSound();
    void NoteEnd();
    void ShowPicture();
    void EnsureSurface();

    QString fileName_;
    QPointer<QWidget> display_;
    QPointer<VideoSurface> surface_;
    bool autoRewind_ = true;
    bool externalClock_ = false;

    std::unique_ptr<VideoDecoder> decoder_;
    std::unique_ptr<AudioDecoder> audioDecoder_;
    audio::AudioOutput audio_;
    std::optional<DecodedFrame> upcoming_;
    QImage current_;
    std::int64_t currentTimeMs_ = 0;  // due time of the picture shown
    std::int64_t endMs_ = 0;          // the length: from the headers, or where the pictures ran out
    std::int64_t position_ = 0;
    PlayerMode mode_ = PlayerMode::ModeNotReady;
    QRect displayRect_;

    QTimer timer_;
    QElapsedTimer clock_;
    std::int64_t clockBase_ = 0;
};

}  // namespace fw
