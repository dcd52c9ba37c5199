// Loading data: LoadVars, loadVariables and the completion of loads after a tick's scripts.
#include <utility>

#include "flash/avm1/builtins.h"

namespace fw::avm1 {

namespace {

// URL encoding as the reference player writes variables: everything but ASCII letters and
// digits as %XX.
std::string UrlEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string UrlDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() + 0 && HexValue(s[i + 1]) >= 0 &&
                   HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// name=value pairs joined by '&' become properties of the target.
void DecodeVariables(Vm& vm, const Value& target, std::string_view text) {
    // A loaded file may end with a line break that is no part of the last value.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            const std::string name = UrlDecode(pair.substr(0, eq));
            const std::string value =
                eq == std::string_view::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
            if (!name.empty()) vm.SetMember(target, name, Value(value));
        }
        start = end + 1;
    }
}

// ---- LoadVars ----

Value LoadVarsCtor(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

Value LoadVarsDecode(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!self.IsObject() || args.empty()) return {};
    DecodeVariables(vm, self, vm.ToString(args[0]));
    return {};
}

Value LoadVarsToString(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    if (!o) return Value("");
    std::string out;
    for (const std::string& name : vm.EnumerableNames(o)) {
        const std::string value = vm.ToString(vm.GetMember(self, name));
        if (!out.empty()) out += '&';
        out += UrlEncode(name);
        out += '=';
        out += UrlEncode(value);
        vm.CheckString(out.size());
    }
    return Value(std::move(out));
}

// The default onData: decode what arrived and report it, or report the failure.
Value LoadVarsOnData(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!self.IsObject()) return {};
    const Value src = Arg(args, 0);
    if (src.IsUndefined()) {
        vm.CallMethod(self, "onLoad", {Value(false)});
        return {};
    }
    vm.CallMethod(self, "decode", {Value(vm.ToString(src))});
    vm.SetMember(self, "loaded", Value(true));
    vm.CallMethod(self, "onLoad", {Value(true)});
    return {};
}

Value LoadVarsLoad(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o || args.empty() || args[0].IsNullish()) return Value(false);
    StartDataLoad(vm, o, vm.ToString(args[0]));
    return Value(true);
}

Value LoadVarsSendAndLoad(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* target = Arg(args, 1).AsObject();
    if (!self.IsObject() || args.empty() || args[0].IsNullish() || !target) return Value(false);
    StartDataLoad(vm, target, vm.ToString(args[0]));
    return Value(true);
}

Value LoadVarsSend(Vm&, const Value&, std::vector<Value>&) {
    return Value(false);  // no network
}

Value Nothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

}  // namespace

void StartDataLoad(Vm& vm, Object* target, std::string url) {
    vm.SetMember(Value(target), "loaded", Value(false));
    target->SetOwn("_bytesLoaded", Value(0), true).flags = kDontEnum;
    vm.loads.push_back({std::move(url), [target](Vm& m, const std::optional<std::string>& data) {
                            const Value v(target);
                            if (data) {
                                const auto size = static_cast<double>(data->size());
                                target->SetOwn("_bytesLoaded", Value(size), true).flags = kDontEnum;
                                target->SetOwn("_bytesTotal", Value(size), true).flags = kDontEnum;
                            }
                            m.CallMethod(v, "onData", {data ? Value(*data) : Value()});
                        }});
}

Value LoadGetBytesLoaded(Vm& vm, const Value& self, std::vector<Value>&) {
    return vm.GetMember(self, "_bytesLoaded");
}

Value LoadGetBytesTotal(Vm& vm, const Value& self, std::vector<Value>&) {
    return vm.GetMember(self, "_bytesTotal");
}

void Vm::RunLoads() {
    // Loads started by the handlers below complete on a later tick.
    std::vector<Load> due = std::exchange(loads, {});
    for (Load& load : due) {
        std::optional<std::string> data = host_.ReadLoadable(load.url);
        version_ = movieVersion_;
        try {
            load.done(*this, data);
        } catch (const ScriptThrow& e) {
            host_.Trace("Uncaught exception, " + ToString(e.value));
        } catch (const ScriptAbort&) {}
    }
}

void Vm::LoadVariables(ClipId target, const std::string& url) {
    loads.push_back({url, [target](Vm& m, const std::optional<std::string>& data) {
                         Object* o = m.GetHost().Alive(target) ? m.ClipObject(target) : nullptr;
                         if (data && o) DecodeVariables(m, Value(o), *data);
                     }});
}

void InstallLoadVars(Vm& vm) {
    Object* ctor = vm.NewFunction(LoadVarsCtor);
    Object* p = vm.GetMember(Value(ctor), "prototype").AsObject();
    p->SetOwn("contentType", Value("application/x-www-form-urlencoded"), true).flags = kDontEnum;
    DefineNative(vm, p, "addRequestHeader", Nothing);
    DefineNative(vm, p, "decode", LoadVarsDecode);
    DefineNative(vm, p, "getBytesLoaded", LoadGetBytesLoaded);
    DefineNative(vm, p, "getBytesTotal", LoadGetBytesTotal);
    DefineNative(vm, p, "load", LoadVarsLoad);
    DefineNative(vm, p, "onData", LoadVarsOnData);
    DefineNative(vm, p, "onLoad", Nothing);
    DefineNative(vm, p, "send", LoadVarsSend);
    DefineNative(vm, p, "sendAndLoad", LoadVarsSendAndLoad);
    DefineNative(vm, p, "toString", LoadVarsToString);
    vm.Global()->SetOwn("LoadVars", Value(ctor), true).flags = kDontEnum;
}

}  // namespace fw::avm1
