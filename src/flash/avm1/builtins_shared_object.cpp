// SharedObject: objects a movie keeps by name (getLocal) with its values under `data`. Nothing
// goes to disk: a conversion must come out the same on every run, so each player starts with
// none stored and keeps what its movie stores until the player ends.
#include <map>
#include <memory>
#include <string>

#include "flash/avm1/builtins_class.h"
#include "flash/avm1/gc.h"

namespace fw::avm1 {
namespace {

constexpr std::uint32_t kFromSwf6 = 0x80;  // version bit: hidden from SWF 5

struct SharedObjects : NativeData {
    std::map<std::string, Object*, std::less<>> byPath;  // local path and name
    void Trace(Tracer& t) const override {
        for (const auto& [path, o] : byPath) t.Mark(o);
    }
};

SharedObjects& Stored(Vm& vm) {
    auto& slot = vm.familyState["SharedObject"];
    if (!slot) slot = std::make_shared<SharedObjects>();
    return static_cast<SharedObjects&>(*slot);
}

// Names the reference player refuses: getLocal answers null.
bool ValidName(const std::string& name) {
    return !name.empty() && name.find_first_of("~%&\\;:\"',<>?# ") == std::string::npos;
}

// SharedObject.getLocal(name [, localPath]): the same object for the same name and path.
Value GetLocal(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return Value(Null{});
    const std::string name = vm.ToString(args[0]);
    if (!ValidName(name)) return Value(Null{});
    const std::string path = args.size() > 1 && !args[1].IsNullish() ? vm.ToString(args[1]) : "";
    SharedObjects& stored = Stored(vm);
    const std::string key = path + '\n' + name;
    if (auto it = stored.byPath.find(key); it != stored.byPath.end()) return Value(it->second);
    Object* o = vm.NewPlain();
    if (Object* proto = vm.GetMember(self, "prototype").AsObject()) o->proto = proto;
    o->SetOwn("data", Value(vm.NewPlain()), true).flags = kDontDelete;
    stored.byPath.emplace(key, o);
    return Value(o);
}

// Kept as asked: nothing waits for the user or the disk.
Value Flush(Vm&, const Value&, std::vector<Value>&) {
    return Value(true);
}

// Removes every value stored under data.
Value Clear(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* data = vm.GetMember(self, "data").AsObject();
    if (!data) return {};
    for (const std::string& name : vm.EnumerableNames(data)) vm.DeleteMember(data, name);
    return {};
}

Value Nothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

}  // namespace

void InstallSharedObject(Vm& vm) {
    const ClassParts c = DefineClass(vm, vm.Global(), "SharedObject", Nothing);
    vm.Global()->FindOwn("SharedObject", true)->flags |= kFromSwf6;
    DefineNative(vm, c.ctor, "getLocal", GetLocal);
    DefineNative(vm, c.proto, "flush", Flush);
    DefineNative(vm, c.proto, "clear", Clear);
    DefineNative(vm, c.proto, "close", Nothing);
}

}  // namespace fw::avm1
