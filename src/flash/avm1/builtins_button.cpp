// Button: script objects of button instances, their display properties and tab order, and the
// focus rectangle (_focusrect) of every kind of display object.
#include <climits>
#include <cmath>

#include "flash/avm1/builtins_class.h"
#include "flash/avm1/player_settings.h"

namespace fw::avm1 {

namespace {

// Offset between host depths and script depths. getDepth reports the host depth minus this, so a
// host depth of 16384 reads as 0 and 16383 reads as -1.
constexpr int kDepthBase = 16384;

// Native state that Vm::ButtonObject attaches to a button's script object. id is the host's id for
// the button, and 0 means none.
struct ButtonData : NativeData {
    ClipId id = 0;
};

// Returns null for a null object and for an object whose native data is missing or of another
// type, so callers test a single pointer.
ButtonData* DataOfButton(Object* o) {
    return o ? dynamic_cast<ButtonData*>(o->data.get()) : nullptr;
}

// The id of the clip, button or text field `self` stands for, or 0.
ClipId DisplayIdOf(Vm& vm, const Value& self) {
    Object* o = self.AsObject();
    if (!o) return 0;
    // A clip object that is no longer alive gives 0 at once. It does not fall through to the
    // button and text-field checks.
    if (o->kind == Kind::Clip) return vm.GetHost().Alive(o->clip) ? o->clip : 0;
    if (ClipId b = ButtonId(vm, self)) return b;
    return TextFieldId(self);
}

// Does nothing. An object made by `new Button()` gets no ButtonData, so ButtonId gives 0 for it,
// and getDepth and tabIndex treat it as no button.
Value ConstructButton(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

Value GetButtonDepth(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId b = ButtonId(vm, self);
    if (!b) return {};
    // For example, a button at host depth 16385 returns 1.
    return Value(vm.GetHost().Depth(b) - kDepthBase);
}

// Tab order of clips and buttons: a whole number, or undefined when unset. Values that do not
// fit the player's integer become its lowest one.
Value GetTabIndex(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId id = DisplayIdOf(vm, self);
    // Undefined comes back both for a self that is no display object and for one whose tab index
    // was never set or was cleared.
    const auto index = id ? vm.GetHost().TabIndex(id) : std::nullopt;
    return index ? Value(static_cast<double>(*index)) : Value();
}

Value SetTabIndex(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId id = DisplayIdOf(vm, self);
    if (!id) return {};
    const Value v = Arg(args, 0);
    // Null or undefined clears the index, so the getter reads undefined again.
    if (v.IsNullish()) {
        vm.GetHost().SetTabIndex(id, std::nullopt);
        return {};
    }
    // only numbers and booleans count; anything else is the lowest place
    const double d = v.IsNumber() || v.IsBool() ? std::trunc(vm.ToNumber(v)) : NAN;
    // Truncation comes before the range test. So 3.7 stores 3, true stores 1, and 1e10 is out of
    // range and stores INT_MIN. NaN fails both comparisons, so it also lands on INT_MIN.
    const bool fits = d >= static_cast<double>(INT_MIN) && d <= static_cast<double>(INT_MAX);
    vm.GetHost().SetTabIndex(id, fits ? static_cast<std::int32_t>(d) : INT_MIN);
    return {};
}

}  // namespace

// Gives the id only while the host still reports it as a button. Once it does not, the object
// reads as no button and every accessor here gives up.
ClipId ButtonId(Vm& vm, const Value& v) {
    ButtonData* b = DataOfButton(v.AsObject());
    return b && b->id && vm.GetHost().IsButton(b->id) ? b->id : 0;
}

// Caches one object per id in clips_, so repeated calls return the same object and script
// properties set on it persist. Its prototype is read from the current global Button when the
// object is first made.
Object* Vm::ButtonObject(ClipId id) {
    if (!id || !host_.IsButton(id)) return nullptr;
    auto it = clips_.find(id);
    if (it != clips_.end()) return it->second;
    Value ctor = GetMember(Value(global_), "Button");
    Object* o = New(Kind::Plain, GetMember(ctor, "prototype").AsObject());
    auto data = std::make_shared<ButtonData>();
    data->id = id;
    o->data = std::move(data);
    clips_[id] = o;
    return o;
}

Value Vm::DisplayValue(ClipId id) {
    // Walks up the parents. A live clip gives its clip object, a text field gives its object, and
    // a button in a movie of version 6 or later gives its button object. A version 5 button
    // resolves to the nearest such ancestor instead. The guard stops the walk after 1000 steps,
    // and an id of 0 or an id that is none of these gives undefined.
    for (int guard = 0; id && guard < 1000; ++guard) {
        if (host_.Alive(id)) return Value(ClipObject(id));
        if (Object* field = TextFieldObject(id)) return Value(field);
        if (!host_.IsButton(id)) return {};
        // buttons of SWF 5 movies have no object of their own
        if (host_.ClipVersion(id) >= 6) return Value(ButtonObject(id));
        id = host_.Parent(id);
    }
    return {};
}

Value FocusRectOf(Vm& vm, ClipId id) {
    // Up to version 5 the global setting comes back as the number 1 or 0. From version 6, ids with
    // a non-negative LevelOf read the global boolean, and other objects read their own setting, or
    // null when none is set.
    if (vm.Version() <= 5) return Value(vm.settings.focusRect ? 1 : 0);
    if (vm.GetHost().LevelOf(id) >= 0) return Value(vm.settings.focusRect);
    const auto own = vm.GetHost().FocusRect(id);
    return own ? Value(*own) : Value(Null{});
}

void SetFocusRectOf(Vm& vm, ClipId id, const Value& v) {
    // The same split as FocusRectOf. From version 6 a non-level id keeps its own value: nullish
    // clears it, and any other value goes through ToBoolean. Otherwise the global setting is
    // written below.
    if (vm.Version() > 5 && vm.GetHost().LevelOf(id) < 0) {
        vm.GetHost().SetFocusRect(id, v.IsNullish() ? std::nullopt
                                                    : std::optional<bool>(vm.ToBoolean(v)));
        return;
    }
    // an object turns it off unconverted; undefined, null and NaN leave it as it is
    if (v.IsBool()) {
        vm.settings.focusRect = v.AsBool();
    } else if (v.IsObject()) {
        vm.settings.focusRect = false;
    } else if (!v.IsNullish()) {
        // For example, 2 turns the setting on and 0 turns it off. A value that converts to NaN
        // leaves it unchanged.
        const double d = vm.ToNumber(v);
        if (!std::isnan(d)) vm.settings.focusRect = d != 0;
    }
}

namespace {

// A named child of the button's state, unless the object has a property of that name.
bool ButtonChildValue(Vm& vm, Object* obj, ClipId b, std::string_view name, Value& out) {
    // The case sensitivity comes from the VM, and an own property of the same name hides any
    // child. Children are tried as clip, then text field, then button, and the first match wins.
    const bool cs = vm.CaseSensitive();
    if (obj->FindOwn(name, cs)) return false;
    Host& h = vm.GetHost();
    ClipId child = h.Child(b, name, cs);
    if (!child) child = h.TextChild(b, name, cs);
    if (!child) child = h.ButtonChild(b, name, cs);
    if (!child) return false;
    // Goes through DisplayValue, so a version 5 button child yields its enclosing clip.
    out = vm.DisplayValue(child);
    return true;
}

}  // namespace

bool ButtonGet(Vm& vm, Object* obj, std::string_view name, Value& out) {
    // Returning false lets the ordinary property lookup go on. Names without a leading underscore
    // only ever match children.
    if (name.empty()) return false;
    if (name[0] != '_') {
        const ClipId b = ButtonId(vm, Value(obj));
        return b && ButtonChildValue(vm, obj, b, name, out);
    }
    const ClipId b = ButtonId(vm, Value(obj));
    if (!b) return false;
    Host& h = vm.GetHost();
    // _parent is matched with case sensitivity off, whatever the VM setting is.
    if (NamesEqual(name, "_parent", false)) {
        out = vm.DisplayValue(h.Parent(b));
        return true;
    }
    const int index = DisplayPropIndex(name);
    // An underscore name that is no display property still falls back to children, so a child
    // named `_foo` is found.
    if (index < 0) return ButtonChildValue(vm, obj, b, name, out);
    switch (index) {
    case kPropTarget:
        out = Value(vm.ClipPath(b, true));
        break;
    case kPropName:
        out = Value(h.Name(b));
        break;
    case kPropUrl: {
        const std::string loaded = h.LoadedUrl(h.Parent(b));
        out = Value(loaded.empty() ? std::string("file:///test.swf") : "file:///" + loaded);
        break;
    }
    case kPropHighQuality:
    case kPropQuality:
    case kPropSoundBufTime:
    case kPropFocusRect:
        GetPlayerSetting(vm, b, index, out);
        break;
    // Buttons report 0 for both mouse coordinates.
    case kPropXMouse:
    case kPropYMouse:
        out = Value(0);
        break;
    case kPropVisible:
        out = Value(h.GetNumber(b, index) != 0);
        break;
    default:
        out = Value(h.GetNumber(b, index));
        break;
    }
    return true;
}

bool ButtonSet(Vm& vm, Object* obj, std::string_view name, const Value& v) {
    // Returning false stores the value as a plain property. Every known display property returns
    // true, read-only ones included, so an assignment to those is dropped instead of shadowing
    // them.
    if (name.empty() || name[0] != '_') return false;
    const ClipId b = ButtonId(vm, Value(obj));
    if (!b) return false;
    Host& h = vm.GetHost();
    const int index = DisplayPropIndex(name);
    if (index < 0) return false;
    switch (index) {
    case kPropName:
        h.SetName(b, vm.ToString(v));
        break;
    case kPropHighQuality:
    case kPropQuality:
    case kPropSoundBufTime:
    case kPropFocusRect:
        SetPlayerSetting(vm, b, index, v);
        break;
    case kPropVisible: {
        const double d = vm.ToNumber(v);
        // A boolean sets visibility directly. A value that converts to NaN leaves it unchanged.
        // CheckFocus runs after every `_visible` assignment, even one that changed nothing.
        if (v.IsBool())
            h.SetNumber(b, index, v.AsBool() ? 1 : 0);
        else if (!std::isnan(d))
            h.SetNumber(b, index, d != 0 ? 1 : 0);
        CheckFocus(vm);
        break;
    }
    case kPropX:
    case kPropY:
    case kPropXScale:
    case kPropYScale:
    case kPropAlpha:
    case kPropWidth:
    case kPropHeight:
    case kPropRotation: {
        const double d = vm.ToNumber(v);
        // Undefined, null and values that convert to NaN leave the property as it is. For example,
        // `_x = "abc"` changes nothing.
        if (!v.IsNullish() && !std::isnan(d)) h.SetNumber(b, index, d);
        break;
    }
    default:
        break;  // read-only
    }
    return true;
}

bool ButtonPath(Vm& vm, Object* obj, std::string& out) {
    // False for a non-button, so the caller can build the path another way.
    const ClipId b = ButtonId(vm, Value(obj));
    if (!b) return false;
    out = vm.ClipPath(b, false);
    return true;
}

void InstallButton(Vm& vm) {
    Object* ctor = vm.NewFunction(ConstructButton);
    Object* proto = vm.GetMember(Value(ctor), "prototype").AsObject();
    // getDepth and tabIndex carry this flag, the same bit that MovieClip's getDepth gets in
    // InstallMovieClip.
    constexpr std::uint32_t kFromSwf6 = 0x80;
    // Plain true defaults on the prototype. Instances read them until a script assigns its own
    // value.
    proto->SetOwn("enabled", Value(true), true);
    proto->SetOwn("useHandCursor", Value(true), true);
    DefineNative(vm, proto, "getDepth", GetButtonDepth);
    proto->FindOwn("getDepth", true)->flags = kDontDelete | kReadOnly | kFromSwf6;
    DefineAccessor(vm, proto, "tabIndex", GetTabIndex, SetTabIndex, kFromSwf6);
    vm.Global()->SetOwn("Button", Value(ctor), true).flags = kDontEnum;
    // Clips keep their place in the tab order out of sight of for..in.
    DefineAccessor(vm, vm.clipProto, "tabIndex", GetTabIndex, SetTabIndex, kDontEnum | kDontDelete);
}

}  // namespace fw::avm1
