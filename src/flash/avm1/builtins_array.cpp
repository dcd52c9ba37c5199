// Array and its methods, sort and sortOn with their flags.
#include <algorithm>
#include <cmath>
#include <functional>

#include "flash/avm1/array_elements.h"
#include "flash/avm1/builtins.h"

namespace fw::avm1 {

namespace {

enum SortFlag : int {
    kCaseInsensitive = 1,
    kDescending = 2,
    kUnique = 4,
    kIndexed = 8,
    kNumeric = 16
};

Object* ThisArray(const Value& self) {
    Object* o = self.AsObject();
    return o && o->kind == Kind::Array ? o : nullptr;
}

std::size_t ClampIndex(Vm& vm, const Value& v, std::size_t len, std::size_t dflt) {
    if (v.IsUndefined()) return dflt;
    double d = std::trunc(vm.ToNumber(v));
    if (std::isnan(d)) d = 0;
    if (d < 0) d += static_cast<double>(len);
    if (d < 0) d = 0;
    if (d > static_cast<double>(len)) d = static_cast<double>(len);
    return static_cast<std::size_t>(d);
}

// Values of [from, to) with holes read as undefined.
std::vector<Value> Dense(const Object& a, std::size_t from, std::size_t to) {
    std::vector<Value> out;
    for (std::size_t i = from; i < to && i < a.elements.size(); ++i) out.push_back(ElementAt(a, i));
    return out;
}

// Stores values from index `at` on and makes the length their end: holes are filled, a
// read-only element keeps its value.
void WriteFrom(Object& a, std::size_t at, std::vector<Value> values) {
    if (at == 0 && a.slots.empty()) {
        SetElements(a, std::move(values));
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) PutElement(a, at + i, std::move(values[i]));
    SetArrayLength(a, at + values.size());
}

// What the constructor's arguments make of an empty array: one number is a length, anything
// else the elements.
void FillArray(Object& a, std::vector<Value>& args) {
    if (args.size() == 1 && args[0].IsNumber()) {
        const double n = args[0].AsNumber();
        if (n >= 0 && n <= static_cast<double>(kMaxArrayLength) && n == std::floor(n)) {
            SetArrayLength(a, static_cast<std::size_t>(n));  // holes, no elements
            return;
        }
        // a negative whole length is kept as given, over no elements
        if (n < 0 && n == std::floor(n) && n >= -2147483648.0)
            a.SetOwn("length", Value(n), true).flags = kDontEnum;
        return;
    }
    SetElements(a, std::move(args));
}

Value ArrayCtor(Vm& vm, const Value&, std::vector<Value>& args) {
    Object* a = vm.NewArray();
    FillArray(*a, args);
    return Value(a);
}

// Array called on a plain object that inherits from Array.prototype (super() in a subclass)
// makes that object an array; called otherwise it makes a new one.
Value ArrayFn(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    bool inherits = false;
    if (o && o->kind == Kind::Plain) {
        int guard = 0;
        for (Object* p = o->proto; p && !inherits && ++guard < 256; p = p->proto)
            inherits = p == vm.arrayProto;
    }
    if (!inherits) return ArrayCtor(vm, self, args);
    o->kind = Kind::Array;
    FillArray(*o, args);
    return {};
}

Value Push(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* a = ThisArray(self);
    if (!a) return {};
    if (a->elements.size() + args.size() > kMaxArrayLength) throw ScriptAbort{"array too long"};
    for (Value& v : args) PutElement(*a, a->elements.size(), v);
    (void)vm;
    return Value(static_cast<double>(a->elements.size()));
}

Value Pop(Vm&, const Value& self, std::vector<Value>&) {
    Object* a = ThisArray(self);
    if (!a || a->elements.empty()) return {};
    const std::size_t last = a->elements.size() - 1;
    Value v = ElementAt(*a, last);
    RemoveElement(*a, last);
    SetArrayLength(*a, last);
    return v;
}

Value Shift(Vm&, const Value& self, std::vector<Value>&) {
    Object* a = ThisArray(self);
    if (!a || a->elements.empty()) return {};
    // every element goes and the rest come back one lower, holes as undefined: the new ones
    // are created in index order, and flags stay only on elements that could not be deleted
    const std::size_t len = a->elements.size();
    Value v = ElementAt(*a, 0);
    std::vector<Value> rest;
    for (std::size_t i = 1; i < len; ++i) rest.push_back(ElementAt(*a, i));
    for (std::size_t i = 0; i < len; ++i) RemoveElement(*a, i);
    for (std::size_t i = 0; i + 1 < len; ++i) PutElement(*a, i, rest[i]);
    SetArrayLength(*a, len - 1);
    return v;
}

Value Unshift(Vm&, const Value& self, std::vector<Value>& args) {
    Object* a = ThisArray(self);
    if (!a) return {};
    if (a->elements.size() + args.size() > kMaxArrayLength) throw ScriptAbort{"array too long"};
    const std::size_t len = a->elements.size();
    std::vector<Value> all(args.begin(), args.end());
    for (std::size_t i = 0; i < len; ++i) all.push_back(ElementAt(*a, i));
    WriteFrom(*a, 0, std::move(all));
    return Value(static_cast<double>(a->elements.size()));
}

Value Join(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* a = ThisArray(self);
    Object* o = self.AsObject();
    if (!o) return {};
    const std::string sep = args.empty() || args[0].IsUndefined() ? "," : vm.ToString(args[0]);
    // on another object: its length, and its own plain values at the indices
    std::size_t n = 0;
    if (a) {
        n = a->elements.size();
    } else {
        const double d = vm.ToNumber(vm.GetMember(self, "length"));
        n = d > 0 ? static_cast<std::size_t>(std::min(d, static_cast<double>(kMaxArrayLength))) : 0;
    }
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += sep;
        Value v;
        if (a) {
            v = ElementAt(*a, i);
        } else if (const Property* p = o->FindOwn(std::to_string(i), true); p && !p->getter) {
            v = p->value;
        }
        out += vm.ToString(v);
        vm.CheckString(out.size());
    }
    return Value(std::move(out));
}

Value ToStringA(Vm& vm, const Value& self, std::vector<Value>&) {
    std::vector<Value> none;
    return Join(vm, self, none);
}

Value Reverse(Vm&, const Value& self, std::vector<Value>&) {
    Object* a = ThisArray(self);
    if (!a) return {};
    std::vector<Value> all;
    for (std::size_t i = a->elements.size(); i-- > 0;) all.push_back(ElementAt(*a, i));
    WriteFrom(*a, 0, std::move(all));
    return self;
}

Value Concat(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* a = ThisArray(self);
    std::vector<Value> out;
    if (a) out = Dense(*a, 0, a->elements.size());
    for (const Value& v : args) {
        Object* o = ThisArray(v);
        if (o) {
            std::vector<Value> more = Dense(*o, 0, o->elements.size());
            out.insert(out.end(), more.begin(), more.end());
        } else
            out.push_back(v);
        if (out.size() > kMaxArrayLength) throw ScriptAbort{"array too long"};
    }
    return Value(vm.NewArray(std::move(out)));
}

Value Slice(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* a = ThisArray(self);
    if (!a) return {};
    const std::size_t len = a->elements.size();
    const std::size_t s = ClampIndex(vm, Arg(args, 0), len, 0);
    const std::size_t e = ClampIndex(vm, Arg(args, 1), len, len);
    return Value(vm.NewArray(Dense(*a, s, std::max(s, e))));
}

Value Splice(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* a = ThisArray(self);
    if (!a || args.empty()) return {};
    const std::size_t len = a->elements.size();
    const std::size_t s = ClampIndex(vm, args[0], len, 0);
    std::size_t count = len - s;
    if (args.size() > 1) {
        double d = std::trunc(vm.ToNumber(args[1]));
        if (std::isnan(d) || d < 0) d = 0;
        count = std::min(count, static_cast<std::size_t>(std::min(d, 1e9)));
    }
    std::vector<Value> removed = Dense(*a, s, s + count);
    // what follows the cut moves to after the inserted values; elements before it stay as they are
    std::vector<Value> tail;
    if (args.size() > 2) tail.assign(args.begin() + 2, args.end());
    std::vector<Value> after = Dense(*a, s + count, len);
    tail.insert(tail.end(), after.begin(), after.end());
    WriteFrom(*a, s, std::move(tail));
    return Value(vm.NewArray(std::move(removed)));
}

// Lower case for case-insensitive sorting: ASCII and the Latin-1 letters (UTF-8 C3 80..9E).
std::string FoldCase(std::string s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            s[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return s;
}

// Comparison of two elements under the flags; <0, 0, >0.
int CompareElements(Vm& vm, const Value& a, const Value& b, int flags, const Value& fn) {
    if (fn.IsObject()) {
        const double r = vm.ToNumber(vm.Call(fn, Value(), {a, b}));
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    if ((flags & kNumeric) && a.IsNumber() && b.IsNumber()) {
        const double x = a.AsNumber(), y = b.AsNumber();
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) - std::isnan(y);  // NaN last
        return x < y ? -1 : x > y ? 1 : 0;
    }
    std::string x = vm.ToString(a), y = vm.ToString(b);
    if (a.IsUndefined()) x = "undefined";
    if (b.IsUndefined()) y = "undefined";
    if (flags & kCaseInsensitive) {
        x = FoldCase(x);
        y = FoldCase(y);
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

Value SortWith(Vm& vm, Object* a, int flags,
               const std::function<int(const Value&, const Value&)>& cmp) {
    const std::vector<Value> values = Dense(*a, 0, a->elements.size());
    std::vector<std::size_t> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    bool duplicate = false;
    // <0, 0, >0 for the elements now at positions i and j
    auto compareAt = [&](std::size_t i, std::size_t j) {
        const std::size_t x = order[i], y = order[j];
        int c = cmp(values[x], values[y]);
        if (c == 0 && x != y) duplicate = true;
        return (flags & kDescending) ? -c : c;
    };
    // The reference player's quicksort (middle pivot, partitions under four sorted by hand):
    // equal keys come out in its order, not the input's. Indices move, never the values, so a
    // script comparator that answers inconsistently cannot break it.
    auto cmpAt = [&](std::size_t i, std::size_t j) { return compareAt(i, j) > 0; };
    std::vector<std::pair<std::size_t, std::size_t>> pending;
    if (order.size() > 1) pending.emplace_back(0, order.size() - 1);
    while (!pending.empty()) {
        auto [lo, hi] = pending.back();
        pending.pop_back();
        const std::size_t size = hi - lo + 1;
        if (size < 4) {
            if (size == 3) {
                if (cmpAt(lo, lo + 1)) {
                    std::swap(order[lo], order[lo + 1]);
                    if (cmpAt(lo + 1, lo + 2)) {
                        std::swap(order[lo + 1], order[lo + 2]);
                        if (cmpAt(lo, lo + 1)) std::swap(order[lo], order[lo + 1]);
                    }
                } else if (cmpAt(lo + 1, lo + 2)) {
                    std::swap(order[lo + 1], order[lo + 2]);
                    if (cmpAt(lo, lo + 1)) std::swap(order[lo], order[lo + 1]);
                }
            } else if (size == 2 && cmpAt(lo, lo + 1)) {
                std::swap(order[lo], order[lo + 1]);
            }
            continue;
        }
        std::swap(order[lo + size / 2], order[lo]);
        std::size_t left = lo, right = hi + 1;
        for (;;) {
            do ++left;
            while (left <= hi && !cmpAt(left, lo));
            do --right;
            while (right > lo && compareAt(right, lo) >= 0);
            if (right < left) break;
            std::swap(order[left], order[right]);
        }
        std::swap(order[lo], order[right]);
        if (lo + 1 < right) pending.emplace_back(lo, right - 1);
        if (right + 1 < hi) pending.emplace_back(right + 1, hi);
    }
    if ((flags & kUnique) && duplicate) return Value(0);
    if (flags & kIndexed) {
        std::vector<Value> idx;
        for (std::size_t i : order) idx.emplace_back(static_cast<double>(i));
        return Value(vm.NewArray(std::move(idx)));
    }
    std::vector<Value> sorted;
    for (std::size_t i : order) sorted.push_back(ElementAt(*a, i));
    WriteFrom(*a, 0, std::move(sorted));
    return Value(a);
}

Value Sort(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* a = ThisArray(self);
    if (!a) return {};
    Value fn;
    int flags = 0;
    if (!args.empty() && args[0].IsObject()) {
        fn = args[0];
        // an object that cannot be called leaves the order as it is
        if (!fn.AsObject()->IsCallable()) return self;
        if (args.size() > 1) flags = ToInt32(vm.ToNumber(args[1]));
    } else if (!args.empty()) {
        // neither a comparator nor flags: no sort at all; flags given twice: the second
        if (!args[0].IsNumber()) return {};
        const bool second = args.size() > 1 && !args[1].IsUndefined();
        flags = ToInt32(vm.ToNumber(args[second ? 1 : 0]));
    }
    return SortWith(vm, a, flags, [&](const Value& x, const Value& y) {
        return CompareElements(vm, x, y, flags, fn);
    });
}

Value SortOn(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* a = ThisArray(self);
    if (!a || args.empty()) return {};
    std::vector<std::string> fields;
    std::vector<int> fieldFlags;
    if (Object* f = ThisArray(Arg(args, 0))) {
        for (const Value& v : f->elements) fields.push_back(vm.ToString(v));
    } else {
        fields.push_back(vm.ToString(Arg(args, 0)));
    }
    int flags = 0;
    if (Object* fl = ThisArray(Arg(args, 1))) {
        // per-field flags count only when there is one for every field
        // (the first one also carries the flags of the whole sort)
        if (fl->elements.size() == fields.size())
            for (const Value& v : fl->elements) fieldFlags.push_back(ToInt32(vm.ToNumber(v)));
        if (!fieldFlags.empty()) flags = fieldFlags[0] & (kUnique | kIndexed);
    } else if (args.size() > 1) {
        flags = ToInt32(vm.ToNumber(args[1]));
    }
    // fields are read as own plain values: no getters, no prototypes
    auto field = [&](const Value& v, const std::string& name) -> Value {
        Object* o = v.AsObject();
        if (!o) return v;  // a primitive element sorts by itself
        const Property* p = o->FindOwn(name, vm.CaseSensitive());
        return p && !p->getter ? p->value : Value();
    };
    return SortWith(
        vm, a, flags & (kUnique | kIndexed | kDescending), [&](const Value& x, const Value& y) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const int fflags = i < fieldFlags.size() ? fieldFlags[i] : flags;
                int c =
                    CompareElements(vm, field(x, fields[i]), field(y, fields[i]), fflags, Value());
                if (i < fieldFlags.size() && (fflags & kDescending)) c = -c;
                if (c) return c;
            }
            return 0;
        });
}

}  // namespace

void InstallArray(Vm& vm) {
    Object* ap = vm.arrayProto;
    DefineNative(vm, ap, "push", Push);
    DefineNative(vm, ap, "pop", Pop);
    DefineNative(vm, ap, "shift", Shift);
    DefineNative(vm, ap, "unshift", Unshift);
    DefineNative(vm, ap, "join", Join);
    DefineNative(vm, ap, "toString", ToStringA);
    DefineNative(vm, ap, "reverse", Reverse);
    DefineNative(vm, ap, "concat", Concat);
    DefineNative(vm, ap, "slice", Slice);
    DefineNative(vm, ap, "splice", Splice);
    DefineNative(vm, ap, "sort", Sort);
    DefineNative(vm, ap, "sortOn", SortOn);
    Object* ctor = vm.NewFunction(ArrayFn, ArrayCtor);
    ctor->SetOwn("prototype", Value(ap), true).flags = kDontEnum | kDontDelete;
    ap->SetOwn("constructor", Value(ctor), true).flags = kDontEnum;
    const std::pair<const char*, int> consts[] = {{"CASEINSENSITIVE", 1},
                                                  {"DESCENDING", 2},
                                                  {"UNIQUESORT", 4},
                                                  {"RETURNINDEXEDARRAY", 8},
                                                  {"NUMERIC", 16}};
    for (const auto& [name, v] : consts)
        ctor->SetOwn(name, Value(v), true).flags = kDontEnum | kDontDelete | kReadOnly;
    vm.Global()->SetOwn("Array", Value(ctor), true).flags = kDontEnum;
    vm.arrayCtor = ctor;
}

}  // namespace fw::avm1
