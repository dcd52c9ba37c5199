#pragma once
// Colour transforms as the renderer applies them: composed down the display tree without
// intermediate clamping, applied at the leaves to colours, gradient stops and bitmap pixels.

#include <QColor>
#include <QImage>

#include <array>

namespace fw {

struct RenderColorTransform {
    // Per channel R, G, B, A: c' = c * mult + add, on non-premultiplied 0..255 values.
    std::array<double, 4> mult{1.0, 1.0, 1.0, 1.0};
    std::array<double, 4> add{0.0, 0.0, 0.0, 0.0};

    static RenderColorTransform FromTerms(const std::array<int, 4>& mult256,
                                          const std::array<int, 4>& add);

    bool IsIdentity() const;
    // Only the alpha multiplier differs from identity: drawable with painter opacity.
    bool IsAlphaOnly() const;
    // This transform applied after (outside of) `child`.
    RenderColorTransform Compose(const RenderColorTransform& child) const;

    QColor Apply(const QColor& color) const;
    // Premultiplied image in, premultiplied image out; fully transparent pixels stay transparent.
    QImage Apply(const QImage& image) const;

    bool operator==(const RenderColorTransform&) const = default;
};

}  // namespace fw
