/*
 * Draws the two SWF text kinds with a QPainter. Static text walks its records through a glyph
 * walker shared by painting and measuring, placing each outline from the movie's font by record
 * height and pen position. Edit fields are reduced to plain text, with HTML tags and entities
 * removed, and split into lines with optional word wrap. They are then drawn from the embedded
 * font's outlines or with a system font of the same name. Coverage mode draws everything white,
 * ignoring colours and the colour transform.
 */
#include "flash/text_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>

#include "flash/fill_brush.h"

namespace fw {

namespace {

// Coverage paints opaque white whatever the record colour; otherwise the colour goes through the
// render transform.
QBrush TextBrush(const swf::Rgba& color, const RenderColorTransform& cx, bool coverage) {
    return coverage ? QBrush(Qt::white) : QBrush(cx.Apply(ToQColor(color)));
}

// Version 6 and later decode as UTF-8; earlier versions map each byte to one Latin-1 character.
QString DecodeStored(const std::string& text, int swfVersion) {
    if (swfVersion >= 6) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Only the three device-font names are remapped to DejaVu families; any other name is passed to Qt
// as a family name.
QString FontFamilyFor(const std::string& name) {
    if (name == "_sans") return QStringLiteral("DejaVu Sans");
    if (name == "_serif") return QStringLiteral("DejaVu Serif");
    if (name == "_typewriter") return QStringLiteral("DejaVu Sans Mono");
    return QString::fromStdString(name);
}

// Splits text into lines at breaks and, with word wrap, where a word would pass `width`.
QStringList LayoutLines(const QString& text, bool wrap, double width,
                        const std::function<double(const QString&)>& measure) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (!wrap) {
            lines << paragraph;
            continue;
        }
        QString line;
        // Repeated spaces yield empty words, which rejoin as extra spaces. Example: with width
        // 100, "one two" measuring 80 and "one two three" measuring 130, "one two" is emitted and
        // "three" starts the next line.
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A single word wider than the area is never split; it stays alone on its line.
            if (!line.isEmpty() && measure(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        // An empty paragraph still adds an empty line, so blank lines keep their height.
        lines << line;
    }
    return lines;
}

// Calls `visit(record, outline, placement)` for every glyph of a static text that has an outline;
// `placement` maps the glyph's em space to the text character's space. Drawing and measuring
// share it, so a kept picture of a text is cut to exactly where its glyphs are drawn.
template <typename Visit>
void ForEachPlacedGlyph(const swf::Text& text, const swf::Movie& movie, const GlyphLookup& glyph,
                        Visit visit) {
    const QTransform textSpace = ToQTransform(text.matrix);
    for (const swf::TextRecord& record : text.records) {
        const swf::Font* font = movie.Find<swf::Font>(record.fontId);
        // Each record starts from its own x, which the reader carried over from the previous
        // record's pen when the record set none.
        double x = record.x;
        for (const swf::GlyphEntry& entry : record.glyphs) {
            // Glyphs without a font or without a built outline are skipped but still advance the
            // pen.
            if (const BuiltShape* shape = font ? glyph(*font, entry.index) : nullptr) {
                // Example: height 240 twips with a 1024-unit em gives a scale of about 0.234;
                // DefineFont3's 20480 gives about 0.0117.
                const double s = record.height / font->emSquare;
                // Qt multiplies row vectors, so the em scale and pen offset apply first, then the
                // text matrix.
                visit(record, *shape, QTransform(s, 0, 0, s, x, record.y) * textSpace);
            }
            x += entry.advance;
        }
    }
}

}  // namespace

QString PlainFieldText(const swf::EditText& field, int swfVersion) {
    QString text = DecodeStored(field.initialText, swfVersion);
    if (field.html) {
        static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>|</p\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        // Breaks become newlines before the tags are stripped, or they would vanish with them.
        text.replace(breaks, QStringLiteral("\n"));
        text.remove(tags);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
        // &amp; is decoded last so that "&amp;lt;" ends as "&lt;" rather than "<".
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // A trailing closing paragraph would otherwise leave an extra empty last line.
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    }
    // Line ends are normalised for every field, HTML or not.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void PaintStaticText(QPainter& painter, const swf::Text& text, const swf::Movie& movie,
                     const RenderColorTransform& cx, bool coverage, const GlyphLookup& glyph) {
    const QTransform world = painter.worldTransform();
    const swf::TextRecord* brushRecord = nullptr;
    QBrush brush;
    ForEachPlacedGlyph(
        text, movie, glyph,
        [&](const swf::TextRecord& record, const BuiltShape& shape, const QTransform& placement) {
            // Records are compared by address, so the brush is rebuilt only when the walk moves to
            // the next record.
            if (&record != brushRecord) {
                brush = TextBrush(record.color, cx, coverage);
                brushRecord = &record;
            }
            // Glyph space goes to text space, then through the painter's transform on entry; it is
            // restored after the walk.
            painter.setWorldTransform(placement * world);
            PaintFillsWith(painter, shape, brush);
        });
    painter.setWorldTransform(world);
}

TextMeasure MeasureStaticText(const swf::Text& text, const swf::Movie& movie,
                              const GlyphLookup& glyph) {
    TextMeasure measure;
    ForEachPlacedGlyph(
        text, movie, glyph,
        [&](const swf::TextRecord&, const BuiltShape& shape, const QTransform& placement) {
            // The extent is the union of each outline's bounds mapped into text space, and path
            // elements are summed as a drawing cost.
            measure.extent |= placement.mapRect(shape.extent);
            measure.pathElements += shape.pathElements;
        });
    return measure;
}

void PaintEditText(QPainter& painter, const swf::EditText& field, const swf::Movie& movie,
                   const RenderColorTransform& cx, bool coverage, const GlyphLookup& glyph) {
    const QRectF bounds(field.bounds.xMin, field.bounds.yMin, field.bounds.Width(),
                        field.bounds.Height());
    if (field.border) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.fillRect(bounds, coverage ? QColor(Qt::white) : cx.Apply(QColor(Qt::white)));
        QPen frame(coverage ? QColor(Qt::white) : cx.Apply(QColor(Qt::black)), 1.0);
        frame.setCosmetic(true);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        // The 1-pixel cosmetic frame is inset by 10 twips (half a pixel) inside the white
        // background.
        painter.drawRect(bounds.adjusted(10, 10, -10, -10));
        painter.restore();
    }
    const QString text = PlainFieldText(field, movie.version);
    // Only the border is drawn for an empty text or a zero font height.
    if (text.isEmpty() || field.fontHeight == 0) return;
    // Text is inset 40 twips (2 pixels) on each side, plus the field's left and right margins.
    const QRectF area =
        bounds.adjusted(40 + field.leftMargin, 40, -40 - double(field.rightMargin), -40);
    const QBrush brush = TextBrush(field.color, cx, coverage);
    const double height = field.fontHeight;
    const swf::Font* font = field.fontId ? movie.Find<swf::Font>(*field.fontId) : nullptr;
    // Outlines need a font that was found, the field's outline flag and at least one glyph;
    // otherwise the system font path below is used.
    const bool outlines = font && field.useOutlines && !font->glyphs.empty();
    // Wrapping needs both the word-wrap and the multiline flag.
    const bool wrap = field.wordWrap && field.multiline;

    // Right gives the leftover width and Center half of it; every other alignment starts at the
    // left edge.
    auto alignOffset = [&](double lineWidth) {
        switch (field.align) {
        case swf::TextAlign::Right:
            return area.width() - lineWidth;
        case swf::TextAlign::Center:
            return (area.width() - lineWidth) / 2;
        default:
            return 0.0;
        }
    };

    if (outlines) {
        const double scale = height / font->emSquare;
        auto advanceOf = [&](QChar c) {
            const int index = font->GlyphForCode(c.unicode());
            // A missing glyph advances 0, and a glyph without layout data advances half the
            // height. Example: height 240, em 1024 and advance 512 give 120.
            if (index < 0 || !font->hasLayout) return index < 0 ? 0.0 : height * 0.5;
            return font->glyphs[static_cast<std::size_t>(index)].advance * scale;
        };
        auto measure = [&](const QString& s) {
            double w = 0;
            for (QChar c : s) w += advanceOf(c);
            return w;
        };
        const double ascent = font->hasLayout ? font->ascent * scale : height * 0.8;
        // The line step is the font's ascent plus descent scaled, or the height itself without
        // layout data, plus the field's leading either way.
        const double step = font->hasLayout ? (font->ascent + font->descent) * scale + field.leading
                                            : height + field.leading;
        const QTransform world = painter.worldTransform();
        double baseline = area.top() + ascent;
        // Wrapping measures with the same advances used to draw, so each line fits where it is
        // painted.
        for (const QString& line : LayoutLines(text, wrap, area.width(), measure)) {
            double x = area.left() + alignOffset(measure(line));
            for (QChar c : line) {
                const int index = font->GlyphForCode(c.unicode());
                if (index >= 0) {
                    if (const BuiltShape* shape = glyph(*font, static_cast<std::uint32_t>(index))) {
                        painter.setWorldTransform(QTransform(scale, 0, 0, scale, x, baseline) *
                                                  world);
                        PaintFillsWith(painter, *shape, brush);
                    }
                }
                x += advanceOf(c);
            }
            baseline += step;
        }
        painter.setWorldTransform(world);
        return;
    }

    QFont qfont(FontFamilyFor(font ? font->name : std::string("_sans")));
    // Painter space is in twips, so the twip height is used as the pixel size, never below 1.
    qfont.setPixelSize(std::max(1, static_cast<int>(height)));
    if (font) {
        qfont.setBold(font->bold);
        qfont.setItalic(font->italic);
    }
    const QFontMetricsF metrics(qfont);
    painter.save();
    painter.setFont(qfont);
    // A zero-width pen is cosmetic; drawText takes its colour from the brush.
    painter.setPen(QPen(brush, 0));
    double baseline = area.top() + metrics.ascent();
    for (const QString& line : LayoutLines(text, wrap, area.width(), [&](const QString& s) {
             return metrics.horizontalAdvance(s);
         })) {
        painter.drawText(
            QPointF(area.left() + alignOffset(metrics.horizontalAdvance(line)), baseline), line);
        // Lines step by the font's full height plus the field's leading.
        baseline += metrics.height() + field.leading;
    }
    painter.restore();
}

}  // namespace fw
