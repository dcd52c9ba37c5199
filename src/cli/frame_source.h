#pragma once
// A source played by a virtual clock: time passes for it only when the converter advances it, so
// a conversion runs as fast as the machine allows and gives the same pictures every run.

#include "cli/convert_options.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw::cli {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Length of one source frame in milliseconds (for points given as frames).
    virtual double FrameIntervalMs() const = 0;
    // Where the source ends when played through, in milliseconds.
    virtual long long LengthMs() const = 0;
    // The source's own size: a video's display size (its pixels made square), a movie's stage.
    virtual QSize NaturalSize() const = 0;
    // What the reader had to leave out of a damaged file, one line each.
    virtual std::vector<std::string> Warnings() const { return {}; }
    // True for a damaged file of which nothing that shows or runs could be read.
    virtual bool NothingRead() const { return false; }
    // Starts playing at `ms` of source time.
    virtual void PlayFrom(long long ms) = 0;
    virtual void Advance(int ms) = 0;
    virtual bool Playing() const = 0;
    // True for a source that plays on until stopped (a movie whose main timeline has one frame and
    // animates in its sprites): its length says nothing about where its animation ends.
    virtual bool Endless() const { return false; }
    // The picture shown now, drawn into an opaque image of `size` (stretched to it).
    virtual QImage Picture(QSize size) = 0;
    // From now on follows the sound the source starts, keeping none from `endMs` of source time
    // on. A source without a sound of its own ignores this.
    virtual void RecordSound(long long endMs) { (void)endMs; }
    // Where the followed sounds have played once through, in source time; 0 without any.
    virtual long long SoundEndMs() const { return 0; }
    // The followed sound over [fromMs, fromMs + ms) of source time as 44.1 kHz stereo 16-bit
    // samples; empty when the source started no sound.
    virtual std::vector<std::int16_t> RecordedSound(long long fromMs, long long ms) {
        (void)fromMs;
        (void)ms;
        return {};
    }
};

// Opens the file; throws std::runtime_error with the reason when it cannot be played.
std::unique_ptr<FrameSource> OpenSource(SourceKind kind, const std::string& path);

}  // namespace fw::cli
