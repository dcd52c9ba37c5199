// Math and the global functions: parsing, escaping, timers and ASSetPropFlags.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "flash/avm1/array_elements.h"
#include "flash/avm1/builtins.h"

namespace fw::avm1 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every Math function converts its first two arguments, in order, whatever it uses: the
// valueOf calls of a third argument never run. A missing argument is NaN.
struct MathArgs {
    double a = kNaN;
    double b = kNaN;
};
// Both arguments are converted once into a MathArgs, so Math.pow(2) sees b as NaN and returns NaN.
MathArgs ConvertMathArgs(Vm& vm, const std::vector<Value>& args) {
    MathArgs m;
    if (!args.empty()) m.a = vm.ToNumber(args[0]);
    if (args.size() > 1) m.b = vm.ToNumber(args[1]);
    return m;
}

// Wraps a one-argument double function as a native; the this value is ignored, and a second
// argument is still converted even though F never sees it.
template <double (*F)(double)>
Value Math1(Vm& vm, const Value&, std::vector<Value>& args) {
    return Value(F(ConvertMathArgs(vm, args).a));
}

// Halves round toward positive infinity: 2.5 gives 3, while -2.5 gives floor(-2.0) = -2.
double Round(double x) {
    return std::floor(x + 0.5);
}
double Abs(double x) {
    return std::fabs(x);
}
double Acos(double x) {
    return std::acos(x);
}
double Asin(double x) {
    return std::asin(x);
}
double Atan(double x) {
    return std::atan(x);
}
double Ceil(double x) {
    return std::ceil(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Exp(double x) {
    return std::exp(x);
}
double Floor(double x) {
    return std::floor(x);
}
double Log(double x) {
    return std::log(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Sqrt(double x) {
    return std::sqrt(x);
}
double Tan(double x) {
    return std::tan(x);
}

// The first argument is y: Math.atan2(1, 0) gives pi/2.
Value Atan2(Vm& vm, const Value&, std::vector<Value>& args) {
    const MathArgs m = ConvertMathArgs(vm, args);
    return Value(std::atan2(m.a, m.b));
}

Value Pow(Vm& vm, const Value&, std::vector<Value>& args) {
    const MathArgs m = ConvertMathArgs(vm, args);
    return Value(std::pow(m.a, m.b));
}

// Only the first two arguments are compared. Math.max(5) gives NaN because b is missing, and
// Math.max(1, 2, 3) gives 2. With no arguments the result is -Infinity for max and Infinity for
// min.
Value MinMax(Vm& vm, std::vector<Value>& args, bool max) {
    if (args.empty())
        return Value(max ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity());
    const MathArgs m = ConvertMathArgs(vm, args);
    // Every comparison with NaN is false, so without this check max(NaN, 1) would fall through the
    // ternary and give 1.
    if (std::isnan(m.a) || std::isnan(m.b)) return Value(kNaN);
    return Value(max ? (m.a > m.b ? m.a : m.b) : (m.a < m.b ? m.a : m.b));
}

Value Min(Vm& vm, const Value&, std::vector<Value>& args) {
    return MinMax(vm, args, false);
}
Value Max(Vm& vm, const Value&, std::vector<Value>& args) {
    return MinMax(vm, args, true);
}
// The arguments are converted only for their side effects; the result comes from the VM's
// generator alone.
Value MathRandom(Vm& vm, const Value&, std::vector<Value>& args) {
    ConvertMathArgs(vm, args);
    return Value(vm.Random());
}

// Digits of s from `at` in the radix; stops at the first other character, or with strict
// gives NaN there. NaN when there is no digit.
double RadixDigits(const std::string& s, std::size_t at, int radix, bool strict) {
    double v = 0;
    std::size_t digits = 0;
    for (; at < s.size(); ++at, ++digits) {
        const char c = s[at];
        // Letters of either case count from 10, and any other character maps to 99, which exceeds
        // every radix up to 36 and so always ends the run. In radix 16, "1z" reads '1' as 1, then
        // 'z' as 35, which stops the scan, giving 1.
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'z' ? c - 'a' + 10
                      : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                             : 99;
        if (d >= radix) {
            if (strict) return kNaN;
            break;
        }
        v = v * radix + d;
    }
    // digits counts only accepted characters, so an empty tail or a bad first character gives NaN
    // rather than 0.
    return digits ? v : kNaN;
}

// parseInt as the reference player reads it: a "0x" prefix counts only at the very start (a
// sign may follow it); octal only for a string of octal digits with no leading space; a given
// radix, even undefined, must be 2..36.
Value ParseInt(Vm& vm, const Value&, std::vector<Value>& args) {
    if (args.empty()) return {};
    const std::string s = vm.ToString(args[0]);
    // A radix of 0 means none was passed, which lets the prefix checks below pick 16, 8 or 10.
    int radix = 0;
    if (args.size() > 1) {
        radix = ToInt32(vm.ToNumber(args[1]));
        if (radix < 2 || radix > 36) return Value(kNaN);
    }
    auto isX = [&](std::size_t k) { return k < s.size() && (s[k] == 'x' || s[k] == 'X'); };
    // Only space, tab, newline and carriage return are skipped.
    auto isSpace = [&](std::size_t k) {
        return k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\n' || s[k] == '\r');
    };
    std::size_t i = 0;
    bool negative = false;
    // "0x -1F" skips the spaces after the prefix, reads the sign and parses "1F" in base 16,
    // giving -31. When a radix is given, such as 10, "0x12" still steps past the prefix and gives
    // 12.
    if (s.size() >= 2 && s[0] == '0' && isX(1)) {
        i = 2;
        if (!radix) radix = 16;
        while (isSpace(i)) ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    } else if (s.size() >= 3 && (s[0] == '+' || s[0] == '-') && s[1] == '0' && isX(2)) {
        // a sign before "0x": the sign is dropped and the rest must be all digits
        return Value(RadixDigits(s, 1, radix ? radix : 10, true));
    } else {
        while (isSpace(i)) ++i;
        // Octal is chosen only when there is no leading whitespace: "017" gives 15 but " 017"
        // gives 17.
        const bool spaced = i > 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        if (!radix) {
            radix = 10;
            // Everything from the digit on must be octal, so "019" and "017a" stay in base 10 (the
            // latter gives 17). "-017" gives -15 because the check starts after the sign.
            if (!spaced && i + 1 < s.size() && s[i] == '0' &&
                s.find_first_not_of("01234567", i) == std::string::npos)
                radix = 8;
        }
    }
    // The scan is not strict, so trailing text is dropped: "12px" gives 12.
    const double v = RadixDigits(s, i, radix, false);
    return Value(negative ? -v : v);
}

// parseFloat builds the number digit by digit as the reference player does (its results
// differ from a correctly rounded parse in the last bit). A second '.' is passed over, but
// then no exponent follows; the exponent wraps as a 32-bit integer.
Value ParseFloat(Vm& vm, const Value&, std::vector<Value>& args) {
    if (args.empty()) return {};
    const std::string s = vm.ToString(Arg(args, 0));
    std::size_t j = 0;
    while (j < s.size() && (s[j] == ' ' || s[j] == '\t' || s[j] == '\n' || s[j] == '\r')) ++j;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    double v = 0;
    std::size_t digits = 0;
    for (; digit(j); ++j, ++digits) v = v * 10 + (s[j] - '0');
    int dots = 0;
    double scale = 1;
    // Up to two dots are accepted, and digits after the second keep extending the fraction:
    // "1.2.3" gives 1.23. A third dot ends the scan.
    while (j < s.size() && s[j] == '.' && dots < 2) {
        ++dots;
        ++j;
        for (; digit(j); ++j, ++digits) {
            scale /= 10;
            v += (s[j] - '0') * scale;
        }
    }
    // A lone sign, dot or "e" has no digits and gives NaN, while ".5" counts its fractional digit
    // and gives 0.5.
    if (!digits) return Value(kNaN);
    // After a second dot any exponent is ignored, so "1.2.3e2" stays 1.23.
    if (dots < 2 && j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        bool expNegative = false;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) expNegative = s[k++] == '-';
        std::uint32_t e = 0;
        bool any = false;
        // e accumulates in unsigned 32-bit arithmetic, which wraps without undefined behaviour.
        // The cast below then reads those bits as signed, so "1e4294967295" gets exponent -1 and
        // gives 0.1.
        for (; digit(k); ++k, any = true) e = e * 10 + static_cast<std::uint32_t>(s[k] - '0');
        // An "e" with no digits after it, as in "5e" or "5e+", leaves the value as already parsed:
        // 5.
        if (any) {
            const auto exponent = static_cast<std::int32_t>(e);
            v *= std::pow(10.0, expNegative ? -static_cast<double>(exponent) : exponent);
        }
    }
    return Value(negative ? -v : v);
}

// A missing argument is NaN here, where an undefined one converts by the version.
Value IsNaN(Vm& vm, const Value&, std::vector<Value>& args) {
    // With no arguments at all, isNaN() is true while isFinite() below is false.
    return Value(args.empty() || std::isnan(vm.ToNumber(args[0])));
}

Value IsFinite(Vm& vm, const Value&, std::vector<Value>& args) {
    return Value(!args.empty() && std::isfinite(vm.ToNumber(args[0])));
}

Value Escape(Vm& vm, const Value&, std::vector<Value>& args) {
    std::string out = UrlEncode(vm.ToString(Arg(args, 0)));
    vm.CheckString(out.size());
    return Value(std::move(out));
}

Value Unescape(Vm& vm, const Value&, std::vector<Value>& args) {
    const std::string s = vm.ToString(Arg(args, 0));
    std::string out;
    auto hexv = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' needs two hex digits after it; "%4" or "%zz" is copied unchanged, while "%20"
        // becomes a space.
        if (s[i] == '%' && i + 2 < s.size() + 0 && hexv(s[i + 1]) >= 0 && hexv(s[i + 2]) >= 0) {
            out += static_cast<char>(hexv(s[i + 1]) * 16 + hexv(s[i + 2]));
            i += 2;
        } else if (s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return Value(std::move(out));
}

Value StartTimer(Vm& vm, std::vector<Value>& args, bool repeat) {
    Vm::Timer t;
    t.repeat = repeat;
    std::size_t next = 0;
    // A first argument that is not an object creates no timer and returns undefined.
    Object* first = Arg(args, 0).AsObject();
    if (!first) return {};
    // For a function, the interval is at index 1. Any other object is kept together with a method
    // name from index 1, and the interval moves to index 2.
    if (first->kind == Kind::Function) {
        t.fn = args[0];
        next = 1;
    } else {
        t.fn = args[0];
        t.method = vm.ToString(Arg(args, 1));
        next = 2;
    }
    // With no interval argument, no timer is made and the result is undefined.
    if (args.size() <= next) return {};
    t.interval = vm.ToNumber(args[next]);
    if (std::isnan(t.interval) || t.interval < 0) t.interval = 0;
    // Arguments after the interval are kept in the timer.
    t.args.assign(args.begin() + static_cast<std::ptrdiff_t>(next + 1), args.end());
    // The first due time is at least 10 ms away, so setInterval(f, 0) first comes due 10 ms from
    // now; the interval field itself keeps 0.
    t.due = vm.GetHost().TimeMs() + std::max(t.interval, 10.0);
    // Past 10000 pending timers the call returns undefined before any id is taken from the
    // counter.
    if (vm.timers.size() >= 10000) return {};
    t.id = vm.nextTimerId++;
    vm.timers.push_back(std::move(t));
    // The id is read from the stored timer, since t has been moved into the list.
    return Value(vm.timers.back().id);
}

Value SetInterval(Vm& vm, const Value&, std::vector<Value>& args) {
    return StartTimer(vm, args, true);
}
Value SetTimeout(Vm& vm, const Value&, std::vector<Value>& args) {
    return StartTimer(vm, args, false);
}
// clearInterval and clearTimeout both use this, so either can remove a timer of either kind. Only
// the first timer with that id is erased, and an unknown id does nothing.
Value ClearTimer(Vm& vm, const Value&, std::vector<Value>& args) {
    const double id = vm.ToNumber(Arg(args, 0));
    for (auto it = vm.timers.begin(); it != vm.timers.end(); ++it)
        if (it->id == id) {
            vm.timers.erase(it);
            break;
        }
    return {};
}

Value SetPropFlags(Vm& vm, const Value&, std::vector<Value>& args) {
    Object* o = Arg(args, 0).AsObject();
    if (!o) return {};
    const Value names = Arg(args, 1);
    // set comes from the third argument and clear from the optional fourth, defaulting to 0; both
    // are used as 32-bit masks.
    const std::uint32_t set = ToUint32(vm.ToNumber(Arg(args, 2)));
    const std::uint32_t clear = args.size() > 3 ? ToUint32(vm.ToNumber(args[3])) : 0;
    std::vector<std::string> list;
    // A null name list selects every own property and, on arrays, every present element.
    bool all = names.IsNull();
    if (Object* a = names.AsObject(); a && a->kind == Kind::Array) {
        for (const Value& v : a->elements) list.push_back(vm.ToString(v));
    } else if (!all) {
        const std::string s = vm.ToString(names);
        std::size_t start = 0;
        for (;;) {
            const std::size_t at = s.find(',', start);
            list.push_back(s.substr(start, at - start));
            if (at == std::string::npos) break;
            start = at + 1;
        }
    }
    for (Property& p : o->Properties()) {
        bool match = all;
        for (const std::string& n : list)
            if (NamesEqual(n, p.name, vm.CaseSensitive())) match = true;
        // Clear bits are removed first and set bits added after, so a bit in both masks ends up
        // set: flags 5 with clear 1 and set 1 stays 5.
        if (match) p.flags = (p.flags & ~clear) | set;
    }
    if (o->kind == Kind::Array) {  // elements are properties too
        auto apply = [&](std::size_t i) {
            // Holes are skipped, so no flags are stored for elements that are absent.
            if (HasElement(*o, i)) SetElementFlags(*o, i, (ElementFlags(*o, i) & ~clear) | set);
        };
        if (all)
            for (std::size_t i = 0; i < o->elements.size(); ++i) apply(i);
        for (const std::string& n : list)
            if (std::size_t i = 0; ElementIndex(n, i)) apply(i);
    }
    return {};
}

Value Noop(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

// ASnative(200, n): the Math table by index; an index past its end still converts its
// arguments and gives NaN.
Value MathNaN(Vm& vm, const Value&, std::vector<Value>& args) {
    ConvertMathArgs(vm, args);
    return Value(kNaN);
}

// The order is the n of ASnative(200, n): 0 is abs, 5 atan2, 11 random and 17 pow, so reordering
// changes what scripts receive.
constexpr NativeFn kMathTable[] = {
    Math1<Abs>,   Min,         Max,         Math1<Sin>,  Math1<Cos>,   Atan2,
    Math1<Tan>,   Math1<Exp>,  Math1<Log>,  Math1<Sqrt>, Math1<Round>, MathRandom,
    Math1<Floor>, Math1<Ceil>, Math1<Atan>, Math1<Asin>, Math1<Acos>,  Pow};

// ASnative(2, 0): whether the calling script function runs as a constructor.
Value AsNew(Vm& vm, const Value&, std::vector<Value>&) {
    return Value(vm.InConstructor());
}

Value AsNative(Vm& vm, const Value&, std::vector<Value>& args) {
    const double table = vm.ToNumber(Arg(args, 0));
    const double index = vm.ToNumber(Arg(args, 1));
    // ASnative(2, 0) is the only pair answered outside table 200; any other table gives undefined.
    if (table == 2 && index == 0) return Value(vm.NewFunction(AsNew));
    // !(index >= 0) also rejects NaN, because every comparison with NaN fails.
    if (table != 200 || !(index >= 0)) return {};
    // Clamping before the cast keeps a huge index within range, and fractions truncate:
    // ASnative(200, 1.7) gives min.
    const auto i = static_cast<std::size_t>(std::min(index, 1e6));
    return Value(vm.NewFunction(i < std::size(kMathTable) ? kMathTable[i] : MathNaN));
}

}  // namespace

void InstallMath(Vm& vm) {
    // Math is a plain object holding natives, not a callable function.
    Object* m = vm.NewPlain();
    DefineNative(vm, m, "abs", Math1<Abs>);
    DefineNative(vm, m, "acos", Math1<Acos>);
    DefineNative(vm, m, "asin", Math1<Asin>);
    DefineNative(vm, m, "atan", Math1<Atan>);
    DefineNative(vm, m, "atan2", Atan2);
    DefineNative(vm, m, "ceil", Math1<Ceil>);
    DefineNative(vm, m, "cos", Math1<Cos>);
    DefineNative(vm, m, "exp", Math1<Exp>);
    DefineNative(vm, m, "floor", Math1<Floor>);
    DefineNative(vm, m, "log", Math1<Log>);
    DefineNative(vm, m, "max", Max);
    DefineNative(vm, m, "min", Min);
    DefineNative(vm, m, "pow", Pow);
    DefineNative(vm, m, "random", MathRandom);
    DefineNative(vm, m, "round", Math1<Round>);
    DefineNative(vm, m, "sin", Math1<Sin>);
    DefineNative(vm, m, "sqrt", Math1<Sqrt>);
    DefineNative(vm, m, "tan", Math1<Tan>);
    const std::pair<const char*, double> consts[] = {
        {"E", 2.718281828459045},        {"LN10", 2.302585092994046},   {"LN2", 0.6931471805599453},
        {"LOG10E", 0.4342944819032518},  {"LOG2E", 1.4426950408889634}, {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951}};
    for (const auto& [name, v] : consts)
        m->SetOwn(name, Value(v), true).flags = kDontEnum | kDontDelete | kReadOnly;
    vm.Global()->SetOwn("Math", Value(m), true).flags = kDontEnum;
}

void InstallGlobals(Vm& vm) {
    Object* g = vm.Global();
    DefineNative(vm, g, "parseInt", ParseInt);
    DefineNative(vm, g, "parseFloat", ParseFloat);
    DefineNative(vm, g, "isNaN", IsNaN);
    DefineNative(vm, g, "isFinite", IsFinite);
    DefineNative(vm, g, "escape", Escape);
    DefineNative(vm, g, "unescape", Unescape);
    DefineNative(vm, g, "setInterval", SetInterval);
    DefineNative(vm, g, "clearInterval", ClearTimer);
    DefineNative(vm, g, "setTimeout", SetTimeout);
    DefineNative(vm, g, "clearTimeout", ClearTimer);
    DefineNative(vm, g, "ASSetPropFlags", SetPropFlags);
    DefineNative(vm, g, "ASnative", AsNative);
    DefineNative(vm, g, "updateAfterEvent", Noop);
    // NaN and Infinity carry only kDontEnum, unlike the Math constants, which also carry
    // kDontDelete and kReadOnly.
    g->SetOwn("NaN", Value(kNaN), true).flags = kDontEnum;
    g->SetOwn("o", Value(Null{}), true).flags = kDontEnum;  // the reference player's global has it
    g->SetOwn("Infinity", Value(std::numeric_limits<double>::infinity()), true).flags = kDontEnum;
}

}  // namespace fw::avm1
