// A character-level reader in the manner of the reference player: names end at white space,
// '>' or '/>', attribute values need quotes, comments are dropped and the first error ends the
// parse with what was read so far kept.
#include "flash/avm1/xml_parser.h"

#include <cstring>

namespace fw::avm1 {

namespace {

constexpr std::string_view kSpace = " \r\n\t";

bool IsSpace(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// Compares only ASCII letters without case; every other byte must match exactly. `at` must not
// exceed `s.size()`: the size check subtracts first, and callers pass a position at most one past
// the last character.
bool StartsWithNoCase(std::string_view s, std::size_t at, std::string_view prefix) {
    if (s.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = s[at + i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Close tags are matched to open element names with this, so `</ITEM>` closes `<item>`.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, 0, b);
}

// Walks the text once and builds `out.nodes` in document order. `current` indexes the innermost
// open element in `out.nodes`, so each new node takes it as its parent. `depth` counts the
// elements open around `current`.
struct Reader {
    std::string_view s;
    bool ignoreWhite;
    XmlParse out;
    int current = -1;  // open element, -1: the document
    std::size_t depth = 0;

    std::size_t SkipSpace(std::size_t at) const {
        while (at < s.size() && IsSpace(s[at])) ++at;
        return at;
    }

    // Only the first error is kept. A later `Fail` from the same bad tag leaves it alone: an
    // unterminated attribute keeps -8 rather than becoming -6. Returning false lets callers write
    // `return Fail(...)`.
    bool Fail(int status) {
        if (out.status == kXmlOk) out.status = status;
        return false;
    }

    bool AddNode(int type, std::string value) {
        if (out.nodes.size() >= kMaxXmlNodes) return Fail(kXmlOutOfMemory);
        XmlParsedNode n;
        n.parent = current;
        n.type = type;
        n.value = std::move(value);
        out.nodes.push_back(std::move(n));
        return true;
    }

    // Text up to the next '<'; white space only is dropped under ignoreWhite.
    std::size_t Text(std::size_t at) {
        // Text with no '<' after it runs to the end of the input. Entities are decoded here, so "a
        // &lt; b" is stored as "a < b".
        std::size_t end = s.find('<', at);
        if (end == std::string_view::npos) end = s.size();
        const std::string_view text = s.substr(at, end - at);
        if (!ignoreWhite || text.find_first_not_of(kSpace) != std::string_view::npos)
            AddNode(kXmlTextNode, XmlUnescape(text));
        return end;
    }

    // The declaration is kept raw, "<?" and "?>" included, with no entity decoding.
    std::size_t Declaration(std::size_t at) {
        const std::size_t end = s.find("?>", at);
        if (end == std::string_view::npos) {
            Fail(kXmlDeclNotTerminated);
            return s.size();
        }
        // Several declarations add up.
        if (!out.xmlDecl) out.xmlDecl.emplace();
        out.xmlDecl->append(s.substr(at, end + 2 - at));
        return end + 2;
    }

    // <!DOCTYPE ...> with nested <...> (an internal subset) counted.
    std::size_t DocType(std::size_t at) {
        // The '<' at `at` is already counted as `open = 1`. In "<!DOCTYPE x [<!ENTITY y>]>", the
        // inner '<' raises it to 2, its '>' lowers it to 1, and the last '>' ends the scan at 0. A
        // later DOCTYPE replaces an earlier one; declarations instead accumulate.
        std::size_t p = at + 1;
        int open = 1;
        while (p < s.size() && open > 0) {
            if (s[p] == '<') ++open;
            if (s[p] == '>') --open;
            ++p;
        }
        if (open > 0) {
            Fail(kXmlDocTypeNotTerminated);
            return s.size();
        }
        out.docTypeDecl = std::string(s.substr(at, p - at));
        return p;
    }

    std::size_t Comment(std::size_t at) {
        // The search starts after "<!--", so in "<!-->" the dashes of the opening cannot also
        // close the comment.
        const std::size_t end = s.find("-->", at + 4);
        if (end == std::string_view::npos) {
            Fail(kXmlCommentNotTerminated);
            return s.size();
        }
        return end + 3;
    }

    std::size_t Cdata(std::size_t at) {
        // Skips the nine characters of "<![CDATA[". The section's text is stored without entity
        // decoding, and an empty section makes no node.
        const std::size_t start = at + 9;
        const std::size_t end = s.find("]]>", start);
        if (end == std::string_view::npos) {
            Fail(kXmlCdataNotTerminated);
            return s.size();
        }
        const std::string_view text = s.substr(start, end - start);
        if (!text.empty() &&
            (!ignoreWhite || text.find_first_not_of(kSpace) != std::string_view::npos))
            AddNode(kXmlTextNode, std::string(text));
        return end + 3;
    }

    // name="value" or name='value'; returns the position after it, or npos on an error.
    std::size_t Attribute(std::size_t at, XmlParsedNode& node) {
        // A name ends at '=', '>' or white space, but not at '/'.
        std::size_t end = at;
        while (end < s.size() && s[end] != '=' && s[end] != '>' && !IsSpace(s[end])) ++end;
        if (end == at) {
            Fail(kXmlElementMalformed);
            return std::string_view::npos;
        }
        std::string name = XmlUnescape(s.substr(at, end - at));
        std::size_t p = SkipSpace(end);
        if (p >= s.size() || s[p] != '=') {
            Fail(kXmlElementMalformed);
            return std::string_view::npos;
        }
        p = SkipSpace(p + 1);
        if (p >= s.size() || (s[p] != '"' && s[p] != '\'')) {
            Fail(kXmlElementMalformed);
            return std::string_view::npos;
        }
        const char quote = s[p];
        std::size_t close = p + 1;
        for (;;) {
            close = s.find(quote, close);
            // `close - 1` is at least `p`, so the look-behind stays inside the text. The backslash
            // is not removed: it stays part of the value.
            if (close == std::string_view::npos || s[close - 1] != '\\') break;
            ++close;  // a quote after a backslash does not end the value
        }
        if (close == std::string_view::npos) {
            Fail(kXmlAttributeNotTerminated);
            return std::string_view::npos;
        }
        std::string value = XmlUnescape(s.substr(p + 1, close - p - 1));
        bool replaced = false;
        // With a repeated name, the later value replaces the earlier one, and the attribute keeps
        // the position where it first appeared.
        for (auto& [n, v] : node.attributes)
            if (n == name) {
                v = value;
                replaced = true;
            }
        if (!replaced) node.attributes.emplace_back(std::move(name), std::move(value));
        return close + 1;
    }

    std::size_t Tag(std::size_t at) {
        const bool close = at + 1 < s.size() && s[at + 1] == '/';
        const std::size_t nameStart = close ? at + 2 : at + 1;
        std::size_t end = nameStart;
        while (end < s.size() && s[end] != '>' && !IsSpace(s[end])) ++end;
        // A '/' right before '>' ends the tag, not the name.
        if (end < s.size() && s[end] == '>' && end > nameStart && s[end - 1] == '/') --end;
        // A name that runs to the end of the text without reaching '>' or white space is
        // malformed, as is an empty name such as "<>" or "</>".
        if (end == nameStart || end >= s.size()) {
            Fail(kXmlElementMalformed);
            return s.size();
        }
        std::string name(s.substr(nameStart, end - nameStart));

        if (close) {
            const std::size_t gt = s.find('>', end);
            if (gt == std::string_view::npos) {
                Fail(kXmlElementMalformed);
                return s.size();
            }
            // Only the innermost open element can be closed. For any other name, the ancestors are
            // searched to choose the status. A name found further up means an inner element was
            // left open (-9); otherwise the end tag has no start (-10). The element is not popped,
            // and the failure ends `Run`.
            if (current >= 0 && EqualsNoCase(out.nodes[current].value, name)) {
                current = out.nodes[current].parent;
                --depth;
            } else {
                int open = current;
                while (open >= 0 && !EqualsNoCase(out.nodes[open].value, name))
                    open = out.nodes[open].parent;
                Fail(open >= 0 ? kXmlStartTagNotClosed : kXmlEndTagWithoutStart);
            }
            return gt + 1;
        }

        // The element joins `out.nodes` only after all its attributes are read, so a start tag
        // that fails adds no node.
        XmlParsedNode node;
        node.parent = current;
        node.type = kXmlElementNode;
        node.value = std::move(name);
        std::size_t p = SkipSpace(end);
        while (p < s.size() && s[p] != '>' &&
               !(s[p] == '/' && p + 1 < s.size() && s[p + 1] == '>')) {
            p = Attribute(p, node);
            if (p == std::string_view::npos) break;
            p = SkipSpace(p);
        }
        if (p == std::string_view::npos || p >= s.size()) {
            Fail(kXmlElementMalformed);
            return s.size();
        }
        const bool empty = s[p] == '/';
        if (empty) ++p;
        // Depth is checked only for elements that stay open; "<a/>" nests nothing.
        if (out.nodes.size() >= kMaxXmlNodes || (!empty && depth >= kMaxXmlDepth)) {
            Fail(kXmlOutOfMemory);
            return s.size();
        }
        out.nodes.push_back(std::move(node));
        if (!empty) {
            current = static_cast<int>(out.nodes.size()) - 1;
            ++depth;
        }
        return p + 1;
    }

    void Run() {
        std::size_t p = 0;
        // The "?xml" and "!DOCTYPE" tests ignore case, but "!--" and "![CDATA[" must match
        // exactly. When '<' is the last character, `p + 1` equals the size, every test fails, and
        // `Tag` reports the element malformed.
        while (out.status == kXmlOk && p < s.size()) {
            if (s[p] != '<') {
                p = Text(p);
            } else if (StartsWithNoCase(s, p + 1, "?xml")) {
                p = Declaration(p);
            } else if (StartsWithNoCase(s, p + 1, "!DOCTYPE")) {
                p = DocType(p);
            } else if (s.compare(p + 1, 3, "!--") == 0) {
                p = Comment(p);
            } else if (s.compare(p + 1, 8, "![CDATA[") == 0) {
                p = Cdata(p);
            } else {
                p = Tag(p);
            }
        }
        // Text that ends inside an open element counts as an error even though its nodes are kept.
        if (out.status == kXmlOk && current >= 0) out.status = kXmlStartTagNotClosed;
    }
};

}  // namespace

XmlParse ParseXml(std::string_view text, bool ignoreWhite) {
    Reader r{text, ignoreWhite, {}};
    r.Run();
    return std::move(r.out);
}

// Each of the five characters becomes its entity and all other bytes pass through unchanged, so
// "a<b" gives "a&lt;b".
std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string XmlUnescape(std::string_view text) {
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"},
        {"&lt;", "<"},  {"&gt;", ">"},    {"&nbsp;", "\xC2\xA0"},
    };
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // An '&' that begins no known entity is copied alone, and scanning resumes at the next
    // character. So "&&amp;" gives "&&", "&AMP;" gives "&", and "&foo;" is unchanged.
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        bool matched = false;
        for (const auto& [entity, ch] : kEntities)
            if (StartsWithNoCase(text, i, entity)) {
                out += ch;
                i += entity.size();
                matched = true;
                break;
            }
        if (!matched) out += text[i++];
    }
    return out;
}

}  // namespace fw::avm1
