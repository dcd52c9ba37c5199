// Helpers shared by the built-in classes written in C++.
#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

// An existing `flash` object and package are reused, so repeated calls return the same package
// object. A non-object value in either place is replaced by a fresh plain object. The extra 0x1000
// flag is set only when `flash` is created here.
Object* FlashPackage(Vm& vm, std::string_view name) {
    Object* global = vm.Global();
    Property* flash = global->FindOwn("flash", true);
    if (!flash || !flash->value.AsObject()) {
        flash = &global->SetOwn("flash", Value(vm.NewPlain()), true);
        flash->flags = kDontEnum | 0x1000;
    }
    Object* root = flash->value.AsObject();
    Property* pkg = root->FindOwn(name, true);
    if (!pkg || !pkg->value.AsObject()) pkg = &root->SetOwn(name, Value(vm.NewPlain()), true);
    return pkg->value.AsObject();
}

ClassParts DefineClass(Vm& vm, Object* owner, std::string_view name, NativeFn ctor, Object* base) {
    ClassParts c;
    c.ctor = vm.NewFunction(ctor);
    // Takes the prototype that NewFunction already made and repoints its prototype link to base.
    c.proto = c.ctor->FindOwn("prototype", true)->value.AsObject();
    c.proto->proto = base ? base : vm.objectProto;
    owner->SetOwn(name, Value(c.ctor), true).flags = kDontEnum;
    return c;
}

void DefineAccessor(Vm& vm, Object* obj, std::string_view name, NativeFn get, NativeFn set,
                    std::uint32_t flags) {
    // The stored value stays undefined, because the getter and setter carry the behaviour. The
    // flags overwrite whatever the property had before.
    Property& p = obj->SetOwn(name, Value(), true);
    p.getter = vm.NewFunction(get);
    p.setter = set ? vm.NewFunction(set) : nullptr;  // without a setter assignments are ignored
    p.flags = flags;
}

Object* FlashClass(Vm& vm, std::string_view package, std::string_view cls) {
    // Reads the live properties on each call, so a class a script has replaced is the one
    // returned. Any missing or non-object link gives null.
    const Property* flash = vm.Global()->FindOwn("flash", true);
    if (!flash || !flash->value.AsObject()) return nullptr;
    const Property* pkg = flash->value.AsObject()->FindOwn(package, true);
    if (!pkg || !pkg->value.AsObject()) return nullptr;
    const Property* c = pkg->value.AsObject()->FindOwn(cls, true);
    return c ? c->value.AsObject() : nullptr;
}

Value NewFlashObject(Vm& vm, std::string_view package, std::string_view cls,
                     std::vector<Value> args) {
    Object* ctor = FlashClass(vm, package, cls);
    if (!ctor) return {};
    return vm.Construct(Value(ctor), std::move(args));
}

double NumArg(Vm& vm, const std::vector<Value>& args, std::size_t i, double fallback) {
    // The fallback applies only when the index is past the end. An undefined argument that is
    // present is still converted.
    return i < args.size() ? vm.ToNumber(args[i]) : fallback;
}

}  // namespace fw::avm1
