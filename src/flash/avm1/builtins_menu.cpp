// ContextMenu and ContextMenuItem: plain script objects, since a converter shows no menu. Their
// properties are created in the order for..in lists them in the reference player.
#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

namespace {

constexpr const char* kBuiltIns[] = {"save", "zoom",   "quality",      "play",
                                     "loop", "rewind", "forward_back", "print"};

// A new object is made on each call. Because copy shares builtInItems, hideBuiltInItems replaces
// the object rather than changing the shared switches.
Value BuiltIns(Vm& vm, bool shown) {
    Object* o = vm.NewPlain();
    for (const char* name : kBuiltIns) o->SetOwn(name, Value(shown), true);
    return Value(o);
}

Value MenuCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    // customItems is built by calling arrayCtor, so it is a real array with push and length.
    vm.SetMember(self, "customItems", vm.Construct(Value(vm.arrayCtor), {}));
    vm.SetMember(self, "builtInItems", BuiltIns(vm, true));
    vm.SetMember(self, "onSelect", Arg(args, 0));
    return {};
}

Value MenuCopy(Vm& vm, const Value& self, std::vector<Value>&) {
    const Value copy = vm.Construct(vm.GetMember(Value(vm.Global()), "ContextMenu"), {});
    vm.SetMember(copy, "onSelect", vm.GetMember(self, "onSelect"));
    // the built-in switches are shared, not copied
    vm.SetMember(copy, "builtInItems", vm.GetMember(self, "builtInItems"));
    const Value items = vm.Construct(Value(vm.arrayCtor), {});
    vm.SetMember(copy, "customItems", items);
    const Value mine = vm.GetMember(self, "customItems");
    const double n = vm.ToNumber(vm.GetMember(mine, "length"));
    // Items are copied through their own copy method, so script-defined items decide how they are
    // copied. At most 100000 items are taken.
    for (double i = 0; i < n && i < 1e5; ++i) {
        const Value item = vm.GetMember(mine, NumberToString(i));
        vm.CallMethod(items, "push", {vm.CallMethod(item, "copy", {})});
    }
    return copy;
}

Value HideBuiltIns(Vm& vm, const Value& self, std::vector<Value>&) {
    vm.SetMember(self, "builtInItems", BuiltIns(vm, false));
    return {};
}

Value ItemCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    // Properties are set from the last argument back to the first, which gives the creation order
    // for..in reports. Omitted flags default to visible true, enabled true and separatorBefore
    // false.
    vm.SetMember(self, "visible", args.size() > 4 ? Value(vm.ToBoolean(args[4])) : Value(true));
    vm.SetMember(self, "enabled", args.size() > 3 ? Value(vm.ToBoolean(args[3])) : Value(true));
    vm.SetMember(self, "separatorBefore",
                 args.size() > 2 ? Value(vm.ToBoolean(args[2])) : Value(false));
    vm.SetMember(self, "onSelect", Arg(args, 1));
    vm.SetMember(self, "caption", Arg(args, 0));
    return {};
}

Value ItemCopy(Vm& vm, const Value& self, std::vector<Value>&) {
    // The arguments are passed in constructor order, so the new item takes the same flags and
    // handler.
    return vm.Construct(vm.GetMember(Value(vm.Global()), "ContextMenuItem"),
                        {vm.GetMember(self, "caption"), vm.GetMember(self, "onSelect"),
                         vm.GetMember(self, "separatorBefore"), vm.GetMember(self, "enabled"),
                         vm.GetMember(self, "visible")});
}

void Hidden(Object* proto, const char* name) {
    // hidden from for..in, undeletable, and unknown to SWF5 and SWF6 code
    proto->FindOwn(name, true)->flags = kDontEnum | kDontDelete | 0x400;
}

}  // namespace

void InstallContextMenu(Vm& vm) {
    const ClassParts menu = DefineClass(vm, vm.Global(), "ContextMenu", MenuCtor);
    DefineNative(vm, menu.proto, "copy", MenuCopy);
    DefineNative(vm, menu.proto, "hideBuiltInItems", HideBuiltIns);
    // Hidden must come after DefineNative, because FindOwn needs the property to exist already.
    Hidden(menu.proto, "copy");
    Hidden(menu.proto, "hideBuiltInItems");
    const ClassParts item = DefineClass(vm, vm.Global(), "ContextMenuItem", ItemCtor);
    DefineNative(vm, item.proto, "copy", ItemCopy);
    Hidden(item.proto, "copy");
}

}  // namespace fw::avm1
