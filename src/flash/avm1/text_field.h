#pragma once
// Script state of text fields and text formats, shared by the TextField and TextFormat
// built-ins and the HTML reader and writer.
#include <optional>
#include <string>
#include <vector>

#include "flash/avm1/gc.h"
#include "flash/avm1/vm.h"

namespace fw::avm1 {

// A TextFormat: every member may be unset (null to scripts).
struct TextFormatValues {
    std::optional<std::string> font, url, target, align;
    std::optional<double> size, color, leftMargin, rightMargin, indent, leading, blockIndent,
        letterSpacing;
    std::optional<bool> bold, italic, underline, bullet, kerning;
    std::optional<std::vector<double>> tabStops;
    std::string display = "block";

    // Sets what `other` sets.
    void Merge(const TextFormatValues& other);
    // Keeps what both have alike; the rest becomes unset.
    void Intersect(const TextFormatValues& other);
    bool operator==(const TextFormatValues&) const = default;
};

struct TextFormatData : NativeData {
    TextFormatValues values;
};

// Characters a field keeps; text past it is dropped, so that layout and HTML stay bounded.
inline constexpr std::size_t kMaxFieldChars = 1 << 20;

// A run of characters of one format.
struct TextRun {
    std::u32string text;
    TextFormatValues format;
};

struct TextFieldData : NativeData {
    ClipId id = 0;  // the display instance; 0 for `new TextField()`, which is no field
    swf::EditText def;
    std::vector<TextRun> runs;
    TextFormatValues newFormat;
    std::string autoSize = "none";
    std::string variable;
    std::optional<std::string> restrict;
    bool background = false;
    bool condenseWhite = false;
    bool mouseWheelEnabled = true;
    std::uint32_t backgroundColor = 0xFFFFFF;
    std::uint32_t borderColor = 0;
    int scroll = 1;
    int hscroll = 0;
    std::string antiAliasType = "normal";
    std::string gridFitType = "pixel";
    double sharpness = 0;
    double thickness = 0;
    Value styleSheet;
    Value filters;
    Value tabIndex;
    std::string boundValue;  // the variable's value the field shows, as text
    // Selection: caret and anchor as character indexes.
    int selBegin = 0;
    int selEnd = 0;

    void Trace(Tracer& t) const override {
        t.Mark(styleSheet);
        t.Mark(filters);
        t.Mark(tabIndex);
    }

    std::u32string Text() const;
    // Replaces [begin, end) with text in one format.
    void Replace(std::size_t begin, std::size_t end, const std::u32string& text,
                 const TextFormatValues& format);
    void ApplyFormat(std::size_t begin, std::size_t end, const TextFormatValues& format);
    // The format the characters [begin, end) share.
    TextFormatValues FormatOf(std::size_t begin, std::size_t end) const;
};

std::u32string ToU32(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);

// The TextFormat a field starts with: its definition's font, size, colour and layout.
TextFormatValues DefaultFormat(Vm& vm, const swf::EditText& def);
Object* NewTextFormatObject(Vm& vm, const TextFormatValues& values);
const TextFormatValues* TextFormatOf(const Value& v);

// HTML in and out of a field (the subset the reference player reads and writes).
std::string FieldHtml(const TextFieldData& field);
void SetFieldHtml(Vm& vm, TextFieldData& field, std::string_view html);

TextFieldData* FieldOf(const Value& v);

}  // namespace fw::avm1
