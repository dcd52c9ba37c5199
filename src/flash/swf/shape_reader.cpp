// DefineShape 1-4 and the SHAPE record stream shared with glyphs and morph shapes.
#include <algorithm>

#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

// Ends shape parsing at a fill type we do not know (what was read is kept).
class UnknownFillType : public SwfError {
public:
    // Because it is a distinct type, ReadRecords and ReadShape can catch it apart from truncation
    // and keep what was already read.
    UnknownFillType() : SwfError("unknown fill style type") {}
};

Rgba ReadColor(ByteReader& r, std::uint8_t shapeVersion) {
    return shapeVersion >= 3 ? r.ReadRgba() : r.ReadRgb();
}

Gradient ReadGradient(ByteReader& r, std::uint8_t shapeVersion, bool focal, ParseContext& ctx) {
    Gradient g;
    const std::uint8_t b = r.U8();
    // The top two bits hold the spread mode, and the reserved value 3 falls back to Pad; in bits
    // 4-5 only 1 selects LinearRgb, so 2 and 3 read as Normal.
    const unsigned spread = b >> 6;
    g.spread = spread <= 2 ? static_cast<SpreadMode>(spread) : SpreadMode::Pad;
    g.interpolation =
        ((b >> 4) & 3) == 1 ? InterpolationMode::LinearRgb : InterpolationMode::Normal;
    // The low nibble allows at most 15 stops, and they are charged to the context before any are
    // read.
    const unsigned count = b & 0x0F;
    ctx.Charge(count * sizeof(GradientStop));
    for (unsigned i = 0; i < count; ++i) {
        GradientStop s;
        s.ratio = r.U8();
        s.color = ReadColor(r, shapeVersion);
        g.stops.push_back(s);
    }
    // The focal point follows the stops and exists only for type 0x13.
    if (focal) g.focalPoint = std::clamp(r.Fixed8(), -1.0, 1.0);
    return g;
}

FillStyle ReadFillStyle(ByteReader& r, std::uint8_t shapeVersion, ParseContext& ctx) {
    FillStyle f;
    const std::uint8_t type = r.U8();
    switch (type) {
    case 0x00:
        f.type = FillType::Solid;
        f.color = ReadColor(r, shapeVersion);
        break;
    case 0x10:
    case 0x12:
    case 0x13:
        // This cast is valid only because each case label equals its FillType value.
        f.type = static_cast<FillType>(type);
        f.matrix = r.ReadMatrix();
        f.gradient = ReadGradient(r, shapeVersion, type == 0x13, ctx);
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.type = static_cast<FillType>(type);
        // A bitmap fill stores its id before its matrix, while a gradient fill stores its matrix
        // before the gradient.
        f.bitmapId = r.U16();
        f.matrix = r.ReadMatrix();
        break;
    default:
        // An unknown type carries no length, so the rest of the stream cannot be located and
        // parsing stops here.
        throw UnknownFillType();
    }
    return f;
}

std::size_t ReadStyleCount(ByteReader& r, std::uint8_t shapeVersion) {
    std::size_t count = r.U8();
    // In shape 1, 0xFF simply means 255 styles; from shape 2 on, it is an escape and a 16-bit
    // count follows.
    if (count == 0xFF && shapeVersion >= 2) count = r.U16();
    return count;
}

std::vector<FillStyle> ReadFillStyles(ByteReader& r, std::uint8_t shapeVersion, ParseContext& ctx) {
    const std::size_t count = ReadStyleCount(r, shapeVersion);
    std::vector<FillStyle> fills;
    for (std::size_t i = 0; i < count; ++i) {
        // Each style is charged before it is parsed, so an oversized count hits the budget rather
        // than memory.
        ctx.Charge(sizeof(FillStyle));
        fills.push_back(ReadFillStyle(r, shapeVersion, ctx));
    }
    return fills;
}

CapStyle ToCapStyle(unsigned v) {
    // The reserved value 3 becomes Round.
    return v <= 2 ? static_cast<CapStyle>(v) : CapStyle::Round;
}

JoinStyle ToJoinStyle(unsigned v) {
    return v <= 2 ? static_cast<JoinStyle>(v) : JoinStyle::Round;
}

LineStyle ReadLineStyle(ByteReader& r, std::uint8_t shapeVersion, ParseContext& ctx) {
    LineStyle l;
    l.width = r.U16();
    // Shapes 1-3 store only width and colour, so caps, join and flags keep their defaults.
    if (shapeVersion < 4) {
        l.color = ReadColor(r, shapeVersion);
        return l;
    }
    // LINESTYLE2 packs 16 bits in this order: start cap 2, join 2, fill flag, no-H-scale,
    // no-V-scale, pixel hinting, 5 reserved bits, no-close, end cap 2.
    l.startCap = ToCapStyle(r.Ub(2));
    const unsigned join = r.Ub(2);
    l.join = ToJoinStyle(join);
    const bool hasFill = r.Flag();
    l.noHScale = r.Flag();
    l.noVScale = r.Flag();
    l.pixelHinting = r.Flag();
    r.Ub(5);
    l.noClose = r.Flag();
    l.endCap = ToCapStyle(r.Ub(2));
    // The raw join value is tested so the 8.8 limit is read exactly when ToJoinStyle gives Miter;
    // for example 0x0300 gives 3.0.
    if (join == 2) l.miterLimit = r.U16() / 256.0;
    // A stroke with a fill leaves color at its default.
    if (hasFill)
        l.fill = ReadFillStyle(r, shapeVersion, ctx);
    else
        l.color = r.ReadRgba();
    return l;
}

std::vector<LineStyle> ReadLineStyles(ByteReader& r, std::uint8_t shapeVersion, ParseContext& ctx) {
    const std::size_t count = ReadStyleCount(r, shapeVersion);
    std::vector<LineStyle> lines;
    for (std::size_t i = 0; i < count; ++i) {
        ctx.Charge(sizeof(LineStyle));
        lines.push_back(ReadLineStyle(r, shapeVersion, ctx));
    }
    return lines;
}

// Reads records until the end record or damage. withStyles: style arrays may be replaced by
// StateNewStyles (shapes); SHAPE streams of glyphs and morphs never carry new styles legally,
// but tolerant readers accept them the same way.
void ReadRecords(ByteReader& r, std::uint8_t shapeVersion, std::size_t fillCount,
                 std::size_t lineCount, std::vector<ShapeRecord>& out, ParseContext& ctx) {
    // The record stream starts on a byte boundary, and its first byte holds the bit widths of the
    // fill and line selectors.
    r.Align();
    unsigned fillBits = r.Ub(4);
    unsigned lineBits = r.Ub(4);
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;  // selectors in force
    try {
        for (;;) {
            // The end record is charged too, because the charge comes before the record type is
            // known.
            ctx.Charge(sizeof(ShapeRecord));
            if (r.Flag()) {  // edge
                const bool straight = r.Flag();
                // The stored width is 2 less than the real one, so 0 means 2-bit deltas and 15
                // means 17-bit deltas.
                const unsigned bits = r.Ub(4) + 2;
                if (straight) {
                    StraightEdgeRecord e;
                    // A general line stores both deltas; otherwise the vertical flag picks which
                    // single delta is stored, and the other stays 0.
                    if (r.Flag()) {
                        e.deltaX = r.Sb(bits);
                        e.deltaY = r.Sb(bits);
                    } else if (r.Flag()) {
                        e.deltaY = r.Sb(bits);
                    } else {
                        e.deltaX = r.Sb(bits);
                    }
                    out.emplace_back(e);
                } else {
                    CurvedEdgeRecord e;
                    e.controlDeltaX = r.Sb(bits);
                    e.controlDeltaY = r.Sb(bits);
                    e.anchorDeltaX = r.Sb(bits);
                    e.anchorDeltaY = r.Sb(bits);
                    out.emplace_back(e);
                }
                continue;
            }
            // From the high bit down, the five flags are new styles, line, fill1, fill0 and move;
            // all zero marks the end record.
            const unsigned flags = r.Ub(5);
            if (flags == 0) break;  // end record
            StyleChangeRecord s;
            if (flags & 0x01) {
                // A move uses its own 5-bit width, independent of the edge widths.
                const unsigned bits = r.Ub(5);
                s.moveX = r.Sb(bits);
                s.moveY = r.Sb(bits);
            }
            if (flags & 0x02) s.fillStyle0 = r.Ub(fillBits);
            if (flags & 0x04) s.fillStyle1 = r.Ub(fillBits);
            if (flags & 0x08) s.lineStyle = r.Ub(lineBits);
            if (flags & 0x10) {
                s.hasNewStyles = true;
                s.newFillStyles = ReadFillStyles(r, shapeVersion, ctx);
                s.newLineStyles = ReadLineStyles(r, shapeVersion, ctx);
                // The new arrays replace the counts that settle checks against, and the new
                // selector widths come after the arrays.
                fillCount = s.newFillStyles.size();
                lineCount = s.newLineStyles.size();
                fillBits = r.Ub(4);
                lineBits = r.Ub(4);
            }
            // Out-of-range selectors mean "none"; kept selectors may fall outside new arrays.
            auto settle = [](std::optional<std::uint32_t>& given, std::uint32_t& current,
                             std::size_t count, bool newStyles) {
                // Selectors are 1-based, so with 2 fills a given 2 stays and a given 3 becomes 0.
                if (given) {
                    if (*given > count) given = 0;
                    current = *given;
                } else if (newStyles && current > count) {
                    given = 0;
                    current = 0;
                }
            };
            // The fill0, fill1 and line variables persist across records, which is what lets every
            // index stay 0 or within its array.
            settle(s.fillStyle0, fill0, fillCount, s.hasNewStyles);
            settle(s.fillStyle1, fill1, fillCount, s.hasNewStyles);
            settle(s.lineStyle, line, lineCount, s.hasNewStyles);
            out.emplace_back(std::move(s));
        }
    } catch (const TruncatedData&) {
        // keep the records read so far: damaged outlines still draw what they have
    } catch (const UnknownFillType&) {}
}

}  // namespace

std::vector<ShapeRecord> ReadShapeRecords(ByteReader& r, std::uint8_t shapeVersion,
                                          std::size_t fillCount, std::size_t lineCount,
                                          ParseContext& ctx) {
    std::vector<ShapeRecord> records;
    // ReadRecords reads its alignment and width nibbles before its own try, so truncation there is
    // caught here and yields no records.
    try {
        ReadRecords(r, shapeVersion, fillCount, lineCount, records, ctx);
    } catch (const TruncatedData&) {}
    return records;
}

Shape ReadShape(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    Shape s;
    // Any code other than the first three is treated as shape 4.
    s.version = code == tag::DefineShape    ? 1
                : code == tag::DefineShape2 ? 2
                : code == tag::DefineShape3 ? 3
                                            : 4;
    s.id = r.U16();
    s.bounds = r.ReadRect();
    s.edgeBounds = s.bounds;
    // Only shape 4 adds edge bounds and a flags byte, and the flags byte comes before the styles.
    if (s.version == 4) {
        s.edgeBounds = r.ReadRect();
        const std::uint8_t flags = r.U8();
        s.usesFillWindingRule = (flags & 0x04) != 0;
        s.usesNonScalingStrokes = (flags & 0x02) != 0;
        s.usesScalingStrokes = (flags & 0x01) != 0;
    }
    try {
        // Truncation here is not caught and leaves ReadShape; only an unknown fill type is turned
        // into a warning.
        s.fillStyles = ReadFillStyles(r, s.version, ctx);
        s.lineStyles = ReadLineStyles(r, s.version, ctx);
    } catch (const UnknownFillType&) {
        ctx.Warn("shape " + std::to_string(s.id) + ": unknown fill style type");
        return s;  // styles unreadable: the shape draws nothing
    }
    // The array sizes let ReadRecords replace selectors that point past the arrays with 0.
    s.records = ReadShapeRecords(r, s.version, s.fillStyles.size(), s.lineStyles.size(), ctx);
    return s;
}

}  // namespace fw::swf
