#include "preview/FrameImage.h"

#include <cstring>

namespace fw {

QImage FrameToImage(const TBitmap& bitmap, TColor keyColor)
{
    if (bitmap.IsEmpty())
        return {};
    // The device format is blue, green, red, 0xFF per pixel: ARGB32's own bytes, fully opaque.
    // The copy shares the pixels, so a bitmap already in that format is not converted.
    TBitmap device;
    device.CopyFrom(&bitmap);
    device.ConvertToDeviceFormat();

    const TBitmap& pixels = device;
    QImage image(pixels.Width(), pixels.Height(), QImage::Format_ARGB32);
    const auto rowBytes = static_cast<size_t>(pixels.Width()) * 4;
    for (int y = 0; y < pixels.Height(); ++y)
        std::memcpy(image.scanLine(y), pixels.ScanLine(y), rowBytes);

    if (keyColor != clNone) {
        const TColor key = ColorToRGB(keyColor);
        // The same colour as QImage's 0xAARRGGBB, without alpha.
        const QRgb keyRgb = qRgb(static_cast<int>(key & 0xFF), static_cast<int>((key >> 8) & 0xFF),
                                 static_cast<int>((key >> 16) & 0xFF)) & 0xFFFFFFu;
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((row[x] & 0xFFFFFFu) == keyRgb)
                    row[x] = 0;
            }
        }
    }
    return image;
}

}  // namespace fw
