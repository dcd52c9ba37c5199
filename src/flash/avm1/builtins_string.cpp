// String, Number and Boolean: constructors, wrappers and methods.
#include <algorithm>
#include <cmath>

#include "flash/avm1/builtins.h"
#include "flash/avm1/string_case.h"

namespace fw::avm1 {

namespace {

std::string ThisString(Vm& vm, const Value& self) {
    Object* o = self.AsObject();
    if (o && o->kind == Kind::String) return vm.ToString(o->primitive);
    return vm.ToString(self);
}

// The wrappers called as super() from a subclass turn the new plain object into a boxed
// value; called as functions (where `this` is a scope object) they only convert.
bool IsConstructing(Vm& vm, Object* self) {
    // The global object is ruled out by identity, so a plain call whose `this` is the global never
    // rewrites the global into a boxed value.
    return self && self->kind == Kind::Plain && self != vm.Global();
}

// NaN becomes 0, so a missing or non-numeric argument (undefined, "abc") reads index 0. Any other
// number goes through ToInt32 and comes back as a whole double, which lets callers compare it with
// lengths without casting first.
double IntArg(Vm& vm, const Value& v) {
    const double d = vm.ToNumber(v);
    return std::isnan(d) ? 0 : static_cast<double>(ToInt32(d));
}

// A constructed String carries its length as an own hidden property that scripts may
// overwrite but not delete.
void SetStringLength(Vm& vm, Object* o, const std::string& s) {
    // The length counts characters, not bytes, so a two-byte UTF-8 character such as "é" adds 1.
    o->SetOwn("length", Value(static_cast<double>(Utf8Length(s))), vm.CaseSensitive()).flags =
        kDontEnum | kDontDelete;
}

// Call entry of String. While constructing, it turns the fresh plain object into a String box in
// place and returns undefined, because the object itself is the result. Called plainly, it only
// converts. With no argument the text is empty.
Value StringCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::string s = args.empty() ? std::string() : vm.ToString(args[0]);
    Object* o = self.AsObject();
    if (IsConstructing(vm, o)) {
        o->kind = Kind::String;
        o->primitive = Value(s);
        SetStringLength(vm, o, s);
        return {};
    }
    return Value(s);
}

// Construct entry of String. It boxes the converted text through the VM's ToObject and then adds
// the hidden length, so `new String("ab")` gets a length of 2 like the super() path.
Value StringConstruct(Vm& vm, const Value&, std::vector<Value>& args) {
    const std::string s = args.empty() ? std::string() : vm.ToString(args[0]);
    Object* o = vm.ToObject(Value(s));
    SetStringLength(vm, o, s);
    return Value(o);
}

Value StrToString(Vm& vm, const Value& self, std::vector<Value>&) {
    return Value(ThisString(vm, self));
}

// Indices are in characters. Anything outside 0..length-1 gives "", so "héllo".charAt(1) is "é"
// and charAt(9) is "".
Value CharAt(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::string s = ThisString(vm, self);
    const double i = IntArg(vm, Arg(args, 0));
    if (i < 0 || i >= static_cast<double>(Utf8Length(s))) return Value("");
    return Value(Utf8Substr(s, static_cast<std::size_t>(i), 1));
}

// An out-of-range index gives NaN rather than a code.
Value CharCodeAt(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::string s = ThisString(vm, self);
    const double i = IntArg(vm, Arg(args, 0));
    if (i < 0 || i >= static_cast<double>(Utf8Length(s)))
        return Value(std::numeric_limits<double>::quiet_NaN());
    bool ok = false;
    return Value(static_cast<double>(Utf8CodeAt(s, static_cast<std::size_t>(i), ok)));
}

// Character index of a byte offset.
std::size_t CharIndex(const std::string& s, std::size_t byte) {
    return Utf8Length(std::string_view(s).substr(0, byte));
}

// The search runs on bytes and is mapped back to characters. "aébé".indexOf("é", 2): the start
// converts to the byte offset of character 2, find hits the second "é", and CharIndex turns that
// byte position back into 3. A start equal to the length still searches, so an empty needle is
// found at the end.
Value IndexOf(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::string s = ThisString(vm, self);
    if (args.empty()) return {};  // nothing to look for gives undefined
    const std::string needle = vm.ToString(args[0]);
    double from = args.size() > 1 ? IntArg(vm, args[1]) : 0;
    if (from < 0) from = 0;
    const std::size_t len = Utf8Length(s);
    if (from > static_cast<double>(len)) return Value(-1);
    const std::size_t at = s.find(needle, Utf8Offset(s, static_cast<std::size_t>(from)));
    return at == std::string::npos ? Value(-1) : Value(static_cast<double>(CharIndex(s, at)));
}

// A negative start gives -1 at once. A large start is capped at 1e9 characters before conversion
// to a byte offset. rfind then returns the last match that begins at or before that offset, and
// its byte position is converted back to a character index.
Value LastIndexOf(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::string s = ThisString(vm, self);
    if (args.empty()) return {};
    const std::string needle = vm.ToString(args[0]);
    std::size_t from = std::string::npos;
    if (args.size() > 1 && !args[1].IsUndefined()) {  // an undefined start is no start
        const double d = IntArg(vm, args[1]);
        if (d < 0) return Value(-1);
        from = Utf8Offset(s, static_cast<std::size_t>(std::min(d, 1e9)));
    }
    const std::size_t at = s.rfind(needle, from);
    return at == std::string::npos ? Value(-1) : Value(static_cast<double>(CharIndex(s, at)));
}

// Negative bounds count from the end and then clamp to the length. "abcdef".slice(-3, -1) gives
// a=3, b=5, so the result is "de". A start at or past the end gives "".
Value Slice(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return {};
    const std::string s = ThisString(vm, self);
    const double len = static_cast<double>(Utf8Length(s));
    double a = IntArg(vm, args[0]);
    double b = args.size() > 1 && !args[1].IsUndefined() ? IntArg(vm, args[1]) : len;
    if (a < 0) a = std::max(0.0, a + len);
    if (b < 0) b = std::max(0.0, b + len);
    a = std::min(a, len);
    b = std::min(b, len);
    if (a >= b) return Value("");
    return Value(Utf8Substr(s, static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

// Negative or NaN bounds clamp to 0, and the two bounds are swapped when out of order.
// "abcdef".substring(4, 1) takes characters 1..4 and gives "bcd".
Value Substring(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return {};
    const std::string s = ThisString(vm, self);
    const double len = static_cast<double>(Utf8Length(s));
    double a = IntArg(vm, args[0]);
    double b = args.size() > 1 && !args[1].IsUndefined() ? IntArg(vm, args[1]) : len;
    a = std::clamp(a, 0.0, len);
    b = std::clamp(b, 0.0, len);
    if (a > b) std::swap(a, b);
    return Value(Utf8Substr(s, static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

// The second argument is a count, not an end. "abcdef".substr(-4, 2) gives a=2 and end=4, so the
// result is "cd". When start plus count is negative, the length is added once more: substr(1, -3)
// makes end -2, then 4, and gives "bcd".
Value Substr(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return {};
    const std::string s = ThisString(vm, self);
    const double len = static_cast<double>(Utf8Length(s));
    double a = IntArg(vm, args[0]);
    if (a < 0) a = std::max(0.0, a + len);
    a = std::min(a, len);
    double end = len;
    if (args.size() > 1 && !args[1].IsUndefined()) {
        end = a + IntArg(vm, args[1]);
        // Only a negative end is shifted; a count that leaves end between a and 0 falls through to
        // the empty result below.
        if (end < 0) end += len;
    }
    end = std::min(end, len);
    if (end <= a) return Value("");
    return Value(Utf8Substr(s, static_cast<std::size_t>(a), static_cast<std::size_t>(end - a)));
}

// The limit caps how many pieces are produced; a limit of 0 gives an empty array on the separator
// paths. It is not applied when the separator is missing.
Value Split(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::string s = ThisString(vm, self);
    std::vector<Value> out;
    double limit = 1e9;
    if (args.size() > 1 && !args[1].IsUndefined()) limit = IntArg(vm, args[1]);
    if (args.empty() || args[0].IsUndefined()) {
        // Up to version 5, a missing separator splits on commas. From version 6 on, the whole
        // string becomes the only element.
        if (vm.Version() <= 5) {
            std::size_t start = 0;
            for (;;) {
                const std::size_t at = s.find(',', start);
                // When no comma is left, at is npos and npos - start still exceeds what remains,
                // so substr takes the rest.
                out.emplace_back(s.substr(start, at - start));
                if (at == std::string::npos) break;
                start = at + 1;
            }
        } else {
            out.emplace_back(s);
        }
        return Value(vm.NewArray(std::move(out)));
    }
    const std::string sep = vm.ToString(args[0]);
    // An empty separator yields one element per character, stopping at the limit.
    if (sep.empty()) {
        const std::size_t n = Utf8Length(s);
        for (std::size_t i = 0; i < n && static_cast<double>(out.size()) < limit; ++i)
            out.emplace_back(Utf8Substr(s, i, 1));
        return Value(vm.NewArray(std::move(out)));
    }
    // From version 6 on, an empty string always gives [""], even with limit 0. Older versions
    // reach the loop below, which also gives [""] unless the limit is 0.
    if (s.empty() && vm.Version() >= 6) {
        out.emplace_back(std::string());
        return Value(vm.NewArray(std::move(out)));
    }
    std::size_t start = 0;
    while (static_cast<double>(out.size()) < limit) {
        const std::size_t at = s.find(sep, start);
        out.emplace_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + sep.size();
    }
    return Value(vm.NewArray(std::move(out)));
}

Value ToUpper(Vm& vm, const Value& self, std::vector<Value>&) {
    return Value(ToUpperText(ThisString(vm, self)));
}

Value ToLower(Vm& vm, const Value& self, std::vector<Value>&) {
    return Value(ToLowerText(ThisString(vm, self)));
}

Value Concat(Vm& vm, const Value& self, std::vector<Value>& args) {
    std::string s = ThisString(vm, self);
    for (const Value& v : args) {
        s += vm.ToString(v);
        // The VM checks the growing size after every appended piece, so an oversized intermediate
        // result is caught before more is added.
        vm.CheckString(s.size());
    }
    return Value(std::move(s));
}

Value FromCharCode(Vm& vm, const Value&, std::vector<Value>& args) {
    std::string s;
    for (const Value& v : args) {
        // Only the low 16 bits count, so 65601 becomes 65 and yields "A".
        const std::uint32_t c = ToUint32(vm.ToNumber(v)) & 0xFFFF;
        if (!c) break;  // a zero code ends the string
        s += Utf8FromCode(c);
    }
    return Value(std::move(s));
}

// Number
Value NumberCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    const double d = args.empty() ? 0.0 : vm.ToNumber(args[0]);
    Object* o = self.AsObject();
    if (IsConstructing(vm, o)) {
        o->kind = Kind::Number;
        o->primitive = Value(d);
        return {};
    }
    return Value(d);
}

Value NumberConstruct(Vm& vm, const Value&, std::vector<Value>& args) {
    return Value(vm.ToObject(Value(args.empty() ? 0.0 : vm.ToNumber(args[0]))));
}

Value NumToString(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    Value v = o && o->kind == Kind::Number ? o->primitive : self;
    // A `this` that is neither a number nor a Number box is stringified normally and ignores the
    // radix.
    if (!v.IsNumber()) return Value(vm.ToString(v));
    int radix = 10;
    if (!args.empty() && !args[0].IsUndefined()) radix = ToInt32(vm.ToNumber(args[0]));
    return Value(NumberToRadixString(v.AsNumber(), radix));
}

// Shared by Number and Boolean. It unwraps any of the three box kinds and returns every other
// `this` unchanged.
Value PrimValueOf(Vm&, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    if (o && (o->kind == Kind::Number || o->kind == Kind::Boolean || o->kind == Kind::String))
        return o->primitive;
    return self;
}

// Boolean
Value BooleanCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    // A constructed Boolean with no argument holds false; only a plain call with no argument
    // returns undefined.
    const bool b = !args.empty() && vm.ToBoolean(args[0]);
    Object* o = self.AsObject();
    if (IsConstructing(vm, o)) {
        o->kind = Kind::Boolean;
        o->primitive = Value(b);
        return {};
    }
    if (args.empty()) return {};  // Boolean() called plainly with nothing gives undefined
    return Value(b);
}

Value BooleanConstruct(Vm& vm, const Value&, std::vector<Value>& args) {
    return Value(vm.ToObject(Value(!args.empty() && vm.ToBoolean(args[0]))));
}

Value BoolToString(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    Value v = o && o->kind == Kind::Boolean ? o->primitive : self;
    if (!v.IsBool()) return Value(vm.ToString(v));
    return Value(v.AsBool() ? "true" : "false");
}

// Links constructor and prototype both ways and publishes the constructor on the global object,
// all hidden from enumeration. Only `prototype` is protected from deletion.
Object* MakeClass(Vm& vm, const char* name, Object* proto, NativeFn call, NativeFn construct) {
    Object* ctor = vm.NewFunction(call, construct);
    ctor->SetOwn("prototype", Value(proto), true).flags = kDontEnum | kDontDelete;
    proto->SetOwn("constructor", Value(ctor), true).flags = kDontEnum;
    vm.Global()->SetOwn(name, Value(ctor), true).flags = kDontEnum;
    return ctor;
}

}  // namespace

// The three prototypes must already exist on the VM. String's valueOf reuses toString, because
// both unwrap to the same text.
void InstallStringNumberBoolean(Vm& vm) {
    Object* sp = vm.stringProto;
    DefineNative(vm, sp, "toString", StrToString);
    DefineNative(vm, sp, "valueOf", StrToString);
    DefineNative(vm, sp, "charAt", CharAt);
    DefineNative(vm, sp, "charCodeAt", CharCodeAt);
    DefineNative(vm, sp, "indexOf", IndexOf);
    DefineNative(vm, sp, "lastIndexOf", LastIndexOf);
    DefineNative(vm, sp, "slice", Slice);
    DefineNative(vm, sp, "substring", Substring);
    DefineNative(vm, sp, "substr", Substr);
    DefineNative(vm, sp, "split", Split);
    DefineNative(vm, sp, "toUpperCase", ToUpper);
    DefineNative(vm, sp, "toLowerCase", ToLower);
    DefineNative(vm, sp, "concat", Concat);
    Object* sc = MakeClass(vm, "String", sp, StringCtor, StringConstruct);
    // fromCharCode sits on the constructor, so it is reached as String.fromCharCode rather than
    // through instances.
    DefineNative(vm, sc, "fromCharCode", FromCharCode);

    Object* np = vm.numberProto;
    DefineNative(vm, np, "toString", NumToString);
    DefineNative(vm, np, "valueOf", PrimValueOf);
    Object* nc = MakeClass(vm, "Number", np, NumberCtor, NumberConstruct);
    const std::pair<const char*, double> consts[] = {
        {"MAX_VALUE", std::numeric_limits<double>::max()},
        {"MIN_VALUE", std::numeric_limits<double>::denorm_min()},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"POSITIVE_INFINITY", std::numeric_limits<double>::infinity()},
        {"NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity()}};
    // The constants are hidden, undeletable and read-only, so assignments to Number.NaN and the
    // others leave them unchanged.
    for (const auto& [name, v] : consts)
        nc->SetOwn(name, Value(v), true).flags = kDontEnum | kDontDelete | kReadOnly;

    Object* bp = vm.booleanProto;
    DefineNative(vm, bp, "toString", BoolToString);
    DefineNative(vm, bp, "valueOf", PrimValueOf);
    MakeClass(vm, "Boolean", bp, BooleanCtor, BooleanConstruct);
}

}  // namespace fw::avm1
