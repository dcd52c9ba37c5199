// Classes of devices and services a converter has none of (camera, microphone, network
// connections, shared objects, printing, file dialogs): they exist as the reference player's
// globals do, as constructors of plain objects, so scripts that test for them or create them
// carry on.
#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

namespace {

Value Nothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

void Absent(Vm& vm, Object* owner, std::string_view name, Object* base = nullptr) {
    if (owner->FindOwn(name, true)) return;  // a real one is there already
    DefineClass(vm, owner, name, Nothing, base);
}

}  // namespace

void InstallAbsentClasses(Vm& vm) {
    Object* g = vm.Global();
    if (!g->FindOwn("Accessibility", true))
        g->SetOwn("Accessibility", Value(vm.NewPlain()), true).flags = kDontEnum;
    for (const char* name : {"Button", "Camera", "LocalConnection", "Microphone", "NetConnection",
                             "NetStream", "PrintJob", "SharedObject", "Video", "XMLSocket"})
        Absent(vm, g, name);

    Object* net = FlashPackage(vm, "net");
    Absent(vm, net, "FileReference");
    Absent(vm, net, "FileReferenceList");
    Absent(vm, FlashPackage(vm, "text"), "TextRenderer");

    // filters scripts may create but this player does not draw from a script yet
    Object* filters = FlashPackage(vm, "filters");
    Object* base = nullptr;
    if (Object* bf = FlashClass(vm, "filters", "BitmapFilter"))
        base = vm.GetMember(Value(bf), "prototype").AsObject();
    for (const char* name : {"ConvolutionFilter", "DisplacementMapFilter", "GradientBevelFilter",
                             "GradientGlowFilter"})
        Absent(vm, filters, name, base);
}

}  // namespace fw::avm1
