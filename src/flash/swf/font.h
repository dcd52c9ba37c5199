#pragma once
// Fonts (DefineFont 1-3) and text characters (DefineText 1-2, DefineEditText).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flash/swf/shape.h"

namespace fw::swf {

struct Glyph {
    // Outline in EM units (emSquare per em), origin on the baseline, y downward. It has a single
    // solid fill style at index 1 (black) that the renderer replaces by the text colour.
    Shape shape;
    std::uint16_t code = 0;  // character code (UCS-2 from SWF 6); 0 when the font has no code table
    std::int16_t advance = 0;  // EM units, fonts with layout only
    Rect bounds;               // EM units, fonts with layout only
};

struct KerningPair {
    std::uint16_t code1 = 0, code2 = 0;
    std::int16_t adjustment = 0;
};

struct Font {
    std::uint16_t id = 0;
    std::uint8_t version = 1;  // 1 = DefineFont, 2 = DefineFont2, 3 = DefineFont3
    std::string name;          // as stored (trailing NUL removed); UTF-8 from SWF 6
    bool bold = false, italic = false, smallText = false, shiftJis = false, ansi = false,
         wideCodes = false;
    std::uint8_t languageCode = 0;
    double emSquare = 1024.0;  // 20480 for DefineFont3
    std::vector<Glyph> glyphs;
    bool hasLayout = false;
    std::uint16_t ascent = 0, descent = 0;  // EM units
    std::int16_t leading = 0;
    std::vector<KerningPair> kerning;

    // Glyph index of a character code, or -1.
    int GlyphForCode(std::uint16_t code) const;
};

struct GlyphEntry {
    std::uint32_t index = 0;   // into the font's glyphs; may be out of range (skip, still advance)
    std::int32_t advance = 0;  // twips in text space
};

// One text record with the persistent state resolved: every record carries its font, colour,
// height and pen start, as the reader carried them over from earlier records.
struct TextRecord {
    std::uint16_t fontId = 0;  // 0 or a missing font: glyphs are skipped but still advance
    Rgba color;
    std::int32_t x = 0, y = 0;  // pen start in text space (twips); y is the baseline
    std::uint16_t height = 0;   // em height in twips
    std::vector<GlyphEntry> glyphs;
};

struct Text {
    std::uint16_t id = 0;
    std::uint8_t version = 1;  // 1 = DefineText (RGB colours), 2 = DefineText2 (RGBA)
    Rect bounds;
    Matrix matrix;  // text space -> character space
    std::vector<TextRecord> records;
};

enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct EditText {
    std::uint16_t id = 0;
    Rect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, wasStatic = false, html = false,
         useOutlines = false;
    std::optional<std::uint16_t> fontId;
    std::string fontClass;
    std::uint16_t fontHeight = 0;  // twips
    Rgba color;                    // black when absent
    std::optional<std::uint16_t> maxLength;
    bool hasLayout = false;
    TextAlign align = TextAlign::Left;
    std::uint16_t leftMargin = 0, rightMargin = 0;  // twips
    std::int16_t indent = 0, leading = 0;           // twips
    std::string variableName;
    std::string
        initialText;  // as stored (HTML when html is set); UTF-8 from SWF 6, else Windows-1252 bytes
};

}  // namespace fw::swf
