/*
 * Implements the arithmetic of the SWF value types: mapping points through a matrix, composing
 * parent and child matrices, interpolating them for morphs, and applying or composing colour
 * transforms. Compose(p, c) followed by Map gives the same point as mapping through c and then
 * through p. Composed colour terms are saturated to ±2^24, so deep nesting stays within int32;
 * Apply clamps each channel to 0..255 only at the end.
 */
#include "flash/swf/types.h"

#include <algorithm>
#include <cstdint>

namespace fw::swf {

bool Matrix::IsIdentity() const {
    return scaleX == 1.0 && rotateSkew0 == 0.0 && rotateSkew1 == 0.0 && scaleY == 1.0 &&
           translateX == 0.0 && translateY == 0.0;
}

void Matrix::Map(double x, double y, double& outX, double& outY) const {
    outX = scaleX * x + rotateSkew1 * y + translateX;
    outY = rotateSkew0 * x + scaleY * y + translateY;
}

// Example: a parent translating by (100, 0) and a child scaling x by 2 give scaleX 2 and
// translateX 100, so (10, 0) goes to (20, 0) by the child and then to (120, 0).
Matrix Matrix::Compose(const Matrix& p, const Matrix& c) {
    Matrix m;
    m.scaleX = p.scaleX * c.scaleX + p.rotateSkew1 * c.rotateSkew0;
    m.rotateSkew0 = p.rotateSkew0 * c.scaleX + p.scaleY * c.rotateSkew0;
    m.rotateSkew1 = p.scaleX * c.rotateSkew1 + p.rotateSkew1 * c.scaleY;
    m.scaleY = p.rotateSkew0 * c.rotateSkew1 + p.scaleY * c.scaleY;
    m.translateX = p.scaleX * c.translateX + p.rotateSkew1 * c.translateY + p.translateX;
    m.translateY = p.rotateSkew0 * c.translateX + p.scaleY * c.translateY + p.translateY;
    return m;
}

Matrix Matrix::Lerp(const Matrix& a, const Matrix& b, double t) {
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    Matrix m;
    m.scaleX = mix(a.scaleX, b.scaleX);
    m.rotateSkew0 = mix(a.rotateSkew0, b.rotateSkew0);
    m.rotateSkew1 = mix(a.rotateSkew1, b.rotateSkew1);
    m.scaleY = mix(a.scaleY, b.scaleY);
    m.translateX = mix(a.translateX, b.translateX);
    m.translateY = mix(a.translateY, b.translateY);
    return m;
}

bool ColorTransform::IsIdentity() const {
    return IsAlphaOnly() && alphaMult == 256;
}

bool ColorTransform::IsAlphaOnly() const {
    return redMult == 256 && greenMult == 256 && blueMult == 256 && redAdd == 0 && greenAdd == 0 &&
           blueAdd == 0 && alphaAdd == 0;
}

namespace {

// The 64-bit product cannot overflow for any int32 terms, and the division truncates toward zero.
// Example: c 200, mult 128, add 10 gives 110; c 100 with mult -256 gives -100, which clamps to 0.
std::uint8_t Channel(std::uint8_t c, std::int32_t mult, std::int32_t add) {
    const std::int64_t v = (std::int64_t{c} * mult) / 256 + add;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// Terms beyond this range behave like it for 8-bit colours; saturating keeps nesting finite.
constexpr std::int64_t kTermLimit = 1 << 24;

// The limit is 1 << 24 = 16777216, so a saturated term times 255 still fits in int64 when it is
// applied.
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kTermLimit, kTermLimit));
}

}  // namespace

Rgba ColorTransform::Apply(Rgba c) const {
    return {Channel(c.r, redMult, redAdd), Channel(c.g, greenMult, greenAdd),
            Channel(c.b, blueMult, blueAdd), Channel(c.a, alphaMult, alphaAdd)};
}

// Expanding parent(child(c)) gives c*cm*pm/65536 + pm*ca/256 + pa. Example: parent mult 128 over
// child mult 256 and add 100 gives mult 128 and add 50.
ColorTransform ColorTransform::Compose(const ColorTransform& p, const ColorTransform& c) {
    auto mult = [](std::int32_t pm, std::int32_t cm) {
        return Saturate(std::int64_t{pm} * cm / 256);
    };
    auto add = [](std::int32_t pm, std::int32_t pa, std::int32_t ca) {
        return Saturate(std::int64_t{pa} + std::int64_t{pm} * ca / 256);
    };
    ColorTransform r;
    r.redMult = mult(p.redMult, c.redMult);
    r.greenMult = mult(p.greenMult, c.greenMult);
    r.blueMult = mult(p.blueMult, c.blueMult);
    r.alphaMult = mult(p.alphaMult, c.alphaMult);
    r.redAdd = add(p.redMult, p.redAdd, c.redAdd);
    r.greenAdd = add(p.greenMult, p.greenAdd, c.greenAdd);
    r.blueAdd = add(p.blueMult, p.blueAdd, c.blueAdd);
    r.alphaAdd = add(p.alphaMult, p.alphaAdd, c.alphaAdd);
    return r;
}

}  // namespace fw::swf
