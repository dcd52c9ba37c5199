/*
 * Looks up a character by id in the movie's dictionary, a frame by label in a timeline, and a
 * glyph by character code in a font. Each lookup returns a null pointer or -1 when nothing
 * matches, and the label and glyph searches return the first match in order.
 */
#include "flash/swf/movie.h"

#include "flash/swf/font.h"
#include "flash/swf/timeline.h"

namespace fw::swf {

const Character* Movie::FindCharacter(std::uint16_t id) const {
    auto it = dictionary.find(id);
    return it == dictionary.end() ? nullptr : &it->second;
}

namespace {
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char ch) {
            return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}
}  // namespace

// Frames are searched in order and each frame's labels in their stored order, so the first frame
// carrying a matching label wins. Only A to Z are folded, so "Intro" matches "intro" but other
// bytes must be equal.
int Timeline::FindLabel(std::string_view name) const {
    for (std::size_t f = 0; f < frames.size(); ++f)
        for (const std::string& label : frames[f].labels)
            if (EqualsIgnoringAsciiCase(label, name)) return static_cast<int>(f);
    return -1;
}

// Returns the index of the first glyph whose code matches, so a font holding the same code twice
// always answers with the earlier glyph.
int Font::GlyphForCode(std::uint16_t code) const {
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].code == code) return static_cast<int>(i);
    return -1;
}

}  // namespace fw::swf
