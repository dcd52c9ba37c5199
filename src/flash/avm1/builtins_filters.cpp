// flash.filters: script objects over the display model's filter records, with the reference
// player's defaults, ranges and clone, and the clips' `filters` property that reads and writes
// the list the renderer draws.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "flash/avm1/builtins_class.h"
#include "flash/swf/filters.h"

namespace fw::avm1 {

namespace {

// Gradient filters keep sixteen colours, alphas and ratios of which `count` are in use: the
// rest keep their values for when a longer list is set again.
struct GradientStore {
    // Capacity of the store; LoadGradient keeps only the first sixteen stops of a longer list.
    static constexpr std::size_t kSize = 16;
    std::array<std::uint32_t, kSize> colors{};
    std::array<std::uint8_t, kSize> alphas{};
    std::array<std::uint8_t, kSize> ratios{};
    std::size_t count = 0;
};

// Pairs the filter record the renderer draws with the script's view of its gradient. For gradient
// filters the store is what scripts read, and StoreGradient rebuilds the record's stops from it
// after every list write.
struct FilterData : NativeData {
    swf::Filter filter;
    GradientStore gradient;

    // The gradient of a filter read from a file or a clip.
    void LoadGradient() {
        std::visit(
            [this](const auto& f) {
                // Only the gradient alternatives have stops; for any other filter kind the store
                // is left as it was.
                if constexpr (std::is_base_of_v<swf::GradientFilter, std::decay_t<decltype(f)>>) {
                    // Resetting first leaves the entries past count at zero instead of keeping
                    // values from an earlier filter.
                    gradient = {};
                    gradient.count = std::min(f.stops.size(), GradientStore::kSize);
                    for (std::size_t i = 0; i < gradient.count; ++i) {
                        const swf::Rgba& c = f.stops[i].color;
                        // Packs the channels into one number, e.g. r 0x12, g 0x34, b 0x56 give
                        // 0x123456; alpha is kept apart in alphas.
                        gradient.colors[i] = (c.r << 16) | (c.g << 8) | c.b;
                        gradient.alphas[i] = c.a;
                        gradient.ratios[i] = f.stops[i].ratio;
                    }
                }
            },
            filter);
    }
    // The stops the renderer draws, after a script changed the lists.
    void StoreGradient() {
        std::visit(
            [this](auto& f) {
                if constexpr (std::is_base_of_v<swf::GradientFilter, std::decay_t<decltype(f)>>) {
                    // The stops are rebuilt from the first count entries only; entries past count
                    // stay in the store and are not drawn.
                    f.stops.clear();
                    for (std::size_t i = 0; i < gradient.count; ++i) {
                        const std::uint32_t c = gradient.colors[i];
                        f.stops.push_back(
                            {swf::Rgba{static_cast<std::uint8_t>(c >> 16),
                                       static_cast<std::uint8_t>(c >> 8),
                                       static_cast<std::uint8_t>(c), gradient.alphas[i]},
                             gradient.ratios[i]});
                    }
                }
            },
            filter);
    }
};

// Field numbers index the Writer, Getters and Setters tables, which list their entries in exactly
// this order. A new field needs an entry at the same position in all three tables.
enum Field {
    kDistance,
    kAngle,
    kColor,
    kAlpha,
    kBlurX,
    kBlurY,
    kStrength,
    kQuality,
    kInner,
    kKnockout,
    kHideObject,
    kHighlightColor,
    kHighlightAlpha,
    kShadowColor,
    kShadowAlpha,
    kType,
    kMatrix,
    kMatrixX,
    kMatrixY,
    kDivisor,
    kBias,
    kPreserveAlpha,
    kClamp,
    kColors,
    kAlphas,
    kRatios,
};

// Returned as a double so it can go straight into a script number.
double ColorOf(const swf::Rgba& c) {
    return (c.r << 16) | (c.g << 8) | c.b;
}
void SetColor(swf::Rgba& c, std::uint32_t rgb) {
    c.r = static_cast<std::uint8_t>(rgb >> 16);
    c.g = static_cast<std::uint8_t>(rgb >> 8);
    c.b = static_cast<std::uint8_t>(rgb);
}
// NaN and values at or below 0 give 0. Others are truncated after clamping to 1, so 0.5 gives 127
// and 2 gives 255.
std::uint8_t AlphaByte(double a) {
    if (!(a > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(a, 1.0) * 255);
}
// Angles are stored in radians and converted only when a script reads them.
double Degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

// Every matrix entry goes out as a number, including NaN entries a script wrote.
Value ReadMatrix(Vm& vm, const swf::ColorMatrixFilter& f) {
    std::vector<Value> items;
    for (float v : f.m) items.emplace_back(static_cast<double>(v));
    return Value(vm.NewArray(std::move(items)));
}

template <int F>
Value Read(Vm& vm, const FilterData& data) {
    const swf::Filter& filter = data.filter;
    // Gradient lists come from the store, not from the record's stops; on any non-gradient filter
    // they read as undefined.
    if constexpr (F == kColors || F == kAlphas || F == kRatios) {
        if (!std::holds_alternative<swf::GradientGlowFilter>(filter) &&
            !std::holds_alternative<swf::GradientBevelFilter>(filter))
            return {};
        const GradientStore& g = data.gradient;
        std::vector<Value> items;
        for (std::size_t i = 0; i < g.count; ++i)
            items.emplace_back(F == kColors   ? static_cast<double>(g.colors[i])
                               : F == kAlphas ? g.alphas[i] / 255.0
                                              : static_cast<double>(g.ratios[i]));
        return Value(vm.NewArray(std::move(items)));
    }
    // Each branch survives compilation only when the held filter type has that member, so reading
    // a field the filter lacks, such as distance on a BlurFilter, falls through to undefined.
    return std::visit(
        [&vm](const auto& f) -> Value {
            using T = std::decay_t<decltype(f)>;
            if constexpr (F == kDistance && requires { f.distance; }) return Value(f.distance);
            if constexpr (F == kAngle && requires { f.angle; }) return Value(Degrees(f.angle));
            if constexpr (F == kColor && requires { f.color; }) return Value(ColorOf(f.color));
            if constexpr (F == kAlpha && requires { f.color; }) return Value(f.color.a / 255.0);
            if constexpr (std::is_same_v<T, swf::ConvolutionFilter>) {
                if constexpr (F == kColor) return Value(ColorOf(f.defaultColor));
                if constexpr (F == kAlpha) return Value(f.defaultColor.a / 255.0);
                if constexpr (F == kMatrixX) return Value(f.columns);
                if constexpr (F == kMatrixY) return Value(f.rows);
                if constexpr (F == kDivisor) return Value(static_cast<double>(f.divisor));
                if constexpr (F == kBias) return Value(static_cast<double>(f.bias));
                if constexpr (F == kPreserveAlpha) return Value(f.preserveAlpha);
                if constexpr (F == kClamp) return Value(f.clamp);
                if constexpr (F == kMatrix) {
                    std::vector<Value> items;
                    for (float v : f.matrix) items.emplace_back(static_cast<double>(v));
                    return Value(vm.NewArray(std::move(items)));
                }
            }
            if constexpr (F == kBlurX && requires { f.blurX; }) return Value(f.blurX);
            if constexpr (F == kBlurY && requires { f.blurY; }) return Value(f.blurY);
            if constexpr (F == kStrength && requires { f.strength; }) return Value(f.strength);
            // The script's quality is the record's number of passes.
            if constexpr (F == kQuality && requires { f.passes; }) return Value(f.passes);
            if constexpr (F == kInner && requires { f.inner; }) return Value(f.inner);
            if constexpr (F == kKnockout && requires { f.knockout; }) return Value(f.knockout);
            // hideObject is the inverse of compositeSource.
            if constexpr (F == kHideObject && requires { f.compositeSource; })
                return Value(!f.compositeSource);
            if constexpr (F == kHighlightColor && requires { f.highlightColor; })
                return Value(ColorOf(f.highlightColor));
            if constexpr (F == kHighlightAlpha && requires { f.highlightColor; })
                return Value(f.highlightColor.a / 255.0);
            if constexpr (F == kShadowColor && requires { f.shadowColor; })
                return Value(ColorOf(f.shadowColor));
            if constexpr (F == kShadowAlpha && requires { f.shadowColor; })
                return Value(f.shadowColor.a / 255.0);
            // onTop takes precedence: a filter with onTop set reads "full" whatever inner holds,
            // and otherwise inner picks "inner" or "outer".
            if constexpr (F == kType && (std::is_same_v<T, swf::BevelFilter> ||
                                         std::is_base_of_v<swf::GradientFilter, T>))
                return Value(f.onTop ? "full" : f.inner ? "inner" : "outer");
            if constexpr (F == kMatrix && std::is_same_v<T, swf::ColorMatrixFilter>)
                return ReadMatrix(vm, f);
            return {};
        },
        filter);
}

// A convolution's matrix holds at least columns x rows entries, padded with zeros.
void PadMatrix(swf::ConvolutionFilter& f) {
    // Entries past columns x rows are kept when the size shrinks; growing from 3x3 (9 entries) to
    // 4x3 appends three zeros.
    const auto size = static_cast<std::size_t>(f.columns * f.rows);
    if (f.matrix.size() < size) f.matrix.resize(size, 0.0f);
}

template <int F>
void WriteConvolution(Vm& vm, swf::ConvolutionFilter& f, const Value& v, double d, bool b) {
    if constexpr (F == kColor) SetColor(f.defaultColor, ToUint32(d));
    if constexpr (F == kAlpha) f.defaultColor.a = AlphaByte(d);
    if constexpr (F == kMatrixX || F == kMatrixY) {
        (F == kMatrixX ? f.columns : f.rows) = std::clamp(ToInt32(d), 0, 15);
        PadMatrix(f);
    }
    if constexpr (F == kDivisor) f.divisor = static_cast<float>(d);
    if constexpr (F == kBias) f.bias = static_cast<float>(d);
    if constexpr (F == kPreserveAlpha) f.preserveAlpha = b;
    if constexpr (F == kClamp) f.clamp = b;
    if constexpr (F == kMatrix) {
        // anything with a length gives that many entries (a string's are NaN)
        const double n = v.IsNullish() ? 0 : vm.ToNumber(vm.GetMember(v, "length"));
        const std::size_t count =
            n > 0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(kMaxArrayLength))) : 0;
        f.matrix.clear();
        for (std::size_t i = 0; i < count; ++i)
            f.matrix.push_back(static_cast<float>(vm.ToNumber(vm.GetMember(v, std::to_string(i)))));
        PadMatrix(f);
    }
}

// colors sets how many entries are in use; ratios can only shorten that; alphas fill the
// entries they do not reach with 1.
template <int F>
void WriteGradient(Vm& vm, FilterData& data, const Value& v) {
    // A nullish value leaves every list and the drawn stops unchanged.
    if (v.IsNullish()) return;
    GradientStore& g = data.gradient;
    const double n = vm.ToNumber(vm.GetMember(v, "length"));
    const std::size_t length =
        n > 0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(kMaxArrayLength))) : 0;
    auto item = [&](std::size_t i) { return vm.ToNumber(vm.GetMember(v, std::to_string(i))); };
    if constexpr (F == kColors) {
        // Colors sets the count, at most sixteen: a 20-colour list keeps its first 16.
        g.count = std::min(length, GradientStore::kSize);
        for (std::size_t i = 0; i < g.count; ++i) g.colors[i] = ToUint32(item(i)) & 0xffffff;
    } else if constexpr (F == kAlphas) {
        for (std::size_t i = 0; i < g.count; ++i) {
            // Entries past the list's length become 1. Unlike AlphaByte this rounds: with count 3
            // and alphas [0.5], the stored bytes are 128 (from 127.5), 255 and 255.
            const double a = i < length ? item(i) : 1.0;
            g.alphas[i] = static_cast<std::uint8_t>(
                std::lround((std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 0.0) * 255));
        }
    } else {
        // Ratios can only lower the count: with count 4 and a two-entry ratios list, count drops
        // to 2, and a longer list leaves it at 4.
        g.count = std::min(length, g.count);
        for (std::size_t i = 0; i < g.count; ++i)
            g.ratios[i] = static_cast<std::uint8_t>(std::clamp(ToInt32(item(i)), 0, 255));
    }
    // The drawn stops are rebuilt after every one of the three list writes.
    data.StoreGradient();
}

template <int F>
void Write(Vm& vm, FilterData& data, const Value& v) {
    swf::Filter& filter = data.filter;
    // On filters without gradient lists these fields are ignored without any conversion.
    if constexpr (F == kColors || F == kAlphas || F == kRatios) {
        if (std::holds_alternative<swf::GradientGlowFilter>(filter) ||
            std::holds_alternative<swf::GradientBevelFilter>(filter))
            WriteGradient<F>(vm, data, v);
        return;
    }
    // the conversions run even for fields a filter lacks, as the reference player's do
    constexpr bool kFlag =
        F == kInner || F == kKnockout || F == kHideObject || F == kPreserveAlpha || F == kClamp;
    // d is 0 for the fields converted elsewhere: type is read through ToString and the matrices
    // element by element.
    const double d =
        F == kType || F == kMatrix || F == kColors || F == kAlphas || F == kRatios || kFlag
            ? 0
            : vm.ToNumber(v);
    const bool b = kFlag ? vm.ToBoolean(v) : false;
    std::visit(
        [&](auto& f) {
            using T = std::decay_t<decltype(f)>;
            // Ranges use this cleaned value, while colours and ToInt32 fields still get the raw d.
            const double finite = std::isfinite(d) ? d : 0;
            if constexpr (F == kDistance && requires { f.distance; }) f.distance = finite;
            if constexpr (F == kAngle && requires { f.angle; })
                f.angle = std::fmod(finite, 360.0) * std::numbers::pi / 180;
            if constexpr (F == kColor && requires { f.color; }) SetColor(f.color, ToUint32(d));
            if constexpr (F == kAlpha && requires { f.color; }) f.color.a = AlphaByte(d);
            // Blur, like strength below, is clamped to 0..255 after NaN and infinities have become
            // 0.
            if constexpr (F == kBlurX && requires { f.blurX; })
                f.blurX = std::clamp(finite, 0.0, 255.0);
            if constexpr (F == kBlurY && requires { f.blurY; })
                f.blurY = std::clamp(finite, 0.0, 255.0);
            if constexpr (F == kStrength && requires { f.strength; })
                f.strength = std::clamp(finite, 0.0, 255.0);
            // Quality is truncated by ToInt32 and clamped to 0..15 passes.
            if constexpr (F == kQuality && requires { f.passes; })
                f.passes = std::clamp(ToInt32(d), 0, 15);
            if constexpr (F == kInner && requires { f.inner; }) f.inner = b;
            if constexpr (F == kKnockout && requires { f.knockout; }) f.knockout = b;
            if constexpr (F == kHideObject && requires { f.compositeSource; })
                f.compositeSource = !b;
            if constexpr (F == kHighlightColor && requires { f.highlightColor; })
                SetColor(f.highlightColor, ToUint32(d));
            if constexpr (F == kHighlightAlpha && requires { f.highlightColor; })
                f.highlightColor.a = AlphaByte(d);
            if constexpr (F == kShadowColor && requires { f.shadowColor; })
                SetColor(f.shadowColor, ToUint32(d));
            if constexpr (F == kShadowAlpha && requires { f.shadowColor; })
                f.shadowColor.a = AlphaByte(d);
            if constexpr (F == kType && (std::is_same_v<T, swf::BevelFilter> ||
                                         std::is_base_of_v<swf::GradientFilter, T>)) {
                // anything but "inner" and "outer" means full
                const std::string type = vm.ToString(v);
                f.inner = type == "inner";
                // "inner" sets inner and clears onTop; "outer" clears both; "full" or any other
                // string sets onTop and clears inner.
                f.onTop = !f.inner && type != "outer";
            }
            // Convolution fields are handed on with both the converted number and the flag, so its
            // colour and alpha write defaultColor.
            if constexpr (std::is_same_v<T, swf::ConvolutionFilter>)
                WriteConvolution<F>(vm, f, v, d, b);
            if constexpr (F == kMatrix && std::is_same_v<T, swf::ColorMatrixFilter>) {
                // missing entries are NaN; something other than an array makes them all NaN
                if (v.IsNullish()) return;
                Object* a = v.AsObject();
                // Only a real array's elements are read: a five-element array fills five entries
                // and leaves fifteen as NaN.
                const std::size_t n = a && a->kind == Kind::Array ? a->elements.size() : 0;
                // The colour matrix always gets exactly twenty entries, whatever the array's
                // length.
                for (std::size_t i = 0; i < 20; ++i)
                    f.m[i] = i < n ? static_cast<float>(vm.ToNumber(a->elements[i]))
                                   : std::numeric_limits<float>::quiet_NaN();
            }
        },
        filter);
}

template <int F>
Value Getter(Vm& vm, const Value& self, std::vector<Value>&) {
    // A filter object without FilterData, such as a bare BitmapFilter, reads undefined for every
    // field.
    FilterData* d = DataOf<FilterData>(self);
    return d ? Read<F>(vm, *d) : Value();
}

template <int F>
Value Setter(Vm& vm, const Value& self, std::vector<Value>& args) {
    FilterData* d = DataOf<FilterData>(self);
    if (d) Write<F>(vm, *d, Arg(args, 0));
    return {};
}

using WriteFn = void (*)(Vm&, FilterData&, const Value&);

// fields maps accessor names to Field numbers in constructor argument order; listed gives the
// for..in order that InstallFilters uses to install the accessors.
struct ClassInfo {
    const char* name;
    std::vector<std::pair<const char*, int>> fields;  // constructor order
    std::vector<const char*> listed;                  // the order for..in lists them
};

// The classes in the order of their filter ids in files.
const std::vector<ClassInfo>& Classes() {
    // The position of each entry must equal the swf::Filter alternative index, because GetFilters
    // looks up Classes()[f.index()] and FilterCtor<Index> builds DefaultFilter(Index).
    static const std::vector<ClassInfo> classes = {
        {"DropShadowFilter",
         {{"distance", kDistance},
          {"angle", kAngle},
          {"color", kColor},
          {"alpha", kAlpha},
          {"blurX", kBlurX},
          {"blurY", kBlurY},
          {"strength", kStrength},
          {"quality", kQuality},
          {"inner", kInner},
          {"knockout", kKnockout},
          {"hideObject", kHideObject}},
         {"distance", "angle", "color", "alpha", "quality", "inner", "knockout", "blurX", "blurY",
          "strength", "hideObject"}},
        {"BlurFilter",
         {{"blurX", kBlurX}, {"blurY", kBlurY}, {"quality", kQuality}},
         {"blurX", "blurY", "quality"}},
        {"GlowFilter",
         {{"color", kColor},
          {"alpha", kAlpha},
          {"blurX", kBlurX},
          {"blurY", kBlurY},
          {"strength", kStrength},
          {"quality", kQuality},
          {"inner", kInner},
          {"knockout", kKnockout}},
         {"color", "alpha", "quality", "inner", "knockout", "blurX", "blurY", "strength"}},
        {"BevelFilter",
         {{"distance", kDistance},
          {"angle", kAngle},
          {"highlightColor", kHighlightColor},
          {"highlightAlpha", kHighlightAlpha},
          {"shadowColor", kShadowColor},
          {"shadowAlpha", kShadowAlpha},
          {"blurX", kBlurX},
          {"blurY", kBlurY},
          {"strength", kStrength},
          {"quality", kQuality},
          {"type", kType},
          {"knockout", kKnockout}},
         {"distance", "angle", "highlightColor", "highlightAlpha", "shadowColor", "shadowAlpha",
          "quality", "strength", "knockout", "blurX", "blurY", "type"}},
        {"GradientGlowFilter",
         {{"distance", kDistance},
          {"angle", kAngle},
          {"colors", kColors},
          {"alphas", kAlphas},
          {"ratios", kRatios},
          {"blurX", kBlurX},
          {"blurY", kBlurY},
          {"strength", kStrength},
          {"quality", kQuality},
          {"type", kType},
          {"knockout", kKnockout}},
         {"distance", "angle", "colors", "alphas", "ratios", "blurX", "blurY", "quality",
          "strength", "knockout", "type"}},
        {"ConvolutionFilter",
         {{"matrixX", kMatrixX},
          {"matrixY", kMatrixY},
          {"matrix", kMatrix},
          {"divisor", kDivisor},
          {"bias", kBias},
          {"preserveAlpha", kPreserveAlpha},
          {"clamp", kClamp},
          {"color", kColor},
          {"alpha", kAlpha}},
         {"matrixX", "matrixY", "matrix", "divisor", "bias", "preserveAlpha", "clamp", "color",
          "alpha"}},
        {"ColorMatrixFilter", {{"matrix", kMatrix}}, {"matrix"}},
        {"GradientBevelFilter",
         {{"distance", kDistance},
          {"angle", kAngle},
          {"colors", kColors},
          {"alphas", kAlphas},
          {"ratios", kRatios},
          {"blurX", kBlurX},
          {"blurY", kBlurY},
          {"strength", kStrength},
          {"quality", kQuality},
          {"type", kType},
          {"knockout", kKnockout}},
         {"distance", "angle", "colors", "alphas", "ratios", "blurX", "blurY", "quality",
          "strength", "knockout", "type"}},
    };
    return classes;
}

// Indexed directly by Field number, so the entries must follow the enum's order.
WriteFn Writer(int field) {
    static const WriteFn writers[] = {
        Write<kDistance>,       Write<kAngle>,         Write<kColor>,       Write<kAlpha>,
        Write<kBlurX>,          Write<kBlurY>,         Write<kStrength>,    Write<kQuality>,
        Write<kInner>,          Write<kKnockout>,      Write<kHideObject>,  Write<kHighlightColor>,
        Write<kHighlightAlpha>, Write<kShadowColor>,   Write<kShadowAlpha>, Write<kType>,
        Write<kMatrix>,         Write<kMatrixX>,       Write<kMatrixY>,     Write<kDivisor>,
        Write<kBias>,           Write<kPreserveAlpha>, Write<kClamp>,       Write<kColors>,
        Write<kAlphas>,         Write<kRatios>,
    };
    // No range check: field must be a valid Field number.
    return writers[field];
}

// A script's filter starts at 45 degrees as the player's constant holds them in radians, to nine
// places: it reads back as 44.9999999772279.
constexpr double kDefaultAngle = 0.785398163;

// Index follows Classes(). Index 6 (ColorMatrixFilter) takes the default branch; blur, glow and
// convolution keep their type defaults, and every filter with an angle starts at kDefaultAngle.
swf::Filter DefaultFilter(std::size_t index) {
    switch (index) {
    case 0: {
        swf::DropShadowFilter f;
        f.angle = kDefaultAngle;
        return f;
    }
    case 1:
        return swf::BlurFilter{};
    case 2:
        return swf::GlowFilter{};
    case 3: {
        swf::BevelFilter f;
        f.angle = kDefaultAngle;
        return f;
    }
    case 4: {
        swf::GradientGlowFilter f;
        f.angle = kDefaultAngle;
        return f;
    }
    case 5:
        return swf::ConvolutionFilter{};
    case 7: {
        swf::GradientBevelFilter f;
        f.angle = kDefaultAngle;
        return f;
    }
    default:
        return swf::ColorMatrixFilter{};
    }
}

// The constructor sets the filter up once; called again (a subclass calling super twice) it
// still converts its arguments but keeps the first values.
template <std::size_t Index>
Value FilterCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return {};
    const ClassInfo& info = Classes()[Index];
    // Fresh when the object has no native data yet or holds data of another type.
    const bool fresh = !o->data || !dynamic_cast<FilterData*>(o->data.get());
    auto data = std::make_shared<FilterData>();
    data->filter = DefaultFilter(Index);
    // Arguments past the class's field count are ignored: new BlurFilter(4, 4, 2, 9) drops the 9.
    for (std::size_t i = 0; i < args.size() && i < info.fields.size(); ++i)
        Writer(info.fields[i].second)(vm, *data, args[i]);
    if (fresh) o->data = data;
    return {};
}

// The base class attaches no state, so a plain BitmapFilter reads undefined for every field and
// its clone returns undefined.
Value BaseCtor(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

// The gradient store is copied as well, so entries past count carry over into the copy.
Value Clone(Vm& vm, const Value& self, std::vector<Value>&) {
    FilterData* d = DataOf<FilterData>(self);
    if (!d) return {};
    Object* copy = vm.New(Kind::Plain, self.AsObject()->proto);
    auto data = std::make_shared<FilterData>();
    data->filter = d->filter;
    data->gradient = d->gradient;
    copy->data = data;
    return Value(copy);
}

NativeFn Getters(int field) {
    static const NativeFn getters[] = {
        Getter<kDistance>,       Getter<kAngle>,       Getter<kColor>,
        Getter<kAlpha>,          Getter<kBlurX>,       Getter<kBlurY>,
        Getter<kStrength>,       Getter<kQuality>,     Getter<kInner>,
        Getter<kKnockout>,       Getter<kHideObject>,  Getter<kHighlightColor>,
        Getter<kHighlightAlpha>, Getter<kShadowColor>, Getter<kShadowAlpha>,
        Getter<kType>,           Getter<kMatrix>,      Getter<kMatrixX>,
        Getter<kMatrixY>,        Getter<kDivisor>,     Getter<kBias>,
        Getter<kPreserveAlpha>,  Getter<kClamp>,       Getter<kColors>,
        Getter<kAlphas>,         Getter<kRatios>,
    };
    return getters[field];
}

NativeFn Setters(int field) {
    static const NativeFn setters[] = {
        Setter<kDistance>,       Setter<kAngle>,       Setter<kColor>,
        Setter<kAlpha>,          Setter<kBlurX>,       Setter<kBlurY>,
        Setter<kStrength>,       Setter<kQuality>,     Setter<kInner>,
        Setter<kKnockout>,       Setter<kHideObject>,  Setter<kHighlightColor>,
        Setter<kHighlightAlpha>, Setter<kShadowColor>, Setter<kShadowAlpha>,
        Setter<kType>,           Setter<kMatrix>,      Setter<kMatrixX>,
        Setter<kMatrixY>,        Setter<kDivisor>,     Setter<kBias>,
        Setter<kPreserveAlpha>,  Setter<kClamp>,       Setter<kColors>,
        Setter<kAlphas>,         Setter<kRatios>,
    };
    return setters[field];
}

// Expands to FilterCtor<0> through FilterCtor<N-1>, one constructor per class index.
template <std::size_t... I>
constexpr std::array<NativeFn, sizeof...(I)> Ctors(std::index_sequence<I...>) {
    return {FilterCtor<I>...};
}

// ---- the clips' filters property ----

ClipId ThisClip(Vm& vm, const Value& self) {
    // 0 stands for "no clip": non-clip values and clips the host no longer keeps alive are both
    // rejected.
    Object* o = self.AsObject();
    if (!o || o->kind != Kind::Clip || !vm.GetHost().Alive(o->clip)) return 0;
    return o->clip;
}

Value GetFilters(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = ThisClip(vm, self);
    if (!c) return {};
    std::vector<Value> items;
    // Each read builds new objects from copies of the clip's records, so changing a returned
    // filter does not change the clip until the list is assigned back to filters.
    for (const swf::Filter& f : vm.GetHost().Filters(c)) {
        const ClassInfo& info = Classes()[f.index()];
        Object* ctor = info.name ? FlashClass(vm, "filters", info.name) : nullptr;
        if (!ctor) continue;
        Object* o = vm.New(Kind::Plain, vm.GetMember(Value(ctor), "prototype").AsObject());
        auto data = std::make_shared<FilterData>();
        data->filter = f;
        // Fills the script's gradient view from the record's stops.
        data->LoadGradient();
        o->data = data;
        items.emplace_back(o);
    }
    return Value(vm.NewArray(std::move(items)));
}

Value SetFilters(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ThisClip(vm, self);
    if (!c) return {};
    swf::FilterList list;
    Object* a = Arg(args, 0).AsObject();
    // A non-array argument clears the clip's filters, and elements without filter state are
    // skipped: [blur, 5, glow] sets two filters.
    if (a && a->kind == Kind::Array)
        for (const Value& v : a->elements)
            if (FilterData* d = DataOf<FilterData>(v)) list.push_back(d->filter);
    vm.GetHost().SetFilters(c, std::move(list));
    return {};
}

}  // namespace

void InstallFilters(Vm& vm) {
    Object* pkg = FlashPackage(vm, "filters");
    const ClassParts base = DefineClass(vm, pkg, "BitmapFilter", BaseCtor);
    DefineNative(vm, base.proto, "clone", Clone);
    base.proto->FindOwn("clone", true)->flags = 0;
    // Eight constructors, one per entry of Classes(); the ctors[i] lookup below relies on that
    // count.
    static constexpr auto ctors = Ctors(std::make_index_sequence<8>{});
    const auto& classes = Classes();
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const ClassInfo& info = classes[i];
        if (!info.name) continue;
        const ClassParts c = DefineClass(vm, pkg, info.name, ctors[i], base.proto);
        // created newest first: for..in lists them in reverse
        for (auto it = info.listed.rbegin(); it != info.listed.rend(); ++it)
            for (const auto& [name, field] : info.fields)
                if (std::string_view(name) == *it)
                    DefineAccessor(vm, c.proto, name, Getters(field), Setters(field), 0);
    }
    // The displacement filter shares the BitmapFilter prototype.
    InstallDisplacementFilter(vm, base.proto);
    // Installs filters on the shared clip prototype, so every clip reads and writes its host-side
    // filter list through it.
    DefineAccessor(vm, vm.clipProto, "filters", GetFilters, SetFilters);
}

}  // namespace fw::avm1
