/*
 * Decodes an SWF bitmap character into a QImage. Raw pixel arrays are copied row by row into a
 * premultiplied ARGB32 image, and JPEG, PNG and GIF data go through Qt's image reader on an
 * in-memory buffer. For encoded data, the pixel limit is checked against the size in the header
 * before any pixels are decoded. A JPEG that carries a separate alpha plane has it merged by
 * ApplyAlphaPlane after decoding. Every failure gives a null QImage.
 */
#include "flash/bitmap_decode.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace fw {

namespace {

QImage ReadEncoded(const std::vector<std::uint8_t>& bytes, const char* format) {
    // fromRawData wraps the vector's bytes without copying them, so `bytes` must outlive the
    // buffer and the reader, which it does within this call.
    QByteArray array = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The size comes from the header alone. An invalid size skips the limit test and leaves the
    // rest to read(). Both sides are widened to 64 bits so that 65535 × 65535 cannot overflow.
    const QSize size = reader.size();
    if (size.isValid() &&
        static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) >
            swf::kMaxBitmapPixels)
        return {};
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Images with alpha become premultiplied ARGB32 and the rest become RGB32.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

}  // namespace

QImage ApplyAlphaPlane(const QImage& image, const std::vector<std::uint8_t>& alpha) {
    if (image.isNull()) return {};
    const std::size_t w = static_cast<std::size_t>(image.width());
    const std::size_t h = static_cast<std::size_t>(image.height());
    // A plane of 99 bytes for a 10×10 image fails this test, and the image comes back as decoded.
    if (alpha.size() != w * h) return image;
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (std::size_t y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(static_cast<int>(y)));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(static_cast<int>(y)));
        const std::uint8_t* a = alpha.data() + y * w;
        // Clamping each colour to its alpha keeps the data valid premultiplied ARGB: a red of 200
        // under alpha 128 is stored as 128.
        for (std::size_t x = 0; x < w; ++x)
            dst[x] = qRgba(std::min<int>(qRed(in[x]), a[x]), std::min<int>(qGreen(in[x]), a[x]),
                           std::min<int>(qBlue(in[x]), a[x]), a[x]);
    }
    return out;
}

QImage DecodeBitmap(const swf::Bitmap& bitmap) {
    switch (bitmap.format) {
    case swf::Bitmap::Format::Pixels: {
        const std::uint64_t count = std::uint64_t{bitmap.width} * bitmap.height;
        // The count is taken in 64 bits so that a huge header cannot wrap below the limit. A pixel
        // vector of any other length is refused rather than read short or past its end.
        if (bitmap.width == 0 || bitmap.height == 0 || count > swf::kMaxBitmapPixels ||
            bitmap.pixels.size() != count)
            return {};
        QImage out(static_cast<int>(bitmap.width), static_cast<int>(bitmap.height),
                   QImage::Format_ARGB32_Premultiplied);
        if (out.isNull()) return {};
        for (std::uint32_t y = 0; y < bitmap.height; ++y)
            std::copy_n(bitmap.pixels.data() + std::size_t{y} * bitmap.width, bitmap.width,
                        reinterpret_cast<std::uint32_t*>(out.scanLine(static_cast<int>(y))));
        return out;
    }
    case swf::Bitmap::Format::Jpeg: {
        QImage image = ReadEncoded(bitmap.encoded, "jpeg");
        // Without an alpha plane, the JPEG stays in the RGB32 form that ReadEncoded gives it.
        return bitmap.alpha.empty() ? image : ApplyAlphaPlane(image, bitmap.alpha);
    }
    case swf::Bitmap::Format::Png:
        return ReadEncoded(bitmap.encoded, "png");
    case swf::Bitmap::Format::Gif:
        return ReadEncoded(bitmap.encoded, "gif");
    // An invalid bitmap falls through to the null image below.
    case swf::Bitmap::Format::Invalid:
        break;
    }
    return {};
}

}  // namespace fw
