#include "preview/frame_image.h"

#include "app/bridge/bitmap_image.h"

namespace fw {

QImage FrameToImage(const TBitmap& bitmap, TColor keyColor) {
    QImage image = BitmapToImage(bitmap);
    if (image.isNull()) return image;
    // Every format the bridge gives is opaque, so ARGB32 starts fully opaque.
    image.convertTo(QImage::Format_ARGB32);

    if (keyColor != clNone) {
        const TColor key = ColorToRGB(keyColor);
        // The same colour as QImage's 0xAARRGGBB, without alpha.
        const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFFu;
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((row[x] & 0xFFFFFFu) == keyRgb) row[x] = 0;
            }
        }
    }
    return image;
}

}  // namespace fw
