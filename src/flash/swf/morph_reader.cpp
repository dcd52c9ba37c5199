// DefineMorphShape and DefineMorphShape2.
#include <algorithm>

#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

// Every field comes as a start and an end value. The cast to FillType happens only after the
// switch has accepted the type byte, so an unknown byte throws SwfError first.
MorphFillStyle ReadMorphFill(ByteReader& r, ParseContext& ctx) {
    MorphFillStyle f;
    const std::uint8_t type = r.U8();
    switch (type) {
    case 0x00:
        f.startColor = r.ReadRgba();
        f.endColor = r.ReadRgba();
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        f.startMatrix = r.ReadMatrix();
        f.endMatrix = r.ReadMatrix();
        // One byte packs spread (top two bits), interpolation (next two) and stop count (low
        // four). For example, 0x52 gives spread 1, interpolation 1 (linear RGB) and 2 stops.
        const std::uint8_t b = r.U8();
        const unsigned spread = b >> 6;
        // The spread value 3 has no mode and falls back to Pad.
        f.spread = spread <= 2 ? static_cast<SpreadMode>(spread) : SpreadMode::Pad;
        f.interpolation =
            ((b >> 4) & 3) == 1 ? InterpolationMode::LinearRgb : InterpolationMode::Normal;
        const unsigned count = b & 0x0F;
        // Charged before any stop is read, so an exhausted budget throws before the vector grows.
        // The 4-bit mask caps count at 15.
        ctx.Charge(count * sizeof(MorphGradientStop));
        for (unsigned i = 0; i < count; ++i) {
            MorphGradientStop s;
            // Per stop, the order in the file is start ratio, start color, end ratio, end color.
            s.startRatio = r.U8();
            s.startColor = r.ReadRgba();
            s.endRatio = r.U8();
            s.endColor = r.ReadRgba();
            f.stops.push_back(s);
        }
        if (type == 0x13) {
            // Only type 0x13 carries focal points, each clamped into -1..1; the other types keep
            // 0.
            f.startFocalPoint = std::clamp(r.Fixed8(), -1.0, 1.0);
            f.endFocalPoint = std::clamp(r.Fixed8(), -1.0, 1.0);
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.bitmapId = r.U16();
        f.startMatrix = r.ReadMatrix();
        f.endMatrix = r.ReadMatrix();
        break;
    default:
        throw SwfError("unknown morph fill style type " + std::to_string(type));
    }
    f.type = static_cast<FillType>(type);
    return f;
}

// A byte of 0xFF means the real count follows as a U16, so counts up to 254 take one byte.
std::size_t ReadCount(ByteReader& r) {
    std::size_t count = r.U8();
    if (count == 0xFF) count = r.U16();
    return count;
}

// Version 1 lines are widths plus two colors. Version 2 adds a bit-packed field of caps, join and
// flags, then either a fill or the two colors.
MorphLineStyle ReadMorphLine(ByteReader& r, std::uint8_t version, ParseContext& ctx) {
    MorphLineStyle l;
    l.startWidth = r.U16();
    l.endWidth = r.U16();
    if (version == 1) {
        l.startColor = r.ReadRgba();
        l.endColor = r.ReadRgba();
        return l;
    }
    // Cap values above 2 fall back to Round, and the join below does the same.
    auto cap = [](unsigned v) { return v <= 2 ? static_cast<CapStyle>(v) : CapStyle::Round; };
    l.startCap = cap(r.Ub(2));
    const unsigned join = r.Ub(2);
    l.join = join <= 2 ? static_cast<JoinStyle>(join) : JoinStyle::Round;
    const bool hasFill = r.Flag();
    l.noHScale = r.Flag();
    l.noVScale = r.Flag();
    l.pixelHinting = r.Flag();
    // Five bits that nothing here uses are read past, so noClose and the end cap land on their own
    // bits.
    r.Ub(5);
    l.noClose = r.Flag();
    l.endCap = cap(r.Ub(2));
    // The limit is present only for join value 2. It is stored as 8.8 fixed point, so 0x0300 gives
    // 3.0; other joins keep the default 3.0.
    if (join == 2) l.miterLimit = r.U16() / 256.0;
    // A line with a fill carries no colors; its colors stay at the Rgba defaults.
    if (hasFill)
        l.fill = ReadMorphFill(r, ctx);
    else {
        l.startColor = r.ReadRgba();
        l.endColor = r.ReadRgba();
    }
    return l;
}

}  // namespace

MorphShape ReadMorphShape(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    MorphShape m;
    // Any tag code other than DefineMorphShape2 is read as version 1.
    m.version = code == tag::DefineMorphShape2 ? 2 : 1;
    m.id = r.U16();
    m.startBounds = r.ReadRect();
    m.endBounds = r.ReadRect();
    // Version 1 has no separate edge bounds, so they default to the shape bounds; version 2
    // overwrites them.
    m.startEdgeBounds = m.startBounds;
    m.endEdgeBounds = m.endBounds;
    if (m.version == 2) {
        m.startEdgeBounds = r.ReadRect();
        m.endEdgeBounds = r.ReadRect();
        const std::uint8_t flags = r.U8();
        m.usesNonScalingStrokes = (flags & 0x02) != 0;
        m.usesScalingStrokes = (flags & 0x01) != 0;
    }
    // The offset counts from just after itself, which is why the position is taken right after
    // reading it.
    const std::uint32_t offset = r.U32();
    const std::size_t endEdgesAt = r.Position();
    const std::size_t fills = ReadCount(r);
    for (std::size_t i = 0; i < fills; ++i) {
        ctx.Charge(sizeof(MorphFillStyle));
        m.fillStyles.push_back(ReadMorphFill(r, ctx));
    }
    const std::size_t lines = ReadCount(r);
    for (std::size_t i = 0; i < lines; ++i) {
        ctx.Charge(sizeof(MorphLineStyle));
        m.lineStyles.push_back(ReadMorphLine(r, m.version, ctx));
    }
    // Edges use shape-3 style records; their style arrays are the morph arrays above.
    m.startRecords = ReadShapeRecords(r, 3, m.fillStyles.size(), m.lineStyles.size(), ctx);
    // The end edges normally follow at once; the offset says where, when it points inside the tag.
    if (offset != 0 && offset <= r.Size() - endEdgesAt) r.Seek(endEdgesAt + offset);
    // The end edges are read with style counts of 0, since only moves and edges are taken from
    // them.
    m.endRecords = ReadShapeRecords(r, 3, 0, 0, ctx);
    return m;
}

}  // namespace fw::swf
