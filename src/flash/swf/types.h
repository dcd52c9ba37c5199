#pragma once
// Basic value types of SWF files: colours, rectangles, matrices and colour transforms.
// Coordinates are twips (1/20 pixel), y grows downward.
#include <cstdint>

namespace fw::swf {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Rectangle in twips; the stage is xMin..xMax by yMin..yMax.
struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::int32_t Width() const { return xMax - xMin; }
    std::int32_t Height() const { return yMax - yMin; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Affine matrix mapping x' = scaleX*x + rotateSkew1*y + translateX,
//                       y' = rotateSkew0*x + scaleY*y + translateY.
// Qt: QTransform(scaleX, rotateSkew0, rotateSkew1, scaleY, translateX, translateY).
struct Matrix {
    double scaleX = 1.0, rotateSkew0 = 0.0, rotateSkew1 = 0.0, scaleY = 1.0;
    double translateX = 0.0, translateY = 0.0;  // twips

    bool IsIdentity() const;
    void Map(double x, double y, double& outX, double& outY) const;
    // parent * child: the child's matrix is applied first.
    static Matrix Compose(const Matrix& parent, const Matrix& child);
    // Element-wise interpolation (morph shapes), t in 0..1.
    static Matrix Lerp(const Matrix& a, const Matrix& b, double t);
    friend bool operator==(const Matrix&, const Matrix&) = default;
};

// Colour transform on non-premultiplied channels: c' = clamp(c * mult / 256 + add, 0, 255).
// Multipliers are 8.8 fixed point (256 = 1.0); add terms are plain integers.
struct ColorTransform {
    std::int32_t redMult = 256, greenMult = 256, blueMult = 256, alphaMult = 256;
    std::int32_t redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;

    bool IsIdentity() const;
    // True when only alpha is scaled (renderers can use plain opacity then).
    bool IsAlphaOnly() const;
    Rgba Apply(Rgba c) const;
    // The child's transform applied first, then the parent's, without intermediate clamping.
    // Terms are saturated to keep deep nesting from overflowing.
    static ColorTransform Compose(const ColorTransform& parent, const ColorTransform& child);
    friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

}  // namespace fw::swf
