#include "cli/png_folder_sink.h"

#include "app/bridge/bitmap_image.h"
#include "cli/frame_sink.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <stdexcept>

namespace fw::cli {

namespace {
// 96 dots per inch.
constexpr int kDotsPerMeter = 3780;
}  // namespace

PngFolderSink::PngFolderSink(const ConvertOptions& options)
    : folder_(options.output, OutputShape::Folder) {}

void PngFolderSink::Append(const TBitmap& captured, const FrameSettings& settings) {
    TBitmap frame;
    frame.CopyFrom(&captured);
    ApplyDepthItem(frame, GifDepthItems(), settings.depthIndex);
    // Opaque RGB32 whatever the depth, so every frame is written as a true-colour PNG.
    QImage picture = BitmapToImage(frame).convertToFormat(QImage::Format_RGB32);
    if (const DepthItem* item = ItemAt(GifDepthItems(), settings.depthIndex);
        item && item->grayscale)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    // A new image takes its resolution from the screen, or a fixed one where the application has
    // none: the frames say 96 dots per inch (Qt's offscreen screen) whatever the conversion ran in.
    picture.setDotsPerMeterX(kDotsPerMeter);
    picture.setDotsPerMeterY(kDotsPerMeter);
    char name[32];
    std::snprintf(name, sizeof name, "frame%05d.png", count_++);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode frame " + std::to_string(count_ - 1) + " of \"" +
                                 folder_.Target().string() + "\"");
    folder_.WriteMember(name, png.constData(), static_cast<std::size_t>(png.size()));
}

std::uintmax_t PngFolderSink::Commit() {
    return folder_.Commit();
}

}  // namespace fw::cli
