// TextFormat: a bag of optional character and paragraph settings with the reference player's
// conversions (the constructor truncates, the setters round from SWF8).
#include <algorithm>
#include <climits>
#include <cmath>

#include "flash/avm1/builtins.h"
#include "flash/avm1/text_field.h"

namespace fw::avm1 {

namespace {

constexpr std::size_t kMaxFontName = 64;

// Integer conversion as the player's own: out of range and NaN give the smallest int.
double ToPlayerInt(double d) {
    // Example: 3e9 and NaN both give INT_MIN, while -2.7 truncates to -2. The range test runs
    // before truncation, so 2147483647.9 passes and becomes 2147483647.
    if (std::isnan(d) || d >= 2147483648.0 || d < -2147483648.0) return INT_MIN;
    return std::trunc(d);
}

// Setters round half to even from SWF8 and truncate before.
double SetterInt(Vm& vm, double d) {
    // Example: 2.5 becomes 2 and 3.5 becomes 4 from SWF8 on, while earlier versions give 2 and 3.
    return vm.Version() >= 8 ? std::nearbyint(d) : std::trunc(d);
}

double NonNegative(double d) {
    return d >= 0 ? d : 0;  // NaN too
}

// Null or undefined leaves the font unset. Anything else becomes a string, is decoded so the
// kMaxFontName cut counts characters rather than UTF-8 bytes, and is then encoded back.
std::optional<std::string> FontName(Vm& vm, const Value& v) {
    if (v.IsNullish()) return std::nullopt;
    std::u32string s = ToU32(vm.ToString(v));
    if (s.size() > kMaxFontName) s.resize(kMaxFontName);
    return ToUtf8(s);
}

std::optional<std::string> AlignName(Vm& vm, const Value& v) {
    if (v.IsNullish()) return std::nullopt;
    // Matching ignores ASCII case and the lowered form is what gets stored, so "CENTER" is kept as
    // "center". Any other string gives nullopt.
    const std::string s = AsciiLower(vm.ToString(v));
    if (s == "left" || s == "center" || s == "right" || s == "justify") return s;
    return std::nullopt;
}

std::optional<double> Color(Vm& vm, const Value& v) {
    if (v.IsNullish()) return std::nullopt;
    // The number goes through ToUint32 and is held as a double, so the getter hands it back as a
    // plain number.
    return static_cast<double>(ToUint32(vm.ToNumber(v)));
}

std::optional<bool> Flag(Vm& vm, const Value& v) {
    if (v.IsNullish()) return std::nullopt;
    return vm.ToBoolean(v);
}

std::optional<std::string> Text(Vm& vm, const Value& v) {
    if (v.IsNullish()) return std::nullopt;
    return vm.ToString(v);
}

// The three Opt overloads turn an unset field into null and a set one into its value. This is how
// every getter but display reports a property with no value.
Value Opt(const std::optional<std::string>& v) {
    return v ? Value(*v) : Value(Null{});
}
Value Opt(const std::optional<double>& v) {
    return v ? Value(*v) : Value(Null{});
}
Value Opt(const std::optional<bool>& v) {
    return v ? Value(*v) : Value(Null{});
}

// These are the indices into kFormatNames and the template argument of GetFormat and SetFormat.
// The order must match kFormatNames entry for entry, and kFormatPropCount sizes both the name
// table and the sequence expanded in DefineFormatProps.
enum FormatProp {
    kFont,
    kSize,
    kColor,
    kUrl,
    kTarget,
    kBold,
    kItalic,
    kUnderline,
    kAlign,
    kLeftMargin,
    kRightMargin,
    kIndent,
    kLeading,
    kBlockIndent,
    kTabStops,
    kBullet,
    kDisplay,
    kKerning,
    kLetterSpacing,
    kFormatPropCount,
};

// Indexed by FormatProp. Putting a name out of order would bind it to another field's accessors.
constexpr const char* kFormatNames[kFormatPropCount] = {
    "font",      "size",   "color",      "url",         "target",       "bold",    "italic",
    "underline", "align",  "leftMargin", "rightMargin", "indent",       "leading", "blockIndent",
    "tabStops",  "bullet", "display",    "kerning",     "letterSpacing"};

// One getter is instantiated per property. Because P is a constant, each instantiation uses only a
// single case of the switch.
template <int P>
Value GetFormat(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    auto* d = o ? dynamic_cast<TextFormatData*>(o->data.get()) : nullptr;
    // An object that holds no TextFormatData reads as undefined for every property.
    if (!d) return {};
    const TextFormatValues& f = d->values;
    switch (P) {
    case kFont:
        return Opt(f.font);
    case kSize:
        return Opt(f.size);
    case kColor:
        return Opt(f.color);
    case kUrl:
        return Opt(f.url);
    case kTarget:
        return Opt(f.target);
    case kBold:
        return Opt(f.bold);
    case kItalic:
        return Opt(f.italic);
    case kUnderline:
        return Opt(f.underline);
    case kAlign:
        return Opt(f.align);
    case kLeftMargin:
        return Opt(f.leftMargin);
    case kRightMargin:
        return Opt(f.rightMargin);
    case kIndent:
        return Opt(f.indent);
    case kLeading:
        return Opt(f.leading);
    case kBlockIndent:
        return Opt(f.blockIndent);
    case kTabStops: {
        // Each read builds a new array, so changing the returned array does not change the format.
        if (!f.tabStops) return Value(Null{});
        std::vector<Value> items;
        for (double t : *f.tabStops) items.emplace_back(t);
        return Value(vm.NewArray(std::move(items)));
    }
    case kBullet:
        return Opt(f.bullet);
    case kDisplay:
        // display is a plain string rather than an optional, so this getter never returns null.
        return Value(f.display);
    case kKerning:
        return Opt(f.kerning);
    case kLetterSpacing:
        return Opt(f.letterSpacing);
    default:
        return {};
    }
}

// The steps run in order: round or truncate for the version, clamp at zero if asked, then
// range-check. Example from SWF8 with clamping: -3.6 rounds to -4 and clamps to 0. Before SWF8
// without clamping, -3.6 truncates to -3.
std::optional<double> SetterNumber(Vm& vm, const Value& v, bool clampZero) {
    if (v.IsNullish()) return std::nullopt;
    double d = SetterInt(vm, vm.ToNumber(v));
    if (clampZero) d = NonNegative(d);
    return ToPlayerInt(d);
}

template <int P>
Value SetFormat(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    auto* d = o ? dynamic_cast<TextFormatData*>(o->data.get()) : nullptr;
    // Writes to an object without TextFormatData are ignored.
    if (!d) return {};
    TextFormatValues& f = d->values;
    const Value v = Arg(args, 0);
    // Before SWF8 the paragraph offsets cannot go negative.
    const bool clampOffsets = vm.Version() < 8;
    switch (P) {
    case kFont:
        f.font = FontName(vm, v);
        break;
    case kSize:
        // Size is never clamped, so negative sizes are kept.
        f.size = SetterNumber(vm, v, false);
        break;
    case kColor:
        f.color = Color(vm, v);
        break;
    case kUrl:
        f.url = Text(vm, v);
        break;
    case kTarget:
        f.target = Text(vm, v);
        break;
    case kBold:
        f.bold = Flag(vm, v);
        break;
    case kItalic:
        f.italic = Flag(vm, v);
        break;
    case kUnderline:
        f.underline = Flag(vm, v);
        break;
    case kAlign:
        // Unknown names and null leave the alignment as it was.
        if (auto a = AlignName(vm, v)) f.align = a;
        break;
    case kLeftMargin:
        // The margins clamp at zero in every version. indent, leading and blockIndent clamp only
        // before SWF8.
        f.leftMargin = SetterNumber(vm, v, true);
        break;
    case kRightMargin:
        f.rightMargin = SetterNumber(vm, v, true);
        break;
    case kIndent:
        f.indent = SetterNumber(vm, v, clampOffsets);
        break;
    case kLeading:
        f.leading = SetterNumber(vm, v, clampOffsets);
        break;
    case kBlockIndent:
        f.blockIndent = SetterNumber(vm, v, clampOffsets);
        break;
    case kTabStops: {
        // Null or undefined clears the stops. A number, string or other non-object leaves them as
        // they were.
        if (v.IsNullish()) {
            f.tabStops.reset();
            break;
        }
        if (!v.IsObject()) break;
        // Any array-like object works. The code reads "length" and then the members "0", "1" and
        // so on, up to 1000 entries. A NaN length fails the comparison, so it gives an empty list.
        // Each entry is rounded like a setter value and range-checked. Example from SWF8: [10.5,
        // "x"] gives 10 and INT_MIN.
        const double n = vm.ToNumber(vm.GetMember(v, "length"));
        std::vector<double> stops;
        for (double i = 0; i < n && i < 1000; ++i)
            stops.push_back(
                ToPlayerInt(SetterInt(vm, vm.ToNumber(vm.GetMember(v, NumberToString(i))))));
        f.tabStops = std::move(stops);
        break;
    }
    case kBullet:
        f.bullet = Flag(vm, v);
        break;
    case kDisplay:
        // Anything but the three names (exactly written) means the default.
        if (v.IsString() && (v.AsString() == "inline" || v.AsString() == "none"))
            f.display = v.AsString();
        else
            f.display = "block";
        break;
    case kKerning:
        f.kerning = Flag(vm, v);
        break;
    case kLetterSpacing:
        // Letter spacing keeps the raw number with no rounding, clamping or range check, so
        // fractions are stored as given.
        if (v.IsNullish())
            f.letterSpacing.reset();
        else
            f.letterSpacing = vm.ToNumber(v);
        break;
    default:
        break;
    }
    return {};
}

// GetFormat<P> and SetFormat<P> are expanded for each FormatProp into arrays ordered like
// kFormatNames. Each name is then installed on the prototype with that pair as getter and setter.
template <int... P>
void DefineFormatProps(Vm& vm, Object* proto, std::integer_sequence<int, P...>) {
    const NativeFn getters[] = {GetFormat<P>...};
    const NativeFn setters[] = {SetFormat<P>...};
    for (int i = 0; i < kFormatPropCount; ++i) {
        Property& p = proto->SetOwn(kFormatNames[i], Value(), true);
        p.getter = vm.NewFunction(getters[i]);
        p.setter = vm.NewFunction(setters[i]);
    }
}

// The constructor truncates toward zero in every version and never clamps. So new TextFormat(null,
// 12.9) gives size 12, and a margin of -5 stays -5, while the setters would round or clamp.
std::optional<double> CtorInt(Vm& vm, const Value& v) {
    if (v.IsNullish()) return std::nullopt;
    return ToPlayerInt(vm.ToNumber(v));
}

Value TextFormatCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return {};
    // The data is built fresh, so anything the object held before is replaced. blockIndent,
    // tabStops, bullet, kerning, letterSpacing and display are not taken from the arguments.
    auto data = std::make_shared<TextFormatData>();
    TextFormatValues& f = data->values;
    f.font = FontName(vm, Arg(args, 0));
    f.size = CtorInt(vm, Arg(args, 1));
    f.color = Color(vm, Arg(args, 2));
    f.bold = Flag(vm, Arg(args, 3));
    f.italic = Flag(vm, Arg(args, 4));
    f.underline = Flag(vm, Arg(args, 5));
    f.url = Text(vm, Arg(args, 6));
    f.target = Text(vm, Arg(args, 7));
    f.align = AlignName(vm, Arg(args, 8));
    f.leftMargin = CtorInt(vm, Arg(args, 9));
    f.rightMargin = CtorInt(vm, Arg(args, 10));
    f.indent = CtorInt(vm, Arg(args, 11));
    f.leading = CtorInt(vm, Arg(args, 12));
    o->data = std::move(data);
    return {};
}

}  // namespace

// Every field that is set in o is copied over this one, and unset fields in o leave this one's
// value in place. display is not touched.
void TextFormatValues::Merge(const TextFormatValues& o) {
    auto take = [](auto& mine, const auto& theirs) {
        if (theirs) mine = theirs;
    };
    take(font, o.font);
    take(url, o.url);
    take(target, o.target);
    take(align, o.align);
    take(size, o.size);
    take(color, o.color);
    take(leftMargin, o.leftMargin);
    take(rightMargin, o.rightMargin);
    take(indent, o.indent);
    take(leading, o.leading);
    take(blockIndent, o.blockIndent);
    take(letterSpacing, o.letterSpacing);
    take(bold, o.bold);
    take(italic, o.italic);
    take(underline, o.underline);
    take(bullet, o.bullet);
    take(kerning, o.kerning);
    take(tabStops, o.tabStops);
}

// A field survives only when both sides hold the same value, and two unset fields count as equal.
// Any difference clears it, leaving only the settings the two share. Tab stops must match element
// for element. display is not touched.
void TextFormatValues::Intersect(const TextFormatValues& o) {
    auto keep = [](auto& mine, const auto& theirs) {
        if (mine != theirs) mine.reset();
    };
    keep(font, o.font);
    keep(url, o.url);
    keep(target, o.target);
    keep(align, o.align);
    keep(size, o.size);
    keep(color, o.color);
    keep(leftMargin, o.leftMargin);
    keep(rightMargin, o.rightMargin);
    keep(indent, o.indent);
    keep(leading, o.leading);
    keep(blockIndent, o.blockIndent);
    keep(letterSpacing, o.letterSpacing);
    keep(bold, o.bold);
    keep(italic, o.italic);
    keep(underline, o.underline);
    keep(bullet, o.bullet);
    keep(kerning, o.kerning);
    keep(tabStops, o.tabStops);
}

std::u32string ToU32(std::string_view utf8) {
    std::u32string out;
    // Space for the code-point count is reserved up front, then one character is decoded per step.
    const std::size_t n = Utf8Length(utf8);
    out.reserve(n);
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t next = Utf8Offset(utf8.substr(at), 1) + at;
        bool ok = true;
        out.push_back(Utf8CodeAt(utf8.substr(at, next - at), 0, ok));
        // If Utf8Offset does not move forward, the loop steps one byte, so a malformed byte cannot
        // stall it.
        at = next > at ? next : at + 1;
    }
    return out;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each code point is encoded on its own. The reserve is only a lower bound when the text is
    // not ASCII.
    for (char32_t c : text) out += Utf8FromCode(c);
    return out;
}

Object* NewTextFormatObject(Vm& vm, const TextFormatValues& values) {
    // The global TextFormat and its prototype are looked up at call time. The new object shares
    // that prototype's accessors and gets its own copy of values.
    Value ctor = vm.GetMember(Value(vm.Global()), "TextFormat");
    Object* proto = vm.GetMember(ctor, "prototype").AsObject();
    Object* o = vm.New(Kind::Plain, proto);
    auto data = std::make_shared<TextFormatData>();
    data->values = values;
    o->data = std::move(data);
    return o;
}

// Gives nullptr for a non-object or an object without TextFormat data. The pointer is valid only
// as long as the object keeps that data.
const TextFormatValues* TextFormatOf(const Value& v) {
    Object* o = v.AsObject();
    auto* d = o ? dynamic_cast<TextFormatData*>(o->data.get()) : nullptr;
    return d ? &d->values : nullptr;
}

void InstallTextFormat(Vm& vm) {
    Object* ctor = vm.NewFunction(TextFormatCtor);
    Object* proto = vm.GetMember(Value(ctor), "prototype").AsObject();
    DefineFormatProps(vm, proto, std::make_integer_sequence<int, kFormatPropCount>{});
    // TextFormat is installed on the global object as a non-enumerable property.
    vm.Global()->SetOwn("TextFormat", Value(ctor), true).flags = kDontEnum;
}

}  // namespace fw::avm1
