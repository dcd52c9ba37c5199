// flash.filters.DisplacementMapFilter for scripts: its settings as the reference keeps them
// (whole-number map point and components, scales within +-65535, the four modes). The renderer
// has no displacement, so a clip given one draws without it.
#include <algorithm>
#include <cmath>

#include "flash/avm1/builtins_class.h"
#include "flash/avm1/gc.h"

namespace fw::avm1 {

namespace {

// Per-object native state behind the filter's accessors; a filter built with no arguments reads
// back these defaults, with mode "wrap" and alpha 0. Trace marks mapBitmap so the collector keeps
// the bitmap alive while the filter refers to it.
struct DisplacementData : NativeData {
    Value mapBitmap;
    std::int32_t pointX = 0, pointY = 0;
    std::int32_t componentX = 0, componentY = 0;
    double scaleX = 0, scaleY = 0;
    std::string mode = "wrap";
    std::uint32_t color = 0;
    std::uint8_t alpha = 0;
    void Trace(Tracer& t) const override { t.Mark(mapBitmap); }
};

// Callers treat a null result as "no displacement state": the getter then gives undefined, the
// setter does nothing and clone returns undefined.
DisplacementData* Of(const Value& self) {
    return DataOf<DisplacementData>(self);
}

// Matches the constructor's argument order, because Ctor writes argument i to field i; kAlpha is
// last and also bounds that loop at nine arguments.
enum Field {
    kMapBitmap,
    kMapPoint,
    kComponentX,
    kComponentY,
    kScaleX,
    kScaleY,
    kMode,
    kColor,
    kAlpha
};

// Converts one script value into its stored form. A value of the wrong kind either falls back to a
// default (a non-point map point becomes the origin) or is dropped (a non-bitmap leaves mapBitmap
// as it was).
void Write(Vm& vm, DisplacementData& d, int field, const Value& v) {
    switch (field) {
    case kMapBitmap:
        // only a bitmap is taken
        if (Object* ctor = FlashClass(vm, "display", "BitmapData"); ctor && vm.InstanceOf(v, ctor))
            d.mapBitmap = v;
        break;
    case kMapPoint: {
        // an object with both coordinates; anything else is the origin
        Object* o = v.AsObject();
        // Both members must exist; {x: 3.7, y: -2} stores 3 and -2 after ToInt32 truncation, while
        // {x: 5} stores 0 and 0.
        const bool point = o && vm.HasProperty(o, "x") && vm.HasProperty(o, "y");
        d.pointX = point ? ToInt32(vm.ToNumber(vm.GetMember(v, "x"))) : 0;
        d.pointY = point ? ToInt32(vm.ToNumber(vm.GetMember(v, "y"))) : 0;
        break;
    }
    case kComponentX:
        d.componentX = ToInt32(vm.ToNumber(v));
        break;
    case kComponentY:
        d.componentY = ToInt32(vm.ToNumber(v));
        break;
    case kScaleX:
    case kScaleY: {
        // NaN and infinities store 0; finite values are clamped, so 70000 stores 65535 and -1e6
        // stores -65535.
        const double n = vm.ToNumber(v);
        (field == kScaleX ? d.scaleX : d.scaleY) =
            std::isfinite(n) ? std::clamp(n, -65535.0, 65535.0) : 0;
        break;
    }
    case kMode: {
        const std::string m = vm.ToString(v);
        // Any other string, including "CLAMP" in capitals or an empty string, stores "wrap".
        d.mode = m == "clamp" || m == "ignore" || m == "color" ? m : "wrap";
        break;
    }
    case kColor:
        // Only the low 24 bits are kept: 0x12345678 reads back as 0x345678.
        d.color = ToUint32(vm.ToNumber(v)) & 0xffffff;
        break;
    case kAlpha: {
        const double a = vm.ToNumber(v);
        // Alpha is held as a byte and truncated: 0.5 stores 127 and reads back as 127/255, about
        // 0.498. NaN and values at or below 0 store 0; anything above 1 stores 255.
        d.alpha = a > 0 ? static_cast<std::uint8_t>(std::min(a, 1.0) * 255) : 0;
        break;
    }
    default:
        break;
    }
}

// mapPoint builds a new Point on each read, so changing the returned point leaves the filter alone
// until it is assigned back.
Value Read(Vm& vm, const DisplacementData& d, int field) {
    switch (field) {
    case kMapBitmap:
        return d.mapBitmap;
    case kMapPoint:
        return NewFlashObject(
            vm, "geom", "Point",
            {Value(static_cast<double>(d.pointX)), Value(static_cast<double>(d.pointY))});
    case kComponentX:
        return Value(static_cast<double>(d.componentX));
    case kComponentY:
        return Value(static_cast<double>(d.componentY));
    case kScaleX:
        return Value(d.scaleX);
    case kScaleY:
        return Value(d.scaleY);
    case kMode:
        return Value(d.mode);
    case kColor:
        return Value(static_cast<double>(d.color));
    case kAlpha:
        return Value(d.alpha / 255.0);
    default:
        return {};
    }
}

template <int F>
Value Get(Vm& vm, const Value& self, std::vector<Value>&) {
    const DisplacementData* d = Of(self);
    return d ? Read(vm, *d, F) : Value();
}

// Installed once per field as a native setter; only the first argument is used.
template <int F>
Value Set(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (DisplacementData* d = Of(self)) Write(vm, *d, F, Arg(args, 0));
    return {};
}

// Converts up to nine arguments in order into fresh state and ignores any extras. The state is
// attached only when Of finds none, so calling the constructor again on the same object still runs
// the conversions but keeps the first values.
Value Ctor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return {};
    auto d = std::make_shared<DisplacementData>();
    for (std::size_t i = 0; i < args.size() && i <= kAlpha; ++i)
        Write(vm, *d, static_cast<int>(i), args[i]);
    if (!Of(self)) o->data = d;
    return {};
}

// The copy takes the original's prototype and its own copy-constructed state, so later writes to
// either object do not reach the other.
Value Clone(Vm& vm, const Value& self, std::vector<Value>&) {
    const DisplacementData* d = Of(self);
    if (!d) return {};
    Object* copy = vm.New(Kind::Plain, self.AsObject()->proto);
    copy->data = std::make_shared<DisplacementData>(*d);
    return Value(copy);
}

}  // namespace

void InstallDisplacementFilter(Vm& vm, Object* filterProto) {
    const ClassParts c =
        DefineClass(vm, FlashPackage(vm, "filters"), "DisplacementMapFilter", Ctor, filterProto);
    DefineNative(vm, c.proto, "clone", Clone);
    // Clears the flags DefineNative set on clone, the same flags value the accessors below are
    // given.
    c.proto->FindOwn("clone", true)->flags = 0;
    // created newest first: for..in lists them in reverse
    const std::pair<const char*, std::pair<NativeFn, NativeFn>> fields[] = {
        {"alpha", {Get<kAlpha>, Set<kAlpha>}},
        {"color", {Get<kColor>, Set<kColor>}},
        {"mode", {Get<kMode>, Set<kMode>}},
        {"scaleY", {Get<kScaleY>, Set<kScaleY>}},
        {"scaleX", {Get<kScaleX>, Set<kScaleX>}},
        {"componentY", {Get<kComponentY>, Set<kComponentY>}},
        {"componentX", {Get<kComponentX>, Set<kComponentX>}},
        {"mapPoint", {Get<kMapPoint>, Set<kMapPoint>}},
        {"mapBitmap", {Get<kMapBitmap>, Set<kMapBitmap>}},
    };
    // All nine accessors go on the class prototype with flags 0, in the table's order.
    for (const auto& [name, fns] : fields)
        DefineAccessor(vm, c.proto, name, fns.first, fns.second, 0);
}

}  // namespace fw::avm1
