// Text field line layout: paragraphs split at CR, words wrapped at spaces (a word longer than
// the line breaks between characters), line heights from the tallest run of the line.
#include "flash/avm1/text_layout.h"

#include <algorithm>
#include <cmath>

namespace fw::avm1 {

namespace {

constexpr double kGutter = 4;  // 2 px on each side of the box

// Advance widths of the printable ASCII range for device fonts, in 1/1000 em: a serif face
// (Times New Roman), a sans face (Arial) and a monospace one (Courier New).
constexpr short kSerifWidths[95] = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, 500, 500, 500,
    500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444, 921, 722, 667, 667, 722, 611,
    556, 722, 722, 333, 389, 722, 611, 889, 722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722,
    722, 611, 333, 278, 333, 469, 500, 333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500,
    278, 778, 500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};
constexpr short kSansWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};

enum class Face { Serif, Sans, Mono };

Face DeviceFace(const std::string& name) {
    const std::string n = AsciiLower(name);
    if (n == "_typewriter" || n.find("courier") != std::string::npos ||
        n.find("mono") != std::string::npos)
        return Face::Mono;
    if (n == "_serif" || n.find("times") != std::string::npos ||
        (n.find("serif") != std::string::npos && n.find("sans") == std::string::npos))
        return Face::Serif;
    return Face::Sans;
}

struct RunMetrics {
    const swf::Font* font = nullptr;  // embedded, with layout
    Face face = Face::Serif;
    double size = 12;
    double ascent = 0;
    double descent = 0;
    double letterSpacing = 0;
};

RunMetrics MetricsOf(Vm& vm, const TextFieldData& field, const TextFormatValues& f) {
    RunMetrics m;
    m.size = f.size ? std::max(0.0, *f.size) : 12.0;
    m.letterSpacing = f.letterSpacing && std::isfinite(*f.letterSpacing) ? *f.letterSpacing : 0;
    if (field.def.useOutlines) {
        Host& h = vm.GetHost();
        const swf::Font* font =
            f.font ? h.FontByName(*f.font, f.bold.value_or(false), f.italic.value_or(false))
                   : nullptr;
        if (!font && field.def.fontId) font = h.FontById(*field.def.fontId);
        if (font && font->hasLayout && font->emSquare > 0) {
            m.font = font;
            m.ascent = font->ascent * m.size / font->emSquare;
            m.descent = font->descent * m.size / font->emSquare;
            return m;
        }
    }
    m.face = DeviceFace(f.font.value_or("Times New Roman"));
    m.ascent = std::round(m.size * (m.face == Face::Serif ? 0.891 : 0.905));
    m.descent = std::round(m.size * (m.face == Face::Serif ? 0.216 : 0.212));
    return m;
}

double AdvanceOf(const RunMetrics& m, char32_t c) {
    double em = 0.5;
    if (m.font) {
        const int g = m.font->GlyphForCode(static_cast<std::uint16_t>(c));
        em = g >= 0 ? m.font->glyphs[static_cast<std::size_t>(g)].advance / m.font->emSquare : 0;
    } else if (m.face == Face::Mono) {
        em = 0.6;
    } else if (c >= 32 && c < 127) {
        em = (m.face == Face::Serif ? kSerifWidths : kSansWidths)[c - 32] / 1000.0;
    }
    // The player keeps advances in whole twips, rounded down.
    return std::floor(em * m.size * 20) / 20 + m.letterSpacing;
}

// The line's height as auto-sizing measures it: an embedded font's scaled metrics are kept in
// whole twips, a device font's in whole pixels.
double BoxHeight(double ascentAndDescent, bool embedded, double leading) {
    return (embedded ? std::floor(ascentAndDescent * 20) / 20 : std::floor(ascentAndDescent)) +
           leading;
}

struct Glyph {
    char32_t c;
    double advance;
    std::size_t run;
};

}  // namespace

FieldLayout LayoutField(Vm& vm, const TextFieldData& field) {
    FieldLayout out;
    const double boxWidth = (field.def.bounds.xMax - field.def.bounds.xMin) / 20.0 - kGutter;
    std::vector<RunMetrics> metrics;
    std::vector<Glyph> glyphs;
    for (std::size_t r = 0; r < field.runs.size(); ++r) {
        metrics.push_back(MetricsOf(vm, field, field.runs[r].format));
        for (char32_t c : field.runs[r].text) glyphs.push_back({c, AdvanceOf(metrics[r], c), r});
    }
    const RunMetrics empty = MetricsOf(vm, field, field.newFormat);

    std::size_t i = 0;
    while (true) {
        // One paragraph: glyphs up to the next CR.
        std::size_t end = i;
        while (end < glyphs.size() && glyphs[end].c != U'\r') ++end;
        const TextFormatValues& pf =
            i < glyphs.size() ? field.runs[glyphs[i].run].format : field.newFormat;
        const double left = pf.leftMargin.value_or(0) + pf.blockIndent.value_or(0) +
                            (pf.bullet.value_or(false) ? 36 : 0);
        const double right = pf.rightMargin.value_or(0);
        const double leading = pf.leading.value_or(0);
        bool first = true;
        std::size_t at = i;
        do {
            const double indent = left + (first ? pf.indent.value_or(0) : 0);
            const double avail = boxWidth - indent - right;
            // Take glyphs while they fit; wrap back to the last space when wrapping.
            std::size_t stop = at;
            double width = 0;
            std::size_t lastSpace = std::string::npos;
            while (stop < end) {
                const double next = width + glyphs[stop].advance;
                if (field.def.wordWrap && stop > at && next > avail && glyphs[stop].c != U' ') {
                    if (lastSpace != std::string::npos) stop = lastSpace + 1;
                    break;
                }
                if (glyphs[stop].c == U' ') lastSpace = stop;
                width = next;
                ++stop;
            }
            LineBox line;
            double ascent = 0, descent = 0;
            bool embedded = false;
            double w = 0, trimmed = 0;
            for (std::size_t k = at; k < stop; ++k) {
                w += glyphs[k].advance;
                if (glyphs[k].c != U' ') trimmed = w;
                const RunMetrics& m = metrics[glyphs[k].run];
                ascent = std::max(ascent, m.ascent);
                descent = std::max(descent, m.descent);
                embedded = embedded || m.font;
            }
            if (stop == at) {
                const RunMetrics& m = at < glyphs.size() ? metrics[glyphs[at].run] : empty;
                ascent = m.ascent;
                descent = m.descent;
                embedded = m.font;
            }
            // From SWF8 trailing spaces do not count on lines that are not left-aligned.
            const bool trim = vm.Version() >= 8 && pf.align.value_or("left") != "left";
            line.width = stop > at ? (trim ? trimmed : w) : 0;
            line.height = std::floor(ascent + descent) + leading;
            line.leading = leading;
            line.boxHeight = BoxHeight(ascent + descent, embedded, leading);
            out.boxHeight += line.boxHeight;
            out.lines.push_back(line);
            out.width = std::max(out.width, line.width);
            out.height += line.height;
            first = false;
            at = stop;
        } while (at < end);
        if (end >= glyphs.size()) break;
        i = end + 1;
        if (i >= glyphs.size()) {
            // A final CR opens one more, empty line.
            const RunMetrics& m = metrics[glyphs[end].run];
            out.lines.push_back({0, std::floor(m.ascent + m.descent) + leading, leading,
                                 BoxHeight(m.ascent + m.descent, m.font, leading)});
            out.height += out.lines.back().height;
            out.boxHeight += out.lines.back().boxHeight;
            break;
        }
    }
    if (field.runs.empty()) {
        out.lines.clear();
        out.height = 0;
        out.boxHeight = 0;
    }
    // The leading of the last line is not part of the text's height.
    if (!out.lines.empty()) out.height -= out.lines.back().leading;
    return out;
}

}  // namespace fw::avm1
