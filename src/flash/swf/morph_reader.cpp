// DefineMorphShape and DefineMorphShape2.
#include <algorithm>

#include "swf/tag_parsers.h"

namespace fw::swf {

namespace {

MorphFillStyle readMorphFill(ByteReader& r, ParseContext& ctx) {
    MorphFillStyle f;
    const std::uint8_t type = r.u8();
    switch (type) {
    case 0x00:
        f.startColor = r.rgba();
        f.endColor = r.rgba();
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        f.startMatrix = r.matrix();
        f.endMatrix = r.matrix();
        const std::uint8_t b = r.u8();
        const unsigned spread = b >> 6;
        f.spread = spread <= 2 ? static_cast<SpreadMode>(spread) : SpreadMode::Pad;
        f.interpolation = ((b >> 4) & 3) == 1 ? InterpolationMode::LinearRgb : InterpolationMode::Normal;
        const unsigned count = b & 0x0F;
        ctx.charge(count * sizeof(MorphGradientStop));
        for (unsigned i = 0; i < count; ++i) {
            MorphGradientStop s;
            s.startRatio = r.u8();
            s.startColor = r.rgba();
            s.endRatio = r.u8();
            s.endColor = r.rgba();
            f.stops.push_back(s);
        }
        if (type == 0x13) {
            f.startFocalPoint = std::clamp(r.fixed8(), -1.0, 1.0);
            f.endFocalPoint = std::clamp(r.fixed8(), -1.0, 1.0);
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.bitmapId = r.u16();
        f.startMatrix = r.matrix();
        f.endMatrix = r.matrix();
        break;
    default:
        throw SwfError("unknown morph fill style type " + std::to_string(type));
    }
    f.type = static_cast<FillType>(type);
    return f;
}

std::size_t readCount(ByteReader& r) {
    std::size_t count = r.u8();
    if (count == 0xFF) count = r.u16();
    return count;
}

MorphLineStyle readMorphLine(ByteReader& r, std::uint8_t version, ParseContext& ctx) {
    MorphLineStyle l;
    l.startWidth = r.u16();
    l.endWidth = r.u16();
    if (version == 1) {
        l.startColor = r.rgba();
        l.endColor = r.rgba();
        return l;
    }
    auto cap = [](unsigned v) { return v <= 2 ? static_cast<CapStyle>(v) : CapStyle::Round; };
    l.startCap = cap(r.ub(2));
    const unsigned join = r.ub(2);
    l.join = join <= 2 ? static_cast<JoinStyle>(join) : JoinStyle::Round;
    const bool hasFill = r.flag();
    l.noHScale = r.flag();
    l.noVScale = r.flag();
    l.pixelHinting = r.flag();
    r.ub(5);
    l.noClose = r.flag();
    l.endCap = cap(r.ub(2));
    if (join == 2) l.miterLimit = r.u16() / 256.0;
    if (hasFill)
        l.fill = readMorphFill(r, ctx);
    else {
        l.startColor = r.rgba();
        l.endColor = r.rgba();
    }
    return l;
}

} // namespace

MorphShape readMorphShape(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    MorphShape m;
    m.version = code == tag::DefineMorphShape2 ? 2 : 1;
    m.id = r.u16();
    m.startBounds = r.rect();
    m.endBounds = r.rect();
    m.startEdgeBounds = m.startBounds;
    m.endEdgeBounds = m.endBounds;
    if (m.version == 2) {
        m.startEdgeBounds = r.rect();
        m.endEdgeBounds = r.rect();
        const std::uint8_t flags = r.u8();
        m.usesNonScalingStrokes = (flags & 0x02) != 0;
        m.usesScalingStrokes = (flags & 0x01) != 0;
    }
    const std::uint32_t offset = r.u32();
    const std::size_t endEdgesAt = r.position();
    const std::size_t fills = readCount(r);
    for (std::size_t i = 0; i < fills; ++i) {
        ctx.charge(sizeof(MorphFillStyle));
        m.fillStyles.push_back(readMorphFill(r, ctx));
    }
    const std::size_t lines = readCount(r);
    for (std::size_t i = 0; i < lines; ++i) {
        ctx.charge(sizeof(MorphLineStyle));
        m.lineStyles.push_back(readMorphLine(r, m.version, ctx));
    }
    // Edges use shape-3 style records; their style arrays are the morph arrays above.
    m.startRecords = readShapeRecords(r, 3, m.fillStyles.size(), m.lineStyles.size(), ctx);
    // The end edges normally follow at once; the offset says where, when it points inside the tag.
    if (offset != 0 && offset <= r.size() - endEdgesAt) r.seek(endEdgesAt + offset);
    m.endRecords = readShapeRecords(r, 3, 0, 0, ctx);
    return m;
}

} // namespace fw::swf
