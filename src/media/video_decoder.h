#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace fw {

// One decoded picture and the time it is due, in milliseconds from the start of the video.
struct DecodedFrame {
    std::int64_t timeMs = 0;
    QImage image;  // Format_RGB32
};

// Reads the first video stream of a file with FFmpeg and hands out its pictures in display order.
// Damaged data is skipped where the decoder can go on; the stream then simply ends early.
class VideoDecoder {
public:
    // Throws MediaError naming the file and FFmpeg's reason when the file has no decodable video.
    explicit VideoDecoder(const std::string& path);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    QSize FrameSize() const { return size_; }
    double FrameRate() const { return frameRate_; }
    // Whole length of the video in milliseconds: from its start to the end of its last picture.
    std::int64_t LengthMs() const { return lengthMs_; }
    // How long one picture stays, from the frame rate, rounded up to whole milliseconds.
    std::int64_t FrameDurationMs() const { return frameDurationMs_; }

    // The next picture, or nothing at the end of the stream (or where damage ends it).
    std::optional<DecodedFrame> Next();

    // Positions the stream so that next() returns the picture shown at timeMs (the last one due at or
    // before it), followed by the ones after it.
    void Seek(std::int64_t timeMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QSize size_;
    double frameRate_ = 0;
    std::int64_t lengthMs_ = 0;
    std::int64_t frameDurationMs_ = 40;
};

}  // namespace fw
