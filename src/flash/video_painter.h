#pragma once
// Embedded video on the stage: one decoder per stream, shared by the stream's instances, and the
// picture drawn into the character's bounds.

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "flash/render_color.h"
#include "flash/swf/video.h"
#include "flash/video_stream_decoder.h"

namespace fw {

class VideoPictures {
public:
    // The picture an instance of `stream` placed with `ratio` shows; null for none.
    QImage PictureFor(const swf::VideoStream& stream, std::uint16_t ratio);

private:
    std::unordered_map<const swf::VideoStream*, std::unique_ptr<VideoStreamDecoder>> decoders_;
};

// Whether the picture is smoothed when drawn at another size than its own.
bool VideoSmoothing(const swf::VideoStream& stream, std::uint8_t swfVersion);

// The character's extent in twips: width x height pixels of 20 twips.
QRectF VideoBounds(const swf::VideoStream& stream);

// Paints `picture` filling the stream's bounds; the painter's world transform maps the
// character's twips to the device. With `coverage` only the covered area is painted, in white.
void PaintVideo(QPainter& painter, const QImage& picture, const swf::VideoStream& stream,
                const RenderColorTransform& cx, bool coverage, bool smooth);

}  // namespace fw
