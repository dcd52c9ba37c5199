#pragma once
// VideoPlayback: an open video with its decoder, sound and clock, without any widget. The AVI
// page's player shows one; the converter drives one by its outside clock and takes its pictures.

#include "audio/audio_output.h"
#include "media/audio_decoder.h"
#include "media/player_mode.h"
#include "media/video_decoder.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fw {

// Time unit: milliseconds. Position, Length and SetPosition all count milliseconds from the start
// of the video, so a track bar can use them unchanged.
//
// The video plays at its own rate by the wall clock, or, with SetExternalClock(true), only as far
// as AdvanceBy moves it, which makes playback deterministic and as fast as decoding allows. Every
// call belongs to the thread that runs its event loop.
class VideoPlayback {
public:
    VideoPlayback();
    ~VideoPlayback();
    // The timer and the observers refer to this object.
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    // On: Play at the end of the video starts again from its beginning.
    bool AutoRewind() const { return autoRewind_; }
    void SetAutoRewind(bool on) { autoRewind_ = on; }

    // Closes a video already open, then opens `fileName`: the first picture is current, the
    // position is 0 and the mode ModeStopped. Throws MediaError naming the file and the reason
    // when it cannot be opened; the playback is then closed.
    void Open(const std::string& fileName);
    // Releases the video; the mode becomes ModeNotReady.
    void Close();
    bool IsOpen() const { return decoder_ != nullptr; }
    // Plays from the current position, from the start when the position is the length
    // (AutoRewind).
    void Play();
    // Halts at the current position; the mode becomes ModeStopped.
    void Stop();
    // Halts while playing, keeping the position; does nothing otherwise.
    void Pause();
    // Moves to `ms` (clamped to 0..Length) and shows the picture due there; the mode stays as it
    // was. Length is the length the file's headers give, shortened to one picture past the last
    // one when playing or seeking finds the pictures end earlier (a damaged or truncated file).
    void SetPosition(int ms);
    int Position() const;
    int Length() const;
    PlayerMode Mode() const { return mode_; }

    // With the outside clock on, time passes for the video only through AdvanceBy.
    void SetExternalClock(bool on);
    bool ExternalClock() const { return externalClock_; }
    // Moves a playing video on by `ms`, decoding and presenting exactly the pictures due in that
    // time. Returns how many pictures were presented; does nothing unless playing.
    int AdvanceBy(int ms);

    // The picture shown now (null while no video is open), the video's frame size and frame rate.
    const QImage& CurrentFrame() const { return current_; }
    QSize FrameSize() const;
    double FrameRate() const;

    // True while the open video has sound that plays.
    bool HasSound() const { return audioDecoder_ != nullptr; }
    // Sends the sound to `sink` instead of the audio device (null: silent).
    void SetAudioSink(std::unique_ptr<audio::AudioSink> sink) { audio_.SetSink(std::move(sink)); }

    // Called when the mode changes, with the new mode.
    void SetModeObserver(std::function<void(PlayerMode)> observer) {
        modeObserver_ = std::move(observer);
    }
    // Called when new pictures were presented (once for all of one step), with the position then.
    void SetPictureObserver(std::function<void(int positionMs)> observer) {
        pictureObserver_ = std::move(observer);
    }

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

    QTimer timer_;
    QElapsedTimer clock_;
    std::int64_t clockBase_ = 0;

    std::function<void(PlayerMode)> modeObserver_;
    std::function<void(int)> pictureObserver_;
};

}  // namespace fw
