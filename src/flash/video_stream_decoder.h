#pragma once
// Pictures of an embedded SWF video stream, decoded with FFmpeg. A request for a frame number
// decodes only what it needs: nothing for the frame shown last, one packet for the next one, and
// from the nearest key frame otherwise (a seek). Damaged packets are skipped: the picture before
// them stays.

#include <QImage>

#include <cstdint>
#include <memory>

#include "flash/swf/video.h"

namespace fw {

class VideoStreamDecoder {
public:
    // `stream` must outlive the decoder (it belongs to the movie).
    explicit VideoStreamDecoder(const swf::VideoStream& stream);
    ~VideoStreamDecoder();
    VideoStreamDecoder(const VideoStreamDecoder&) = delete;
    VideoStreamDecoder& operator=(const VideoStreamDecoder&) = delete;

    // The picture of frame `frame` (from 0): the last packet at or before it that decodes, cut to
    // the stream's width and height where the codec codes whole macroblocks. Format_RGB32, or
    // Format_ARGB32_Premultiplied for VP6 with alpha; null when no picture is there to show
    // (no packet yet, no decoder, nothing decodable).
    QImage Picture(std::uint16_t frame);

    // Packets sent to the decoder so far (how much seeking cost).
    std::uint64_t PacketsDecoded() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fw
