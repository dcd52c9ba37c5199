#include "swf_writer.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <stdexcept>

namespace fw::swftest {

using namespace fw::swf;

// ---- BitWriter ----

void BitWriter::ub(unsigned bits, std::uint32_t value) {
    for (unsigned i = bits; i-- > 0;) {
        if (used_ == 8) {
            out_.push_back(0);
            used_ = 0;
        }
        if ((value >> i) & 1u) out_.back() |= static_cast<std::uint8_t>(0x80u >> used_);
        ++used_;
    }
}

void BitWriter::sb(unsigned bits, std::int32_t value) {
    ub(bits, static_cast<std::uint32_t>(value) & (bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u)));
}

void BitWriter::align() {
    used_ = 8;
}

void BitWriter::u8(std::uint8_t v) {
    align();
    out_.push_back(v);
}

void BitWriter::u16(std::uint16_t v) {
    u8(v & 0xFF);
    u8(v >> 8);
}

void BitWriter::u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
}

void BitWriter::bytes(const Bytes& b) {
    align();
    out_.insert(out_.end(), b.begin(), b.end());
}

void BitWriter::string(const std::string& s) {
    align();
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
}

unsigned BitWriter::signedBits(std::int64_t v) {
    unsigned n = 1;
    while (v < -(std::int64_t{1} << (n - 1)) || v > (std::int64_t{1} << (n - 1)) - 1) ++n;
    return n;
}

unsigned BitWriter::unsignedBits(std::uint64_t v) {
    unsigned n = 0;
    while (n < 64 && (v >> n) != 0) ++n;
    return n;
}

void BitWriter::rect(const Rect& r) {
    align();
    const unsigned n = std::max({signedBits(r.xMin), signedBits(r.xMax), signedBits(r.yMin), signedBits(r.yMax)});
    ub(5, n);
    sb(n, r.xMin);
    sb(n, r.xMax);
    sb(n, r.yMin);
    sb(n, r.yMax);
    align();
}

void BitWriter::matrix(const Matrix& m) {
    align();
    auto fixed = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); };
    const bool hasScale = m.scaleX != 1.0 || m.scaleY != 1.0;
    ub(1, hasScale);
    if (hasScale) {
        const unsigned n = std::max(signedBits(fixed(m.scaleX)), signedBits(fixed(m.scaleY)));
        ub(5, n);
        sb(n, fixed(m.scaleX));
        sb(n, fixed(m.scaleY));
    }
    const bool hasRotate = m.rotateSkew0 != 0.0 || m.rotateSkew1 != 0.0;
    ub(1, hasRotate);
    if (hasRotate) {
        const unsigned n = std::max(signedBits(fixed(m.rotateSkew0)), signedBits(fixed(m.rotateSkew1)));
        ub(5, n);
        sb(n, fixed(m.rotateSkew0));
        sb(n, fixed(m.rotateSkew1));
    }
    const auto tx = static_cast<std::int32_t>(std::lround(m.translateX));
    const auto ty = static_cast<std::int32_t>(std::lround(m.translateY));
    const unsigned n = (tx == 0 && ty == 0) ? 0 : std::max(signedBits(tx), signedBits(ty));
    ub(5, n);
    sb(n, tx);
    sb(n, ty);
    align();
}

void BitWriter::colorTransform(const ColorTransform& c, bool withAlpha) {
    align();
    const bool hasMult = c.redMult != 256 || c.greenMult != 256 || c.blueMult != 256 || (withAlpha && c.alphaMult != 256);
    const bool hasAdd = c.redAdd != 0 || c.greenAdd != 0 || c.blueAdd != 0 || (withAlpha && c.alphaAdd != 0);
    std::vector<std::int32_t> values;
    if (hasMult) {
        values.insert(values.end(), {c.redMult, c.greenMult, c.blueMult});
        if (withAlpha) values.push_back(c.alphaMult);
    }
    if (hasAdd) {
        values.insert(values.end(), {c.redAdd, c.greenAdd, c.blueAdd});
        if (withAlpha) values.push_back(c.alphaAdd);
    }
    unsigned n = 1;
    for (auto v : values) n = std::max(n, signedBits(v));
    if (n > 15) throw std::invalid_argument("colour transform term too large");
    ub(1, hasAdd);
    ub(1, hasMult);
    ub(4, n);
    for (auto v : values) sb(n, v);
    align();
}

void BitWriter::rgb(Rgba c) {
    u8(c.r);
    u8(c.g);
    u8(c.b);
}

void BitWriter::rgba(Rgba c) {
    rgb(c);
    u8(c.a);
}

const Bytes& BitWriter::data() {
    align();
    return out_;
}

// ---- record builders ----

FillStyle solidFill(Rgba color) {
    FillStyle f;
    f.color = color;
    return f;
}

FillStyle gradientFill(FillType type, const Matrix& m, std::vector<GradientStop> stops) {
    FillStyle f;
    f.type = type;
    f.matrix = m;
    f.gradient.stops = std::move(stops);
    return f;
}

FillStyle bitmapFill(std::uint16_t bitmapId, const Matrix& m, FillType type) {
    FillStyle f;
    f.type = type;
    f.bitmapId = bitmapId;
    f.matrix = m;
    return f;
}

LineStyle lineStyle(std::uint16_t width, Rgba color) {
    LineStyle l;
    l.width = width;
    l.color = color;
    return l;
}

std::vector<ShapeRecord> rectangleRecords(const Rect& r, std::uint32_t fill, std::uint32_t line) {
    StyleChangeRecord s;
    s.moveX = r.xMin;
    s.moveY = r.yMin;
    s.fillStyle1 = fill;
    if (line) s.lineStyle = line;
    return {s, StraightEdgeRecord{r.width(), 0}, StraightEdgeRecord{0, r.height()}, StraightEdgeRecord{-r.width(), 0},
            StraightEdgeRecord{0, -r.height()}};
}

Shape rectangleShape(std::uint16_t id, const Rect& r, FillStyle fill, std::uint8_t version) {
    Shape s;
    s.id = id;
    s.version = version;
    s.bounds = r;
    s.edgeBounds = r;
    s.fillStyles.push_back(std::move(fill));
    s.records = rectangleRecords(r, 1);
    return s;
}

Matrix translation(double x, double y) {
    Matrix m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

namespace act {
namespace {
Action op(ActionOp o, std::uint8_t code) {
    Action a;
    a.op = o;
    a.code = code;
    return a;
}
} // namespace
Action stop() { return op(ActionOp::Stop, 0x07); }
Action play() { return op(ActionOp::Play, 0x06); }
Action nextFrame() { return op(ActionOp::NextFrame, 0x04); }
Action previousFrame() { return op(ActionOp::PreviousFrame, 0x05); }
Action gotoFrame(std::uint16_t zeroBased) {
    Action a = op(ActionOp::GotoFrame, 0x81);
    a.frame = zeroBased;
    return a;
}
Action gotoLabel(const std::string& label) {
    Action a = op(ActionOp::GotoLabel, 0x8C);
    a.text = label;
    return a;
}
Action push(PushValue value) {
    Action a = op(ActionOp::Push, 0x96);
    a.values.push_back(std::move(value));
    return a;
}
Action gotoFrame2(bool playAfter, std::uint16_t sceneBias) {
    Action a = op(ActionOp::GotoFrame2, 0x9F);
    a.play = playAfter;
    a.sceneBias = sceneBias;
    return a;
}
Action setTarget(const std::string& target) {
    Action a = op(ActionOp::SetTarget, 0x8B);
    a.text = target;
    return a;
}
Action raw(std::uint8_t code, Bytes payload) {
    Action a = op(ActionOp::Unsupported, code);
    a.pool.clear();
    a.text.assign(payload.begin(), payload.end()); // payload carried in text for unknown codes
    return a;
}
} // namespace act

// ---- serialization ----

namespace {

Bytes tagBytes(std::uint16_t code, const Bytes& body, bool longForm) {
    BitWriter w;
    if (!longForm && body.size() < 0x3F) {
        w.u16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        w.u16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        w.u32(static_cast<std::uint32_t>(body.size()));
    }
    w.bytes(body);
    return w.data();
}

void writeColor(BitWriter& w, Rgba c, std::uint8_t shapeVersion) {
    if (shapeVersion >= 3)
        w.rgba(c);
    else
        w.rgb(c);
}

void writeFill(BitWriter& w, const FillStyle& f, std::uint8_t v) {
    w.u8(static_cast<std::uint8_t>(f.type));
    if (f.type == FillType::Solid) {
        writeColor(w, f.color, v);
    } else if (f.isGradient()) {
        w.matrix(f.matrix);
        w.u8(static_cast<std::uint8_t>((static_cast<unsigned>(f.gradient.spread) << 6) |
                                       (static_cast<unsigned>(f.gradient.interpolation) << 4) | f.gradient.stops.size()));
        for (const auto& s : f.gradient.stops) {
            w.u8(s.ratio);
            writeColor(w, s.color, v);
        }
        if (f.type == FillType::FocalRadialGradient)
            w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(f.gradient.focalPoint * 256))));
    } else {
        w.u16(f.bitmapId);
        w.matrix(f.matrix);
    }
}

void writeCount(BitWriter& w, std::size_t count, std::uint8_t v) {
    if (count >= 0xFF && v >= 2) {
        w.u8(0xFF);
        w.u16(static_cast<std::uint16_t>(count));
    } else {
        w.u8(static_cast<std::uint8_t>(count));
    }
}

void writeLine(BitWriter& w, const LineStyle& l, std::uint8_t v) {
    w.u16(l.width);
    if (v < 4) {
        writeColor(w, l.color, v);
        return;
    }
    w.ub(2, static_cast<unsigned>(l.startCap));
    w.ub(2, static_cast<unsigned>(l.join));
    w.ub(1, l.fill.has_value());
    w.ub(1, l.noHScale);
    w.ub(1, l.noVScale);
    w.ub(1, l.pixelHinting);
    w.ub(5, 0);
    w.ub(1, l.noClose);
    w.ub(2, static_cast<unsigned>(l.endCap));
    if (l.join == JoinStyle::Miter) w.u16(static_cast<std::uint16_t>(std::lround(l.miterLimit * 256)));
    if (l.fill)
        writeFill(w, *l.fill, v);
    else
        w.rgba(l.color);
}

void writeStyles(BitWriter& w, const std::vector<FillStyle>& fills, const std::vector<LineStyle>& lines, std::uint8_t v) {
    writeCount(w, fills.size(), v);
    for (const auto& f : fills) writeFill(w, f, v);
    writeCount(w, lines.size(), v);
    for (const auto& l : lines) writeLine(w, l, v);
}

void writeRecords(BitWriter& w, const std::vector<ShapeRecord>& records, std::size_t fills, std::size_t lines,
                  std::uint8_t v) {
    unsigned fillBits = BitWriter::unsignedBits(fills);
    unsigned lineBits = BitWriter::unsignedBits(lines);
    w.ub(4, fillBits);
    w.ub(4, lineBits);
    for (const ShapeRecord& rec : records) {
        if (const auto* s = std::get_if<StyleChangeRecord>(&rec)) {
            w.ub(1, 0);
            w.ub(1, s->hasNewStyles);
            w.ub(1, s->lineStyle.has_value());
            w.ub(1, s->fillStyle1.has_value());
            w.ub(1, s->fillStyle0.has_value());
            w.ub(1, s->hasMove());
            if (s->hasMove()) {
                const unsigned n = std::max(BitWriter::signedBits(*s->moveX), BitWriter::signedBits(*s->moveY));
                w.ub(5, n);
                w.sb(n, *s->moveX);
                w.sb(n, *s->moveY);
            }
            if (s->fillStyle0) w.ub(fillBits, *s->fillStyle0);
            if (s->fillStyle1) w.ub(fillBits, *s->fillStyle1);
            if (s->lineStyle) w.ub(lineBits, *s->lineStyle);
            if (s->hasNewStyles) {
                writeStyles(w, s->newFillStyles, s->newLineStyles, v);
                fillBits = BitWriter::unsignedBits(s->newFillStyles.size());
                lineBits = BitWriter::unsignedBits(s->newLineStyles.size());
                w.ub(4, fillBits);
                w.ub(4, lineBits);
            }
        } else if (const auto* e = std::get_if<StraightEdgeRecord>(&rec)) {
            const unsigned n = std::max({2u, BitWriter::signedBits(e->deltaX), BitWriter::signedBits(e->deltaY)});
            w.ub(1, 1);
            w.ub(1, 1);
            w.ub(4, n - 2);
            if (e->deltaX != 0 && e->deltaY != 0) {
                w.ub(1, 1);
                w.sb(n, e->deltaX);
                w.sb(n, e->deltaY);
            } else if (e->deltaX == 0) {
                w.ub(1, 0);
                w.ub(1, 1);
                w.sb(n, e->deltaY);
            } else {
                w.ub(1, 0);
                w.ub(1, 0);
                w.sb(n, e->deltaX);
            }
        } else {
            const auto& c = std::get<CurvedEdgeRecord>(rec);
            const unsigned n = std::max({2u, BitWriter::signedBits(c.controlDeltaX), BitWriter::signedBits(c.controlDeltaY),
                                         BitWriter::signedBits(c.anchorDeltaX), BitWriter::signedBits(c.anchorDeltaY)});
            w.ub(1, 1);
            w.ub(1, 0);
            w.ub(4, n - 2);
            w.sb(n, c.controlDeltaX);
            w.sb(n, c.controlDeltaY);
            w.sb(n, c.anchorDeltaX);
            w.sb(n, c.anchorDeltaY);
        }
    }
    w.ub(6, 0); // end record
    w.align();
}

void writeMorphFill(BitWriter& w, const MorphFillStyle& f) {
    w.u8(static_cast<std::uint8_t>(f.type));
    if (f.type == FillType::Solid) {
        w.rgba(f.startColor);
        w.rgba(f.endColor);
    } else if (static_cast<std::uint8_t>(f.type) < 0x40) {
        w.matrix(f.startMatrix);
        w.matrix(f.endMatrix);
        w.u8(static_cast<std::uint8_t>((static_cast<unsigned>(f.spread) << 6) | (static_cast<unsigned>(f.interpolation) << 4) |
                                       f.stops.size()));
        for (const auto& s : f.stops) {
            w.u8(s.startRatio);
            w.rgba(s.startColor);
            w.u8(s.endRatio);
            w.rgba(s.endColor);
        }
        if (f.type == FillType::FocalRadialGradient) {
            w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(f.startFocalPoint * 256))));
            w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(f.endFocalPoint * 256))));
        }
    } else {
        w.u16(f.bitmapId);
        w.matrix(f.startMatrix);
        w.matrix(f.endMatrix);
    }
}

void writeAction(BitWriter& w, const Action& a) {
    w.u8(a.code);
    if (a.code < 0x80) return;
    BitWriter p;
    switch (a.op) {
    case ActionOp::GotoFrame:
    case ActionOp::WaitForFrame:
        p.u16(a.frame);
        if (a.op == ActionOp::WaitForFrame) p.u8(0);
        break;
    case ActionOp::GotoLabel:
    case ActionOp::SetTarget:
        p.string(a.text);
        break;
    case ActionOp::ConstantPool:
        p.u16(static_cast<std::uint16_t>(a.pool.size()));
        for (const auto& s : a.pool) p.string(s);
        break;
    case ActionOp::GotoFrame2:
        p.u8(static_cast<std::uint8_t>((a.sceneBias ? 0x02 : 0) | (a.play ? 0x01 : 0)));
        if (a.sceneBias) p.u16(a.sceneBias);
        break;
    case ActionOp::Push:
        for (const PushValue& v : a.values) {
            if (const auto* s = std::get_if<std::string>(&v)) {
                p.u8(0);
                p.string(*s);
            } else if (const auto* d = std::get_if<double>(&v)) {
                if (*d == std::floor(*d) && std::abs(*d) < 2e9) {
                    p.u8(7);
                    p.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(*d)));
                } else {
                    std::uint64_t bits;
                    static_assert(sizeof bits == sizeof(double));
                    std::memcpy(&bits, d, sizeof bits);
                    p.u8(6);
                    p.u32(static_cast<std::uint32_t>(bits >> 32));
                    p.u32(static_cast<std::uint32_t>(bits));
                }
            } else if (const auto* b = std::get_if<bool>(&v)) {
                p.u8(5);
                p.u8(*b ? 1 : 0);
            } else if (std::holds_alternative<PushNull>(v)) {
                p.u8(2);
            } else if (std::holds_alternative<PushUndefined>(v)) {
                p.u8(3);
            } else if (const auto* r = std::get_if<PushRegister>(&v)) {
                p.u8(4);
                p.u8(r->index);
            } else if (const auto* c = std::get_if<PushConstant>(&v)) {
                if (c->index < 256) {
                    p.u8(8);
                    p.u8(static_cast<std::uint8_t>(c->index));
                } else {
                    p.u8(9);
                    p.u16(c->index);
                }
            }
        }
        break;
    default:
        p.bytes(Bytes(a.text.begin(), a.text.end()));
        break;
    }
    const Bytes& payload = p.data();
    w.u16(static_cast<std::uint16_t>(payload.size()));
    w.bytes(payload);
}

Bytes glyphBytes(const Shape& glyph) {
    BitWriter w;
    writeRecords(w, glyph.records, 1, 0, 1);
    return w.data();
}

} // namespace

Bytes encodeShapeBody(const Shape& s) {
    BitWriter w;
    w.u16(s.id);
    w.rect(s.bounds);
    if (s.version == 4) {
        w.rect(s.edgeBounds);
        w.u8(static_cast<std::uint8_t>((s.usesFillWindingRule ? 0x04 : 0) | (s.usesNonScalingStrokes ? 0x02 : 0) |
                                       (s.usesScalingStrokes ? 0x01 : 0)));
    }
    writeStyles(w, s.fillStyles, s.lineStyles, s.version);
    writeRecords(w, s.records, s.fillStyles.size(), s.lineStyles.size(), s.version);
    return w.data();
}

Bytes encodeActions(const ActionList& actions) {
    BitWriter w;
    for (const Action& a : actions) writeAction(w, a);
    w.u8(0);
    return w.data();
}

Bytes zlibCompress(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

// ---- TimelineWriter ----

TimelineWriter& TimelineWriter::rawTag(std::uint16_t code, const Bytes& body, bool longForm) {
    const Bytes t = tagBytes(code, body, longForm);
    tags_.insert(tags_.end(), t.begin(), t.end());
    return *this;
}

TimelineWriter& TimelineWriter::place(const PlaceObject& p) {
    BitWriter w;
    if (p.version == 1) {
        w.u16(p.characterId.value_or(0));
        w.u16(p.depth);
        w.matrix(p.matrix.value_or(Matrix{}));
        if (p.colorTransform) w.colorTransform(*p.colorTransform, false);
        return rawTag(4, w.data());
    }
    std::uint8_t f1 = 0;
    if (p.clipDepth) f1 |= 0x40;
    if (p.name) f1 |= 0x20;
    if (p.ratio) f1 |= 0x10;
    if (p.colorTransform) f1 |= 0x08;
    if (p.matrix) f1 |= 0x04;
    if (p.characterId) f1 |= 0x02;
    if (p.move) f1 |= 0x01;
    w.u8(f1);
    std::uint8_t f2 = 0;
    if (p.version == 3) {
        if (p.visible) f2 |= 0x20;
        if (p.className) f2 |= 0x08;
        if (p.blendMode) f2 |= 0x02;
        w.u8(f2);
    }
    w.u16(p.depth);
    if (p.version == 3 && p.className) w.string(*p.className);
    if (p.characterId) w.u16(*p.characterId);
    if (p.matrix) w.matrix(*p.matrix);
    if (p.colorTransform) w.colorTransform(*p.colorTransform, true);
    if (p.ratio) w.u16(*p.ratio);
    if (p.name) w.string(*p.name);
    if (p.clipDepth) w.u16(*p.clipDepth);
    if (p.version == 3) {
        if (p.blendMode) w.u8(*p.blendMode);
        if (p.visible) w.u8(*p.visible ? 1 : 0);
    }
    return rawTag(p.version == 3 ? 70 : 26, w.data());
}

TimelineWriter& TimelineWriter::placeNew(std::uint16_t depth, std::uint16_t characterId, const Matrix& m,
                                         std::optional<std::uint16_t> clipDepth, const std::string& name) {
    PlaceObject p;
    p.depth = depth;
    p.characterId = characterId;
    p.matrix = m;
    p.clipDepth = clipDepth;
    if (!name.empty()) p.name = name;
    return place(p);
}

TimelineWriter& TimelineWriter::move(std::uint16_t depth, const Matrix& m) {
    PlaceObject p;
    p.depth = depth;
    p.move = true;
    p.matrix = m;
    return place(p);
}

TimelineWriter& TimelineWriter::remove(std::uint16_t depth) {
    BitWriter w;
    w.u16(depth);
    return rawTag(28, w.data());
}

TimelineWriter& TimelineWriter::removeObject1(std::uint16_t characterId, std::uint16_t depth) {
    BitWriter w;
    w.u16(characterId);
    w.u16(depth);
    return rawTag(5, w.data());
}

TimelineWriter& TimelineWriter::label(const std::string& name) {
    BitWriter w;
    w.string(name);
    return rawTag(43, w.data());
}

TimelineWriter& TimelineWriter::doAction(const ActionList& actions) {
    return rawTag(12, encodeActions(actions));
}

TimelineWriter& TimelineWriter::showFrame() {
    ++frames_;
    return rawTag(1, {});
}

// ---- SwfWriter ----

SwfWriter::SwfWriter(std::uint8_t version, Rect stage, double frameRate)
    : version_(version), stage_(stage), frameRate_(frameRate) {}

SwfWriter& SwfWriter::backgroundColor(Rgba c) {
    BitWriter w;
    w.rgb(c);
    rawTag(9, w.data());
    return *this;
}

SwfWriter& SwfWriter::fileAttributes(std::uint32_t flags) {
    BitWriter w;
    w.u32(flags);
    rawTag(69, w.data());
    return *this;
}

SwfWriter& SwfWriter::defineShape(const Shape& shape) {
    static constexpr std::uint16_t codes[] = {2, 2, 22, 32, 83};
    rawTag(codes[std::clamp<int>(shape.version, 1, 4)], encodeShapeBody(shape));
    return *this;
}

SwfWriter& SwfWriter::defineMorphShape(const MorphShape& m) {
    BitWriter w;
    w.u16(m.id);
    w.rect(m.startBounds);
    w.rect(m.endBounds);
    if (m.version == 2) {
        w.rect(m.startEdgeBounds);
        w.rect(m.endEdgeBounds);
        w.u8(static_cast<std::uint8_t>((m.usesNonScalingStrokes ? 0x02 : 0) | (m.usesScalingStrokes ? 0x01 : 0)));
    }
    BitWriter styles;
    writeCount(styles, m.fillStyles.size(), 2);
    for (const auto& f : m.fillStyles) writeMorphFill(styles, f);
    writeCount(styles, m.lineStyles.size(), 2);
    for (const auto& l : m.lineStyles) {
        styles.u16(l.startWidth);
        styles.u16(l.endWidth);
        if (m.version == 2) {
            styles.ub(2, static_cast<unsigned>(l.startCap));
            styles.ub(2, static_cast<unsigned>(l.join));
            styles.ub(1, l.fill.has_value());
            styles.ub(1, l.noHScale);
            styles.ub(1, l.noVScale);
            styles.ub(1, l.pixelHinting);
            styles.ub(5, 0);
            styles.ub(1, l.noClose);
            styles.ub(2, static_cast<unsigned>(l.endCap));
            if (l.join == JoinStyle::Miter) styles.u16(static_cast<std::uint16_t>(std::lround(l.miterLimit * 256)));
            if (l.fill) {
                writeMorphFill(styles, *l.fill);
                continue;
            }
        }
        styles.rgba(l.startColor);
        styles.rgba(l.endColor);
    }
    writeRecords(styles, m.startRecords, m.fillStyles.size(), m.lineStyles.size(), 3);
    const std::size_t endOffset = styles.size();
    BitWriter end;
    writeRecords(end, m.endRecords, 0, 0, 3);
    w.u32(static_cast<std::uint32_t>(endOffset));
    w.bytes(styles.data());
    w.bytes(end.data());
    rawTag(m.version == 2 ? 84 : 46, w.data());
    return *this;
}

SwfWriter& SwfWriter::defineBitsLossless(std::uint16_t id, std::uint16_t width, std::uint16_t height,
                                         const std::vector<std::uint32_t>& argb, LosslessFormat format) {
    const bool alpha = format == LosslessFormat::ColorMappedAlpha || format == LosslessFormat::Argb32;
    BitWriter w;
    w.u16(id);
    Bytes data;
    auto channel = [](std::uint32_t p, int shift) { return static_cast<std::uint8_t>(p >> shift); };
    if (format == LosslessFormat::ColorMapped || format == LosslessFormat::ColorMappedAlpha) {
        std::map<std::uint32_t, std::uint8_t> index;
        std::vector<std::uint32_t> palette;
        for (auto p : argb)
            if (!index.count(p)) {
                if (palette.size() == 256) throw std::invalid_argument("more than 256 colours");
                index[p] = static_cast<std::uint8_t>(palette.size());
                palette.push_back(p);
            }
        w.u8(3);
        w.u16(width);
        w.u16(height);
        w.u8(static_cast<std::uint8_t>(palette.size() - 1));
        for (auto p : palette) {
            data.insert(data.end(), {channel(p, 16), channel(p, 8), channel(p, 0)});
            if (alpha) data.push_back(channel(p, 24));
        }
        const std::size_t stride = (width + 3u) & ~3u;
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) data.push_back(index[argb[y * width + x]]);
            data.resize(data.size() + stride - width, 0);
        }
    } else if (format == LosslessFormat::Rgb15) {
        w.u8(4);
        w.u16(width);
        w.u16(height);
        const std::size_t stride = (2u * width + 3u) & ~3u;
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t p = argb[y * width + x];
                const unsigned v = ((channel(p, 16) >> 3) << 10) | ((channel(p, 8) >> 3) << 5) | (channel(p, 0) >> 3);
                data.insert(data.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
            }
            data.resize(data.size() + stride - 2u * width, 0);
        }
    } else {
        w.u8(5);
        w.u16(width);
        w.u16(height);
        for (auto p : argb)
            data.insert(data.end(), {alpha ? channel(p, 24) : std::uint8_t{0}, channel(p, 16), channel(p, 8), channel(p, 0)});
    }
    w.bytes(zlibCompress(data));
    rawTag(alpha ? 36 : 20, w.data(), true);
    return *this;
}

SwfWriter& SwfWriter::jpegTables(const Bytes& tables) {
    rawTag(8, tables, true);
    return *this;
}

SwfWriter& SwfWriter::defineBits(std::uint16_t id, const Bytes& jpeg) {
    BitWriter w;
    w.u16(id);
    w.bytes(jpeg);
    rawTag(6, w.data(), true);
    return *this;
}

SwfWriter& SwfWriter::defineBitsJpeg2(std::uint16_t id, const Bytes& image) {
    BitWriter w;
    w.u16(id);
    w.bytes(image);
    rawTag(21, w.data(), true);
    return *this;
}

SwfWriter& SwfWriter::defineBitsJpeg3(std::uint16_t id, const Bytes& image, const Bytes& alpha) {
    BitWriter w;
    w.u16(id);
    w.u32(static_cast<std::uint32_t>(image.size()));
    w.bytes(image);
    w.bytes(zlibCompress(alpha));
    rawTag(35, w.data(), true);
    return *this;
}

SwfWriter& SwfWriter::defineFont(const Font& font) {
    BitWriter w;
    w.u16(font.id);
    std::vector<Bytes> glyphs;
    for (const Glyph& g : font.glyphs) glyphs.push_back(glyphBytes(g.shape));
    if (font.version == 1) {
        std::size_t offset = 2 * glyphs.size();
        for (const Bytes& g : glyphs) {
            w.u16(static_cast<std::uint16_t>(offset));
            offset += g.size();
        }
        for (const Bytes& g : glyphs) w.bytes(g);
        rawTag(10, w.data());
        return *this;
    }
    std::size_t shapesSize = 0;
    for (const Bytes& g : glyphs) shapesSize += g.size();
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
    w.u8(flags);
    w.u8(font.languageCode);
    w.u8(static_cast<std::uint8_t>(font.name.size()));
    w.bytes(Bytes(font.name.begin(), font.name.end()));
    w.u16(static_cast<std::uint16_t>(glyphs.size()));
    const std::size_t entry = wideOffsets ? 4 : 2;
    std::size_t offset = entry * (glyphs.size() + 1);
    auto put = [&](std::size_t v) {
        if (wideOffsets)
            w.u32(static_cast<std::uint32_t>(v));
        else
            w.u16(static_cast<std::uint16_t>(v));
    };
    for (const Bytes& g : glyphs) {
        put(offset);
        offset += g.size();
    }
    put(offset); // code table
    for (const Bytes& g : glyphs) w.bytes(g);
    for (const Glyph& g : font.glyphs) {
        if (font.wideCodes)
            w.u16(g.code);
        else
            w.u8(static_cast<std::uint8_t>(g.code));
    }
    if (font.hasLayout) {
        w.u16(font.ascent);
        w.u16(font.descent);
        w.u16(static_cast<std::uint16_t>(font.leading));
        for (const Glyph& g : font.glyphs) w.u16(static_cast<std::uint16_t>(g.advance));
        for (const Glyph& g : font.glyphs) w.rect(g.bounds);
        w.u16(static_cast<std::uint16_t>(font.kerning.size()));
        for (const KerningPair& k : font.kerning) {
            if (font.wideCodes) {
                w.u16(k.code1);
                w.u16(k.code2);
            } else {
                w.u8(static_cast<std::uint8_t>(k.code1));
                w.u8(static_cast<std::uint8_t>(k.code2));
            }
            w.u16(static_cast<std::uint16_t>(k.adjustment));
        }
    }
    rawTag(font.version == 3 ? 75 : 48, w.data());
    return *this;
}

SwfWriter& SwfWriter::defineText(const Text& text) {
    BitWriter w;
    w.u16(text.id);
    w.rect(text.bounds);
    w.matrix(text.matrix);
    unsigned glyphBits = 1, advanceBits = 1;
    for (const TextRecord& r : text.records)
        for (const GlyphEntry& g : r.glyphs) {
            glyphBits = std::max(glyphBits, BitWriter::unsignedBits(g.index));
            advanceBits = std::max(advanceBits, BitWriter::signedBits(g.advance));
        }
    w.u8(static_cast<std::uint8_t>(glyphBits));
    w.u8(static_cast<std::uint8_t>(advanceBits));
    for (const TextRecord& r : text.records) {
        w.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
        w.u16(r.fontId);
        if (text.version == 2)
            w.rgba(r.color);
        else
            w.rgb(r.color);
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(r.x)));
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(r.y)));
        w.u16(r.height);
        w.u8(static_cast<std::uint8_t>(r.glyphs.size()));
        for (const GlyphEntry& g : r.glyphs) {
            w.ub(glyphBits, g.index);
            w.sb(advanceBits, g.advance);
        }
        w.align();
    }
    w.u8(0);
    rawTag(text.version == 2 ? 33 : 11, w.data());
    return *this;
}

SwfWriter& SwfWriter::defineEditText(const EditText& e) {
    BitWriter w;
    w.u16(e.id);
    w.rect(e.bounds);
    const bool hasText = !e.initialText.empty();
    const bool hasColor = e.color != Rgba{0, 0, 0, 255};
    w.u8(static_cast<std::uint8_t>((hasText ? 0x80 : 0) | (e.wordWrap ? 0x40 : 0) | (e.multiline ? 0x20 : 0) |
                                   (e.password ? 0x10 : 0) | (e.readOnly ? 0x08 : 0) | (hasColor ? 0x04 : 0) |
                                   (e.maxLength ? 0x02 : 0) | (e.fontId ? 0x01 : 0)));
    w.u8(static_cast<std::uint8_t>((!e.fontClass.empty() ? 0x80 : 0) | (e.autoSize ? 0x40 : 0) | (e.hasLayout ? 0x20 : 0) |
                                   (e.noSelect ? 0x10 : 0) | (e.border ? 0x08 : 0) | (e.wasStatic ? 0x04 : 0) |
                                   (e.html ? 0x02 : 0) | (e.useOutlines ? 0x01 : 0)));
    if (e.fontId) w.u16(*e.fontId);
    if (!e.fontClass.empty()) w.string(e.fontClass);
    if (e.fontId || !e.fontClass.empty()) w.u16(e.fontHeight);
    if (hasColor) w.rgba(e.color);
    if (e.maxLength) w.u16(*e.maxLength);
    if (e.hasLayout) {
        w.u8(static_cast<std::uint8_t>(e.align));
        w.u16(e.leftMargin);
        w.u16(e.rightMargin);
        w.u16(static_cast<std::uint16_t>(e.indent));
        w.u16(static_cast<std::uint16_t>(e.leading));
    }
    w.string(e.variableName);
    if (hasText) w.string(e.initialText);
    rawTag(37, w.data());
    return *this;
}

SwfWriter& SwfWriter::defineButton(const Button& b) {
    BitWriter w;
    w.u16(b.id);
    if (b.version == 2) {
        w.u8(b.trackAsMenu ? 1 : 0);
        w.u16(0); // no condition actions
    }
    for (const ButtonRecord& r : b.records) {
        const bool blend = b.version == 2 && r.blendMode != 0;
        w.u8(static_cast<std::uint8_t>((blend ? 0x20 : 0) | (r.hitTest ? 0x08 : 0) | (r.down ? 0x04 : 0) |
                                       (r.over ? 0x02 : 0) | (r.up ? 0x01 : 0)));
        w.u16(r.characterId);
        w.u16(r.depth);
        w.matrix(r.matrix);
        if (b.version == 2) {
            w.colorTransform(r.colorTransform, true);
            if (blend) w.u8(r.blendMode);
        }
    }
    w.u8(0);
    if (b.version == 1) w.u8(0); // empty action list
    rawTag(b.version == 2 ? 34 : 7, w.data());
    if (b.version == 1 && std::any_of(b.records.begin(), b.records.end(),
                                      [](const ButtonRecord& r) { return !r.colorTransform.isIdentity(); })) {
        BitWriter c;
        c.u16(b.id);
        for (const ButtonRecord& r : b.records) c.colorTransform(r.colorTransform, false);
        rawTag(23, c.data());
    }
    return *this;
}

SwfWriter& SwfWriter::defineSprite(std::uint16_t id, const TimelineWriter& sprite, std::optional<std::uint16_t> frameCount) {
    BitWriter w;
    w.u16(id);
    w.u16(frameCount.value_or(static_cast<std::uint16_t>(sprite.frames())));
    w.bytes(sprite.tags());
    w.u16(0); // End
    rawTag(39, w.data());
    return *this;
}

Bytes SwfWriter::bytes(Compression compression) const {
    BitWriter body;
    body.rect(stage_);
    body.u16(static_cast<std::uint16_t>(std::lround(frameRate_ * 256)));
    body.u16(frameCountOverride.value_or(static_cast<std::uint16_t>(frames_)));
    body.bytes(tags_);
    body.u16(0); // End
    const Bytes& plain = body.data();
    const std::uint32_t length = fileLengthOverride.value_or(static_cast<std::uint32_t>(plain.size() + 8));

    BitWriter file;
    file.u8(compression == Compression::None ? 'F' : compression == Compression::Zlib ? 'C' : 'Z');
    file.u8('W');
    file.u8('S');
    file.u8(version_);
    file.u32(length);
    if (compression == Compression::None) {
        file.bytes(plain);
    } else if (compression == Compression::Zlib) {
        file.bytes(zlibCompress(plain));
    } else {
        // liblzma's .lzma output: 5 property bytes, 8 size bytes, data. SWF keeps the properties
        // and puts the compressed size in front of them.
        lzma_options_lzma options;
        lzma_lzma_preset(&options, 6);
        lzma_stream strm = LZMA_STREAM_INIT;
        if (lzma_alone_encoder(&strm, &options) != LZMA_OK) throw std::runtime_error("lzma encoder failed");
        Bytes out(plain.size() + plain.size() / 2 + 1024);
        strm.next_in = plain.data();
        strm.avail_in = plain.size();
        strm.next_out = out.data();
        strm.avail_out = out.size();
        const lzma_ret rc = lzma_code(&strm, LZMA_FINISH);
        const std::size_t produced = out.size() - strm.avail_out;
        lzma_end(&strm);
        if (rc != LZMA_STREAM_END || produced < 13) throw std::runtime_error("lzma compression failed");
        file.u32(static_cast<std::uint32_t>(produced - 13));
        file.bytes(Bytes(out.begin(), out.begin() + 5));
        file.bytes(Bytes(out.begin() + 13, out.begin() + static_cast<std::ptrdiff_t>(produced)));
    }
    return file.data();
}

} // namespace fw::swftest
