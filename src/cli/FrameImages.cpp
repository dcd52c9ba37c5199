/*
 * Converts between QImage pictures and TBitmap bitmaps one row at a time. A picture is first made
 * RGB32 and its rows are copied straight into a Device bitmap. A bitmap comes back as RGB32 by
 * copying rows when its depth is Device or Bits32, and by reading each pixel's colour for any
 * other depth.
 */
#include "cli/FrameImages.h"

#include <cstring>

namespace fw::cli {

std::unique_ptr<TBitmap> PictureToBitmap(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    auto bitmap = std::make_unique<TBitmap>(rgb.width(), rgb.height(), PixelDepth::Device);
    const auto rowBytes = static_cast<size_t>(rgb.width()) * 4;
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bitmap->ScanLine(y), rgb.constScanLine(y), rowBytes);
    return bitmap;
}

QImage BitmapToPicture(const TBitmap& bitmap)
{
    QImage picture(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    const PixelDepth depth = bitmap.GetPixelDepth();
    if (depth == PixelDepth::Device || depth == PixelDepth::Bits32) {
        const auto rowBytes = static_cast<size_t>(bitmap.Width()) * 4;
        for (int y = 0; y < bitmap.Height(); ++y) {
            std::memcpy(picture.scanLine(y), bitmap.ScanLine(y), rowBytes);
            // Format_RGB32 expects each pixel as 0xffRRGGBB, so the copied fourth byte is forced
            // to 0xFF whatever the bitmap held there.
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < bitmap.Width(); ++x)
                row[x] |= 0xFF000000u;
        }
        return picture;
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor color = bitmap.GetPixel(x, y);
            row[x] = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
        }
    }
    return picture;
}

}  // namespace fw::cli
