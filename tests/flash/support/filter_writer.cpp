// FILTERLIST encoding of the test writer.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "tests/flash/support/swf_writer.h"

namespace fw::swftest {

using namespace fw::swf;

namespace {

// Signed 16.16 fixed point: the value times 65536, rounded, passed through int32 so that negatives
// keep their two's-complement bits; 1.5 becomes 98304. The value must fit in int32 after scaling.
void Fixed16(BitWriter& w, double v) {
    w.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536.0))));
}

// Signed 8.8 fixed point in 16 bits: 2.0 becomes 512, and -1.0 becomes 0xFF00.
void Fixed8(BitWriter& w, double v) {
    w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 256.0))));
}

// Writes the float's IEEE bit pattern as is, not its value converted to an integer.
void Float(BitWriter& w, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    w.U32(bits);
}

// Flag byte: bit 7 inner, bit 6 knockout, bit 5 compositeSource, and the low 5 bits passes, masked
// to 0..31.
template <class F>
void ShadowFlags(BitWriter& w, const F& f) {
    w.U8(static_cast<std::uint8_t>((f.inner ? 0x80 : 0) | (f.knockout ? 0x40 : 0) |
                                   (f.compositeSource ? 0x20 : 0) | (f.passes & 0x1F)));
}

// Same layout as ShadowFlags, except that bit 5 is always set, bit 4 is onTop, and passes gets
// only the low 4 bits (0..15).
template <class F>
void BevelFlags(BitWriter& w, const F& f) {
    w.U8(static_cast<std::uint8_t>((f.inner ? 0x80 : 0) | (f.knockout ? 0x40 : 0) | 0x20 |
                                   (f.onTop ? 0x10 : 0) | (f.passes & 0x0F)));
}

// After the one-byte stop count come all stop colours, then all stop ratios, as two separate runs
// rather than colour/ratio pairs. The blur, angle, distance, strength and flags then follow in the
// same order as for a bevel.
void Gradient(BitWriter& w, const GradientFilter& f) {
    w.U8(static_cast<std::uint8_t>(f.stops.size()));
    for (const GradientFilterStop& s : f.stops) w.PutRgba(s.color);
    for (const GradientFilterStop& s : f.stops) w.U8(s.ratio);
    Fixed16(w, f.blurX);
    Fixed16(w, f.blurY);
    Fixed16(w, f.angle);
    Fixed16(w, f.distance);
    Fixed8(w, f.strength);
    BevelFlags(w, f);
}

}  // namespace

// Writes a one-byte filter count, then for each filter a one-byte id taken from its alternative
// index in the Filter variant, then its body. The order of the variant's alternatives therefore
// fixes the ids written.
void BitWriter::PutFilters(const FilterList& filters) {
    U8(static_cast<std::uint8_t>(filters.size()));
    for (const Filter& filter : filters) {
        U8(static_cast<std::uint8_t>(filter.index()));
        std::visit(
            [this](const auto& f) {
                using T = std::decay_t<decltype(f)>;
                BitWriter& w = *this;
                if constexpr (std::is_same_v<T, DropShadowFilter>) {
                    w.PutRgba(f.color);
                    Fixed16(w, f.blurX);
                    Fixed16(w, f.blurY);
                    Fixed16(w, f.angle);
                    Fixed16(w, f.distance);
                    Fixed8(w, f.strength);
                    ShadowFlags(w, f);
                } else if constexpr (std::is_same_v<T, BlurFilter>) {
                    Fixed16(w, f.blurX);
                    Fixed16(w, f.blurY);
                    // passes goes in the top 5 bits; the low 3 bits stay zero.
                    w.U8(static_cast<std::uint8_t>((f.passes & 0x1F) << 3));
                } else if constexpr (std::is_same_v<T, GlowFilter>) {
                    w.PutRgba(f.color);
                    Fixed16(w, f.blurX);
                    Fixed16(w, f.blurY);
                    Fixed8(w, f.strength);
                    ShadowFlags(w, f);
                } else if constexpr (std::is_same_v<T, BevelFilter>) {
                    w.PutRgba(f.highlightColor);
                    w.PutRgba(f.shadowColor);
                    Fixed16(w, f.blurX);
                    Fixed16(w, f.blurY);
                    Fixed16(w, f.angle);
                    Fixed16(w, f.distance);
                    Fixed8(w, f.strength);
                    BevelFlags(w, f);
                } else if constexpr (std::is_base_of_v<GradientFilter, T>) {
                    Gradient(w, f);
                } else if constexpr (std::is_same_v<T, ConvolutionFilter>) {
                    w.U8(static_cast<std::uint8_t>(f.columns));
                    w.U8(static_cast<std::uint8_t>(f.rows));
                    Float(w, f.divisor);
                    Float(w, f.bias);
                    // Only the matrix values are written here, in stored order; the reader gets
                    // the count from columns and rows, so matrix must hold columns*rows values.
                    for (float v : f.matrix) Float(w, v);
                    w.PutRgba(f.defaultColor);
                    w.U8(static_cast<std::uint8_t>((f.clamp ? 0x02 : 0) |
                                                   (f.preserveAlpha ? 0x01 : 0)));
                } else {
                    // Any alternative not matched above is written as its m values, one float
                    // each.
                    for (float v : f.m) Float(w, v);
                }
            },
            filter);
    }
}

}  // namespace fw::swftest
