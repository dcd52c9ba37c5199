#pragma once
// Per-channel arithmetic on premultiplied ARGB32 pixels shared by the filter passes.
#include <QRgb>

#include <algorithm>
#include <cstdint>

#include "flash/swf/types.h"

namespace fw::filter_pixel {

inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Every channel of `p` times f / 255.
inline QRgb Scale(QRgb p, std::uint32_t f) {
    return qRgba(static_cast<int>(Mul255(static_cast<std::uint32_t>(qRed(p)), f)),
                 static_cast<int>(Mul255(static_cast<std::uint32_t>(qGreen(p)), f)),
                 static_cast<int>(Mul255(static_cast<std::uint32_t>(qBlue(p)), f)),
                 static_cast<int>(Mul255(static_cast<std::uint32_t>(qAlpha(p)), f)));
}

// Channel sums, saturating.
inline QRgb Add(QRgb a, QRgb b) {
    return qRgba(std::min(255, qRed(a) + qRed(b)), std::min(255, qGreen(a) + qGreen(b)),
                 std::min(255, qBlue(a) + qBlue(b)), std::min(255, qAlpha(a) + qAlpha(b)));
}

// A straight colour at `alpha` (0..255, on top of its own), premultiplied.
inline QRgb Premultiplied(swf::Rgba c, std::uint32_t alpha) {
    return qRgba(static_cast<int>(Mul255(c.r, alpha)), static_cast<int>(Mul255(c.g, alpha)),
                 static_cast<int>(Mul255(c.b, alpha)), static_cast<int>(alpha));
}

}  // namespace fw::filter_pixel
