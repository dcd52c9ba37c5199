// The HTML of text fields: reading the tag subset into formatted runs and writing the
// normalised form the reference player gives back (one <P> per paragraph, <FONT> only where
// runs differ).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "flash/avm1/text_field.h"

namespace fw::avm1 {

namespace {

// One parsed tag, attributes in source order; a repeated attribute keeps every occurrence, and
// Attr reads the first.
struct Tag {
    std::string name;                                        // lower case; "/name" for end tags
    std::vector<std::pair<std::string, std::string>> attrs;  // names lower case
};

// An absent attribute also gives the empty string; HasAttr tells the two apart.
std::string Attr(const Tag& t, std::string_view name) {
    for (const auto& [k, v] : t.attrs)
        if (k == name) return v;
    return {};
}

bool HasAttr(const Tag& t, std::string_view name) {
    for (const auto& [k, v] : t.attrs)
        if (k == name) return true;
    return false;
}

// Only these four count as white space for parsing and condensing; any other character is kept as
// text.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

// An '&' is decoded only when a ';' follows within ten characters and the name is known or a code
// point from 1 to 0x10FFFF: "&#65;" and "&#x41;" both give 'A'. Anything else keeps the '&' as a
// literal character and scanning goes on right after it.
std::u32string DecodeEntities(std::u32string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != U'&') {
            out.push_back(s[i]);
            continue;
        }
        const std::size_t semi = s.find(U';', i);
        if (semi == std::u32string_view::npos || semi - i > 10) {
            out.push_back(s[i]);
            continue;
        }
        const std::string name = ToUtf8(s.substr(i + 1, semi - i - 1));
        char32_t c = 0;
        if (name == "lt") c = U'<';
        if (name == "gt") c = U'>';
        if (name == "amp") c = U'&';
        if (name == "quot") c = U'"';
        if (name == "apos") c = U'\'';
        if (name == "nbsp") c = 0xA0;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            char* end = nullptr;
            const long v = std::strtol(name.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
            if (end && *end == 0 && v > 0 && v < 0x110000) c = static_cast<char32_t>(v);
        }
        if (!c) {
            out.push_back(s[i]);
            continue;
        }
        out.push_back(c);
        // The loop's increment then steps past the ';'.
        i = semi;
    }
    return out;
}

// The name runs to the first blank or slash, so "br/" gives "br". An attribute without '=' gets an
// empty value; a quoted value runs to the matching quote or to the end of the body.
Tag ParseTag(std::u32string_view body) {
    Tag t;
    std::size_t i = 0;
    while (i < body.size() && !IsSpace(body[i]) && body[i] != U'/') ++i;
    // A closing tag keeps only its name; anything after it is ignored.
    if (i == 0 && !body.empty() && body[0] == U'/') {
        std::size_t j = 1;
        while (j < body.size() && !IsSpace(body[j])) ++j;
        t.name = "/" + AsciiLower(ToUtf8(body.substr(1, j - 1)));
        return t;
    }
    t.name = AsciiLower(ToUtf8(body.substr(0, i)));
    while (i < body.size()) {
        while (i < body.size() && (IsSpace(body[i]) || body[i] == U'/')) ++i;
        const std::size_t ns = i;
        while (i < body.size() && body[i] != U'=' && !IsSpace(body[i])) ++i;
        std::string key = AsciiLower(ToUtf8(body.substr(ns, i - ns)));
        while (i < body.size() && IsSpace(body[i])) ++i;
        std::u32string value;
        if (i < body.size() && body[i] == U'=') {
            ++i;
            while (i < body.size() && IsSpace(body[i])) ++i;
            if (i < body.size() && (body[i] == U'"' || body[i] == U'\'')) {
                const char32_t q = body[i++];
                const std::size_t vs = i;
                while (i < body.size() && body[i] != q) ++i;
                value = body.substr(vs, i - vs);
                if (i < body.size()) ++i;
            } else {
                const std::size_t vs = i;
                while (i < body.size() && !IsSpace(body[i])) ++i;
                value = body.substr(vs, i - vs);
            }
        }
        // A value with no name before it, such as a stray "=x", is dropped.
        if (!key.empty()) t.attrs.emplace_back(std::move(key), ToUtf8(DecodeEntities(value)));
    }
    return t;
}

// "#RRGGBB": hex digits after the hash (and any blanks) up to the first other character.
std::optional<double> HtmlColor(std::string_view s) {
    if (s.empty() || s[0] != '#') return std::nullopt;
    std::size_t i = 1;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::uint32_t v = 0;
    int digits = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        // The mask keeps the last six digits read: "#1234567" gives 0x234567, and a short "#F0"
        // gives 0xF0.
        v = ((v << 4) | static_cast<std::uint32_t>(d)) & 0xFFFFFF;
        ++digits;
    }
    if (!digits) return std::nullopt;
    return static_cast<double>(v);
}

// A leading sign makes the size relative: "+2" with a current 12 gives 14, and "-20" gives -8,
// clamped to 1. At most nine digits are read and "200" clamps to 127.
std::optional<double> HtmlSize(std::string_view s, double current) {
    std::size_t i = 0;
    int sign = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '+' ? 1 : -1;
    double v = 0;
    std::size_t digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 9; ++i, ++digits)
        v = v * 10 + (s[i] - '0');
    if (!digits) return std::nullopt;
    if (sign) v = current + sign * v;
    return std::clamp(v, 1.0, 127.0);
}

// strtod reads a leading number and ignores the rest, so "10px" gives 10; the result is truncated
// toward zero, "-2.7" giving -2, and infinities and NaN are rejected.
std::optional<double> HtmlInt(std::string_view s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const std::string t(s);
    const double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(d)) return std::nullopt;
    return std::trunc(d);
}

}  // namespace

// The paragraph settings of a format, the rest unset.
TextFormatValues ParagraphPart(const TextFormatValues& f) {
    TextFormatValues p;
    p.align = f.align;
    p.leftMargin = f.leftMargin;
    p.rightMargin = f.rightMargin;
    p.indent = f.indent;
    p.blockIndent = f.blockIndent;
    p.leading = f.leading;
    p.tabStops = f.tabStops;
    p.bullet = f.bullet;
    return p;
}

// Tags only change a stack of formats, and text is appended at the end in the top format. A line
// break asked for by a closing paragraph is held as pending and written just before the next text
// or at the end. This lets an opening paragraph see that a break is already due and not add a
// second one.
void SetFieldHtml(Vm& vm, TextFieldData& field, std::string_view html) {
    const std::u32string src = ToU32(html);
    field.runs.clear();
    // Before SWF7 every field breaks lines at paragraphs; later only multiline ones.
    const bool breaks = field.def.multiline || vm.Version() < 7;
    // The base is the field's new-text format; pop never removes it.
    std::vector<TextFormatValues> stack{field.newFormat};
    // open[i] is the tag that pushed stack[i + 1].
    std::vector<std::string> open;  // tag names matching the stack above its base
    // Character index where the paragraph being read began.
    std::size_t paragraphStart = 0;
    bool pendingBreak = false;
    // Characters written so far, which is also where the next Replace inserts.
    std::size_t length = 0;
    // Starts true so that condensing drops white space at the start of the text.
    bool lastWasSpace = true;

    // A paragraph takes the settings of its first character.
    auto endParagraph = [&] {
        if (length > paragraphStart)
            field.ApplyFormat(paragraphStart, length,
                              ParagraphPart(field.FormatOf(paragraphStart, paragraphStart + 1)));
        paragraphStart = length;
    };
    // Appends without writing a pending break; callers that need one flush first.
    auto put = [&](const std::u32string& text) {
        field.Replace(length, length, text, stack.back());
        length += text.size();
    };
    TextFormatValues breakFormat;
    // The deferred CR takes the format that was current when the break was asked for, so it
    // carries the ending paragraph's alignment.
    auto flush = [&] {
        if (!pendingBreak) return;
        pendingBreak = false;
        field.Replace(length, length, U"\r", breakFormat);
        ++length;
        endParagraph();
    };
    // Empty text, such as white space condensed away entirely, leaves a pending break waiting.
    auto emit = [&](const std::u32string& text) {
        if (text.empty()) return;
        flush();
        put(text);
    };
    // Does nothing for fields that do not break. Any earlier pending break is written first, so
    // "</p></p>" gives two breaks.
    auto breakLine = [&] {
        if (!breaks) return;
        flush();
        pendingBreak = true;
        breakFormat = stack.back();
        lastWasSpace = true;  // white space after a break is dropped when condensing
    };
    auto push = [&](const std::string& name, const TextFormatValues& f) {
        stack.push_back(f);
        open.push_back(name);
    };
    // Closes the latest open tag of that name and everything opened after it, so "<b><i>x</b>"
    // ends the italic as well. A closing tag with no open match is ignored.
    auto pop = [&](const std::string& name) {
        for (std::size_t i = open.size(); i-- > 0;)
            if (open[i] == name) {
                open.resize(i);
                // The stack has one more entry than open: its base.
                stack.resize(i + 1);
                return;
            }
    };

    std::size_t i = 0;
    while (i < src.size()) {
        if (src[i] == U'<') {
            const std::size_t close = src.find(U'>', i);
            // A '<' with no '>' ends reading; the rest of the source is dropped.
            if (close == std::u32string::npos) break;
            const Tag t = ParseTag(std::u32string_view(src).substr(i + 1, close - i - 1));
            i = close + 1;
            // Each tag starts from the current format, so nested tags inherit what encloses them.
            TextFormatValues f = stack.back();
            if (t.name == "font") {
                if (HasAttr(t, "face")) f.font = Attr(t, "face");
                if (HasAttr(t, "size"))
                    if (auto s = HtmlSize(Attr(t, "size"), f.size ? *f.size : 12)) f.size = s;
                if (HasAttr(t, "color"))
                    if (auto c = HtmlColor(Attr(t, "color"))) f.color = c;
                if (HasAttr(t, "letterspacing"))
                    if (auto l = HtmlInt(Attr(t, "letterspacing"))) f.letterSpacing = l;
                // Any value other than "0", the empty one included, turns kerning on.
                if (HasAttr(t, "kerning")) f.kerning = Attr(t, "kerning") != "0";
                push("font", f);
            } else if (t.name == "b" || t.name == "i" || t.name == "u") {
                (t.name == "b" ? f.bold : t.name == "i" ? f.italic : f.underline) = true;
                push(t.name, f);
            } else if (t.name == "a") {
                // A link without href gets an empty url, and FieldHtml writes no A tag for that.
                f.url = Attr(t, "href");
                f.target = Attr(t, "target");
                push("a", f);
            } else if (t.name == "p" || t.name == "li") {
                // A paragraph opening after text begins a new line unless a closing paragraph
                // already left a break pending.
                if (length > paragraphStart && !pendingBreak) breakLine();
                const std::string a = AsciiLower(Attr(t, "align"));
                // Other alignment names keep the inherited one.
                if (a == "left" || a == "right" || a == "center" || a == "justify") f.align = a;
                if (t.name == "li") f.bullet = true;
                push(t.name, f);
            } else if (t.name == "textformat") {
                auto num = [&](const char* n, std::optional<double>& out) {
                    if (HasAttr(t, n))
                        if (auto v = HtmlInt(Attr(t, n))) out = v;
                };
                num("leftmargin", f.leftMargin);
                num("rightmargin", f.rightMargin);
                num("indent", f.indent);
                num("blockindent", f.blockIndent);
                num("leading", f.leading);
                push("textformat", f);
            } else if (t.name == "br" || t.name == "sbr") {
                // Unlike a paragraph end, the CR is written at once in the current format and
                // closes the paragraph there; fields that do not break ignore the tag.
                if (breaks) {
                    flush();
                    put(U"\r");
                    endParagraph();
                    lastWasSpace = true;
                }
            } else if (t.name == "/p" || t.name == "/li") {
                breakLine();  // the break belongs to the paragraph it ends
                pop(t.name.substr(1));
            } else if (!t.name.empty() && t.name[0] == '/') {
                // Any other closing tag. Tags not handled above, such as an unknown <span>, change
                // nothing, while the text inside them is kept.
                pop(t.name.substr(1));
            }
            continue;
        }
        const std::size_t next = std::min(src.find(U'<', i), src.size());
        std::u32string text = DecodeEntities(std::u32string_view(src).substr(i, next - i));
        i = next;
        // Each run of white space becomes one space, with none at the start or right after a
        // break: "a \n  b" gives "a b".
        if (field.condenseWhite) {
            std::u32string c;
            for (char32_t ch : text) {
                if (IsSpace(ch)) {
                    if (!lastWasSpace) c.push_back(U' ');
                    lastWasSpace = true;
                } else {
                    c.push_back(ch);
                    lastWasSpace = false;
                }
            }
            text = std::move(c);
        } else {
            // Without condensing, CR LF becomes a single CR and a lone LF becomes CR: "a\r\nb\nc"
            // gives "a\rb\rc".
            std::u32string c;
            for (std::size_t k = 0; k < text.size(); ++k) {
                if (text[k] == U'\r' && k + 1 < text.size() && text[k + 1] == U'\n') continue;
                c.push_back(text[k] == U'\n' ? U'\r' : text[k]);
            }
            text = std::move(c);
        }
        emit(text);
    }
    // A break still pending, such as the one from a final "</p>", is written, then the last
    // paragraph takes its settings.
    flush();
    endParagraph();
}

namespace {

// All five markup characters become entities; every other code point is written as UTF-8.
std::string Escape(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        switch (c) {
        case U'<':
            out += "&lt;";
            break;
        case U'>':
            out += "&gt;";
            break;
        case U'&':
            out += "&amp;";
            break;
        case U'"':
            out += "&quot;";
            break;
        case U'\'':
            out += "&apos;";
            break;
        default:
            out += Utf8FromCode(c);
        }
    }
    return out;
}

std::string Num(double d) {
    return NumberToString(d);
}

// Six upper-case hex digits, e.g. 255 gives "#0000FF".
std::string Hex(double color) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(color) & 0xFFFFFFu);
    return buf;
}

// FONT attributes of `f` that differ from `base` (all of them without a base).
std::string FontAttrs(const TextFormatValues& f, const TextFormatValues* base) {
    std::string out;
    // Compares one member through a member pointer; with no base, every member that is set is
    // written.
    auto differs = [&](auto member) { return !base || f.*member != base->*member; };
    if (f.font && differs(&TextFormatValues::font)) out += " FACE=\"" + *f.font + "\"";
    if (f.size && differs(&TextFormatValues::size)) out += " SIZE=\"" + Num(*f.size) + "\"";
    if (f.color && differs(&TextFormatValues::color)) out += " COLOR=\"" + Hex(*f.color) + "\"";
    if (f.letterSpacing && differs(&TextFormatValues::letterSpacing))
        out += " LETTERSPACING=\"" + Num(*f.letterSpacing) + "\"";
    if (f.kerning && differs(&TextFormatValues::kerning))
        out += std::string(" KERNING=\"") + (*f.kerning ? "1" : "0") + "\"";
    return out;
}

// Compares only the five members FONT writes; bold, italic, underline and links do not open a new
// FONT.
bool SameFont(const TextFormatValues& a, const TextFormatValues& b) {
    return a.font == b.font && a.size == b.size && a.color == b.color &&
           a.letterSpacing == b.letterSpacing && a.kerning == b.kerning;
}

// Only ASCII letters change, which is all the alignment names need.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// Each paragraph is written as an optional TEXTFORMAT, then P or LI, then an outer FONT carrying
// every font member of its first run. Nested FONT tags follow, holding only what changes.
std::string FieldHtml(const TextFieldData& field) {
    // Split the runs into paragraphs (a CR ends one and belongs to it).
    std::vector<std::vector<TextRun>> paragraphs(1);
    for (const TextRun& r : field.runs) {
        std::size_t from = 0;
        while (from < r.text.size()) {
            const std::size_t cr = r.text.find(U'\r', from);
            const std::size_t end = cr == std::u32string::npos ? r.text.size() : cr;
            if (end > from)
                paragraphs.back().push_back({r.text.substr(from, end - from), r.format});
            if (cr == std::u32string::npos) break;
            // A CR with nothing before it gets an empty run, so the empty paragraph still has a
            // format and is written as an empty P.
            if (paragraphs.back().empty()) paragraphs.back().push_back({U"", r.format});
            paragraphs.emplace_back();
            from = cr + 1;
        }
    }
    // Checked after the split, so a field with no runs gives the empty string.
    if (field.runs.empty()) return {};
    // A final CR leaves an empty last paragraph, which is dropped: "a\r" writes one P, just as "a"
    // does.
    if (paragraphs.back().empty()) paragraphs.pop_back();
    std::string out;
    for (const auto& runs : paragraphs) {
        // The first run sets the paragraph's settings and its outer FONT.
        const TextFormatValues& p = runs.front().format;
        std::string tf;
        auto attr = [&](const char* name, const std::optional<double>& v) {
            // Unset and zero values are left out.
            if (v && *v != 0) tf += std::string(" ") + name + "=\"" + Num(*v) + "\"";
        };
        attr("LEFTMARGIN", p.leftMargin);
        attr("RIGHTMARGIN", p.rightMargin);
        attr("INDENT", p.indent);
        attr("BLOCKINDENT", p.blockIndent);
        attr("LEADING", p.leading);
        if (p.tabStops && !p.tabStops->empty()) {
            std::string list;
            for (double t : *p.tabStops) list += (list.empty() ? "" : ",") + Num(t);
            tf += " TABSTOPS=\"" + list + "\"";
        }
        if (!tf.empty()) out += "<TEXTFORMAT" + tf + ">";
        const bool bullet = p.bullet.value_or(false);
        // A bulleted paragraph is an LI without alignment; any other is a P whose alignment is
        // upper-cased and defaults to LEFT.
        out += bullet ? "<LI>" : "<P ALIGN=\"" + Upper(p.align.value_or("left")) + "\">";
        out += "<FONT" + FontAttrs(p, nullptr) + ">";
        // FONT tags open at this point, innermost last; fonts[0] is the outer one written just
        // above.
        std::vector<TextFormatValues> fonts{p};
        for (const TextRun& r : runs) {
            std::size_t level = fonts.size();
            // The innermost open FONT matching the run is reused and the ones inside it are
            // closed. With runs in formats A (the paragraph's), then B, then A, B opens one FONT
            // with its differences and the return to A closes it.
            for (std::size_t k = fonts.size(); k-- > 0;)
                if (SameFont(fonts[k], r.format)) {
                    level = k;
                    break;
                }
            if (level < fonts.size()) {
                for (std::size_t k = fonts.size() - 1; k > level; --k) out += "</FONT>";
                fonts.resize(level + 1);
            } else {
                out += "<FONT" + FontAttrs(r.format, &fonts.back()) + ">";
                fonts.push_back(r.format);
            }
            std::string open, close;
            if (r.format.url && !r.format.url->empty()) {
                open += "<A HREF=\"" + *r.format.url + "\" TARGET=\"" +
                        r.format.target.value_or("") + "\">";
                close = "</A>" + close;
            }
            if (r.format.bold.value_or(false)) {
                open += "<B>";
                close = "</B>" + close;
            }
            if (r.format.italic.value_or(false)) {
                open += "<I>";
                close = "</I>" + close;
            }
            if (r.format.underline.value_or(false)) {
                open += "<U>";
                close = "</U>" + close;
            }
            out += open + Escape(r.text) + close;
        }
        // Closes every FONT still open, the outer one included.
        for (std::size_t k = fonts.size(); k-- > 0;) out += "</FONT>";
        out += bullet ? "</LI>" : "</P>";
        if (!tf.empty()) out += "</TEXTFORMAT>";
    }
    return out;
}

}  // namespace fw::avm1
