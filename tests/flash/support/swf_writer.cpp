/*
 * Builds SWF movie files byte by byte for tests. BitWriter packs fields most-significant bit first
 * into a byte vector, and any byte-sized write first moves to a byte boundary. Each encoder builds
 * a tag body in a local BitWriter and hands it to RawTag, which adds the tag header and appends
 * the result to the timeline's tag buffer in call order. TimelineWriter emits placement, removal,
 * label, action, sound and video-frame tags and counts ShowFrame calls. SwfWriter shares that
 * buffer and frame count, adds the definition tags, and FileBytes wraps everything in the movie
 * header with optional zlib or LZMA compression.
 */
#include "tests/flash/support/swf_writer.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace fw::swftest {

using namespace fw::swf;

// ---- BitWriter ----

void BitWriter::Ub(unsigned bits, std::uint32_t value) {
    // Bits go out from the highest of the requested width down, each into the next free position
    // of the last byte counted from its top bit. used_ == 8 means that byte is full, so a zero
    // byte is appended first. Example: Ub(5, 3) on a fresh byte leaves 0x18 with used_ = 5. A
    // width of 0 writes nothing.
    for (unsigned i = bits; i-- > 0;) {
        if (used_ == 8) {
            out_.push_back(0);
            used_ = 0;
        }
        if ((value >> i) & 1u) out_.back() |= static_cast<std::uint8_t>(0x80u >> used_);
        ++used_;
    }
}

void BitWriter::Sb(unsigned bits, std::int32_t value) {
    // Two's complement is cut to the requested width, so Sb(7, -3) writes 1111101. A width of 0
    // gives a zero mask and writes nothing. Callers take widths from SignedBits so no value bits
    // are lost.
    Ub(bits, static_cast<std::uint32_t>(value) & (bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u)));
}

void BitWriter::Align() {
    // Marking the current byte full makes the next bit or byte start a new byte; unused low bits
    // of the old byte stay zero.
    used_ = 8;
}

void BitWriter::U8(std::uint8_t v) {
    // Because of the Align, a U8 after bit fields always lands on a fresh byte.
    Align();
    out_.push_back(v);
}

void BitWriter::U16(std::uint16_t v) {
    // Little-endian: 0x1234 is written as 34 12.
    U8(v & 0xFF);
    U8(v >> 8);
}

void BitWriter::U32(std::uint32_t v) {
    // The low half goes first, so 32-bit values are little-endian as well.
    U16(v & 0xFFFF);
    U16(v >> 16);
}

void BitWriter::PutBytes(const Bytes& b) {
    Align();
    out_.insert(out_.end(), b.begin(), b.end());
}

void BitWriter::PutString(const std::string& s) {
    // The characters are followed by a zero terminator; an empty string becomes the single byte 0.
    Align();
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
}

unsigned BitWriter::SignedBits(std::int64_t v) {
    // Returns the smallest n whose two's complement range -2^(n-1) to 2^(n-1)-1 holds v. Both 0
    // and -1 need 1 bit, 100 needs 8 and 1000 needs 11.
    unsigned n = 1;
    while (v < -(std::int64_t{1} << (n - 1)) || v > (std::int64_t{1} << (n - 1)) - 1) ++n;
    return n;
}

unsigned BitWriter::UnsignedBits(std::uint64_t v) {
    // Counts significant bits: 0 gives 0, 1 gives 1, 2 gives 2 and 255 gives 8.
    unsigned n = 0;
    while (n < 64 && (v >> n) != 0) ++n;
    return n;
}

void BitWriter::PutRect(const Rect& r) {
    // One 5-bit width serves all four fields. Example {0, 1000, 0, 800}: widths 1, 11, 1 and 11
    // give n = 11, so 5 + 44 = 49 bits padded to 7 bytes.
    Align();
    const unsigned n =
        std::max({SignedBits(r.xMin), SignedBits(r.xMax), SignedBits(r.yMin), SignedBits(r.yMax)});
    Ub(5, n);
    Sb(n, r.xMin);
    Sb(n, r.xMax);
    Sb(n, r.yMin);
    Sb(n, r.yMax);
    Align();
}

void BitWriter::PutMatrix(const Matrix& m) {
    Align();
    // Scale and rotate/skew terms are 16.16 fixed point, so 1.5 becomes 98304.
    auto fixed = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); };
    // Only when both scales are exactly 1.0 is the scale block left out, leaving just a 0 flag
    // bit.
    const bool hasScale = m.scaleX != 1.0 || m.scaleY != 1.0;
    Ub(1, hasScale);
    if (hasScale) {
        const unsigned n = std::max(SignedBits(fixed(m.scaleX)), SignedBits(fixed(m.scaleY)));
        Ub(5, n);
        Sb(n, fixed(m.scaleX));
        Sb(n, fixed(m.scaleY));
    }
    const bool hasRotate = m.rotateSkew0 != 0.0 || m.rotateSkew1 != 0.0;
    Ub(1, hasRotate);
    if (hasRotate) {
        const unsigned n =
            std::max(SignedBits(fixed(m.rotateSkew0)), SignedBits(fixed(m.rotateSkew1)));
        Ub(5, n);
        Sb(n, fixed(m.rotateSkew0));
        Sb(n, fixed(m.rotateSkew1));
    }
    // Translations are rounded to whole integers, not fixed point.
    const auto tx = static_cast<std::int32_t>(std::lround(m.translateX));
    const auto ty = static_cast<std::int32_t>(std::lround(m.translateY));
    // If both translations are zero the width is 0 and only the 5-bit field is written.
    // Translation(100, 100) needs 8 bits each: 2 flag bits + 5 + 16 = 23 bits, which is 3 bytes.
    const unsigned n = (tx == 0 && ty == 0) ? 0 : std::max(SignedBits(tx), SignedBits(ty));
    Ub(5, n);
    Sb(n, tx);
    Sb(n, ty);
    Align();
}

void BitWriter::PutColorTransform(const ColorTransform& c, bool withAlpha) {
    Align();
    // A multiplier of 256 (8.8 fixed point) and an add of 0 leave a channel unchanged. Each group
    // is written only if one of its terms differs, and alpha terms count only in the alpha form.
    const bool hasMult = c.redMult != 256 || c.greenMult != 256 || c.blueMult != 256 ||
                         (withAlpha && c.alphaMult != 256);
    const bool hasAdd =
        c.redAdd != 0 || c.greenAdd != 0 || c.blueAdd != 0 || (withAlpha && c.alphaAdd != 0);
    std::vector<std::int32_t> values;
    if (hasMult) {
        values.insert(values.end(), {c.redMult, c.greenMult, c.blueMult});
        if (withAlpha) values.push_back(c.alphaMult);
    }
    if (hasAdd) {
        values.insert(values.end(), {c.redAdd, c.greenAdd, c.blueAdd});
        if (withAlpha) values.push_back(c.alphaAdd);
    }
    // The width starts at 1 so the 4-bit field is never 0. An identity transform encodes as 6 bits
    // padded to one byte. Widths above 15 cannot fit, so the call throws.
    unsigned n = 1;
    for (auto v : values) n = std::max(n, SignedBits(v));
    if (n > 15) throw std::invalid_argument("colour transform term too large");
    // The add flag comes before the multiply flag, but the multiply values are written first.
    Ub(1, hasAdd);
    Ub(1, hasMult);
    Ub(4, n);
    for (auto v : values) Sb(n, v);
    Align();
}

void BitWriter::PutRgb(Rgba c) {
    // Three aligned bytes; the alpha channel is dropped.
    U8(c.r);
    U8(c.g);
    U8(c.b);
}

void BitWriter::PutRgba(Rgba c) {
    PutRgb(c);
    U8(c.a);
}

const Bytes& BitWriter::Data() {
    // Padding the trailing partial byte makes the vector complete. The returned reference is the
    // writer's own buffer, so later writes change it.
    Align();
    return out_;
}

// ---- record builders ----

FillStyle SolidFill(Rgba color) {
    // Only the colour is set; the type keeps FillStyle's default.
    FillStyle f;
    f.color = color;
    return f;
}

// WriteFill packs the stop count into the four bits below the interpolation bits of one byte.
FillStyle GradientFill(FillType type, const Matrix& m, std::vector<GradientStop> stops) {
    FillStyle f;
    f.type = type;
    f.matrix = m;
    f.gradient.stops = std::move(stops);
    return f;
}

FillStyle BitmapFill(std::uint16_t bitmapId, const Matrix& m, FillType type) {
    FillStyle f;
    f.type = type;
    f.bitmapId = bitmapId;
    f.matrix = m;
    return f;
}

LineStyle MakeLineStyle(std::uint16_t width, Rgba color) {
    LineStyle l;
    l.width = width;
    l.color = color;
    return l;
}

std::vector<ShapeRecord> RectangleRecords(const Rect& r, std::uint32_t fill, std::uint32_t line) {
    // The path moves to (xMin, yMin) and selects the fill on the fillStyle1 side. It then goes
    // right, down, left and up back to the start, closing the outline. Style indices count from 1
    // in the current list, and a line of 0 leaves the line style unset.
    StyleChangeRecord s;
    s.moveX = r.xMin;
    s.moveY = r.yMin;
    s.fillStyle1 = fill;
    if (line) s.lineStyle = line;
    return {s, StraightEdgeRecord{r.Width(), 0}, StraightEdgeRecord{0, r.Height()},
            StraightEdgeRecord{-r.Width(), 0}, StraightEdgeRecord{0, -r.Height()}};
}

Shape RectangleShape(std::uint16_t id, const Rect& r, FillStyle fill, std::uint8_t version) {
    // Both bound fields get r, though edgeBounds is only written for version 4. The single fill
    // becomes style index 1.
    Shape s;
    s.id = id;
    s.version = version;
    s.bounds = r;
    s.edgeBounds = r;
    s.fillStyles.push_back(std::move(fill));
    s.records = RectangleRecords(r, 1);
    return s;
}

Matrix Translation(double x, double y) {
    // Fields other than the translation keep Matrix's defaults.
    Matrix m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

namespace act {
namespace {
// The code is the byte written for the action. Codes 0x80 and above get a length-prefixed payload
// built in WriteAction from the other fields; lower codes are the byte alone.
Action Op(ActionOp o, std::uint8_t code) {
    Action a;
    a.op = o;
    a.code = code;
    return a;
}
}  // namespace
Action Stop() {
    return Op(ActionOp::Stop, 0x07);
}
Action Play() {
    return Op(ActionOp::Play, 0x06);
}
Action NextFrame() {
    return Op(ActionOp::NextFrame, 0x04);
}
Action PreviousFrame() {
    return Op(ActionOp::PreviousFrame, 0x05);
}
Action GotoFrame(std::uint16_t zeroBased) {
    // The zero-based frame becomes the action's U16 payload.
    Action a = Op(ActionOp::GotoFrame, 0x81);
    a.frame = zeroBased;
    return a;
}
Action GotoLabel(const std::string& label) {
    Action a = Op(ActionOp::GotoLabel, 0x8C);
    a.text = label;
    return a;
}
Action Push(PushValue value) {
    Action a = Op(ActionOp::Push, 0x96);
    a.values.push_back(std::move(value));
    return a;
}
Action GotoFrame2(bool playAfter, std::uint16_t sceneBias) {
    // The play flag becomes bit 0. A nonzero scene bias sets bit 1 and adds a U16.
    Action a = Op(ActionOp::GotoFrame2, 0x9F);
    a.play = playAfter;
    a.sceneBias = sceneBias;
    return a;
}
Action SetTarget(const std::string& target) {
    Action a = Op(ActionOp::SetTarget, 0x8B);
    a.text = target;
    return a;
}
Action Raw(std::uint8_t code, Bytes payload) {
    // WriteAction writes the text bytes verbatim through its default branch, but only for codes
    // 0x80 and above; below that the payload is not written.
    Action a = Op(ActionOp::Unsupported, code);
    a.pool.clear();
    a.text.assign(payload.begin(), payload.end());  // payload carried in text for unknown codes
    return a;
}
}  // namespace act

// ---- serialization ----

namespace {

Bytes TagBytes(std::uint16_t code, const Bytes& body, bool longForm) {
    BitWriter w;
    // The short header is code << 6 | length, which fits lengths 0 to 62. 0x3F marks the long
    // form, where a U32 length follows. ShowFrame (code 1, empty body) becomes 40 00. longForm
    // forces the 6-byte header even for small bodies.
    if (!longForm && body.size() < 0x3F) {
        w.U16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        w.U16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        w.U32(static_cast<std::uint32_t>(body.size()));
    }
    w.PutBytes(body);
    return w.Data();
}

void WriteColor(BitWriter& w, Rgba c, std::uint8_t shapeVersion) {
    // Shape versions 3 and above store RGBA; earlier versions store RGB and drop alpha.
    if (shapeVersion >= 3)
        w.PutRgba(c);
    else
        w.PutRgb(c);
}

void WriteFill(BitWriter& w, const FillStyle& f, std::uint8_t v) {
    // The type byte decides the layout. Solid fills are a colour. Gradients are a matrix, a packed
    // count byte, the stops and an optional focal point. Every other type is treated as a bitmap:
    // id, then matrix.
    w.U8(static_cast<std::uint8_t>(f.type));
    if (f.type == FillType::Solid) {
        WriteColor(w, f.color, v);
    } else if (f.IsGradient()) {
        w.PutMatrix(f.matrix);
        // Spread sits in bits 6-7 and interpolation in bits 4-5, with the stop count ORed into the
        // low bits.
        w.U8(static_cast<std::uint8_t>((static_cast<unsigned>(f.gradient.spread) << 6) |
                                       (static_cast<unsigned>(f.gradient.interpolation) << 4) |
                                       f.gradient.stops.size()));
        for (const auto& s : f.gradient.stops) {
            w.U8(s.ratio);
            WriteColor(w, s.color, v);
        }
        // The focal point is signed 8.8: 0.5 becomes 128 and -0.25 becomes 0xFFC0.
        if (f.type == FillType::FocalRadialGradient)
            w.U16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(f.gradient.focalPoint * 256))));
    } else {
        w.U16(f.bitmapId);
        w.PutMatrix(f.matrix);
    }
}

void WriteCount(BitWriter& w, std::size_t count, std::uint8_t v) {
    // Version 2 and above allow the extended count, 0xFF then a U16, so 300 becomes FF 2C 01.
    // Version 1 writes only the low byte.
    if (count >= 0xFF && v >= 2) {
        w.U8(0xFF);
        w.U16(static_cast<std::uint16_t>(count));
    } else {
        w.U8(static_cast<std::uint8_t>(count));
    }
}

void WriteLine(BitWriter& w, const LineStyle& l, std::uint8_t v) {
    // Below version 4 a line style is its width plus a colour. Version 4 packs 16 flag bits: start
    // cap, join, has-fill, no horizontal scale, no vertical scale, pixel hinting, 5 zero bits,
    // no-close and end cap. That is exactly two bytes, so the next U16 needs no padding.
    w.U16(l.width);
    if (v < 4) {
        WriteColor(w, l.color, v);
        return;
    }
    w.Ub(2, static_cast<unsigned>(l.startCap));
    w.Ub(2, static_cast<unsigned>(l.join));
    w.Ub(1, l.fill.has_value());
    w.Ub(1, l.noHScale);
    w.Ub(1, l.noVScale);
    w.Ub(1, l.pixelHinting);
    w.Ub(5, 0);
    w.Ub(1, l.noClose);
    w.Ub(2, static_cast<unsigned>(l.endCap));
    // The miter limit is 8.8 and present only for the miter join, so 3.0 becomes 768.
    if (l.join == JoinStyle::Miter)
        w.U16(static_cast<std::uint16_t>(std::lround(l.miterLimit * 256)));
    // A fill style takes the place of the RGBA colour.
    if (l.fill)
        WriteFill(w, *l.fill, v);
    else
        w.PutRgba(l.color);
}

void WriteStyles(BitWriter& w, const std::vector<FillStyle>& fills,
                 const std::vector<LineStyle>& lines, std::uint8_t v) {
    // Each list is preceded by its count: fills first, then lines.
    WriteCount(w, fills.size(), v);
    for (const auto& f : fills) WriteFill(w, f, v);
    WriteCount(w, lines.size(), v);
    for (const auto& l : lines) WriteLine(w, l, v);
}

void WriteRecords(BitWriter& w, const std::vector<ShapeRecord>& records, std::size_t fills,
                  std::size_t lines, std::uint8_t v) {
    // Index widths are just wide enough for the highest index, which equals the list length since
    // indices count from 1. One fill needs 1 bit; three need 2.
    unsigned fillBits = BitWriter::UnsignedBits(fills);
    unsigned lineBits = BitWriter::UnsignedBits(lines);
    w.Ub(4, fillBits);
    w.Ub(4, lineBits);
    for (const ShapeRecord& rec : records) {
        // A style-change record is type bit 0 then five flags in this order. At least one flag
        // must be set, because six zero bits are the end record. Values follow in the order move,
        // fill0, fill1, line, new styles.
        if (const auto* s = std::get_if<StyleChangeRecord>(&rec)) {
            w.Ub(1, 0);
            w.Ub(1, s->hasNewStyles);
            w.Ub(1, s->lineStyle.has_value());
            w.Ub(1, s->fillStyle1.has_value());
            w.Ub(1, s->fillStyle0.has_value());
            w.Ub(1, s->HasMove());
            if (s->HasMove()) {
                // Both move coordinates share one 5-bit width.
                const unsigned n =
                    std::max(BitWriter::SignedBits(*s->moveX), BitWriter::SignedBits(*s->moveY));
                w.Ub(5, n);
                w.Sb(n, *s->moveX);
                w.Sb(n, *s->moveY);
            }
            if (s->fillStyle0) w.Ub(fillBits, *s->fillStyle0);
            if (s->fillStyle1) w.Ub(fillBits, *s->fillStyle1);
            if (s->lineStyle) w.Ub(lineBits, *s->lineStyle);
            // New lists start on a byte boundary because WriteStyles' first byte write aligns. The
            // widths are reset from the new list sizes because later indices refer to these lists.
            if (s->hasNewStyles) {
                WriteStyles(w, s->newFillStyles, s->newLineStyles, v);
                fillBits = BitWriter::UnsignedBits(s->newFillStyles.size());
                lineBits = BitWriter::UnsignedBits(s->newLineStyles.size());
                w.Ub(4, fillBits);
                w.Ub(4, lineBits);
            }
        } else if (const auto* e = std::get_if<StraightEdgeRecord>(&rec)) {
            // The width is stored as n - 2 in 4 bits, so n is at least 2 and at most 17. Example
            // {50, 50}: n = 7, giving 1, 1, 0101, 1 and two 7-bit deltas, 21 bits in all.
            const unsigned n =
                std::max({2u, BitWriter::SignedBits(e->deltaX), BitWriter::SignedBits(e->deltaY)});
            w.Ub(1, 1);
            w.Ub(1, 1);
            w.Ub(4, n - 2);
            // Two nonzero deltas use the general-line flag; otherwise a vertical flag picks the
            // one delta written. An edge {0, 0} takes the vertical branch with dy 0.
            if (e->deltaX != 0 && e->deltaY != 0) {
                w.Ub(1, 1);
                w.Sb(n, e->deltaX);
                w.Sb(n, e->deltaY);
            } else if (e->deltaX == 0) {
                w.Ub(1, 0);
                w.Ub(1, 1);
                w.Sb(n, e->deltaY);
            } else {
                w.Ub(1, 0);
                w.Ub(1, 0);
                w.Sb(n, e->deltaX);
            }
        } else {
            const auto& c = std::get<CurvedEdgeRecord>(rec);
            // Control and anchor deltas share one width. Example {100, 100, 100, -100}: n = 8,
            // width field 6, total 6 + 32 = 38 bits.
            const unsigned n = std::max(
                {2u, BitWriter::SignedBits(c.controlDeltaX), BitWriter::SignedBits(c.controlDeltaY),
                 BitWriter::SignedBits(c.anchorDeltaX), BitWriter::SignedBits(c.anchorDeltaY)});
            w.Ub(1, 1);
            w.Ub(1, 0);
            w.Ub(4, n - 2);
            w.Sb(n, c.controlDeltaX);
            w.Sb(n, c.controlDeltaY);
            w.Sb(n, c.anchorDeltaX);
            w.Sb(n, c.anchorDeltaY);
        }
    }
    w.Ub(6, 0);  // end record
    // Padding here means anything written after the records, or a size taken from this writer,
    // starts on a whole byte.
    w.Align();
}

void WriteMorphFill(BitWriter& w, const MorphFillStyle& f) {
    // Morph colours are always RGBA start/end pairs. Non-solid types below 0x40 are treated as
    // gradients with start and end matrices; the rest are bitmaps.
    w.U8(static_cast<std::uint8_t>(f.type));
    if (f.type == FillType::Solid) {
        w.PutRgba(f.startColor);
        w.PutRgba(f.endColor);
    } else if (static_cast<std::uint8_t>(f.type) < 0x40) {
        w.PutMatrix(f.startMatrix);
        w.PutMatrix(f.endMatrix);
        // This uses the same packed byte as WriteFill. Each stop is its start ratio and colour,
        // then its end ratio and colour.
        w.U8(static_cast<std::uint8_t>((static_cast<unsigned>(f.spread) << 6) |
                                       (static_cast<unsigned>(f.interpolation) << 4) |
                                       f.stops.size()));
        for (const auto& s : f.stops) {
            w.U8(s.startRatio);
            w.PutRgba(s.startColor);
            w.U8(s.endRatio);
            w.PutRgba(s.endColor);
        }
        if (f.type == FillType::FocalRadialGradient) {
            w.U16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(f.startFocalPoint * 256))));
            w.U16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(f.endFocalPoint * 256))));
        }
    } else {
        w.U16(f.bitmapId);
        w.PutMatrix(f.startMatrix);
        w.PutMatrix(f.endMatrix);
    }
}

void WriteAction(BitWriter& w, const Action& a) {
    // Codes below 0x80 are the code byte alone. The others carry a U16 payload length, so the
    // payload is built in its own writer first to learn its size.
    w.U8(a.code);
    if (a.code < 0x80) return;
    BitWriter p;
    switch (a.op) {
    case ActionOp::GotoFrame:
    case ActionOp::WaitForFrame:
        p.U16(a.frame);
        // WaitForFrame gets a skip count of 0.
        if (a.op == ActionOp::WaitForFrame) p.U8(0);
        break;
    case ActionOp::GotoLabel:
    case ActionOp::SetTarget:
        p.PutString(a.text);
        break;
    case ActionOp::ConstantPool:
        p.U16(static_cast<std::uint16_t>(a.pool.size()));
        for (const auto& s : a.pool) p.PutString(s);
        break;
    case ActionOp::GotoFrame2:
        // The flag byte sets 0x02 when a scene bias follows and 0x01 to play after the jump.
        p.U8(static_cast<std::uint8_t>((a.sceneBias ? 0x02 : 0) | (a.play ? 0x01 : 0)));
        if (a.sceneBias) p.U16(a.sceneBias);
        break;
    case ActionOp::Push:
        for (const PushValue& v : a.values) {
            // Each value is a type byte followed by its data: 0 string, 7 integer, 6 double, 5
            // boolean, 2 null, 3 undefined, 4 register, 8 or 9 constant index.
            if (const auto* s = std::get_if<std::string>(&v)) {
                p.U8(0);
                p.PutString(*s);
            } else if (const auto* d = std::get_if<double>(&v)) {
                // Whole values below 2e9 in magnitude fit an int32 and use type 7, so Push(1.0)
                // gives 07 01 00 00 00. Other doubles use type 6: the high 32 bits come first,
                // each half little-endian.
                if (*d == std::floor(*d) && std::abs(*d) < 2e9) {
                    p.U8(7);
                    p.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(*d)));
                } else {
                    std::uint64_t bits;
                    static_assert(sizeof bits == sizeof(double));
                    std::memcpy(&bits, d, sizeof bits);
                    p.U8(6);
                    p.U32(static_cast<std::uint32_t>(bits >> 32));
                    p.U32(static_cast<std::uint32_t>(bits));
                }
            } else if (const auto* b = std::get_if<bool>(&v)) {
                p.U8(5);
                p.U8(*b ? 1 : 0);
            } else if (std::holds_alternative<PushNull>(v)) {
                p.U8(2);
            } else if (std::holds_alternative<PushUndefined>(v)) {
                p.U8(3);
            } else if (const auto* r = std::get_if<PushRegister>(&v)) {
                p.U8(4);
                p.U8(r->index);
            } else if (const auto* c = std::get_if<PushConstant>(&v)) {
                // Constant indices below 256 take one byte (type 8); larger ones take a U16 (type
                // 9).
                if (c->index < 256) {
                    p.U8(8);
                    p.U8(static_cast<std::uint8_t>(c->index));
                } else {
                    p.U8(9);
                    p.U16(c->index);
                }
            }
        }
        break;
    default:
        // Any other op with a code of 0x80 or above writes its text bytes verbatim; this is how
        // Raw carries its payload.
        p.PutBytes(Bytes(a.text.begin(), a.text.end()));
        break;
    }
    const Bytes& payload = p.Data();
    // The length counts only the payload, not the code byte or the length itself.
    w.U16(static_cast<std::uint16_t>(payload.size()));
    w.PutBytes(payload);
}

Bytes GlyphBytes(const Shape& glyph) {
    // Only the records are written, with a 1-bit fill index, no line index and shape version 1.
    // The glyph's own style lists are never written, so its records can only use fill index 0 or
    // 1.
    BitWriter w;
    WriteRecords(w, glyph.records, 1, 0, 1);
    return w.Data();
}

}  // namespace

Bytes EncodeShapeBody(const Shape& s) {
    // Version 4 (tag 83) adds edge bounds and a flag byte: 0x04 fill winding, 0x02 non-scaling
    // strokes, 0x01 scaling strokes.
    BitWriter w;
    w.U16(s.id);
    w.PutRect(s.bounds);
    if (s.version == 4) {
        w.PutRect(s.edgeBounds);
        w.U8(static_cast<std::uint8_t>((s.usesFillWindingRule ? 0x04 : 0) |
                                       (s.usesNonScalingStrokes ? 0x02 : 0) |
                                       (s.usesScalingStrokes ? 0x01 : 0)));
    }
    WriteStyles(w, s.fillStyles, s.lineStyles, s.version);
    // The initial index widths come from the sizes of the shape's own style lists.
    WriteRecords(w, s.records, s.fillStyles.size(), s.lineStyles.size(), s.version);
    return w.Data();
}

Bytes EncodeActions(const ActionList& actions) {
    BitWriter w;
    for (const Action& a : actions) WriteAction(w, a);
    // A zero byte ends the list, so an empty list encodes as the single byte 0.
    w.U8(0);
    return w.Data();
}

Bytes ZlibCompress(const Bytes& data) {
    // compressBound sizes the worst case. compress2 at level 9 writes the real size back into
    // size, and the buffer is trimmed to it; any failure throws.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

// ---- TimelineWriter ----

TimelineWriter& TimelineWriter::RawTag(std::uint16_t code, const Bytes& body, bool longForm) {
    // The tag is appended immediately, so tags keep their call order.
    const Bytes t = TagBytes(code, body, longForm);
    tags_.insert(tags_.end(), t.begin(), t.end());
    return *this;
}

TimelineWriter& TimelineWriter::Place(const PlaceObject& p) {
    BitWriter w;
    // Version 1 writes a PlaceObject (tag 4): character id (0 if absent), depth, a matrix (default
    // Matrix if absent) and an optional alpha-less colour transform. It has no flags, so move,
    // ratio, name and clip depth are not written.
    if (p.version == 1) {
        w.U16(p.characterId.value_or(0));
        w.U16(p.depth);
        w.PutMatrix(p.matrix.value_or(Matrix{}));
        if (p.colorTransform) w.PutColorTransform(*p.colorTransform, false);
        return RawTag(4, w.Data());
    }
    // Each flag bit marks an optional field. The fields follow the depth in the fixed order below,
    // which must match these bits.
    std::uint8_t f1 = 0;
    if (p.clipDepth) f1 |= 0x40;
    if (p.name) f1 |= 0x20;
    if (p.ratio) f1 |= 0x10;
    if (p.colorTransform) f1 |= 0x08;
    if (p.matrix) f1 |= 0x04;
    if (p.characterId) f1 |= 0x02;
    if (p.move) f1 |= 0x01;
    w.U8(f1);
    std::uint8_t f2 = 0;
    // Version 3 adds a second flag byte: 0x20 visible, 0x08 class name, 0x02 blend mode.
    if (p.version == 3) {
        if (p.visible) f2 |= 0x20;
        if (p.className) f2 |= 0x08;
        if (p.blendMode) f2 |= 0x02;
        w.U8(f2);
    }
    w.U16(p.depth);
    if (p.version == 3 && p.className) w.PutString(*p.className);
    if (p.characterId) w.U16(*p.characterId);
    if (p.matrix) w.PutMatrix(*p.matrix);
    if (p.colorTransform) w.PutColorTransform(*p.colorTransform, true);
    if (p.ratio) w.U16(*p.ratio);
    if (p.name) w.PutString(*p.name);
    if (p.clipDepth) w.U16(*p.clipDepth);
    if (p.version == 3) {
        if (p.blendMode) w.U8(*p.blendMode);
        if (p.visible) w.U8(*p.visible ? 1 : 0);
    }
    // Version 3 gives PlaceObject3 (70); any other version gives PlaceObject2 (26).
    return RawTag(p.version == 3 ? 70 : 26, w.Data());
}

TimelineWriter& TimelineWriter::PlaceNew(std::uint16_t depth, std::uint16_t characterId,
                                         const Matrix& m, std::optional<std::uint16_t> clipDepth,
                                         const std::string& name) {
    // Without the move flag this places a new character at the depth. The matrix is always set, so
    // it is written even when it is the identity. An empty name means no name field.
    PlaceObject p;
    p.depth = depth;
    p.characterId = characterId;
    p.matrix = m;
    p.clipDepth = clipDepth;
    if (!name.empty()) p.name = name;
    return Place(p);
}

TimelineWriter& TimelineWriter::Move(std::uint16_t depth, const Matrix& m) {
    // A move with no character id changes only the matrix of the object already at the depth.
    PlaceObject p;
    p.depth = depth;
    p.move = true;
    p.matrix = m;
    return Place(p);
}

TimelineWriter& TimelineWriter::Ratio(std::uint16_t depth, std::uint16_t ratio) {
    // Like Move, but only the ratio changes; the seed movies use it for morph progress and video
    // frame numbers.
    PlaceObject p;
    p.depth = depth;
    p.move = true;
    p.ratio = ratio;
    return Place(p);
}

TimelineWriter& TimelineWriter::VideoFrame(std::uint16_t streamId, std::uint16_t frameNum,
                                           const Bytes& packet) {
    // Video frames always use the long header (tag 61). An empty packet leaves just the 4 id
    // bytes.
    BitWriter w;
    w.U16(streamId);
    w.U16(frameNum);
    w.PutBytes(packet);
    return RawTag(61, w.Data(), true);
}

TimelineWriter& TimelineWriter::Remove(std::uint16_t depth) {
    // RemoveObject2 (tag 28) needs only the depth; RemoveObject1 (tag 5) below also names the
    // character.
    BitWriter w;
    w.U16(depth);
    return RawTag(28, w.Data());
}

TimelineWriter& TimelineWriter::RemoveObject1(std::uint16_t characterId, std::uint16_t depth) {
    BitWriter w;
    w.U16(characterId);
    w.U16(depth);
    return RawTag(5, w.Data());
}

TimelineWriter& TimelineWriter::Label(const std::string& name) {
    // FrameLabel (tag 43) holds the zero-terminated name.
    BitWriter w;
    w.PutString(name);
    return RawTag(43, w.Data());
}

TimelineWriter& TimelineWriter::DoAction(const ActionList& actions) {
    // DoAction (tag 12) carries the zero-terminated action list.
    return RawTag(12, EncodeActions(actions));
}

TimelineWriter& TimelineWriter::ShowFrame() {
    // frames_ counts ended frames. DefineSprite and FileBytes use it as the frame count unless
    // given another.
    ++frames_;
    return RawTag(1, {});
}

std::uint8_t EncodeSoundFormat(const SoundFormatInfo& f) {
    // The format goes in the high nibble, then the rate code masked to 2 bits, then the 16-bit and
    // stereo flags. Format 2, rate 3, 16-bit stereo gives 0x2F.
    return static_cast<std::uint8_t>((f.format << 4) | ((f.rateCode & 3) << 2) |
                                     (f.is16Bit ? 2 : 0) | (f.stereo ? 1 : 0));
}

Bytes EncodeSoundInfo(const SoundInfo& info) {
    BitWriter w;
    // Each flag marks an optional field. A loop count of exactly 1 is left out, and the envelope
    // count is a single byte.
    std::uint8_t flags = 0;
    if (info.syncStop) flags |= 0x20;
    if (info.syncNoMultiple) flags |= 0x10;
    if (!info.envelope.empty()) flags |= 0x08;
    if (info.loopCount != 1) flags |= 0x04;
    if (info.outPoint) flags |= 0x02;
    if (info.inPoint) flags |= 0x01;
    w.U8(flags);
    // The optional fields follow in the order in-point, out-point, loop count, envelope.
    if (info.inPoint) w.U32(*info.inPoint);
    if (info.outPoint) w.U32(*info.outPoint);
    if (info.loopCount != 1) w.U16(info.loopCount);
    if (!info.envelope.empty()) {
        w.U8(static_cast<std::uint8_t>(info.envelope.size()));
        for (const SoundEnvelopePoint& p : info.envelope) {
            w.U32(p.pos44);
            w.U16(p.left);
            w.U16(p.right);
        }
    }
    return w.Data();
}

TimelineWriter& TimelineWriter::StartSound(std::uint16_t soundId, const SoundInfo& info,
                                           const std::string& className) {
    BitWriter w;
    // A class name gives StartSound2 (tag 89), with the name written in place of the sound id.
    if (className.empty())
        w.U16(soundId);
    else
        w.PutString(className);
    w.PutBytes(EncodeSoundInfo(info));
    return RawTag(className.empty() ? 15 : 89, w.Data());
}

TimelineWriter& TimelineWriter::SoundStreamHead(const swf::SoundStreamHead& head, int version) {
    BitWriter w;
    // The playback format comes before the stream format. Only MP3 streams add the U16 latency
    // seek.
    w.U8(EncodeSoundFormat(head.playback));
    w.U8(EncodeSoundFormat(head.stream));
    w.U16(head.sampleCount);
    if (head.stream.format == static_cast<std::uint8_t>(SoundFormat::Mp3))
        w.U16(static_cast<std::uint16_t>(head.latencySeek));
    // Version 1 gives SoundStreamHead (tag 18); any other gives SoundStreamHead2 (tag 45).
    return RawTag(version == 1 ? 18 : 45, w.Data());
}

TimelineWriter& TimelineWriter::SoundStreamBlock(const Bytes& data) {
    // The block data is written as given, always with the long header.
    return RawTag(19, data, true);
}

// ---- SwfWriter ----

SwfWriter::SwfWriter(std::uint8_t version, Rect stage, double frameRate)
    : version_(version), stage_(stage), frameRate_(frameRate) {}

SwfWriter& SwfWriter::BackgroundColor(Rgba c) {
    // SetBackgroundColor (tag 9) stores RGB only; alpha is dropped.
    BitWriter w;
    w.PutRgb(c);
    RawTag(9, w.Data());
    return *this;
}

SwfWriter& SwfWriter::DefineSound(const Sound& sound) {
    // DefineSound (tag 14): id, format byte, sample count, then the sound data as given, with the
    // long header.
    BitWriter w;
    w.U16(sound.id);
    w.U8(EncodeSoundFormat(sound.format));
    w.U32(sound.sampleCount);
    w.PutBytes(sound.data);
    RawTag(14, w.Data(), true);
    return *this;
}

SwfWriter& SwfWriter::FileAttributes(std::uint32_t flags) {
    BitWriter w;
    w.U32(flags);
    RawTag(69, w.Data());
    return *this;
}

SwfWriter& SwfWriter::DefineShape(const Shape& shape) {
    // The table is indexed by the version clamped to 1-4: 1 gives 2, 2 gives 22, 3 gives 32 and 4
    // gives 83. Version 0 becomes DefineShape, and anything above 4 becomes DefineShape4.
    static constexpr std::uint16_t codes[] = {2, 2, 22, 32, 83};
    RawTag(codes[std::clamp<int>(shape.version, 1, 4)], EncodeShapeBody(shape));
    return *this;
}

SwfWriter& SwfWriter::DefineMorphShape(const MorphShape& m) {
    // Version 2 gives DefineMorphShape2 (tag 84) with edge bounds and a flag byte; any other gives
    // DefineMorphShape (tag 46).
    BitWriter w;
    w.U16(m.id);
    w.PutRect(m.startBounds);
    w.PutRect(m.endBounds);
    if (m.version == 2) {
        w.PutRect(m.startEdgeBounds);
        w.PutRect(m.endEdgeBounds);
        w.U8(static_cast<std::uint8_t>((m.usesNonScalingStrokes ? 0x02 : 0) |
                                       (m.usesScalingStrokes ? 0x01 : 0)));
    }
    // Styles and start edges go into a separate writer so the U32 offset to the end edges can be
    // written before them. The offset counts from just after the offset field.
    BitWriter styles;
    // Both counts use the extended form whatever the morph version.
    WriteCount(styles, m.fillStyles.size(), 2);
    for (const auto& f : m.fillStyles) WriteMorphFill(styles, f);
    WriteCount(styles, m.lineStyles.size(), 2);
    for (const auto& l : m.lineStyles) {
        styles.U16(l.startWidth);
        styles.U16(l.endWidth);
        // Version 2 line styles carry the same 16 flag bits as shape version 4. When a fill is
        // present it replaces the colour pair.
        if (m.version == 2) {
            styles.Ub(2, static_cast<unsigned>(l.startCap));
            styles.Ub(2, static_cast<unsigned>(l.join));
            styles.Ub(1, l.fill.has_value());
            styles.Ub(1, l.noHScale);
            styles.Ub(1, l.noVScale);
            styles.Ub(1, l.pixelHinting);
            styles.Ub(5, 0);
            styles.Ub(1, l.noClose);
            styles.Ub(2, static_cast<unsigned>(l.endCap));
            if (l.join == JoinStyle::Miter)
                styles.U16(static_cast<std::uint16_t>(std::lround(l.miterLimit * 256)));
            if (l.fill) {
                WriteMorphFill(styles, *l.fill);
                continue;
            }
        }
        styles.PutRgba(l.startColor);
        styles.PutRgba(l.endColor);
    }
    // The start edges use the real index widths, and version 3 so any new styles are RGBA.
    // WriteRecords ends with Align, so the size taken next includes the padded last byte.
    WriteRecords(styles, m.startRecords, m.fillStyles.size(), m.lineStyles.size(), 3);
    const std::size_t endOffset = styles.Size();
    BitWriter end;
    // The end edges use zero index widths: their header is a zero byte and their style fields add
    // no bits.
    WriteRecords(end, m.endRecords, 0, 0, 3);
    w.U32(static_cast<std::uint32_t>(endOffset));
    w.PutBytes(styles.Data());
    w.PutBytes(end.Data());
    RawTag(m.version == 2 ? 84 : 46, w.Data());
    return *this;
}

SwfWriter& SwfWriter::DefineBitsLossless(std::uint16_t id, std::uint16_t width,
                                         std::uint16_t height,
                                         const std::vector<std::uint32_t>& argb,
                                         LosslessFormat format) {
    // Alpha formats become DefineBitsLossless2 (tag 36) and keep alpha in the palette or pixels;
    // the others become DefineBitsLossless (tag 20).
    const bool alpha =
        format == LosslessFormat::ColorMappedAlpha || format == LosslessFormat::Argb32;
    BitWriter w;
    w.U16(id);
    Bytes data;
    // Shift 24 gives alpha, 16 red, 8 green and 0 blue.
    auto channel = [](std::uint32_t p, int shift) { return static_cast<std::uint8_t>(p >> shift); };
    if (format == LosslessFormat::ColorMapped || format == LosslessFormat::ColorMappedAlpha) {
        // The palette is built in first-seen order, and a 257th distinct colour throws. argb must
        // hold width * height pixels in row order.
        std::map<std::uint32_t, std::uint8_t> index;
        std::vector<std::uint32_t> palette;
        for (auto p : argb)
            if (!index.count(p)) {
                if (palette.size() == 256) throw std::invalid_argument("more than 256 colours");
                index[p] = static_cast<std::uint8_t>(palette.size());
                palette.push_back(p);
            }
        w.U8(3);
        w.U16(width);
        w.U16(height);
        // The table size is stored as the colour count minus one.
        w.U8(static_cast<std::uint8_t>(palette.size() - 1));
        for (auto p : palette) {
            data.insert(data.end(), {channel(p, 16), channel(p, 8), channel(p, 0)});
            if (alpha) data.push_back(channel(p, 24));
        }
        // Rows are padded to a multiple of 4 bytes. Width 2 gives stride 4, with two zero bytes
        // per row; width 4 needs no padding.
        const std::size_t stride = (width + 3u) & ~3u;
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) data.push_back(index[argb[y * width + x]]);
            data.resize(data.size() + stride - width, 0);
        }
    } else if (format == LosslessFormat::Rgb15) {
        w.U8(4);
        w.U16(width);
        w.U16(height);
        // Each channel keeps its top 5 bits, red in bits 10-14, with the high byte first. The
        // stride is 2 * width rounded up to 4: width 3 gives 8, with 2 padding bytes.
        const std::size_t stride = (2u * width + 3u) & ~3u;
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t p = argb[y * width + x];
                const unsigned v = ((channel(p, 16) >> 3) << 10) | ((channel(p, 8) >> 3) << 5) |
                                   (channel(p, 0) >> 3);
                data.insert(data.end(),
                            {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
            }
            data.resize(data.size() + stride - 2u * width, 0);
        }
    } else {
        w.U8(5);
        w.U16(width);
        w.U16(height);
        // Every element of argb is written as A, R, G, B with no row padding, and non-alpha
        // formats write 0 for A. ShapesMovie's 2 x 2 bitmap gives 16 bytes before compression.
        for (auto p : argb)
            data.insert(data.end(), {alpha ? channel(p, 24) : std::uint8_t{0}, channel(p, 16),
                                     channel(p, 8), channel(p, 0)});
    }
    // Only the colour table and pixels are zlib-compressed; the format byte and sizes stay plain.
    w.PutBytes(ZlibCompress(data));
    RawTag(alpha ? 36 : 20, w.Data(), true);
    return *this;
}

SwfWriter& SwfWriter::JpegTables(const Bytes& tables) {
    // JPEG tables (tag 8) are written as given.
    RawTag(8, tables, true);
    return *this;
}

SwfWriter& SwfWriter::DefineBits(std::uint16_t id, const Bytes& jpeg) {
    // DefineBits (tag 6) is the id followed by the JPEG data as given.
    BitWriter w;
    w.U16(id);
    w.PutBytes(jpeg);
    RawTag(6, w.Data(), true);
    return *this;
}

SwfWriter& SwfWriter::DefineBitsJpeg2(std::uint16_t id, const Bytes& image) {
    // DefineBitsJPEG2 (tag 21) is the id followed by the image as given.
    BitWriter w;
    w.U16(id);
    w.PutBytes(image);
    RawTag(21, w.Data(), true);
    return *this;
}

SwfWriter& SwfWriter::DefineBitsJpeg3(std::uint16_t id, const Bytes& image, const Bytes& alpha) {
    // DefineBitsJPEG3 (tag 35) puts the image size first, so the zlib-compressed alpha plane after
    // the image can be found.
    BitWriter w;
    w.U16(id);
    w.U32(static_cast<std::uint32_t>(image.size()));
    w.PutBytes(image);
    w.PutBytes(ZlibCompress(alpha));
    RawTag(35, w.Data(), true);
    return *this;
}

SwfWriter& SwfWriter::DefineFont(const Font& font) {
    BitWriter w;
    w.U16(font.id);
    std::vector<Bytes> glyphs;
    // Glyphs are encoded first so their sizes are known when the offsets are written.
    for (const Glyph& g : font.glyphs) glyphs.push_back(GlyphBytes(g.shape));
    if (font.version == 1) {
        // DefineFont (tag 10) uses U16 offsets from the start of the offset table, beginning at
        // the table size. Glyph sizes 5, 6 and 7 give offsets 6, 11 and 17.
        std::size_t offset = 2 * glyphs.size();
        for (const Bytes& g : glyphs) {
            w.U16(static_cast<std::uint16_t>(offset));
            offset += g.size();
        }
        for (const Bytes& g : glyphs) w.PutBytes(g);
        RawTag(10, w.Data());
        return *this;
    }
    std::size_t shapesSize = 0;
    for (const Bytes& g : glyphs) shapesSize += g.size();
    // Wide 4-byte offsets are chosen only when a table sized with 4-byte entries plus all glyph
    // shapes would pass 0xFFFF.
    const bool wideOffsets = 4 * (glyphs.size() + 1) + shapesSize > 0xFFFF;
    std::uint8_t flags = 0;
    if (font.hasLayout) flags |= 0x80;
    if (font.shiftJis) flags |= 0x40;
    if (font.smallText) flags |= 0x20;
    if (font.ansi) flags |= 0x10;
    if (wideOffsets) flags |= 0x08;
    if (font.wideCodes) flags |= 0x04;
    if (font.italic) flags |= 0x02;
    if (font.bold) flags |= 0x01;
    w.U8(flags);
    w.U8(font.languageCode);
    // The name is a length byte then its bytes, with no terminator.
    w.U8(static_cast<std::uint8_t>(font.name.size()));
    w.PutBytes(Bytes(font.name.begin(), font.name.end()));
    w.U16(static_cast<std::uint16_t>(glyphs.size()));
    const std::size_t entry = wideOffsets ? 4 : 2;
    // The table has one entry per glyph plus one for the code table, all measured from the table
    // start. One 10-byte glyph with narrow entries gives offsets 4 and 14.
    std::size_t offset = entry * (glyphs.size() + 1);
    auto put = [&](std::size_t v) {
        if (wideOffsets)
            w.U32(static_cast<std::uint32_t>(v));
        else
            w.U16(static_cast<std::uint16_t>(v));
    };
    for (const Bytes& g : glyphs) {
        put(offset);
        offset += g.size();
    }
    put(offset);  // code table
    for (const Bytes& g : glyphs) w.PutBytes(g);
    // The code table has one entry per glyph in glyph order: U16 when wideCodes is set, otherwise
    // one byte.
    for (const Glyph& g : font.glyphs) {
        if (font.wideCodes)
            w.U16(g.code);
        else
            w.U8(static_cast<std::uint8_t>(g.code));
    }
    // Layout data is ascent, descent, leading, each glyph's advance, each glyph's bounds, then the
    // kerning table.
    if (font.hasLayout) {
        w.U16(font.ascent);
        w.U16(font.descent);
        w.U16(static_cast<std::uint16_t>(font.leading));
        for (const Glyph& g : font.glyphs) w.U16(static_cast<std::uint16_t>(g.advance));
        for (const Glyph& g : font.glyphs) w.PutRect(g.bounds);
        w.U16(static_cast<std::uint16_t>(font.kerning.size()));
        for (const KerningPair& k : font.kerning) {
            if (font.wideCodes) {
                w.U16(k.code1);
                w.U16(k.code2);
            } else {
                w.U8(static_cast<std::uint8_t>(k.code1));
                w.U8(static_cast<std::uint8_t>(k.code2));
            }
            w.U16(static_cast<std::uint16_t>(k.adjustment));
        }
    }
    // Version 3 gives DefineFont3 (tag 75); any other gives DefineFont2 (tag 48).
    RawTag(font.version == 3 ? 75 : 48, w.Data());
    return *this;
}

SwfWriter& SwfWriter::DefineText(const Text& text) {
    BitWriter w;
    w.U16(text.id);
    w.PutRect(text.bounds);
    w.PutMatrix(text.matrix);
    // One index width and one advance width serve all records, each at least 1. In TextMovie,
    // index 0 keeps 1 bit and advance 300 needs 10, so two entries take 22 bits, padded to 3
    // bytes.
    unsigned glyphBits = 1, advanceBits = 1;
    for (const TextRecord& r : text.records)
        for (const GlyphEntry& g : r.glyphs) {
            glyphBits = std::max(glyphBits, BitWriter::UnsignedBits(g.index));
            advanceBits = std::max(advanceBits, BitWriter::SignedBits(g.advance));
        }
    w.U8(static_cast<std::uint8_t>(glyphBits));
    w.U8(static_cast<std::uint8_t>(advanceBits));
    for (const TextRecord& r : text.records) {
        // Every record declares font, colour, y offset and x offset, so all four are always
        // written.
        w.U8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
        w.U16(r.fontId);
        // Version 2 (DefineText2, tag 33) stores RGBA; otherwise (DefineText, tag 11) it stores
        // RGB.
        if (text.version == 2)
            w.PutRgba(r.color);
        else
            w.PutRgb(r.color);
        w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(r.x)));
        w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(r.y)));
        w.U16(r.height);
        w.U8(static_cast<std::uint8_t>(r.glyphs.size()));
        for (const GlyphEntry& g : r.glyphs) {
            w.Ub(glyphBits, g.index);
            w.Sb(advanceBits, g.advance);
        }
        // Each record's glyph entries are padded so the next record starts on a byte.
        w.Align();
    }
    // A zero byte ends the record list.
    w.U8(0);
    RawTag(text.version == 2 ? 33 : 11, w.Data());
    return *this;
}

SwfWriter& SwfWriter::DefineEditText(const EditText& e) {
    BitWriter w;
    w.U16(e.id);
    w.PutRect(e.bounds);
    const bool hasText = !e.initialText.empty();
    // Opaque black is treated as the default and left out; any other colour is written as RGBA.
    const bool hasColor = e.color != Rgba{0, 0, 0, 255};
    w.U8(static_cast<std::uint8_t>((hasText ? 0x80 : 0) | (e.wordWrap ? 0x40 : 0) |
                                   (e.multiline ? 0x20 : 0) | (e.password ? 0x10 : 0) |
                                   (e.readOnly ? 0x08 : 0) | (hasColor ? 0x04 : 0) |
                                   (e.maxLength ? 0x02 : 0) | (e.fontId ? 0x01 : 0)));
    w.U8(static_cast<std::uint8_t>((!e.fontClass.empty() ? 0x80 : 0) | (e.autoSize ? 0x40 : 0) |
                                   (e.hasLayout ? 0x20 : 0) | (e.noSelect ? 0x10 : 0) |
                                   (e.border ? 0x08 : 0) | (e.wasStatic ? 0x04 : 0) |
                                   (e.html ? 0x02 : 0) | (e.useOutlines ? 0x01 : 0)));
    if (e.fontId) w.U16(*e.fontId);
    if (!e.fontClass.empty()) w.PutString(e.fontClass);
    // The font height is written only when a font id or font class is given.
    if (e.fontId || !e.fontClass.empty()) w.U16(e.fontHeight);
    if (hasColor) w.PutRgba(e.color);
    if (e.maxLength) w.U16(*e.maxLength);
    if (e.hasLayout) {
        w.U8(static_cast<std::uint8_t>(e.align));
        w.U16(e.leftMargin);
        w.U16(e.rightMargin);
        w.U16(static_cast<std::uint16_t>(e.indent));
        w.U16(static_cast<std::uint16_t>(e.leading));
    }
    // The variable name is always written, so an empty one is a single zero byte. The initial text
    // is written only when it is nonempty.
    w.PutString(e.variableName);
    if (hasText) w.PutString(e.initialText);
    RawTag(37, w.Data());
    return *this;
}

SwfWriter& SwfWriter::DefineButton(const Button& b) {
    BitWriter w;
    w.U16(b.id);
    // DefineButton2 (tag 34) starts with the track-as-menu byte and a U16 action offset; 0 means
    // no condition actions follow.
    if (b.version == 2) {
        w.U8(b.trackAsMenu ? 1 : 0);
        w.U16(0);  // no condition actions
    }
    for (const ButtonRecord& r : b.records) {
        // The blend flag is set only for version 2 with a nonzero blend mode.
        const bool blend = b.version == 2 && r.blendMode != 0;
        w.U8(static_cast<std::uint8_t>((blend ? 0x20 : 0) | (r.hitTest ? 0x08 : 0) |
                                       (r.down ? 0x04 : 0) | (r.over ? 0x02 : 0) |
                                       (r.up ? 0x01 : 0)));
        w.U16(r.characterId);
        w.U16(r.depth);
        w.PutMatrix(r.matrix);
        // Each version 2 record carries an alpha colour transform; an identity transform takes one
        // byte.
        if (b.version == 2) {
            w.PutColorTransform(r.colorTransform, true);
            if (blend) w.U8(r.blendMode);
        }
    }
    // A zero byte ends the records. Version 1 adds another zero for its empty action list.
    w.U8(0);
    if (b.version == 1) w.U8(0);  // empty action list
    RawTag(b.version == 2 ? 34 : 7, w.Data());
    // Version 1 keeps colour transforms in a separate DefineButtonCxform (tag 23). It is written
    // only when some record's transform is not the identity, and then holds one alpha-less
    // transform per record, in record order.
    if (b.version == 1 &&
        std::any_of(b.records.begin(), b.records.end(),
                    [](const ButtonRecord& r) { return !r.colorTransform.IsIdentity(); })) {
        BitWriter c;
        c.U16(b.id);
        for (const ButtonRecord& r : b.records) c.PutColorTransform(r.colorTransform, false);
        RawTag(23, c.Data());
    }
    return *this;
}

SwfWriter& SwfWriter::DefineVideoStream(const VideoStream& stream) {
    BitWriter w;
    w.U16(stream.id);
    w.U16(stream.numFrames);
    w.U16(stream.width);
    w.U16(stream.height);
    // Deblocking, masked to 3 bits, sits in bits 1-3 and smoothing in bit 0; deblocking 2 with
    // smoothing gives 0x05.
    w.U8(static_cast<std::uint8_t>((stream.deblocking & 0x07) << 1 | (stream.smoothing ? 1 : 0)));
    w.U8(stream.codecId);
    RawTag(60, w.Data());
    return *this;
}

SwfWriter& SwfWriter::DefineSprite(std::uint16_t id, const TimelineWriter& sprite,
                                   std::optional<std::uint16_t> frameCount) {
    BitWriter w;
    w.U16(id);
    // The frame count is the given value or the sprite's ShowFrame count. The sprite's tags are
    // copied in and closed with a zero End tag.
    w.U16(frameCount.value_or(static_cast<std::uint16_t>(sprite.Frames())));
    w.PutBytes(sprite.Tags());
    w.U16(0);  // End
    RawTag(39, w.Data());
    return *this;
}

Bytes SwfWriter::FileBytes(Compression compression) const {
    BitWriter body;
    // The body is the stage rect, the frame rate as 8.8 (24.0 becomes 00 18), the frame count, the
    // tags and the End tag.
    body.PutRect(stage_);
    body.U16(static_cast<std::uint16_t>(std::lround(frameRate_ * 256)));
    // frameCountOverride replaces the counted frames.
    body.U16(frameCountOverride.value_or(static_cast<std::uint16_t>(frames_)));
    body.PutBytes(tags_);
    body.U16(0);  // End
    const Bytes& plain = body.Data();
    // The stored length is the uncompressed size including the 8-byte header, even when the body
    // is compressed. fileLengthOverride replaces it.
    const std::uint32_t length =
        fileLengthOverride.value_or(static_cast<std::uint32_t>(plain.size() + 8));

    BitWriter file;
    // The first signature byte marks the compression: F none, C zlib, Z LZMA.
    file.U8(compression == Compression::None ? 'F' : compression == Compression::Zlib ? 'C' : 'Z');
    file.U8('W');
    file.U8('S');
    file.U8(version_);
    file.U32(length);
    if (compression == Compression::None) {
        file.PutBytes(plain);
    } else if (compression == Compression::Zlib) {
        // Zlib covers everything after the 8-byte header.
        file.PutBytes(ZlibCompress(plain));
    } else {
        // liblzma's .lzma output: 5 property bytes, 8 size bytes, data. SWF keeps the properties
        // and puts the compressed size in front of them.
        lzma_options_lzma options;
        // Preset 6 fills in the LZMA settings used by the encoder.
        lzma_lzma_preset(&options, 6);
        lzma_stream strm = LZMA_STREAM_INIT;
        if (lzma_alone_encoder(&strm, &options) != LZMA_OK)
            throw std::runtime_error("lzma encoder failed");
        // The buffer holds 1.5 times the input plus 1024 bytes. If the output does not fit,
        // lzma_code does not reach stream end and the check below throws.
        Bytes out(plain.size() + plain.size() / 2 + 1024);
        strm.next_in = plain.data();
        strm.avail_in = plain.size();
        strm.next_out = out.data();
        strm.avail_out = out.size();
        const lzma_ret rc = lzma_code(&strm, LZMA_FINISH);
        const std::size_t produced = out.size() - strm.avail_out;
        lzma_end(&strm);
        // 13 is the 5 property bytes plus the 8 size bytes; any shorter output lacks that header.
        if (rc != LZMA_STREAM_END || produced < 13)
            throw std::runtime_error("lzma compression failed");
        // The size field counts only the compressed data, not the 5 property bytes that follow it.
        file.U32(static_cast<std::uint32_t>(produced - 13));
        file.PutBytes(Bytes(out.begin(), out.begin() + 5));
        file.PutBytes(Bytes(out.begin() + 13, out.begin() + static_cast<std::ptrdiff_t>(produced)));
    }
    return file.Data();
}

}  // namespace fw::swftest
