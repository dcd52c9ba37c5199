// DefineShape 1-4 and the SHAPE record stream shared with glyphs and morph shapes.
#include <algorithm>

#include "swf/tag_parsers.h"

namespace fw::swf {

namespace {

// Ends shape parsing at a fill type we do not know (what was read is kept).
class UnknownFillType : public SwfError {
public:
    UnknownFillType() : SwfError("unknown fill style type") {}
};

Rgba readColor(ByteReader& r, std::uint8_t shapeVersion) {
    return shapeVersion >= 3 ? r.rgba() : r.rgb();
}

Gradient readGradient(ByteReader& r, std::uint8_t shapeVersion, bool focal, ParseContext& ctx) {
    Gradient g;
    const std::uint8_t b = r.u8();
    const unsigned spread = b >> 6;
    g.spread = spread <= 2 ? static_cast<SpreadMode>(spread) : SpreadMode::Pad;
    g.interpolation = ((b >> 4) & 3) == 1 ? InterpolationMode::LinearRgb : InterpolationMode::Normal;
    const unsigned count = b & 0x0F;
    ctx.charge(count * sizeof(GradientStop));
    for (unsigned i = 0; i < count; ++i) {
        GradientStop s;
        s.ratio = r.u8();
        s.color = readColor(r, shapeVersion);
        g.stops.push_back(s);
    }
    if (focal) g.focalPoint = std::clamp(r.fixed8(), -1.0, 1.0);
    return g;
}

FillStyle readFillStyle(ByteReader& r, std::uint8_t shapeVersion, ParseContext& ctx) {
    FillStyle f;
    const std::uint8_t type = r.u8();
    switch (type) {
    case 0x00:
        f.type = FillType::Solid;
        f.color = readColor(r, shapeVersion);
        break;
    case 0x10:
    case 0x12:
    case 0x13:
        f.type = static_cast<FillType>(type);
        f.matrix = r.matrix();
        f.gradient = readGradient(r, shapeVersion, type == 0x13, ctx);
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.type = static_cast<FillType>(type);
        f.bitmapId = r.u16();
        f.matrix = r.matrix();
        break;
    default:
        throw UnknownFillType();
    }
    return f;
}

std::size_t readStyleCount(ByteReader& r, std::uint8_t shapeVersion) {
    std::size_t count = r.u8();
    if (count == 0xFF && shapeVersion >= 2) count = r.u16();
    return count;
}

std::vector<FillStyle> readFillStyles(ByteReader& r, std::uint8_t shapeVersion, ParseContext& ctx) {
    const std::size_t count = readStyleCount(r, shapeVersion);
    std::vector<FillStyle> fills;
    for (std::size_t i = 0; i < count; ++i) {
        ctx.charge(sizeof(FillStyle));
        fills.push_back(readFillStyle(r, shapeVersion, ctx));
    }
    return fills;
}

CapStyle capStyle(unsigned v) {
    return v <= 2 ? static_cast<CapStyle>(v) : CapStyle::Round;
}

JoinStyle joinStyle(unsigned v) {
    return v <= 2 ? static_cast<JoinStyle>(v) : JoinStyle::Round;
}

LineStyle readLineStyle(ByteReader& r, std::uint8_t shapeVersion, ParseContext& ctx) {
    LineStyle l;
    l.width = r.u16();
    if (shapeVersion < 4) {
        l.color = readColor(r, shapeVersion);
        return l;
    }
    l.startCap = capStyle(r.ub(2));
    const unsigned join = r.ub(2);
    l.join = joinStyle(join);
    const bool hasFill = r.flag();
    l.noHScale = r.flag();
    l.noVScale = r.flag();
    l.pixelHinting = r.flag();
    r.ub(5);
    l.noClose = r.flag();
    l.endCap = capStyle(r.ub(2));
    if (join == 2) l.miterLimit = r.u16() / 256.0;
    if (hasFill)
        l.fill = readFillStyle(r, shapeVersion, ctx);
    else
        l.color = r.rgba();
    return l;
}

std::vector<LineStyle> readLineStyles(ByteReader& r, std::uint8_t shapeVersion, ParseContext& ctx) {
    const std::size_t count = readStyleCount(r, shapeVersion);
    std::vector<LineStyle> lines;
    for (std::size_t i = 0; i < count; ++i) {
        ctx.charge(sizeof(LineStyle));
        lines.push_back(readLineStyle(r, shapeVersion, ctx));
    }
    return lines;
}

// Reads records until the end record or damage. withStyles: style arrays may be replaced by
// StateNewStyles (shapes); SHAPE streams of glyphs and morphs never carry new styles legally,
// but tolerant readers accept them the same way.
void readRecords(ByteReader& r, std::uint8_t shapeVersion, std::size_t fillCount, std::size_t lineCount,
                 std::vector<ShapeRecord>& out, ParseContext& ctx) {
    r.align();
    unsigned fillBits = r.ub(4);
    unsigned lineBits = r.ub(4);
    std::uint32_t fill0 = 0, fill1 = 0, line = 0; // selectors in force
    try {
        for (;;) {
            ctx.charge(sizeof(ShapeRecord));
            if (r.flag()) { // edge
                const bool straight = r.flag();
                const unsigned bits = r.ub(4) + 2;
                if (straight) {
                    StraightEdgeRecord e;
                    if (r.flag()) {
                        e.deltaX = r.sb(bits);
                        e.deltaY = r.sb(bits);
                    } else if (r.flag()) {
                        e.deltaY = r.sb(bits);
                    } else {
                        e.deltaX = r.sb(bits);
                    }
                    out.emplace_back(e);
                } else {
                    CurvedEdgeRecord e;
                    e.controlDeltaX = r.sb(bits);
                    e.controlDeltaY = r.sb(bits);
                    e.anchorDeltaX = r.sb(bits);
                    e.anchorDeltaY = r.sb(bits);
                    out.emplace_back(e);
                }
                continue;
            }
            const unsigned flags = r.ub(5);
            if (flags == 0) break; // end record
            StyleChangeRecord s;
            if (flags & 0x01) {
                const unsigned bits = r.ub(5);
                s.moveX = r.sb(bits);
                s.moveY = r.sb(bits);
            }
            if (flags & 0x02) s.fillStyle0 = r.ub(fillBits);
            if (flags & 0x04) s.fillStyle1 = r.ub(fillBits);
            if (flags & 0x08) s.lineStyle = r.ub(lineBits);
            if (flags & 0x10) {
                s.hasNewStyles = true;
                s.newFillStyles = readFillStyles(r, shapeVersion, ctx);
                s.newLineStyles = readLineStyles(r, shapeVersion, ctx);
                fillCount = s.newFillStyles.size();
                lineCount = s.newLineStyles.size();
                fillBits = r.ub(4);
                lineBits = r.ub(4);
            }
            // Out-of-range selectors mean "none"; kept selectors may fall outside new arrays.
            auto settle = [](std::optional<std::uint32_t>& given, std::uint32_t& current, std::size_t count,
                             bool newStyles) {
                if (given) {
                    if (*given > count) given = 0;
                    current = *given;
                } else if (newStyles && current > count) {
                    given = 0;
                    current = 0;
                }
            };
            settle(s.fillStyle0, fill0, fillCount, s.hasNewStyles);
            settle(s.fillStyle1, fill1, fillCount, s.hasNewStyles);
            settle(s.lineStyle, line, lineCount, s.hasNewStyles);
            out.emplace_back(std::move(s));
        }
    } catch (const TruncatedData&) {
        // keep the records read so far: damaged outlines still draw what they have
    } catch (const UnknownFillType&) {
    }
}

} // namespace

std::vector<ShapeRecord> readShapeRecords(ByteReader& r, std::uint8_t shapeVersion, std::size_t fillCount,
                                          std::size_t lineCount, ParseContext& ctx) {
    std::vector<ShapeRecord> records;
    try {
        readRecords(r, shapeVersion, fillCount, lineCount, records, ctx);
    } catch (const TruncatedData&) {
    }
    return records;
}

Shape readShape(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    Shape s;
    s.version = code == tag::DefineShape ? 1 : code == tag::DefineShape2 ? 2 : code == tag::DefineShape3 ? 3 : 4;
    s.id = r.u16();
    s.bounds = r.rect();
    s.edgeBounds = s.bounds;
    if (s.version == 4) {
        s.edgeBounds = r.rect();
        const std::uint8_t flags = r.u8();
        s.usesFillWindingRule = (flags & 0x04) != 0;
        s.usesNonScalingStrokes = (flags & 0x02) != 0;
        s.usesScalingStrokes = (flags & 0x01) != 0;
    }
    try {
        s.fillStyles = readFillStyles(r, s.version, ctx);
        s.lineStyles = readLineStyles(r, s.version, ctx);
    } catch (const UnknownFillType&) {
        ctx.warn("shape " + std::to_string(s.id) + ": unknown fill style type");
        return s; // styles unreadable: the shape draws nothing
    }
    s.records = readShapeRecords(r, s.version, s.fillStyles.size(), s.lineStyles.size(), ctx);
    return s;
}

} // namespace fw::swf
