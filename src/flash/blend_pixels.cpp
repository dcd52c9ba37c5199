/*
 * Blends a layer into a destination image pixel by pixel for the Add, Subtract and Invert modes,
 * working on premultiplied ARGB32 words. BlendPixels clips the layer's rectangle to the
 * destination and passes each overlapping pair of pixels to Blend. Blend computes the source-over
 * alpha and the mode's colour channels, and clamps each channel to that alpha so the output stays
 * valid premultiplied data.
 */
#include "flash/blend_pixels.h"

#include <QRect>
#include <QRgb>

#include <algorithm>

namespace fw {

namespace {

// Rounded a·b/255 for byte values. Mul(255, 255): t = 65153 and t >> 8 = 254, so the result is
// (65153 + 254) >> 8 = 255. Mul(128, 255) gives 128.
int Mul(int a, int b) {
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

QRgb Blend(QRgb s, QRgb d, PixelBlend blend) {
    const int sa = qAlpha(s);
    // A fully transparent source pixel leaves the destination unchanged in every mode.
    if (sa == 0) return d;
    const int da = qAlpha(d);
    const int alpha = sa + Mul(da, 255 - sa);
    auto channel = [&](int sc, int dc) {
        switch (blend) {
        case PixelBlend::Add:
            return std::min(255, sc + dc);
        case PixelBlend::Subtract:
            return std::max(0, dc - sc);
        case PixelBlend::Invert:
            // S·(1 − D.a) + D·(1 − S.a) + S.a·D.a·(1 − Dc), with D.a·(1 − Dc) = D.a − D.
            return std::clamp(Mul(sc, 255 - da) + Mul(dc, 255 - sa) + Mul(sa, da - dc), 0, alpha);
        }
        // Any other enumerator value keeps the backdrop channel.
        return dc;
    };
    return qRgba(std::min(alpha, channel(qRed(s), qRed(d))),
                 std::min(alpha, channel(qGreen(s), qGreen(d))),
                 std::min(alpha, channel(qBlue(s), qBlue(d))), alpha);
}

}  // namespace

void BlendPixels(QImage& dest, QPoint at, const QImage& layer, PixelBlend blend) {
    // Any other destination format is left untouched, because the loop reads and writes raw QRgb
    // words.
    if (dest.format() != QImage::Format_ARGB32_Premultiplied &&
        dest.format() != QImage::Format_RGB32)
        return;
    const QRect area = QRect(at, layer.size()) & dest.rect();
    const bool opaque = dest.format() == QImage::Format_RGB32;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(dest.scanLine(y));
        // The clipped area keeps y - at.y() and x - at.x() inside the layer.
        const auto* in = reinterpret_cast<const QRgb*>(layer.constScanLine(y - at.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            // An RGB32 pixel's top byte is forced to 0xFF so that it blends as fully opaque.
            const QRgb d = opaque ? (out[x] | 0xFF000000u) : out[x];
            out[x] = Blend(in[x - at.x()], d, blend);
        }
    }
}

}  // namespace fw
