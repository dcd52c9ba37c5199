// LocalConnection, NetConnection and FileReference as a player without network or user has
// them: local connections talk between the objects of this player (messages are delivered at
// the end of the tick that sent them, their arguments copied as the wire format carries them),
// a NetConnection connects only to the local "null" server, and file transfers fail.
#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "flash/avm1/builtins_class.h"
#include "flash/avm1/gc.h"
#include "flash/avm1/xml_node.h"

namespace fw::avm1 {

namespace {

// Version bits of ASSetPropFlags: hidden from SWF 5.
constexpr std::uint32_t kFromSwf6 = 0x80;
// Messages one tick may queue, and the nesting of the values they carry.
constexpr std::size_t kMaxMessages = 4096;
constexpr int kMaxCopyDepth = 64;
constexpr std::size_t kMaxMessageValues = 40960;
// Dialog and transfer answers waiting at once.
constexpr std::size_t kMaxPendingSteps = 4096;
// A file played from disk has this domain; connection names without one are in it.
constexpr std::string_view kLocalDomain = "localhost";

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// ---- copying values as the wire format (AMF 0) carries them ----

struct Copier {
    Vm& vm;
    std::unordered_map<Object*, Object*> done;  // shared and cyclic references stay so
    std::size_t values = 0;
    bool tooLarge = false;

    Value Copy(const Value& v, int depth) {
        // the wire takes 40 KiB a message; counting values keeps a copy within a like bound
        if (++values > kMaxMessageValues) tooLarge = true;
        if (tooLarge) return {};
        Object* o = v.AsObject();
        if (!o) return v;
        if (auto it = done.find(o); it != done.end()) return Value(it->second);
        if (depth > kMaxCopyDepth) return {};
        // display objects travel as undefined
        if (o->kind == Kind::Clip || TextFieldId(v) || ButtonId(vm, v)) return {};
        if (o->kind == Kind::Date) {
            const Value date =
                vm.Construct(vm.GetMember(Value(vm.Global()), "Date"), {o->primitive});
            if (Object* d = date.AsObject()) done[o] = d;
            return date;
        }
        if (o->xml && o->xml->document) {
            const Value xml =
                vm.Construct(vm.GetMember(Value(vm.Global()), "XML"), {Value(vm.ToString(v))});
            if (Object* x = xml.AsObject()) done[o] = x;
            return xml;
        }
        if (o->kind == Kind::Array) {
            Object* a = vm.NewArray();
            done[o] = a;
            for (const Value& e : o->elements) a->elements.push_back(Copy(e, depth + 1));
            return Value(a);
        }
        // everything else (functions too) as an object of its enumerable properties
        Object* copy = vm.NewPlain();
        done[o] = copy;
        for (const std::string& name : vm.EnumerableNames(o))
            copy->SetOwn(name, Copy(vm.GetMember(v, name), depth + 1), true);
        return Value(copy);
    }
};

// ---- LocalConnection ----

struct Message {
    Object* source = nullptr;
    std::string channel;  // empty: the send failed at once
    std::string method;
    std::vector<Value> args;
};

// The connections of this player by their full lower-case name, and the messages waiting.
struct LocalConnections : NativeData {
    std::map<std::string, Object*> listeners;
    std::vector<Message> messages;
    void Trace(Tracer& t) const override {
        for (const auto& [name, o] : listeners) t.Mark(o);
        for (const Message& m : messages) {
            t.Mark(m.source);
            t.MarkAll(m.args);
        }
    }
};

struct LocalConnectionData : NativeData {
    std::string channel;  // full name while connected
};

LocalConnections& Registry(Vm& vm) {
    auto& slot = vm.familyState["LocalConnection"];
    if (!slot) slot = std::make_shared<LocalConnections>();
    return static_cast<LocalConnections&>(*slot);
}

LocalConnectionData* ConnectionOf(const Value& self) {
    return DataOf<LocalConnectionData>(self);
}

// "name" is in the movie's domain; "_name" in none; "domain:name" names its domain itself.
std::string FullName(std::string_view name, bool prefixed) {
    if (prefixed || name.starts_with('_')) return AsciiLower(std::string(name));
    return AsciiLower(std::string(kLocalDomain) + ":" + std::string(name));
}

Value LocalConnectionCtor(Vm&, const Value& self, std::vector<Value>&) {
    if (Object* o = self.AsObject()) o->data = std::make_shared<LocalConnectionData>();
    return {};
}

Value Domain(Vm&, const Value&, std::vector<Value>&) {
    return Value(std::string(kLocalDomain));
}

Value Connect(Vm& vm, const Value& self, std::vector<Value>& args) {
    LocalConnectionData* c = ConnectionOf(self);
    // the name must be a string, not something that converts to one
    if (args.empty() || !args[0].IsString()) return Value(false);
    const std::string& name = args[0].AsString();
    if (name.empty() || name.find(':') != std::string::npos) return Value(false);
    if (!c) return {};
    if (!c->channel.empty()) return Value(false);
    LocalConnections& reg = Registry(vm);
    const std::string full = FullName(name, false);
    if (reg.listeners.contains(full)) return Value(false);
    reg.listeners[full] = self.AsObject();
    c->channel = full;
    return Value(true);
}

Value Close(Vm& vm, const Value& self, std::vector<Value>&) {
    LocalConnectionData* c = ConnectionOf(self);
    if (!c || c->channel.empty()) return {};
    Registry(vm).listeners.erase(c->channel);
    c->channel.clear();
    return {};
}

void CallStatus(Vm& vm, Object* source, const char* level) {
    Object* event = vm.NewPlain();
    event->SetOwn("level", Value(level), true);
    vm.CallMethod(Value(source), "onStatus", {Value(event)});
}

void Deliver(Vm& vm) {
    LocalConnections& reg = Registry(vm);
    std::vector<Message> due = std::exchange(reg.messages, {});
    for (Message& m : due) {
        auto it = m.channel.empty() ? reg.listeners.end() : reg.listeners.find(m.channel);
        if (it == reg.listeners.end()) {
            CallStatus(vm, m.source, "error");
            continue;
        }
        Object* receiver = it->second;
        CallStatus(vm, m.source, "status");
        try {
            vm.CallMethod(Value(receiver), m.method, std::move(m.args));
        } catch (const ScriptThrow&) {
            // the receiver's error stays with it
        }
    }
}

Value Send(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (args.size() < 2 || !args[0].IsString() || !args[1].IsString()) return Value(false);
    const std::string& name = args[0].AsString();
    const std::string& method = args[1].AsString();
    if (name.empty() || method.empty()) return Value(false);
    for (const char* reserved :
         {"send", "connect", "close", "allowDomain", "allowInsecureDomain", "domain"})
        if (method == reserved) return Value(false);
    LocalConnections& reg = Registry(vm);
    if (reg.messages.size() >= kMaxMessages) return Value(false);
    Message m;
    m.source = self.AsObject();
    if (!m.source) return Value(false);
    m.method = method;
    Copier copier{vm, {}};
    for (std::size_t i = 2; i < args.size(); ++i) m.args.push_back(copier.Copy(args[i], 0));
    // A channel without a listener now fails even if one connects before the delivery.
    const std::string full = FullName(name, name.find(':') != std::string::npos);
    if (reg.listeners.contains(full) && !copier.tooLarge) m.channel = full;
    if (copier.tooLarge) m.args.clear();  // a message too large fails
    if (reg.messages.empty()) {
        Vm::Load step;
        step.read = false;
        step.done = [](Vm& v, const std::optional<std::string>&) { Deliver(v); };
        vm.loads.push_back(std::move(step));
    }
    reg.messages.push_back(std::move(m));
    return Value(true);
}

void InstallLocalConnection(Vm& vm) {
    const ClassParts c = DefineClass(vm, vm.Global(), "LocalConnection", LocalConnectionCtor);
    vm.Global()->FindOwn("LocalConnection", true)->flags |= kFromSwf6;
    const std::pair<const char*, NativeFn> methods[] = {
        {"domain", Domain}, {"connect", Connect}, {"close", Close}, {"send", Send}};
    for (const auto& [name, fn] : methods) {
        DefineNative(vm, c.proto, name, fn);
        c.proto->FindOwn(name, true)->flags = kDontEnum | kDontDelete;
    }
}

// ---- NetConnection ----

struct NetConnectionData : NativeData {
    enum class State : std::uint8_t { None, Local, Remote };
    State state = State::None;
};

NetConnectionData* NetOf(const Value& self) {
    return DataOf<NetConnectionData>(self);
}

void NetStatus(Vm& vm, const Value& self, const char* code) {
    Object* event = vm.NewPlain();
    event->SetOwn("code", Value(code), true);
    event->SetOwn("level", Value("status"), true);
    vm.CallMethod(self, "onStatus", {Value(event)});
}

Value NetConnectionCtor(Vm&, const Value& self, std::vector<Value>&) {
    if (Object* o = self.AsObject()) o->data = std::make_shared<NetConnectionData>();
    return {};
}

// Ends the connection; an explicit close of a remoting connection also calls onStatus once
// without an event.
void EndConnection(Vm& vm, const Value& self, NetConnectionData& n, bool explicitClose) {
    const auto was = std::exchange(n.state, NetConnectionData::State::None);
    if (was == NetConnectionData::State::None) return;
    NetStatus(vm, self, "NetConnection.Connect.Closed");
    if (explicitClose && was == NetConnectionData::State::Remote)
        vm.CallMethod(self, "onStatus", {});
}

Value NetConnect(Vm& vm, const Value& self, std::vector<Value>& args) {
    NetConnectionData* n = NetOf(self);
    if (!n) return {};
    const Value target = Arg(args, 0);
    if (target.IsUndefined() || target.IsNull()) {
        EndConnection(vm, self, *n, false);
        n->state = NetConnectionData::State::Local;
        NetStatus(vm, self, "NetConnection.Connect.Success");
        return {};
    }
    const std::string url = vm.ToString(target);
    if (url.starts_with("http://") || url.starts_with("https://")) {
        // remoting posts only when called; nothing answers until then
        EndConnection(vm, self, *n, false);
        n->state = NetConnectionData::State::Remote;
    }
    return {};
}

Value NetClose(Vm& vm, const Value& self, std::vector<Value>&) {
    if (NetConnectionData* n = NetOf(self)) EndConnection(vm, self, *n, true);
    return {};
}

Value IsConnected(Vm&, const Value& self, std::vector<Value>&) {
    const NetConnectionData* n = NetOf(self);
    if (!n) return {};
    return Value(n->state == NetConnectionData::State::Local);
}

Value NetNothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

void InstallNetConnection(Vm& vm) {
    const ClassParts c = DefineClass(vm, vm.Global(), "NetConnection", NetConnectionCtor);
    vm.Global()->FindOwn("NetConnection", true)->flags |= kFromSwf6;
    DefineAccessor(vm, c.proto, "isConnected", IsConnected, nullptr, 0);
    const std::pair<const char*, NativeFn> methods[] = {{"addHeader", NetNothing},
                                                        {"call", NetNothing},
                                                        {"close", NetClose},
                                                        {"connect", NetConnect}};
    for (const auto& [name, fn] : methods) {
        DefineNative(vm, c.proto, name, fn);
        c.proto->FindOwn(name, true)->flags = kDontEnum | kDontDelete;
    }
}

// ---- flash.net.FileReference ----
// Without a user the open dialog is cancelled at once and the save dialog takes the name it
// offers; without network every transfer fails.

struct FileReferenceData : NativeData {
    bool chosen = false;
    std::string name;
    std::string type;
    std::string postData;
};

FileReferenceData* FileOf(const Value& self) {
    return DataOf<FileReferenceData>(self);
}

Value FileReferenceCtor(Vm& vm, const Value& self, std::vector<Value>&) {
    if (Object* o = self.AsObject()) {
        o->data = std::make_shared<FileReferenceData>();
        o->SetOwn("_listeners", Value(vm.NewArray()), true).flags = kDontEnum;
    }
    return {};
}

Value FileName(Vm&, const Value& self, std::vector<Value>&) {
    const FileReferenceData* f = FileOf(self);
    return f && f->chosen ? Value(f->name) : Value();
}

Value FileType(Vm&, const Value& self, std::vector<Value>&) {
    const FileReferenceData* f = FileOf(self);
    return f && f->chosen && !f->type.empty() ? Value(f->type) : Value();
}

Value PostData(Vm&, const Value& self, std::vector<Value>&) {
    const FileReferenceData* f = FileOf(self);
    return f ? Value(f->postData) : Value();
}

Value SetPostData(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (FileReferenceData* f = FileOf(self)) f->postData = vm.ToString(Arg(args, 0));
    return {};
}

void Broadcast(Vm& vm, const Value& self, const char* event) {
    vm.CallMethod(self, "broadcastMessage", {Value(event), self});
}

// After the scripts of the tick, as the dialogs and transfers of a player answer.
void Later(Vm& vm, const Value& self, std::function<void(Vm&)> step) {
    Vm::Load l;
    l.read = false;
    l.keep = {self};
    l.done = [step = std::move(step)](Vm& v, const std::optional<std::string>&) { step(v); };
    if (vm.loads.size() < kMaxPendingSteps) vm.loads.push_back(std::move(l));
}

Value Browse(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!args.empty()) {
        Object* list = args[0].AsObject();
        if (!list) return {};
        // every filter needs a description and extensions, neither empty
        const double length = vm.ToNumber(vm.GetMember(args[0], "length"));
        if (!(length >= 1)) return Value(false);
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::min(length, 4096.0)); ++i) {
            Object* filter = vm.GetMember(args[0], std::to_string(i)).AsObject();
            if (!filter) return Value(false);
            const Property* d = filter->FindOwn("description", vm.CaseSensitive());
            const Property* e = filter->FindOwn("extension", vm.CaseSensitive());
            if (!d || !e || vm.ToString(d->value).empty() || vm.ToString(e->value).empty())
                return Value(false);
        }
    }
    Later(vm, self, [self](Vm& v) { Broadcast(v, self, "onCancel"); });
    return Value(true);
}

// An absolute address starts with a scheme: a letter, then letters, digits, + - or ., then ':'.
bool HasScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(url[0])) return false;
    return std::all_of(
        url.begin() + 1, url.begin() + static_cast<std::ptrdiff_t>(colon), [&](char c) {
            return alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        });
}

Value Download(Vm& vm, const Value& self, std::vector<Value>& args) {
    FileReferenceData* f = FileOf(self);
    if (args.empty()) return Value(false);
    const std::string url = vm.ToString(args[0]);
    if (!HasScheme(url)) return Value(false);
    std::string name;
    if (args.size() > 1) {
        name = vm.ToString(args[1]);
    } else {
        std::string_view path = std::string_view(url).substr(0, url.find_first_of("?#"));
        name = std::string(
            path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
    }
    if (!f) return Value(false);
    Later(vm, self, [self, url, name](Vm& v) {
        FileReferenceData* file = FileOf(self);
        if (!file) return;
        file->chosen = true;
        file->name = name;
        const std::size_t dot = name.rfind('.');
        file->type = dot == std::string::npos ? std::string() : name.substr(dot);
        Broadcast(v, self, "onSelect");
        v.GetHost().Trace("Error opening URL '" + url + "'");
        Broadcast(v, self, "onIOError");
    });
    return Value(true);
}

Value Upload(Vm& vm, const Value& self, std::vector<Value>& args) {
    const FileReferenceData* f = FileOf(self);
    if (!f) return {};
    if (!f->chosen || args.empty()) return Value(false);
    const std::string url = vm.ToString(args[0]);
    if (!url.starts_with("http://") && !url.starts_with("https://")) return Value(false);
    Later(vm, self, [self](Vm& v) {
        Broadcast(v, self, "onOpen");
        Broadcast(v, self, "onIOError");
    });
    return Value(true);
}

void InstallFileReference(Vm& vm) {
    const ClassParts c =
        DefineClass(vm, FlashPackage(vm, "net"), "FileReference", FileReferenceCtor);
    Object* p = c.proto;
    const Value broadcaster = vm.GetMember(Value(vm.Global()), "AsBroadcaster");
    for (const char* name : {"addListener", "broadcastMessage", "removeListener"}) {
        const Value fn = vm.GetMember(broadcaster, name);
        if (fn.IsObject()) p->SetOwn(name, fn, true).flags = kDontEnum;
    }
    for (const char* name : {"creationDate", "creator", "modificationDate", "size"})
        DefineAccessor(vm, p, name, NetNothing, nullptr);
    DefineAccessor(vm, p, "name", FileName, nullptr);
    DefineAccessor(vm, p, "postData", PostData, SetPostData);
    DefineAccessor(vm, p, "type", FileType, nullptr);
    DefineNative(vm, p, "browse", Browse);
    DefineNative(vm, p, "cancel", NetNothing);
    DefineNative(vm, p, "download", Download);
    DefineNative(vm, p, "upload", Upload);
}

}  // namespace

void InstallNetClasses(Vm& vm) {
    InstallLocalConnection(vm);
    InstallNetConnection(vm);
    InstallFileReference(vm);
}

}  // namespace fw::avm1
