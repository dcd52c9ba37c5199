// FILTERLIST records of PlaceObject3 and DefineButton2.
#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

struct BlurFields {
    double blurX = 0, blurY = 0;
};

// Two blur sizes, x then y, shared by every filter kind that blurs.
BlurFields ReadBlur(ByteReader& r) {
    BlurFields b;
    b.blurX = r.Fixed16();
    b.blurY = r.Fixed16();
    return b;
}

// DropShadow and Glow end with inner, knockout, composite-source and five bits of passes.
template <class F>
void ReadShadowFlags(ByteReader& r, F& f) {
    // Bits from the top: 0x80 inner, 0x40 knockout, 0x20 composite source, and the low five bits
    // passes, so 0x9F gives inner with 31 passes.
    const std::uint8_t flags = r.U8();
    f.inner = (flags & 0x80) != 0;
    f.knockout = (flags & 0x40) != 0;
    f.compositeSource = (flags & 0x20) != 0;
    f.passes = flags & 0x1F;
}

// Bevels and gradient filters: inner, knockout, (always set) composite source, on top, and
// four bits of passes.
template <class F>
void ReadBevelFlags(ByteReader& r, F& f) {
    // Bit 0x20 is passed over without being stored, and passes take only the low four bits, so
    // 0x9F gives inner, on top and 15 passes.
    const std::uint8_t flags = r.U8();
    f.inner = (flags & 0x80) != 0;
    f.knockout = (flags & 0x40) != 0;
    f.onTop = (flags & 0x10) != 0;
    f.passes = flags & 0x0F;
}

template <class F>
F ReadGradientFilter(ByteReader& r, ParseContext& ctx) {
    F f;
    // All stop colours come before all ratios, so three stops read three RGBA values and then
    // three bytes. The budget is charged before the stops are allocated.
    const unsigned count = r.U8();
    ctx.Charge(count * sizeof(GradientFilterStop));
    f.stops.resize(count);
    for (GradientFilterStop& s : f.stops) s.color = r.ReadRgba();
    for (GradientFilterStop& s : f.stops) s.ratio = r.U8();
    const BlurFields b = ReadBlur(r);
    f.blurX = b.blurX;
    f.blurY = b.blurY;
    f.angle = r.Fixed16();
    f.distance = r.Fixed16();
    f.strength = r.Fixed8();
    ReadBevelFlags(r, f);
    return f;
}

Filter ReadFilter(ByteReader& r, ParseContext& ctx) {
    // Ids 0..7 follow the order of the Filter variant's alternatives.
    const std::uint8_t id = r.U8();
    switch (id) {
    case 0: {
        DropShadowFilter f;
        f.color = r.ReadRgba();
        const BlurFields b = ReadBlur(r);
        f.blurX = b.blurX;
        f.blurY = b.blurY;
        f.angle = r.Fixed16();
        f.distance = r.Fixed16();
        f.strength = r.Fixed8();
        ReadShadowFlags(r, f);
        return f;
    }
    case 1: {
        BlurFilter f;
        const BlurFields b = ReadBlur(r);
        f.blurX = b.blurX;
        f.blurY = b.blurY;
        // Passes sit in the top five bits of the byte, and the low three are dropped.
        f.passes = r.U8() >> 3;
        return f;
    }
    case 2: {
        GlowFilter f;
        f.color = r.ReadRgba();
        const BlurFields b = ReadBlur(r);
        f.blurX = b.blurX;
        f.blurY = b.blurY;
        f.strength = r.Fixed8();
        ReadShadowFlags(r, f);
        return f;
    }
    case 3: {
        BevelFilter f;
        // Files store the highlight first, whatever the published field order says.
        f.highlightColor = r.ReadRgba();
        f.shadowColor = r.ReadRgba();
        const BlurFields b = ReadBlur(r);
        f.blurX = b.blurX;
        f.blurY = b.blurY;
        f.angle = r.Fixed16();
        f.distance = r.Fixed16();
        f.strength = r.Fixed8();
        ReadBevelFlags(r, f);
        return f;
    }
    case 4:
        return ReadGradientFilter<GradientGlowFilter>(r, ctx);
    case 5: {
        ConvolutionFilter f;
        f.columns = r.U8();
        f.rows = r.U8();
        f.divisor = r.F32();
        f.bias = r.F32();
        // Columns times rows is at most 255 × 255 = 65025 values, and the budget is charged before
        // the matrix is reserved.
        const std::size_t count = static_cast<std::size_t>(f.columns) * f.rows;
        ctx.Charge(count * sizeof(float));
        f.matrix.reserve(count);
        for (std::size_t i = 0; i < count; ++i) f.matrix.push_back(r.F32());
        f.defaultColor = r.ReadRgba();
        // Bit 0x02 sets clamp and bit 0x01 sets preserve alpha; other bits are ignored.
        const std::uint8_t flags = r.U8();
        f.clamp = (flags & 0x02) != 0;
        f.preserveAlpha = (flags & 0x01) != 0;
        return f;
    }
    case 6: {
        ColorMatrixFilter f;
        // Twenty floats fill the four rows of five in order.
        for (float& v : f.m) v = r.F32();
        return f;
    }
    case 7:
        return ReadGradientFilter<GradientBevelFilter>(r, ctx);
    default:
        // An unknown filter's size cannot be known, so reading stops by throwing instead of
        // guessing where the next record starts.
        throw SwfError("unknown filter " + std::to_string(id));
    }
}

}  // namespace

// Filters are appended to out, up to 255 from the count byte, and the budget is charged one
// Filter's size before each one is read.
void ReadFilters(ByteReader& r, ParseContext& ctx, FilterList& out) {
    const unsigned count = r.U8();
    for (unsigned i = 0; i < count; ++i) {
        ctx.Charge(sizeof(Filter));
        out.push_back(ReadFilter(r, ctx));
    }
}

}  // namespace fw::swf
