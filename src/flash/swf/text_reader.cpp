// DefineFont 1-3, DefineText 1-2 and DefineEditText.
#include <algorithm>
#include <climits>

#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

// Glyph outline from the byte range [start, end) of the tag: one implicit solid fill.
Shape ReadGlyph(std::span<const std::uint8_t> body, std::size_t start, std::size_t end,
                std::uint16_t fontId, ParseContext& ctx) {
    Shape g;
    g.id = fontId;
    g.fillStyles.push_back(FillStyle{});
    // An empty or out-of-range span still yields a glyph with the fill but no records, so glyph
    // indexes stay in step with the offset table.
    if (start >= end || end > body.size()) return g;
    ByteReader r(body.subspan(start, end - start));
    // Shape version 1, with one fill style and no line styles in force.
    g.records = ReadShapeRecords(r, 1, 1, 0, ctx);
    return g;
}

}  // namespace

Font ReadFont(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    Font f;
    f.id = r.U16();
    // DefineFont gives 1, DefineFont2 gives 2, and any other code is treated as DefineFont3.
    f.version = code == tag::DefineFont ? 1 : code == tag::DefineFont2 ? 2 : 3;
    // DefineFont3 outlines use a 20480-unit em square, 20 times the 1024 of the older tags.
    f.emSquare = f.version == 3 ? 20480.0 : 1024.0;
    if (f.version == 1) {
        // Offsets count from the table start; the first one tells how many glyphs there are.
        const std::size_t table = r.Position();
        if (r.Remaining() == 0) return f;
        const std::uint16_t first = r.U16();
        // Each offset takes 2 bytes and the first glyph follows the table, so the first offset is
        // the table size: 6 means 3 glyphs. An odd value rounds down, and 0 or 1 gives no glyphs.
        const std::size_t count = first / 2;
        std::vector<std::size_t> offsets{first};
        for (std::size_t i = 1; i < count; ++i) offsets.push_back(r.U16());
        // Rewinding makes rest start at the table, so the table-relative offsets index rest
        // directly.
        r.Seek(table);
        const auto rest = r.Rest();
        ctx.Charge(count * sizeof(Glyph));
        for (std::size_t i = 0; i < count; ++i) {
            // The last glyph runs to the end of the tag.
            const std::size_t end = i + 1 < count ? offsets[i + 1] : rest.size();
            Glyph g;
            g.shape = ReadGlyph(rest, offsets[i], end, f.id, ctx);
            f.glyphs.push_back(std::move(g));
        }
        return f;
    }
    const std::uint8_t flags = r.U8();
    f.hasLayout = (flags & 0x80) != 0;
    f.shiftJis = (flags & 0x40) != 0;
    f.smallText = (flags & 0x20) != 0;
    f.ansi = (flags & 0x10) != 0;
    const bool wideOffsets = (flags & 0x08) != 0;
    f.wideCodes = (flags & 0x04) != 0;
    f.italic = (flags & 0x02) != 0;
    f.bold = (flags & 0x01) != 0;
    f.languageCode = r.U8();
    const auto name = r.Bytes(r.U8());
    f.name.assign(name.begin(), name.end());
    while (!f.name.empty() && f.name.back() == '\0') f.name.pop_back();
    const std::size_t count = r.U16();
    if (count == 0) return f;  // device font: no outlines, the rest may be missing
    const std::size_t table = r.Position();
    std::vector<std::size_t> offsets;
    // As in version 1, offsets are relative to the table start, but here their count comes from
    // the header and the code-table offset follows them.
    for (std::size_t i = 0; i < count; ++i) offsets.push_back(wideOffsets ? r.U32() : r.U16());
    const std::size_t codeTable = wideOffsets ? r.U32() : r.U16();
    r.Seek(table);
    const auto rest = r.Rest();
    ctx.Charge(count * sizeof(Glyph));
    for (std::size_t i = 0; i < count; ++i) {
        // The last glyph ends at the code table, or at the tag end when that offset points past
        // it.
        const std::size_t end = i + 1 < count ? offsets[i + 1] : std::min(codeTable, rest.size());
        Glyph g;
        g.shape = ReadGlyph(rest, offsets[i], end, f.id, ctx);
        f.glyphs.push_back(std::move(g));
    }
    // Codes and layout: older files end early; keep whatever is present.
    if (codeTable > rest.size()) return f;
    ByteReader tail(rest.subspan(codeTable));
    // Truncation anywhere in this tail keeps the codes, metrics and kerning read so far; glyphs
    // past the break keep their defaults.
    try {
        for (Glyph& g : f.glyphs) g.code = f.wideCodes ? tail.U16() : tail.U8();
        if (!f.hasLayout) return f;
        f.ascent = tail.U16();
        f.descent = tail.U16();
        f.leading = tail.S16();
        for (Glyph& g : f.glyphs) g.advance = tail.S16();
        for (Glyph& g : f.glyphs) g.bounds = tail.ReadRect();
        const std::size_t kerningCount = tail.U16();
        for (std::size_t i = 0; i < kerningCount; ++i) {
            KerningPair k;
            k.code1 = f.wideCodes ? tail.U16() : tail.U8();
            k.code2 = f.wideCodes ? tail.U16() : tail.U8();
            k.adjustment = tail.S16();
            ctx.Charge(sizeof k);
            f.kerning.push_back(k);
        }
    } catch (const TruncatedData&) {}
    return f;
}

Text ReadText(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    Text t;
    t.version = code == tag::DefineText2 ? 2 : 1;
    t.id = r.U16();
    t.bounds = r.ReadRect();
    t.matrix = r.ReadMatrix();
    const unsigned glyphBits = r.U8();
    const unsigned advanceBits = r.U8();
    TextRecord state;  // font, colour, height and pen carried from record to record
    try {
        for (;;) {
            // A flags byte of 0 is the end record. The fields that follow are read in file order:
            // font, colour, x, y, height; font id and height share bit 0x08.
            const std::uint8_t flags = r.U8();
            if (flags == 0) break;
            if (flags & 0x08) state.fontId = r.U16();
            if (flags & 0x04) state.color = t.version == 2 ? r.ReadRgba() : r.ReadRgb();
            if (flags & 0x01) state.x = r.S16();
            if (flags & 0x02) state.y = r.S16();
            if (flags & 0x08) state.height = r.U16();
            const unsigned count = r.U8();
            // rec copies the state before this record's glyphs move the pen, so rec.x is where the
            // record starts.
            TextRecord rec = state;
            rec.glyphs.clear();
            ctx.Charge(sizeof(TextRecord) + count * sizeof(GlyphEntry));
            for (unsigned i = 0; i < count; ++i) {
                GlyphEntry g;
                g.index = r.Ub(glyphBits);
                g.advance = r.Sb(advanceBits);
                // The pen carries into the next record when that record sets no x. The 64-bit sum
                // is clamped, so x = INT32_MAX - 10 plus an advance of 20 stays INT32_MAX.
                state.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                    std::int64_t{state.x} + g.advance, INT32_MIN, INT32_MAX));
                rec.glyphs.push_back(g);
            }
            // Glyph entries are bit-packed; the next flags byte starts on a byte boundary.
            r.Align();
            t.records.push_back(std::move(rec));
        }
    } catch (const TruncatedData&) {
        ctx.Warn("text " + std::to_string(t.id) + ": records end early");
    }
    return t;
}

EditText ReadEditText(ByteReader& r, ParseContext& ctx) {
    EditText e;
    e.id = r.U16();
    e.bounds = r.ReadRect();
    const std::uint8_t f1 = r.U8();
    const std::uint8_t f2 = r.U8();
    const bool hasText = f1 & 0x80;
    e.wordWrap = f1 & 0x40;
    e.multiline = f1 & 0x20;
    e.password = f1 & 0x10;
    e.readOnly = f1 & 0x08;
    const bool hasColor = f1 & 0x04;
    const bool hasMaxLength = f1 & 0x02;
    const bool hasFont = f1 & 0x01;
    const bool hasFontClass = f2 & 0x80;
    e.autoSize = f2 & 0x40;
    e.hasLayout = f2 & 0x20;
    e.noSelect = f2 & 0x10;
    e.border = f2 & 0x08;
    e.wasStatic = f2 & 0x04;
    e.html = f2 & 0x02;
    e.useOutlines = f2 & 0x01;
    if (hasFont) e.fontId = r.U16();
    if (hasFontClass) e.fontClass = r.String();
    // The height is present when either a font id or a font class is given.
    if (hasFont || hasFontClass) e.fontHeight = r.U16();
    if (hasColor) e.color = r.ReadRgba();
    if (hasMaxLength) e.maxLength = r.U16();
    if (e.hasLayout) {
        const std::uint8_t align = r.U8();
        // Alignment codes above 3 fall back to Left.
        e.align = align <= 3 ? static_cast<TextAlign>(align) : TextAlign::Left;
        e.leftMargin = r.U16();
        e.rightMargin = r.U16();
        e.indent = r.S16();
        e.leading = r.S16();
    }
    e.variableName = r.String();
    if (hasText) e.initialText = r.String();
    // Both strings are charged only after they have been read, so a truncated tag throws before
    // any charge.
    ctx.Charge(e.variableName.size() + e.initialText.size());
    return e;
}

}  // namespace fw::swf
