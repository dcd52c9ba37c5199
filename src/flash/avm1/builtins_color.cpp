// Color: the Flash 5 way of tinting a clip, over the same colour transform that
// flash.geom.Transform edits. The target is looked up again at every call, so a path names
// whichever clip is there now.
#include <cmath>

#include "flash/avm1/builtins_class.h"
#include "flash/avm1/gc.h"

namespace fw::avm1 {

namespace {

struct ColorData : NativeData {
    // Kept exactly as passed to the constructor. Tracing it keeps a clip object held here alive
    // for the collector.
    Value target;  // a clip object or a target path
    void Trace(Tracer& t) const override { t.Mark(target); }
};

ClipId ColorTarget(Vm& vm, const Value& self) {
    // Found again on every call. A clip object must still be alive, and a string is resolved from
    // the root. Any other target gives 0, so the methods do nothing.
    ColorData* d = DataOf<ColorData>(self);
    if (!d) return 0;
    const Value& target = d->target;
    Object* o = target.AsObject();
    if (o && o->kind == Kind::Clip) return vm.GetHost().Alive(o->clip) ? o->clip : 0;
    if (target.IsString()) return vm.ResolveTarget(vm.GetHost().Root(), target.AsString());
    return 0;
}

Value ColorCtor(Vm&, const Value& self, std::vector<Value>& args) {
    // When self is not an object, nothing is stored, and later calls find no ColorData and do
    // nothing.
    if (Object* o = self.AsObject()) {
        auto d = std::make_shared<ColorData>();
        d->target = Arg(args, 0);
        o->data = d;
    }
    return {};
}

Value SetRgb(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ColorTarget(vm, self);
    if (!c || args.empty()) return {};
    // ToUint32 wraps the number. For example, 0xFF8000 sets red, green and blue offsets of 255,
    // 128 and 0 and zeroes the three multipliers. The alpha multiplier and offset stay as they
    // were.
    const std::uint32_t rgb = ToUint32(vm.ToNumber(args[0]));
    std::array<double, 8> v = vm.GetHost().LocalColor(c);
    v[0] = v[1] = v[2] = 0;
    v[4] = (rgb >> 16) & 0xff;
    v[5] = (rgb >> 8) & 0xff;
    v[6] = rgb & 0xff;
    vm.GetHost().SetLocalColor(c, v);
    return {};
}

Value GetRgb(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = ColorTarget(vm, self);
    if (!c) return {};
    const std::array<double, 8> v = vm.GetHost().LocalColor(c);
    // Keeps the low 8 bits of each offset's integer value, so an offset of 300 reads back as 44
    // and -1 reads back as 255.
    const auto byte = [](double d) { return static_cast<std::uint32_t>(ToInt32(d)) & 0xff; };
    return Value(static_cast<double>((byte(v[4]) << 16) | (byte(v[5]) << 8) | byte(v[6])));
}

// getTransform/setTransform speak in percentages (ra, ga, ba, aa) and offsets (rb, gb, bb, ab).
constexpr const char* kMultNames[] = {"ra", "ga", "ba", "aa"};
constexpr const char* kAddNames[] = {"rb", "gb", "bb", "ab"};

Value GetTransform(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = ColorTarget(vm, self);
    if (!c) return {};
    const std::array<double, 8> v = vm.GetHost().LocalColor(c);
    Object* t = vm.NewPlain();
    for (int i = 0; i < 4; ++i) {
        // Multipliers come out as percentages, so 1 becomes 100. Offsets are copied unchanged.
        t->SetOwn(kMultNames[i], Value(v[i] * 100), true);
        t->SetOwn(kAddNames[i], Value(v[4 + i]), true);
    }
    return Value(t);
}

Value SetTransform(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ColorTarget(vm, self);
    const Value t = Arg(args, 0);
    if (!c || !t.IsObject()) return {};
    std::array<double, 8> v = vm.GetHost().LocalColor(c);
    for (int i = 0; i < 4; ++i) {
        // Only properties that are present replace values, and the rest keep the clip's current
        // transform. For example, `{ra: 50}` halves red and leaves everything else as it was.
        if (vm.HasProperty(t.AsObject(), kMultNames[i]))
            v[i] = vm.ToNumber(vm.GetMember(t, kMultNames[i])) / 100;
        if (vm.HasProperty(t.AsObject(), kAddNames[i]))
            v[4 + i] = vm.ToNumber(vm.GetMember(t, kAddNames[i]));
    }
    vm.GetHost().SetLocalColor(c, v);
    return {};
}

}  // namespace

void InstallColor(Vm& vm) {
    const ClassParts c = DefineClass(vm, vm.Global(), "Color", ColorCtor);
    DefineNative(vm, c.proto, "setRGB", SetRgb);
    DefineNative(vm, c.proto, "getRGB", GetRgb);
    DefineNative(vm, c.proto, "setTransform", SetTransform);
    DefineNative(vm, c.proto, "getTransform", GetTransform);
}

}  // namespace fw::avm1
