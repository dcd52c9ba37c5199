// Player classes this player has no use for (devices, network connections, printing,
// accessibility): present, as the reference player has them, as constructors with a
// prototype that do nothing, so scripts that test for them or extend them go on.
#include <initializer_list>

#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {
namespace {

Value Nothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

// Version bits of ASSetPropFlags: hidden from SWF 5, from SWF 5 and 6.
constexpr std::uint32_t kFromSwf6 = 0x80;
constexpr std::uint32_t kFromSwf7 = 0x400;

void Placeholder(Vm& vm, Object* owner, std::string_view name, std::uint32_t flags,
                 Object* base = nullptr) {
    if (owner->FindOwn(name, true)) return;  // a real implementation was installed
    DefineClass(vm, owner, name, Nothing, base);
    owner->FindOwn(name, true)->flags |= flags;
}

void PlainPlaceholder(Vm& vm, Object* owner, std::string_view name) {
    if (owner->FindOwn(name, true)) return;
    owner->SetOwn(name, Value(vm.NewPlain()), true).flags = kDontEnum;
}

}  // namespace

void InstallPlaceholders(Vm& vm) {
    Object* global = vm.Global();
    PlainPlaceholder(vm, global, "Accessibility");
    Placeholder(vm, global, "Button", 0);
    Placeholder(vm, global, "XMLSocket", 0);
    for (const char* name : {"Camera", "Microphone", "NetStream"})
        Placeholder(vm, global, name, kFromSwf6);
    InstallSharedObject(vm);  // in the place the reference player has it among these
    Placeholder(vm, global, "Video", kFromSwf6);
    Placeholder(vm, global, "PrintJob", kFromSwf7);
    if (Object* system = vm.GetMember(Value(global), "System").AsObject())
        PlainPlaceholder(vm, system, "IME");
    // flash.* is hidden from code below SWF 8 as a whole
    Placeholder(vm, FlashPackage(vm, "net"), "FileReferenceList", 0);
    Placeholder(vm, FlashPackage(vm, "text"), "TextRenderer", 0);
}

}  // namespace fw::avm1
