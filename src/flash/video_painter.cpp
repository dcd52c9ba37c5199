#include "flash/video_painter.h"

namespace fw {

namespace {
// Decoders (each with its picture cache) of streams drawn so far; damaged files could hold
// thousands of streams, so past this many they are all let go and made again as needed.
constexpr std::size_t kMaxDecoders = 32;
}  // namespace

QImage VideoPictures::PictureFor(const swf::VideoStream& stream, std::uint16_t ratio) {
    auto it = decoders_.find(&stream);
    if (it == decoders_.end()) {
        if (decoders_.size() >= kMaxDecoders) decoders_.clear();
        it = decoders_.emplace(&stream, std::make_unique<VideoStreamDecoder>(stream)).first;
    }
    return it->second->Picture(stream.FrameForRatio(ratio));
}

bool VideoSmoothing(const swf::VideoStream& stream, std::uint8_t swfVersion) {
    // Older players smoothed at high quality only the pictures that do not move.
    return swfVersion >= 8 ? stream.smoothing : stream.numFrames == 1;
}

QRectF VideoBounds(const swf::VideoStream& stream) {
    return QRectF(0, 0, stream.width * 20.0, stream.height * 20.0);
}

void PaintVideo(QPainter& painter, const QImage& picture, const swf::VideoStream& stream,
                const RenderColorTransform& cx, bool coverage, bool smooth) {
    if (picture.isNull()) return;
    // A stream without a size shows its pictures at their own.
    const QRectF bounds = stream.width > 0 && stream.height > 0
                              ? VideoBounds(stream)
                              : QRectF(0, 0, picture.width() * 20.0, picture.height() * 20.0);
    if (coverage) {
        painter.fillRect(bounds, Qt::white);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(bounds, cx.IsIdentity() ? picture : cx.Apply(picture));
    painter.restore();
}

}  // namespace fw
