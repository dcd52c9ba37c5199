/*
 * Builds colour transforms from integer terms, composes them parent over child, and applies them
 * to single colours or whole images. Image application works on straight 0..255 values: each
 * premultiplied pixel is divided back by its alpha, transformed and clamped per channel, then
 * multiplied by the new alpha again.
 */
#include "flash/render_color.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {
// Floors before clamping, so 255.9 gives 255, 12.7 gives 12 and -0.5 floors to -1 and clamps to 0.
int Clamp255(double v) {
    return static_cast<int>(std::clamp(std::floor(v), 0.0, 255.0));
}
}  // namespace

RenderColorTransform RenderColorTransform::FromTerms(const std::array<int, 4>& mult256,
                                                     const std::array<int, 4>& add) {
    RenderColorTransform t;
    for (std::size_t i = 0; i < 4; ++i) {
        // Multipliers arrive in 256ths: 256 becomes 1.0 and 128 becomes 0.5; additions are taken
        // as they are.
        t.mult[i] = mult256[i] / 256.0;
        t.add[i] = add[i];
    }
    return t;
}

bool RenderColorTransform::IsIdentity() const {
    return mult == std::array<double, 4>{1.0, 1.0, 1.0, 1.0} && add == std::array<double, 4>{};
}

bool RenderColorTransform::IsAlphaOnly() const {
    return mult[0] == 1.0 && mult[1] == 1.0 && mult[2] == 1.0 && add == std::array<double, 4>{};
}

RenderColorTransform RenderColorTransform::Compose(const RenderColorTransform& child) const {
    RenderColorTransform r;
    for (std::size_t i = 0; i < 4; ++i) {
        // Applying the child first and then this gives c * (m * cm) + (a + m * ca), with nothing
        // clamped between. Example: this with mult 0.5 and add 10 over a child with mult 2 and add
        // 20 gives mult 1.0 and add 20.
        r.mult[i] = mult[i] * child.mult[i];
        r.add[i] = add[i] + mult[i] * child.add[i];
    }
    return r;
}

QColor RenderColorTransform::Apply(const QColor& color) const {
    if (IsIdentity()) return color;
    const double c[4] = {double(color.red()), double(color.green()), double(color.blue()),
                         double(color.alpha())};
    int out[4];
    for (std::size_t i = 0; i < 4; ++i) out[i] = Clamp255(c[i] * mult[i] + add[i]);
    return QColor(out[0], out[1], out[2], out[3]);
}

QImage RenderColorTransform::Apply(const QImage& image) const {
    if (IsIdentity() || image.isNull()) return image;
    QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    // Lookup tables per channel for the colour part; alpha depends only on alpha.
    int alphaMap[256];
    // Alpha takes only 256 possible inputs, so it is computed once per value instead of per pixel.
    for (int a = 0; a < 256; ++a) alphaMap[a] = Clamp255(a * mult[3] + add[3]);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Also keeps the division below from dividing by zero.
            if (a == 0) {
                dst[x] = 0;
                continue;
            }
            // Undoes the premultiplication: red 64 at alpha 128 becomes 127.5.
            const double r = qRed(in[x]) * 255.0 / a, g = qGreen(in[x]) * 255.0 / a,
                         b = qBlue(in[x]) * 255.0 / a;
            const int na = alphaMap[a];
            const int nr = Clamp255(r * mult[0] + add[0]);
            const int ng = Clamp255(g * mult[1] + add[1]);
            const int nb = Clamp255(b * mult[2] + add[2]);
            // Premultiplies by the new alpha with integer division, which truncates: 200 at alpha
            // 128 stores 100.
            dst[x] = qRgba(nr * na / 255, ng * na / 255, nb * na / 255, na);
        }
    }
    return out;
}

}  // namespace fw
