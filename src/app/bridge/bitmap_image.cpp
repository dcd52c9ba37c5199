/*
 * Converts between TBitmap and QImage. BitmapToImage copies each row into a QImage of the matching
 * format; it expands 4-bit rows to one byte per pixel and turns the palette into a colour table.
 * BitmapPaintTarget wraps a Device or Bits32 bitmap's own pixels without copying. ImageToBitmap
 * goes the other way through RGB32 and makes every pixel opaque.
 */
#include "app/bridge/bitmap_image.h"

#include <cstring>

namespace fw {

namespace {

// Each palette entry becomes an opaque qRgb; no alpha is taken from the palette.
QList<QRgb> ColorTable(const std::vector<RGBQuad>& palette) {
    QList<QRgb> table;
    table.reserve(static_cast<qsizetype>(palette.size()));
    for (const RGBQuad& entry : palette) table.append(qRgb(entry.red, entry.green, entry.blue));
    return table;
}

// Copies rows of `rowBytes` each; the image's own rows may be longer (QImage pads to 4 bytes too,
// but never shorter than the bitmap's).
QImage CopyRows(const TBitmap& bitmap, QImage::Format format, qsizetype rowBytes) {
    QImage image(bitmap.Width(), bitmap.Height(), format);
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(y), static_cast<size_t>(rowBytes));
    return image;
}

// The high nibble is the left pixel: x = 4 reads in[2] >> 4, and x = 5 reads in[2] & 0x0F.
QImage ExpandNibbles(const TBitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_Indexed8);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* in = bitmap.ScanLine(y);
        uchar* out = image.scanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            out[x] = (x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4);
    }
    return image;
}

}  // namespace

QImage BitmapToImage(const TBitmap& bitmap) {
    if (bitmap.IsEmpty()) return {};
    const qsizetype w = bitmap.Width();
    QImage image;
    switch (bitmap.GetPixelDepth()) {
    case PixelDepth::Device:
    case PixelDepth::Bits32:
        // Bytes copied per row for w = 10: 40 at 32 bits, 30 at 24, 20 at 15 or 16, 10 at 8, and
        // (10 + 7) / 8 = 2 at 1 bit.
        image = CopyRows(bitmap, QImage::Format_RGB32, w * 4);
        break;
    case PixelDepth::Bits24:
        image = CopyRows(bitmap, QImage::Format_BGR888, w * 3);
        break;
    case PixelDepth::Bits16:
        image = CopyRows(bitmap, QImage::Format_RGB16, w * 2);
        break;
    case PixelDepth::Bits15:
        image = CopyRows(bitmap, QImage::Format_RGB555, w * 2);
        break;
    case PixelDepth::Bits8:
        image = CopyRows(bitmap, QImage::Format_Indexed8, w);
        image.setColorTable(ColorTable(bitmap.Palette()));
        break;
    case PixelDepth::Bits4:
        image = ExpandNibbles(bitmap);
        image.setColorTable(ColorTable(bitmap.Palette()));
        break;
    case PixelDepth::Bits1:
        image = CopyRows(bitmap, QImage::Format_Mono, (w + 7) / 8);
        image.setColorTable(ColorTable(bitmap.Palette()));
        break;
    // A Custom depth has no matching format here, so it gives a null image.
    case PixelDepth::Custom:
        return {};
    }
    return image;
}

QImage BitmapPaintTarget(TBitmap& bitmap) {
    const PixelDepth depth = bitmap.GetPixelDepth();
    if (bitmap.IsEmpty() || (depth != PixelDepth::Device && depth != PixelDepth::Bits32)) return {};
    // The bitmap's own row stride is passed, so padded rows line up with the image's.
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_RGB32);
}

std::unique_ptr<TBitmap> ImageToBitmap(const QImage& image) {
    if (image.isNull()) return std::make_unique<TBitmap>();
    // Any input format is first brought to RGB32, so every row can be copied 4 bytes per pixel.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width(), height = rgb.height();
    auto bitmap = std::make_unique<TBitmap>(width, height, PixelDepth::Device);
    for (int y = 0; y < height; ++y) {
        const uchar* in = rgb.constScanLine(y);
        uint8_t* out = bitmap->ScanLine(y);
        std::memcpy(out, in, static_cast<size_t>(width) * 4);
        // Byte 3 of each RGB32 pixel is overwritten with 0xFF, so the bitmap is opaque whatever
        // alpha the image had.
        for (int x = 0; x < width; ++x) out[x * 4 + 3] = 0xFF;
    }
    return bitmap;
}

}  // namespace fw
