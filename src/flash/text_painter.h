#pragma once
// Draws static text (DefineText with embedded glyph outlines) and the initial text of edit fields.

#include <QPainter>

#include <functional>

#include "flash/render_color.h"
#include "flash/shape_painter.h"
#include "flash/swf/movie.h"

namespace fw {

using GlyphLookup = std::function<const BuiltShape*(const swf::Font& font, std::uint32_t index)>;

// The painter's world transform maps the text character's space to device pixels.
void PaintStaticText(QPainter& painter, const swf::Text& text, const swf::Movie& movie,
                     const RenderColorTransform& cx, bool coverage, const GlyphLookup& glyph);

// What drawing a static text costs and covers: the glyph outlines' extent in the text
// character's space and their path elements.
struct TextMeasure {
    QRectF extent;
    qsizetype pathElements = 0;
};
TextMeasure MeasureStaticText(const swf::Text& text, const swf::Movie& movie,
                              const GlyphLookup& glyph);

void PaintEditText(QPainter& painter, const swf::EditText& field, const swf::Movie& movie,
                   const RenderColorTransform& cx, bool coverage, const GlyphLookup& glyph);

// The visible text of a field's initial text: HTML tags stripped (line breaks kept), entities
// decoded, line breaks as '\n'.
QString PlainFieldText(const swf::EditText& field, int swfVersion);

}  // namespace fw
