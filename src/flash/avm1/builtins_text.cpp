// TextField: script objects of edit text instances (placed or made by createTextField), their
// properties and methods, and Selection (focus and the selected range).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "flash/avm1/builtins.h"
#include "flash/avm1/gc.h"
#include "flash/avm1/text_field.h"
#include "flash/avm1/text_layout.h"

namespace fw::avm1 {

namespace {

// Pixel size in twips. Bounds, font heights and margins in the edit-text definition are kept in
// twips, so 240 twips is 12 px.
constexpr double kTwips = 20.0;
// Offset between script depths and host depths. createTextField adds it and getDepth subtracts it,
// so script depth 0 is host depth 16384. removeTextField only removes fields at or above this host
// depth.
constexpr int kDepthBase = 16384;

// Picks the font name for a field's default format. It uses the name of the tag's font if the host
// has that font and it is named, then the tag's font class, then a fixed fallback name.
std::string DefaultFontName(Vm& vm, const swf::EditText& def) {
    if (def.fontId)
        if (const swf::Font* font = vm.GetHost().FontById(*def.fontId); font && !font->name.empty())
            return font->name;
    if (!def.fontClass.empty()) return def.fontClass;
    return "Times New Roman";
}

// Converts twips to pixels, e.g. 100 twips gives 5 px.
double Px(double twips) {
    return twips / kTwips;
}

// Declared here because SetPlainText calls it before its definition.
void Sync(Vm& vm, TextFieldData& f);

// ---- field text ----

std::u32string ApplyLineEnds(std::u32string s) {
    // Fields keep CR as their line end; LF and CR LF read as one.
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A CR that is directly followed by LF is skipped, and that LF is then written as CR, so
        // the pair becomes one CR. For example "a\r\nb\nc" becomes "a\rb\rc".
        if (s[i] == U'\r' && i + 1 < s.size() && s[i + 1] == U'\n') continue;
        out.push_back(s[i] == U'\n' ? U'\r' : s[i]);
    }
    return out;
}

// Replaces the whole text with one run in newFormat. Clearing the runs first makes Replace(0, 0)
// an insert into an empty field. The selection is then clamped to the new length, so a selection
// of 3..9 over 5 characters becomes 3..5.
void SetPlainText(Vm& vm, TextFieldData& f, const std::string& text) {
    const std::u32string t = ApplyLineEnds(ToU32(text));
    f.runs.clear();
    f.Replace(0, 0, t, f.newFormat);
    const int len = static_cast<int>(t.size());
    f.selBegin = std::min(f.selBegin, len);
    f.selEnd = std::min(f.selEnd, len);
    Sync(vm, f);
}

// Pushes what the field shows to the display instance.
void Sync(Vm& vm, TextFieldData& f) {
    // A field with no display instance (id 0) has nothing to push.
    if (!f.id) return;
    // The definition's initial text carries the content to the host. HTML fields send markup
    // rebuilt from their runs, and other fields send their plain text as UTF-8.
    if (f.def.html) {
        f.def.initialText = FieldHtml(f);
    } else {
        f.def.initialText = ToUtf8(f.Text());
    }
    // The definition's single color follows the first run's color when that run has one. The
    // packed 0xRRGGBB number is split into bytes with full alpha, so 0x3366CC gives r 0x33, g
    // 0x66, b 0xCC.
    if (!f.runs.empty() && f.runs.front().format.color) {
        const auto rgb = static_cast<std::uint32_t>(*f.runs.front().format.color);
        f.def.color = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb), 255};
    }
    // Changes made to f.def reach the host only through this call. Setters that touch only f.def
    // show their effect at the next Sync.
    vm.GetHost().SetTextDefinition(f.id, f.def);
}

// ---- metrics ----

struct Layout {
    double width = 0;      // widest line
    double height = 0;     // all lines
    double boxHeight = 0;  // all lines as auto-sizing fits them
    // Height of each laid-out line, in order. VisibleLines and MaxScroll walk this list.
    std::vector<double> lineHeights;
};

// Lays the field out in full each time and keeps only the sizes. A getter that calls it twice pays
// for two layouts.
Layout Measure(Vm& vm, const TextFieldData& f) {
    const FieldLayout l = LayoutField(vm, f);
    Layout out{l.width, l.height, l.boxHeight, {}};
    for (const LineBox& line : l.lines) out.lineHeights.push_back(line.height);
    return out;
}

// Counts the lines shown when scrolled to the 1-based line `from`. Line heights add up until they
// pass the box height less a 4 px gutter. Example: a 40 px box leaves 36 px; lines of 14 px give
// 14 and 28, which fit, then 42, which does not, so the result is 2.
int VisibleLines(const TextFieldData& f, const Layout& l, int from) {
    const double box = Px(f.def.bounds.yMax - f.def.bounds.yMin) - 4;
    double used = 0;
    int n = 0;
    // A `from` of 1 or less starts at the first line.
    for (std::size_t i = static_cast<std::size_t>(std::max(from - 1, 0)); i < l.lineHeights.size();
         ++i) {
        used += l.lineHeights[i];
        // The first counted line is kept even when it alone is taller than the box, and the result
        // is never below 1.
        if (n > 0 && used > box) break;
        ++n;
    }
    return std::max(n, 1);
}

// Finds the highest useful scroll value. It counts how many lines fit upward from the last line,
// using the same gutter rule, so scrolling to the result puts the last line at the bottom. Five 14
// px lines in 36 usable px fit 2, giving 5 - 2 + 1 = 4. No lines gives 1.
int MaxScroll(const TextFieldData& f, const Layout& l) {
    const int lines = static_cast<int>(l.lineHeights.size());
    const double box = Px(f.def.bounds.yMax - f.def.bounds.yMin) - 4;
    double used = 0;
    int fit = 0;
    for (int i = lines - 1; i >= 0; --i) {
        used += l.lineHeights[static_cast<std::size_t>(i)];
        // The bottom line always counts, so whenever there is a line, fit is at least 1.
        if (fit > 0 && used > box) break;
        ++fit;
    }
    return std::max(1, lines - fit + 1);
}

// Fits the bounds to the text unless autoSize is "none". Height always becomes the laid-out box
// height plus the 4 px gutter. Width changes only without word wrap, because wrapped text takes
// its width from the box. This does not Sync, so every caller syncs afterwards.
void AutoSize(Vm& vm, TextFieldData& f) {
    if (f.autoSize == "none" || !f.id) return;
    const Layout l = Measure(vm, f);
    // Example: a box height of 30 px gives (30 + 4) * 20 = 680 twips.
    const double h = (l.boxHeight + 4) * kTwips;
    f.def.bounds.yMax = f.def.bounds.yMin + static_cast<std::int32_t>(std::lround(h));
    if (!f.def.wordWrap) {
        const double w = (l.width + 4) * kTwips;
        const double old = f.def.bounds.xMax - f.def.bounds.xMin;
        double left = f.def.bounds.xMin;
        // "center" keeps the box's middle in place and "right" keeps its right edge; "left" keeps
        // xMin. Shrinking from 2000 to 1200 twips moves xMin right by 400 for center and by 800
        // for right.
        if (f.autoSize == "center") left += (old - w) / 2;
        if (f.autoSize == "right") left += old - w;
        f.def.bounds.xMin = static_cast<std::int32_t>(std::lround(left));
        f.def.bounds.xMax = static_cast<std::int32_t>(std::lround(left + w));
    }
}

// ---- variable binding ----

// The clip object holding the field's variable and the variable's name; the path is resolved
// from the field's parent.
bool VariableTarget(Vm& vm, const TextFieldData& f, Value& owner, std::string& name) {
    const std::string& path = f.def.variableName;
    // Without a variable name or a display instance there is no binding.
    if (path.empty() || !f.id) return false;
    ClipId clip = vm.GetHost().Parent(f.id);
    // The last '.' or ':' splits the path into a target path and a variable name. "a.b:c" resolves
    // "a.b" from the field's parent and names the variable "c". A path with no separator names a
    // variable on the parent itself.
    const std::size_t cut = path.find_last_of(".:");
    if (cut == std::string::npos) {
        name = path;
    } else {
        clip = vm.ResolveTarget(clip, std::string_view(path).substr(0, cut));
        name = path.substr(cut + 1);
    }
    // A target that resolves to nothing, or a path ending in a separator (which leaves an empty
    // name), gives no binding.
    Object* o = clip ? vm.ClipObject(clip) : nullptr;
    if (!o || name.empty()) return false;
    owner = Value(o);
    return true;
}

// boundValue is set before the text changes, so a later Pull sees this value as already shown. The
// value is parsed as HTML or as plain text according to the field's html flag.
void ShowValue(Vm& vm, TextFieldData& f, const std::string& text) {
    f.boundValue = text;
    if (f.def.html)
        SetFieldHtml(vm, f, text);
    else
        SetPlainText(vm, f, text);
    AutoSize(vm, f);
    // Sync runs again after AutoSize, because AutoSize changes the bounds without telling the
    // host.
    Sync(vm, f);
}

// The variable's value, when it changed since the field showed it.
void Pull(Vm& vm, TextFieldData& f) {
    Value owner;
    std::string name;
    // If the variable does not exist, the field keeps its current text instead of being blanked.
    if (!VariableTarget(vm, f, owner, name) || !vm.HasProperty(owner.AsObject(), name)) return;
    const std::string value = vm.ToString(vm.GetMember(owner, name));
    // The comparison is with boundValue, not with the field's text. Edits made in the field itself
    // therefore survive until the variable's value actually changes.
    if (value != f.boundValue) ShowValue(vm, f, value);
}

// Writes the field's plain text into the bound variable.
void Push(Vm& vm, TextFieldData& f) {
    Value owner;
    std::string name;
    if (!VariableTarget(vm, f, owner, name)) return;
    // Recording the value first means the next Pull finds it unchanged and does not parse it back
    // into the field.
    f.boundValue = ToUtf8(f.Text());
    vm.SetMember(owner, name, Value(f.boundValue));
}

// ---- properties ----

TextFieldData* Field(const Value& self) {
    // Gives null for any value not backed by TextFieldData. Every getter, setter and method below
    // then returns undefined.
    return FieldOf(self);
}

// Builds the field's path as the parent clip's path, then ".", then the field's instance name.
// TextFieldPath reports this path.
std::string FieldPath(Vm& vm, const TextFieldData& f) {
    const ClipId parent = vm.GetHost().Parent(f.id);
    return vm.ClipPath(parent, false) + "." + vm.GetHost().Name(f.id);
}

Value Bool(bool b) {
    return Value(b);
}

// The index of each script property. The order must match kFieldNames, because DefineFieldProps
// pairs the two by index. The entries from kFilters onward get the later-version flag.
enum FieldProp {
    kStyleSheet,
    kMouseWheelEnabled,
    kCondenseWhite,
    kRestrict,
    kTextHeight,
    kTextWidth,
    kBottomScroll,
    kLength,
    kSelectable,
    kMultiline,
    kPassword,
    kWordWrap,
    kBackground,
    kBorder,
    kHtml,
    kEmbedFonts,
    kMaxChars,
    kMaxHScroll,
    kHScroll,
    kVariable,
    kHtmlText,
    kType,
    kText,
    kAutoSize,
    kTabIndex,
    kTextColor,
    kBackgroundColor,
    kBorderColor,
    kMaxScroll,
    kScroll,
    kFilters,
    kSharpness,
    kThickness,
    kAntiAliasType,
    kGridFitType,
    kFieldPropCount,
};

// Script names in FieldProp order. maxhscroll and maxscroll are spelled all lower case.
constexpr const char* kFieldNames[kFieldPropCount] = {"styleSheet",
                                                      "mouseWheelEnabled",
                                                      "condenseWhite",
                                                      "restrict",
                                                      "textHeight",
                                                      "textWidth",
                                                      "bottomScroll",
                                                      "length",
                                                      "selectable",
                                                      "multiline",
                                                      "password",
                                                      "wordWrap",
                                                      "background",
                                                      "border",
                                                      "html",
                                                      "embedFonts",
                                                      "maxChars",
                                                      "maxhscroll",
                                                      "hscroll",
                                                      "variable",
                                                      "htmlText",
                                                      "type",
                                                      "text",
                                                      "autoSize",
                                                      "tabIndex",
                                                      "textColor",
                                                      "backgroundColor",
                                                      "borderColor",
                                                      "maxscroll",
                                                      "scroll",
                                                      "filters",
                                                      "sharpness",
                                                      "thickness",
                                                      "antiAliasType",
                                                      "gridFitType"};

// The horizontal scroll limit in whole pixels: how far the widest line overruns the box width less
// the 4 px gutter. A 250 px line in a 204 px box (200 usable) gives 50. The limit is 0 with word
// wrap or when everything fits.
int MaxHScroll(Vm& vm, const TextFieldData& f) {
    if (f.def.wordWrap) return 0;
    const Layout l = Measure(vm, f);
    const double avail = Px(f.def.bounds.xMax - f.def.bounds.xMin) - 4;
    return std::max(0, static_cast<int>(l.width - avail));
}

template <int P>
Value GetField(Vm& vm, const Value& self, std::vector<Value>&) {
    // Each instantiation serves one property, chosen at compile time by P. A self that is not a
    // field reads as undefined.
    TextFieldData* f = Field(self);
    if (!f) return {};
    switch (P) {
    case kStyleSheet:
        return f->styleSheet;
    case kMouseWheelEnabled:
        return Bool(f->mouseWheelEnabled);
    case kCondenseWhite:
        return Bool(f->condenseWhite);
    case kRestrict:
        return f->restrict ? Value(*f->restrict) : Value(Null{});
    case kTextHeight: {
        // Text adds 2 px of the gutter to its height.
        const Layout l = Measure(vm, *f);
        // An empty field reports 0 rather than the 2 px gutter.
        return Value(l.lineHeights.empty() ? 0.0 : std::floor(l.height + 2));
    }
    case kTextWidth:
        return Value(std::floor(Measure(vm, *f).width));
    // The last visible line number. The stored scroll is clamped to maxscroll, then the lines
    // shown from there are added, less one; scroll 3 with 2 lines visible gives 4.
    case kBottomScroll: {
        const Layout l = Measure(vm, *f);
        const int s = std::min(f->scroll, MaxScroll(*f, l));
        return Value(s + VisibleLines(*f, l, s) - 1);
    }
    case kLength:
        // Length counts UTF-32 code points, so a character outside the BMP counts as one.
        return Value(static_cast<double>(f->Text().size()));
    case kSelectable:
        // The definition stores selectable inverted, as noSelect.
        return Bool(!f->def.noSelect);
    case kMultiline:
        return Bool(f->def.multiline);
    case kPassword:
        return Bool(f->def.password);
    case kWordWrap:
        return Bool(f->def.wordWrap);
    case kBackground:
        return Bool(f->background);
    case kBorder:
        return Bool(f->def.border);
    case kHtml:
        return Bool(f->def.html);
    case kEmbedFonts:
        return Bool(f->def.useOutlines);
    case kMaxChars:
        // An unset or zero limit reads as null.
        return f->def.maxLength && *f->def.maxLength ? Value(static_cast<double>(*f->def.maxLength))
                                                     : Value(Null{});
    case kMaxHScroll:
        return Value(MaxHScroll(vm, *f));
    case kHScroll:
        // The stored hscroll can pass the limit after the text or size changes, so reading clamps
        // it without writing it back.
        return Value(std::min(f->hscroll, MaxHScroll(vm, *f)));
    case kVariable:
        return f->def.variableName.empty() ? Value(Null{}) : Value(f->def.variableName);
    case kHtmlText:
        // Pull runs first, so a changed bound variable is shown before its text is read.
        Pull(vm, *f);
        return Value(FieldHtml(*f));  // HTML even when the field shows plain text
    case kType:
        return Value(f->def.readOnly ? "dynamic" : "input");
    case kText:
        Pull(vm, *f);
        return Value(ToUtf8(f->Text()));
    case kAutoSize:
        return Value(f->autoSize);
    case kTabIndex:
        return f->tabIndex;
    case kTextColor: {
        // An empty field reports the color new text would get. Otherwise the first run's color is
        // reported, and a missing color reads as 0.
        const TextFormatValues fmt = f->runs.empty() ? f->newFormat : f->runs.front().format;
        return Value(fmt.color ? *fmt.color : 0.0);
    }
    case kBackgroundColor:
        return Value(static_cast<double>(f->backgroundColor));
    case kBorderColor:
        return Value(static_cast<double>(f->borderColor));
    case kMaxScroll:
        return Value(MaxScroll(*f, Measure(vm, *f)));
    case kScroll:
        // Reading clamps the stored scroll to maxscroll without writing it back.
        return Value(std::min(f->scroll, MaxScroll(*f, Measure(vm, *f))));
    case kFilters:
        // Unset filters read as a new empty array on each access.
        return f->filters.IsObject() ? f->filters : Value(vm.NewArray());
    case kSharpness:
        return Value(f->sharpness);
    case kThickness:
        return Value(f->thickness);
    case kAntiAliasType:
        return Value(f->antiAliasType);
    case kGridFitType:
        return Value(f->gridFitType);
    default:
        return {};
    }
}

// Keeps the low 24 bits of the number's uint32 conversion, so 0x1FF0000 becomes 0xFF0000 and -1
// becomes 0xFFFFFF.
std::uint32_t Rgb(Vm& vm, const Value& v) {
    return ToUint32(vm.ToNumber(v)) & 0xFFFFFF;
}

template <int P>
Value SetField(Vm& vm, const Value& self, std::vector<Value>& args) {
    // Every setter returns undefined. The properties this switch does not list (textHeight,
    // textWidth, bottomScroll, length, maxhscroll and maxscroll) fall to default and ignore
    // writes.
    TextFieldData* f = Field(self);
    if (!f) return {};
    const Value v = Arg(args, 0);
    switch (P) {
    case kStyleSheet:
        f->styleSheet = v;
        break;
    case kMouseWheelEnabled:
        f->mouseWheelEnabled = vm.ToBoolean(v);
        break;
    case kCondenseWhite:
        f->condenseWhite = vm.ToBoolean(v);
        break;
    case kRestrict:
        // Null or undefined clears restrict. This is a different state from the empty string.
        if (v.IsNullish())
            f->restrict.reset();
        else
            f->restrict = vm.ToString(v);
        break;
    // The flag setters from here to embedFonts change only f.def. The host sees them at the next
    // Sync.
    case kSelectable:
        f->def.noSelect = !vm.ToBoolean(v);
        break;
    case kMultiline:
        f->def.multiline = vm.ToBoolean(v);
        break;
    case kPassword:
        f->def.password = vm.ToBoolean(v);
        break;
    case kWordWrap:
        f->def.wordWrap = vm.ToBoolean(v);
        break;
    case kBackground:
        f->background = vm.ToBoolean(v);
        break;
    case kBorder:
        f->def.border = vm.ToBoolean(v);
        break;
    case kHtml:
        f->def.html = vm.ToBoolean(v);
        break;
    case kEmbedFonts:
        f->def.useOutlines = vm.ToBoolean(v);
        break;
    case kMaxChars: {
        const double d = vm.ToNumber(v);
        // Null, NaN, zero and negative values remove the limit. Larger values are truncated and
        // capped at the 16-bit range, so 12.7 gives 12 and 70000 gives 65535.
        if (v.IsNullish() || std::isnan(d) || d <= 0)
            f->def.maxLength.reset();
        else
            f->def.maxLength = static_cast<std::uint16_t>(std::min(d, 65535.0));
        break;
    }
    case kHScroll: {
        const double d = vm.ToNumber(v);
        // NaN, negative and out-of-int values become 0. The result is then clamped to maxhscroll,
        // so 80 with a limit of 50 stores 50.
        f->hscroll = std::isnan(d) || d < 0 || d > 2147483647.0 ? 0 : static_cast<int>(d);
        f->hscroll = std::min(f->hscroll, MaxHScroll(vm, *f));
        break;
    }
    case kVariable:
        // Clearing the name leaves the field's id in boundFields. SyncTextFields still Pulls it,
        // but Pull finds no target and changes nothing.
        f->def.variableName = v.IsNullish() ? std::string() : vm.ToString(v);
        // The find keeps the id from being added to the pulled list twice. Pull then shows the
        // variable's current value if the variable exists.
        if (f->id && !f->def.variableName.empty() &&
            std::find(vm.boundFields.begin(), vm.boundFields.end(), f->id) == vm.boundFields.end())
            vm.boundFields.push_back(f->id);
        Pull(vm, *f);
        break;
    case kHtmlText:
        // Markup is parsed only in html fields. In other fields the string is shown as literal
        // plain text.
        if (f->def.html)
            SetFieldHtml(vm, *f, vm.ToString(v));
        else
            SetPlainText(vm, *f, vm.ToString(v));
        AutoSize(vm, *f);
        Sync(vm, *f);
        break;
    case kType: {
        // Case-insensitive. Any other string leaves the type unchanged.
        const std::string s = AsciiLower(vm.ToString(v));
        if (s == "input") f->def.readOnly = false;
        if (s == "dynamic") f->def.readOnly = true;
        break;
    }
    // Unlike htmlText, setting text also writes the new text back to a bound variable, through
    // Push, after the display is updated.
    case kText:
        SetPlainText(vm, *f, vm.ToString(v));
        AutoSize(vm, *f);
        Sync(vm, *f);
        Push(vm, *f);
        break;
    case kAutoSize: {
        // true maps to "left" and false to "none". Null, undefined and unknown strings also give
        // "none".
        std::string s = "none";
        if (v.IsBool()) {
            s = v.AsBool() ? "left" : "none";
        } else if (!v.IsNullish()) {
            const std::string t = AsciiLower(vm.ToString(v));
            if (t == "left" || t == "center" || t == "right") s = t;
        }
        f->autoSize = s;
        AutoSize(vm, *f);
        Sync(vm, *f);
        break;
    }
    case kTabIndex:
        // Stored as the uint32 conversion, so -1 becomes 4294967295. Null or undefined clears the
        // index.
        f->tabIndex =
            v.IsNullish() ? Value() : Value(static_cast<double>(ToUint32(vm.ToNumber(v))));
        break;
    case kTextColor: {
        // c carries only a color. It is applied to the whole text and merged into newFormat, so
        // later inserted text gets the same color.
        TextFormatValues c;
        c.color = static_cast<double>(Rgb(vm, v));
        f->ApplyFormat(0, f->Text().size(), c);
        f->newFormat.Merge(c);
        Sync(vm, *f);
        break;
    }
    case kBackgroundColor:
        f->backgroundColor = Rgb(vm, v);
        break;
    case kBorderColor:
        f->borderColor = Rgb(vm, v);
        break;
    case kScroll: {
        // A 32-bit line number; the smallest one wraps around to the last line.
        const std::int32_t s = ToInt32(vm.ToNumber(v));
        const int most = MaxScroll(*f, Measure(vm, *f));
        // All other values are clamped to 1..maxscroll, so 0 becomes 1 and 99 with maxscroll 4
        // becomes 4.
        f->scroll = s == INT32_MIN ? most : std::clamp(s, 1, std::max(most, 1));
        break;
    }
    case kFilters:
        // Non-objects clear filters, so the getter's empty-array default applies again.
        f->filters = v.IsObject() ? v : Value();
        break;
    case kSharpness:
        f->sharpness = vm.ToNumber(v);
        break;
    case kThickness:
        f->thickness = vm.ToNumber(v);
        break;
    case kAntiAliasType: {
        const std::string s = vm.ToString(v);
        // Case-sensitive, unlike type. Any other string is ignored.
        if (s == "normal" || s == "advanced") f->antiAliasType = s;
        break;
    }
    case kGridFitType: {
        const std::string s = vm.ToString(v);
        if (s == "none" || s == "pixel" || s == "subpixel") f->gridFitType = s;
        break;
    }
    default:
        break;  // read-only
    }
    return {};
}

template <int... P>
void DefineFieldProps(Vm& vm, Object* proto, std::integer_sequence<int, P...>) {
    // The pack expands P over 0..kFieldPropCount-1, so getters[i] is GetField<i> and setters[i] is
    // SetField<i>. Each name becomes an accessor property on the prototype.
    const NativeFn getters[] = {GetField<P>...};
    const NativeFn setters[] = {SetField<P>...};
    for (int i = 0; i < kFieldPropCount; ++i) {
        Property& p = proto->SetOwn(kFieldNames[i], Value(), true);
        p.getter = vm.NewFunction(getters[i]);
        p.setter = vm.NewFunction(setters[i]);
        // The SWF8 rendering settings are not there for older movies.
        if (i >= kFilters) p.flags |= 0x1000;
    }
}

// ---- methods ----

std::size_t Index(Vm& vm, const Value& v) {
    // NaN and negative values become 0 and large values are capped at 1e9. For example 3.9 gives 3
    // and -2 gives 0.
    const double d = vm.ToNumber(v);
    if (std::isnan(d) || d < 0) return 0;
    return static_cast<std::size_t>(std::min(d, 1e9));
}

Value GetTextFormat(Vm& vm, const Value& self, std::vector<Value>& args) {
    TextFieldData* f = Field(self);
    if (!f) return {};
    const std::size_t len = f->Text().size();
    std::size_t begin = 0;
    std::size_t end = len;
    // With no first argument, or an undefined one, the whole text is read. One index reads the
    // single character there, and two read the range. In "hello", getTextFormat(5) becomes the
    // range 5..6, which clamps to 5..5 and returns a format with nothing set.
    if (!args.empty() && !args[0].IsUndefined()) {
        begin = Index(vm, args[0]);
        end = args.size() > 1 && !args[1].IsUndefined() ? Index(vm, args[1]) : begin + 1;
    }
    end = std::min(end, len);
    if (begin >= end) return Value(NewTextFormatObject(vm, TextFormatValues{}));
    // For a range with mixed formats, FormatOf combines them.
    return Value(NewTextFormatObject(vm, f->FormatOf(begin, end)));
}

Value SetTextFormat(Vm& vm, const Value& self, std::vector<Value>& args) {
    TextFieldData* f = Field(self);
    if (!f || args.empty()) return {};
    // The format is always the last argument: (fmt) covers all text, (i, fmt) covers character i,
    // and (b, e, fmt) covers the range. If the last argument is not a TextFormat, nothing happens.
    const TextFormatValues* fmt = TextFormatOf(args.back());
    if (!fmt) return {};
    const std::size_t len = f->Text().size();
    std::size_t begin = 0;
    std::size_t end = len;
    if (args.size() >= 2) {
        begin = Index(vm, args[0]);
        end = args.size() >= 3 ? Index(vm, args[1]) : begin + 1;
    }
    end = std::min(end, len);
    if (begin >= end) return {};
    // ApplyFormat merges, so attributes left unset in fmt keep their old values.
    f->ApplyFormat(begin, end, *fmt);
    AutoSize(vm, *f);
    Sync(vm, *f);
    return {};
}

Value GetNewTextFormat(Vm& vm, const Value& self, std::vector<Value>&) {
    TextFieldData* f = Field(self);
    if (!f) return {};
    return Value(NewTextFormatObject(vm, f->newFormat));
}

Value SetNewTextFormat(Vm&, const Value& self, std::vector<Value>& args) {
    TextFieldData* f = Field(self);
    const TextFormatValues* fmt = TextFormatOf(Arg(args, 0));
    // Merges rather than replaces, so attributes unset in the argument stay in newFormat.
    if (f && fmt) f->newFormat.Merge(*fmt);
    return {};
}

void ReplaceRange(Vm& vm, TextFieldData& f, std::size_t begin, std::size_t end,
                  const std::string& text) {
    // Both ends are clamped into the text, with end never below begin. Inserted text takes the
    // format of the character at begin. At the end of the text it takes the format of the previous
    // character, and in an empty field it takes newFormat. In "ab", a range of 5..9 becomes 2..2
    // and appends in b's format.
    const std::size_t len = f.Text().size();
    begin = std::min(begin, len);
    end = std::clamp(end, begin, len);
    TextFormatValues fmt = f.newFormat;
    if (begin < len)
        fmt = f.FormatOf(begin, begin + 1);
    else if (begin > 0)
        fmt = f.FormatOf(begin - 1, begin);
    const std::u32string t = ApplyLineEnds(ToU32(text));
    f.Replace(begin, end, t, fmt);
    AutoSize(vm, f);
    Sync(vm, f);
}

Value ReplaceSel(Vm& vm, const Value& self, std::vector<Value>& args) {
    TextFieldData* f = Field(self);
    if (!f || args.empty()) return {};
    // The stored selection may run backwards, with selEnd below selBegin. The lower index is used
    // as the start.
    const std::size_t b = static_cast<std::size_t>(std::min(f->selBegin, f->selEnd));
    const std::size_t e = static_cast<std::size_t>(std::max(f->selBegin, f->selEnd));
    const std::string text = vm.ToString(args[0]);
    ReplaceRange(vm, *f, b, e, text);
    // Collapses the selection to a caret after the inserted code points. Replacing 2..5 with "xy"
    // leaves the caret at 4.
    f->selBegin = f->selEnd = static_cast<int>(b + ToU32(text).size());
    return {};
}

Value ReplaceText(Vm& vm, const Value& self, std::vector<Value>& args) {
    TextFieldData* f = Field(self);
    // All three arguments are required; with fewer, nothing changes.
    if (!f || args.size() < 3) return {};
    ReplaceRange(vm, *f, Index(vm, args[0]), Index(vm, args[1]), vm.ToString(args[2]));
    return {};
}

Value RemoveTextField(Vm& vm, const Value& self, std::vector<Value>&) {
    TextFieldData* f = Field(self);
    if (!f || !f->id) return {};
    // Fields below host depth kDepthBase stay, including ones created with a negative script
    // depth.
    if (vm.GetHost().Depth(f->id) >= kDepthBase) vm.GetHost().Remove(f->id);
    return {};
}

Value GetFieldDepth(Vm& vm, const Value& self, std::vector<Value>&) {
    TextFieldData* f = Field(self);
    if (!f || !f->id) return {};
    // createTextField("t", 3, ...) reads back 3 here.
    return Value(vm.GetHost().Depth(f->id) - kDepthBase);
}

// Used as addListener and removeListener on fields. They report success without recording
// anything.
Value ReturnTrue(Vm&, const Value&, std::vector<Value>&) {
    return Value(true);
}

// A fixed list of three device font names.
Value FontList(Vm& vm, const Value&, std::vector<Value>&) {
    return Value(vm.NewArray({Value("_sans"), Value("_serif"), Value("_typewriter")}));
}

// Serves as the TextField and StyleSheet constructors and as every StyleSheet method.
Value Noop(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

// ---- createTextField ----

Value CreateTextField(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    // Only a live clip with all six arguments (name, depth, x, y, width and height) gets a field;
    // anything else returns undefined.
    if (!o || o->kind != Kind::Clip || !vm.GetHost().Alive(o->clip) || args.size() < 6) return {};
    auto num = [&](std::size_t i) {
        const double d = vm.ToNumber(args[i]);
        // Non-finite position and size values count as 0.
        return std::isfinite(d) ? d : 0.0;
    };
    swf::EditText def;
    // New fields start as dynamic (read-only) text with a font height of 240 twips, which is 12
    // px.
    def.readOnly = true;
    def.fontHeight = 240;
    const double w = std::trunc(num(4));
    const double h = std::trunc(num(5));
    // Width and height are truncated to whole pixels, clamped to ±1e6 px and converted to twips,
    // with the box starting at 0,0. A width of 100.7 gives 2000 twips; position comes from _x and
    // _y.
    def.bounds = {0, static_cast<std::int32_t>(std::clamp(w, -1e6, 1e6) * kTwips), 0,
                  static_cast<std::int32_t>(std::clamp(h, -1e6, 1e6) * kTwips)};
    const double depth = vm.ToNumber(args[1]);
    // A NaN depth creates nothing, whereas NaN positions and sizes only become 0.
    if (std::isnan(depth)) return {};
    const ClipId id = vm.GetHost().CreateText(
        o->clip, vm.ToString(args[0]),
        static_cast<int>(std::clamp(std::trunc(depth), -16384.0, 2130690044.0)) + kDepthBase, def);
    if (!id) return {};
    vm.GetHost().SetNumber(id, kPropX, std::trunc(num(2)));
    vm.GetHost().SetNumber(id, kPropY, std::trunc(num(3)));
    // The script object, and with it any variable binding, is made in every version. Only version
    // 8 and later return it.
    Object* field = vm.TextFieldObject(id);
    return vm.Version() >= 8 ? Value(field) : Value();
}

// ---- Selection ----

struct FocusData : NativeData {
    // The focused clip, button or field object, or null when nothing has focus.
    Value focus = Value(Null{});
    std::string path;        // what the focus printed as, for handlers told after it is gone
    ClipId highlighted = 0;  // the clip or button shown as rolled over by the focus
    // focus is the only member holding a script value; path and highlighted are plain data.
    void Trace(Tracer& t) const override { t.Mark(focus); }
};

// The focus kept by the Selection object; a script that replaced Selection has none.
FocusData* Focus(Vm& vm) {
    // Selection is looked up by name on each call. Replacing the global changes which FocusData is
    // found, or leaves none.
    Object* sel = vm.GetMember(Value(vm.Global()), "Selection").AsObject();
    return sel ? dynamic_cast<FocusData*>(sel->data.get()) : nullptr;
}

bool FocusAlive(Vm& vm, const Value& v) {
    Object* o = v.AsObject();
    if (!o) return false;
    // A focus is alive only if its object still stands for a live display object. A clip or button
    // must still map to this same object. A field must still have a definition and be its id's
    // field object.
    if (o->kind == Kind::Clip) return vm.GetHost().Alive(o->clip) && vm.ClipObject(o->clip) == o;
    if (ClipId b = ButtonId(vm, v)) return vm.ButtonObject(b) == o;
    TextFieldData* f = FieldOf(v);
    return f && f->id && vm.GetHost().TextDefinition(f->id) && vm.TextFieldObject(f->id) == o;
}

ClipId FocusId(Vm& vm, const Value& v) {
    Object* o = v.AsObject();
    // Non-objects, and objects that are neither a clip, a button nor a field, give 0.
    if (!o) return 0;
    if (o->kind == Kind::Clip) return o->clip;
    if (ClipId b = ButtonId(vm, v)) return b;
    TextFieldData* f = FieldOf(v);
    return f ? f->id : 0;
}

// A focused clip or button shows as rolled over: each setFocus rolls the last one out and the
// new one over, after the running script.
void MoveHighlight(Vm& vm, FocusData& d, const Value& next) {
    Host& h = vm.GetHost();
    // std::exchange clears highlighted as onRollOut is queued for the old id. A later call
    // therefore never rolls the same one out twice.
    if (d.highlighted) h.QueueMethod(std::exchange(d.highlighted, 0), "onRollOut");
    Object* o = next.AsObject();
    // Only clips and buttons get a rollover highlight; a field gives no id here.
    const ClipId id = o && o->kind == Kind::Clip ? o->clip : ButtonId(vm, next);
    if (!id) return;
    h.QueueMethod(id, "onRollOver");
    d.highlighted = id;
}

void ChangeFocus(Vm& vm, const Value& next) {
    FocusData* d = Focus(vm);
    if (!d) return;
    const Value old = d->focus;
    // The selection is set to all text even when the field already has focus, because this runs
    // before the same-object check.
    if (TextFieldData* f = FieldOf(next)) {  // focusing a field selects all its text
        f->selBegin = 0;
        f->selEnd = static_cast<int>(f->Text().size());
    }
    // Refocusing the same object fires no events.
    if (old.AsObject() == next.AsObject()) return;
    const bool oldAlive = FocusAlive(vm, old);
    // If the old focus has died, handlers receive the path string saved when it got focus, because
    // its object no longer stands for anything.
    const Value oldArg = old.IsObject() && !oldAlive ? Value(d->path) : old;
    d->focus = next;
    // The path is saved now, so this focus can still be named after it goes away.
    d->path = next.IsObject() ? vm.ToString(next) : std::string();
    // The order is onKillFocus on the old focus (only if alive), then onSetFocus on the new one,
    // then onSetFocus(old, new) to the Selection listeners.
    if (oldAlive) vm.CallMethod(old, "onKillFocus", {next});
    if (next.IsObject()) vm.CallMethod(next, "onSetFocus", {oldArg});
    Value sel = vm.GetMember(Value(vm.Global()), "Selection");
    vm.CallMethod(sel, "broadcastMessage", {Value("onSetFocus"), oldArg, next});
}

Value CurrentFocus(Vm& vm) {
    // CheckFocus first drops a focus that has died or been hidden, so callers never get a stale
    // one.
    CheckFocus(vm);
    FocusData* d = Focus(vm);
    return d ? d->focus : Value(Null{});
}

Value GetFocus(Vm& vm, const Value&, std::vector<Value>&) {
    const Value f = CurrentFocus(vm);
    // Returns the focus as its string form, or null when nothing has focus.
    if (!f.IsObject()) return Value(Null{});
    return Value(vm.ToString(f));
}

Value SetFocus(Vm& vm, const Value&, std::vector<Value>& args) {
    Value target = Arg(args, 0);
    // Strings are resolved as target paths from the root. A path that resolves to nothing, or to
    // undefined, becomes null and clears the focus.
    if (target.IsString()) {
        const ClipId c = vm.ResolveTarget(vm.GetHost().Root(), target.AsString());
        target = c ? vm.DisplayValue(c) : Value(Null{});
        if (target.IsUndefined()) target = Value(Null{});
    }
    if (target.IsNullish()) {
        // Null or undefined clears the focus and any rollover highlight, and returns true.
        ChangeFocus(vm, Value(Null{}));
        if (FocusData* d = Focus(vm)) MoveHighlight(vm, *d, Value(Null{}));
        return Value(true);
    }
    Object* o = target.AsObject();
    // Only clips, fields and buttons can take focus. Any other value returns false and changes
    // nothing.
    if (!o || !(o->kind == Kind::Clip || FieldOf(target) || ButtonId(vm, target)))
        return Value(false);
    ChangeFocus(vm, target);
    if (FocusData* d = Focus(vm)) MoveHighlight(vm, *d, target);
    return Value(true);
}

TextFieldData* FocusedField(Vm& vm) {
    // Null when the focus is empty or is not a field.
    return FieldOf(CurrentFocus(vm));
}

Value GetBeginIndex(Vm& vm, const Value&, std::vector<Value>&) {
    TextFieldData* f = FocusedField(vm);
    // The ends are ordered because the stored selection may run backwards; -1 means no field has
    // focus.
    return Value(f ? std::min(f->selBegin, f->selEnd) : -1);
}

Value GetEndIndex(Vm& vm, const Value&, std::vector<Value>&) {
    TextFieldData* f = FocusedField(vm);
    return Value(f ? std::max(f->selBegin, f->selEnd) : -1);
}

Value GetCaretIndex(Vm& vm, const Value&, std::vector<Value>&) {
    TextFieldData* f = FocusedField(vm);
    // The caret is selEnd, even when selEnd is below selBegin.
    return Value(f ? f->selEnd : -1);
}

Value SetSelection(Vm& vm, const Value&, std::vector<Value>& args) {
    TextFieldData* f = FocusedField(vm);
    if (!f) return {};
    const int len = static_cast<int>(f->Text().size());
    // Each index is clamped to 0..length, and NaN becomes 0, so setSelection(-3, 99) in "hello"
    // gives 0..5. The indexes are not reordered, so (4, 1) stores a backward selection.
    auto clampIndex = [&](const Value& v) {
        const double d = vm.ToNumber(v);
        return std::isnan(d) ? 0 : static_cast<int>(std::clamp(d, 0.0, static_cast<double>(len)));
    };
    f->selBegin = clampIndex(Arg(args, 0));
    f->selEnd = clampIndex(Arg(args, 1));
    return {};
}

void InstallSelection(Vm& vm) {
    // Selection is a plain object carrying FocusData. AsBroadcaster.initialize gives it the
    // listener members that ChangeFocus's broadcastMessage relies on, and those members are then
    // hidden from enumeration.
    Object* sel = vm.NewPlain();
    sel->data = std::make_shared<FocusData>();
    DefineNative(vm, sel, "getFocus", GetFocus);
    DefineNative(vm, sel, "setFocus", SetFocus);
    DefineNative(vm, sel, "getBeginIndex", GetBeginIndex);
    DefineNative(vm, sel, "getEndIndex", GetEndIndex);
    DefineNative(vm, sel, "getCaretIndex", GetCaretIndex);
    DefineNative(vm, sel, "setSelection", SetSelection);
    vm.Global()->SetOwn("Selection", Value(sel), true).flags = kDontEnum;
    Value broadcaster = vm.GetMember(Value(vm.Global()), "AsBroadcaster");
    vm.CallMethod(broadcaster, "initialize", {Value(sel)});
    for (const char* name : {"addListener", "removeListener", "broadcastMessage", "_listeners"})
        if (Property* p = sel->FindOwn(name, true)) p->flags |= kDontEnum;
}

// ---- display properties of fields ----

// Bounds of the field box in the parent, in pixels: {width, height}. Corners are rounded to
// twips as the player keeps them.
std::pair<double, double> BoxSize(Vm& vm, const TextFieldData& f) {
    // Each of the four twips corners is transformed by scale and rotation, rounded to a whole
    // twip, and the spread is taken. Bounds of 0..2000 by 0..400 at 50% x-scale with no rotation
    // give corners at 0 and 1000, so 50 by 20 px.
    Host& h = vm.GetHost();
    const double sx = h.GetNumber(f.id, kPropXScale) / 100.0;
    const double sy = h.GetNumber(f.id, kPropYScale) / 100.0;
    const double r = h.GetNumber(f.id, kPropRotation) * std::numbers::pi / 180.0;
    // The corner transform is x' = a*x + c*y and y' = b*x + d*y.
    const double a = sx * std::cos(r), b = sx * std::sin(r), c = -sy * std::sin(r),
                 d = sy * std::cos(r);
    const auto& box = f.def.bounds;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const double x : {double(box.xMin), double(box.xMax)})
        for (const double y : {double(box.yMin), double(box.yMax)}) {
            const double tx = std::round(a * x + c * y), ty = std::round(b * x + d * y);
            minX = std::min(minX, tx);
            maxX = std::max(maxX, tx);
            minY = std::min(minY, ty);
            maxY = std::max(maxY, ty);
        }
    return {Px(maxX - minX), Px(maxY - minY)};
}

// Where the field's box starts relative to its origin, in the parent's pixels: scripts see the
// box's corner as the field's position.
std::pair<double, double> BoundsOffset(Vm& vm, const TextFieldData& f) {
    Host& h = vm.GetHost();
    const double sx = h.GetNumber(f.id, kPropXScale) / 100.0;
    const double sy = h.GetNumber(f.id, kPropYScale) / 100.0;
    const double r = h.GetNumber(f.id, kPropRotation) * std::numbers::pi / 180.0;
    // Only the xMin/yMin corner is transformed, and without rounding. An xMin of -40 twips (-2 px)
    // at 200% x-scale gives dx = -4.
    const double x = Px(f.def.bounds.xMin), y = Px(f.def.bounds.yMin);
    return {sx * std::cos(r) * x - sy * std::sin(r) * y,
            sx * std::sin(r) * x + sy * std::cos(r) * y};
}

}  // namespace

// ---- TextFieldData ----

std::u32string TextFieldData::Text() const {
    // The text lives only in the runs, so each call rebuilds it by concatenation.
    std::u32string out;
    for (const TextRun& r : runs) out += r.text;
    return out;
}

void TextFieldData::Replace(std::size_t begin, std::size_t end, const std::u32string& textIn,
                            const TextFormatValues& format) {
    // Splices text into [begin, end), with indexes past the end clamped. kept counts the surviving
    // characters, and the insert is cut so the total stays within kMaxFieldChars. With 10
    // characters, replacing 2..4 keeps 8, so at most kMaxFieldChars - 8 characters go in.
    std::size_t size = 0;
    for (const TextRun& r : runs) size += r.text.size();
    const std::size_t kept = size - (std::min(end, size) - std::min(begin, size));
    const std::u32string_view text =
        std::u32string_view(textIn).substr(0, kMaxFieldChars - std::min(kept, kMaxFieldChars));
    std::vector<TextRun> out;
    std::size_t at = 0;
    bool inserted = false;
    // The guard makes the new run go in exactly once. That is at the first run reaching past end
    // or starting at or after it, or after the loop when the range lies at the end of the text.
    auto insert = [&] {
        if (inserted) return;
        inserted = true;
        if (!text.empty()) out.push_back({std::u32string(text), format});
    };
    for (const TextRun& r : runs) {
        const std::size_t rb = at, re = at + r.text.size();
        at = re;
        if (re <= begin) {
            out.push_back(r);
            continue;
        }
        if (rb < begin) out.push_back({r.text.substr(0, begin - rb), r.format});
        // Runs lying wholly inside [begin, end] push nothing, so they drop out of the result.
        if (rb >= end || re > end) insert();
        if (re > end) {
            const std::size_t from = std::max(end, rb) - rb;
            out.push_back({r.text.substr(from), r.format});
        }
    }
    insert();
    // Neighbours of one format make one run.
    runs.clear();
    // Each piece merges only with the piece before it, so red "ab" followed by red "cd" becomes
    // one red "abcd". Empty pieces with their own format are dropped.
    for (TextRun& r : out) {
        if (!runs.empty() && runs.back().format == r.format)
            runs.back().text += r.text;
        else if (!r.text.empty())
            runs.push_back(std::move(r));
    }
}

void TextFieldData::ApplyFormat(std::size_t begin, std::size_t end,
                                const TextFormatValues& format) {
    // Each run is cut at [begin, end) clamped to that run, and the format is merged into the
    // middle part only. "hello" in format A with range 1..3 becomes "h" (A), "el" (A plus format)
    // and "lo" (A). Equal neighbours are then rejoined.
    std::vector<TextRun> out;
    std::size_t at = 0;
    for (const TextRun& r : runs) {
        const std::size_t rb = at, re = at + r.text.size();
        at = re;
        const std::size_t b = std::clamp(begin, rb, re), e = std::clamp(end, rb, re);
        if (b > rb) out.push_back({r.text.substr(0, b - rb), r.format});
        if (e > b) {
            TextRun mid{r.text.substr(b - rb, e - b), r.format};
            mid.format.Merge(format);
            out.push_back(std::move(mid));
        }
        if (re > e) out.push_back({r.text.substr(e - rb), r.format});
    }
    runs.clear();
    for (TextRun& r : out) {
        if (!runs.empty() && runs.back().format == r.format)
            runs.back().text += r.text;
        else if (!r.text.empty())
            runs.push_back(std::move(r));
    }
}

TextFormatValues TextFieldData::FormatOf(std::size_t begin, std::size_t end) const {
    // Starts from the first run overlapping [begin, end) and combines it with each later
    // overlapping run through Intersect. With no overlap, the result is an empty format.
    std::optional<TextFormatValues> out;
    std::size_t at = 0;
    for (const TextRun& r : runs) {
        const std::size_t rb = at, re = at + r.text.size();
        at = re;
        if (re <= begin || rb >= end) continue;
        if (!out)
            out = r.format;
        else
            out->Intersect(r.format);
    }
    return out ? *out : TextFormatValues{};
}

TextFormatValues DefaultFormat(Vm& vm, const swf::EditText& def) {
    // Builds a new field's starting format from the tag, in rounded pixels, so a fontHeight of 240
    // gives size 12. Bold and italic come from the host's font. Every other attribute is set
    // explicitly to false, empty or 0 rather than left unset.
    TextFormatValues f;
    f.font = DefaultFontName(vm, def);
    f.size = def.fontId || def.fontHeight ? std::round(Px(def.fontHeight)) : 12.0;
    // Without a font id and with a zero height, the size is 12.
    if (!def.fontId && !def.fontHeight) f.size = 12.0;
    f.color = static_cast<double>((std::uint32_t{def.color.r} << 16) |
                                  (std::uint32_t{def.color.g} << 8) | def.color.b);
    bool bold = false, italic = false;
    if (def.fontId)
        if (const swf::Font* font = vm.GetHost().FontById(*def.fontId)) {
            bold = font->bold;
            italic = font->italic;
        }
    f.bold = bold;
    f.italic = italic;
    f.underline = false;
    f.url = "";
    f.target = "";
    static constexpr const char* kAligns[] = {"left", "right", "center", "justify"};
    // The low two bits of the align value pick one of the four names.
    f.align = kAligns[static_cast<int>(def.align) & 3];
    f.leftMargin = std::round(Px(def.leftMargin));
    f.rightMargin = std::round(Px(def.rightMargin));
    f.indent = std::round(Px(def.indent));
    f.leading = std::round(Px(def.leading));
    f.blockIndent = 0.0;
    f.tabStops = std::vector<double>{};
    f.bullet = false;
    f.kerning = false;
    f.letterSpacing = 0.0;
    return f;
}

ClipId TextFieldId(const Value& v) {
    TextFieldData* f = FieldOf(v);
    // 0 for any value that is not a field.
    return f ? f->id : 0;
}

TextFieldData* FieldOf(const Value& v) {
    Object* o = v.AsObject();
    // A value counts as a field when its object's native data is TextFieldData.
    return o ? dynamic_cast<TextFieldData*>(o->data.get()) : nullptr;
}

void CheckFocus(Vm& vm) {
    FocusData* d = Focus(vm);
    if (!d || !d->focus.IsObject()) return;
    // A focus that has died, or whose display object has _visible 0, is replaced by null.
    // ChangeFocus then fires the usual events.
    if (!FocusAlive(vm, d->focus) ||
        vm.GetHost().GetNumber(FocusId(vm, d->focus), kPropVisible) == 0)
        ChangeFocus(vm, Value(Null{}));
}

Object* Vm::TextFieldObject(ClipId id) {
    // Gives one script object per field id, made on first request and then served from clips_. An
    // id without a text definition gives null. Creation copies the definition, sets the default
    // format, fills in the tag's text and binds the variable.
    const swf::EditText* def = id ? host_.TextDefinition(id) : nullptr;
    if (!def) return nullptr;
    auto it = clips_.find(id);
    if (it != clips_.end()) return it->second;
    Value ctor = GetMember(Value(global_), "TextField");
    // The prototype comes from whatever the global TextField is when the object is made.
    Object* o = New(Kind::Plain, GetMember(ctor, "prototype").AsObject());
    auto data = std::make_shared<TextFieldData>();
    TextFieldData& f = *data;
    f.id = id;
    f.def = *def;
    f.newFormat = DefaultFormat(*this, f.def);
    if (def->hasLayout || def->fontId) {}
    o->data = std::move(data);
    clips_[id] = o;
    if (f.def.html)
        SetFieldHtml(*this, f, def->initialText);
    else
        f.Replace(0, 0, ApplyLineEnds(ToU32(def->initialText)), f.newFormat);
    // Flags of the tag: the field grows to its text from the left; a border comes with a
    // background.
    if (f.def.autoSize) f.autoSize = "left";
    // The tag's border flag also turns on the background.
    f.background = f.def.border;
    // A bound field shows its variable, or gives the variable its own text.
    if (!f.def.variableName.empty()) {
        // The id is registered even if the target does not resolve yet, so SyncTextFields can pull
        // it later.
        boundFields.push_back(id);
        Value owner;
        std::string name;
        if (VariableTarget(*this, f, owner, name)) {
            // An existing variable wins and replaces the tag's text. Otherwise a non-empty field
            // writes its own text into the variable. An empty field leaves the variable absent.
            if (HasProperty(owner.AsObject(), name)) {
                ShowValue(*this, f, ToString(GetMember(owner, name)));
            } else if (!f.runs.empty()) {
                f.boundValue = def->initialText;
                SetMember(owner, name, Value(def->initialText));
            }
        }
    }
    return o;
}

void Vm::SyncTextFields() {
    // Pulls every bound field from its variable. It drops any id whose field object can no longer
    // be made because the host has no definition for it.
    std::erase_if(boundFields, [this](ClipId id) {
        Object* o = TextFieldObject(id);
        auto* f = o ? dynamic_cast<TextFieldData*>(o->data.get()) : nullptr;
        if (!f) return true;
        Pull(*this, *f);
        return false;
    });
}

bool TextFieldGet(Vm& vm, Object* obj, std::string_view name, Value& out) {
    // Handles only names starting with '_'. Returning false lets the caller treat the name as an
    // ordinary member. _parent is matched by name; everything else goes through DisplayPropIndex,
    // then the player settings, then the rules below.
    auto* f = dynamic_cast<TextFieldData*>(obj->data.get());
    if (!f || !f->id || name.empty() || name[0] != '_') return false;
    Host& h = vm.GetHost();
    if (!h.TextDefinition(f->id)) return false;
    if (NamesEqual(name, "_parent", false)) {
        out = vm.DisplayValue(h.Parent(f->id));
        return true;
    }
    const int index = DisplayPropIndex(name);
    if (index < 0) return false;
    if (index == kPropFocusRect) {  // kept as for clips and buttons
        out = FocusRectOf(vm, f->id);
        return true;
    }
    if (GetPlayerSetting(vm, f->id, index, out)) return true;
    switch (index) {
    case kPropName:
        out = Value(h.Name(f->id));
        break;
    case kPropTarget:
        // No slash is inserted between the parent's path and the name when the parent is the root.
        out = Value(vm.ClipPath(h.Parent(f->id), true) + (h.Parent(f->id) == h.Root() ? "" : "/") +
                    h.Name(f->id));
        break;
    case kPropWidth:
        out = Value(BoxSize(vm, *f).first);
        break;
    case kPropHeight:
        out = Value(BoxSize(vm, *f).second);
        break;
    case kPropVisible:
        // _visible reads as a boolean.
        out = Value(h.GetNumber(f->id, index) != 0);
        break;
    case kPropX:
    case kPropY: {
        const auto [dx, dy] = BoundsOffset(vm, *f);
        const double v = h.GetNumber(f->id, index) + (index == kPropX ? dx : dy);
        // The host position plus the bounds offset, rounded to the nearest twip, so 10.03 reads as
        // 10.05.
        out = Value(std::round(v * kTwips) / kTwips);
        break;
    }
    case kPropUrl:
        out = Value("file:///test.swf");
        break;
    case kPropXMouse:
    case kPropYMouse:
        // _xmouse and _ymouse always read as 0.
        out = Value(0);
        break;
    default:
        out = Value(h.GetNumber(f->id, index));
        break;
    }
    return true;
}

bool TextFieldSet(Vm& vm, Object* obj, std::string_view name, const Value& v) {
    // Returning true means the name was a display property and the write was taken, even when the
    // value itself was ignored.
    auto* f = dynamic_cast<TextFieldData*>(obj->data.get());
    if (!f || !f->id || name.empty() || name[0] != '_') return false;
    Host& h = vm.GetHost();
    if (!h.TextDefinition(f->id)) return false;
    const int index = DisplayPropIndex(name);
    if (index < 0) return false;
    if (index == kPropFocusRect) {
        SetFocusRectOf(vm, f->id, v);
        return true;
    }
    if (SetPlayerSetting(vm, f->id, index, v)) return true;
    switch (index) {
    case kPropName:
        h.SetName(f->id, vm.ToString(v));
        break;
    case kPropWidth:
    case kPropHeight: {
        const double d = vm.ToNumber(v);
        if (!std::isfinite(d)) break;
        auto& b = f->def.bounds;
        // Non-finite values are ignored. Otherwise the size is clamped to 0..1e6 px and set from
        // xMin or yMin in twips, so 150 gives 3000 twips.
        const auto size = static_cast<std::int32_t>(std::clamp(d, 0.0, 1e6) * kTwips);
        if (index == kPropWidth)
            b.xMax = b.xMin + size;
        else
            b.yMax = b.yMin + size;
        AutoSize(vm, *f);  // a field that sizes itself keeps doing so
        Sync(vm, *f);
        break;
    }
    case kPropX:
    case kPropY: {
        const double d = vm.ToNumber(v);
        if (v.IsNullish() || std::isnan(d)) break;
        const auto [dx, dy] = BoundsOffset(vm, *f);
        // Subtracts the bounds offset, so reading the property back gives the value written, up to
        // twip rounding.
        h.SetNumber(f->id, index, d - (index == kPropX ? dx : dy));
        break;
    }
    // Read-only display properties take the write and ignore it.
    case kPropTarget:
    case kPropUrl:
    case kPropXMouse:
    case kPropYMouse:
        break;
    case kPropVisible: {
        const double d = vm.ToNumber(v);
        // Booleans are used as given, and other values become 1 or 0 by whether the number is
        // nonzero. NaN leaves _visible as it is. CheckFocus then drops focus from a field that was
        // just hidden.
        if (v.IsBool())
            h.SetNumber(f->id, index, v.AsBool() ? 1 : 0);
        else if (!std::isnan(d))
            h.SetNumber(f->id, index, d != 0 ? 1 : 0);
        CheckFocus(vm);
        break;
    }
    // Quality settings are ignored for fields.
    case kPropHighQuality:
    case kPropQuality:
        break;
    default:
        h.SetNumber(f->id, index, vm.ToNumber(v));
        break;
    }
    return true;
}

bool TextFieldPath(Vm& vm, Object* obj, std::string& out) {
    auto* f = dynamic_cast<TextFieldData*>(obj->data.get());
    // False for non-fields and for fields without a definition.
    if (!f || !f->id || !vm.GetHost().TextDefinition(f->id)) return false;
    out = FieldPath(vm, *f);
    return true;
}

void InstallText(Vm& vm) {
    // TextField is a do-nothing constructor whose prototype carries the property accessors and
    // methods. StyleSheet hangs off it with no-op methods. After that come createTextField on
    // clips, TextFormat, TextSnapshot and finally Selection.
    Object* ctor = vm.NewFunction(Noop);
    Object* proto = vm.GetMember(Value(ctor), "prototype").AsObject();
    DefineFieldProps(vm, proto, std::make_integer_sequence<int, kFieldPropCount>{});
    DefineNative(vm, proto, "replaceSel", ReplaceSel);
    DefineNative(vm, proto, "getTextFormat", GetTextFormat);
    DefineNative(vm, proto, "setTextFormat", SetTextFormat);
    DefineNative(vm, proto, "removeTextField", RemoveTextField);
    DefineNative(vm, proto, "getNewTextFormat", GetNewTextFormat);
    DefineNative(vm, proto, "setNewTextFormat", SetNewTextFormat);
    DefineNative(vm, proto, "getDepth", GetFieldDepth);
    DefineNative(vm, proto, "replaceText", ReplaceText);
    DefineNative(vm, proto, "addListener", ReturnTrue);
    DefineNative(vm, proto, "removeListener", ReturnTrue);
    DefineNative(vm, ctor, "getFontList", FontList);
    Object* sheet = vm.NewFunction(Noop);
    Object* sheetProto = vm.GetMember(Value(sheet), "prototype").AsObject();
    for (const char* name : {"setStyle", "getStyle", "clear", "parseCSS", "load", "transform"})
        DefineNative(vm, sheetProto, name, Noop);
    ctor->SetOwn("StyleSheet", Value(sheet), true).flags = kDontEnum;
    vm.Global()->SetOwn("TextField", Value(ctor), true).flags = kDontEnum;
    // Put on clipProto, so every clip has createTextField.
    DefineNative(vm, vm.clipProto, "createTextField", CreateTextField);
    InstallTextFormat(vm);
    InstallTextSnapshot(vm);
    InstallSelection(vm);
}

}  // namespace fw::avm1
