// Object, Function, Error and AsBroadcaster.
#include <algorithm>
#include <cmath>

#include "flash/avm1/array_elements.h"
#include "flash/avm1/builtins.h"

namespace fw::avm1 {

// Wraps fn in a new function object and stores it on obj under name, looked up case-sensitively,
// replacing any own property of that name and leaving only kDontEnum set. The function is returned
// so callers can hang further members on it.
Object* DefineNative(Vm& vm, Object* obj, std::string_view name, NativeFn fn) {
    Object* f = vm.NewFunction(fn);
    obj->SetOwn(name, Value(f), true).flags = kDontEnum;
    return f;
}

// An index past the end reads as undefined, so natives can read optional arguments without
// checking the count first.
Value Arg(const std::vector<Value>& args, std::size_t i) {
    return i < args.size() ? args[i] : Value();
}

namespace {

Value ObjectCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    (void)self;
    // With an object argument this hands back that object; a primitive is wrapped by ToObject.
    // With no argument, or with null or undefined, it makes a new plain object.
    if (!args.empty() && !args[0].IsNullish()) return Value(vm.ToObject(args[0]));
    return Value(vm.NewPlain());
}

Value ObjectToString(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    // Only functions get their own text; every other object, arrays included, reads as "[object
    // Object]" through this method.
    if (o && o->kind == Kind::Function) return Value("[type Function]");
    (void)vm;
    return Value("[object Object]");
}

Value ObjectValueOf(Vm&, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    // Number, String and Boolean wrappers unwrap to the primitive they hold; any other value comes
    // back as it is.
    if (o && (o->kind == Kind::Number || o->kind == Kind::String || o->kind == Kind::Boolean))
        return o->primitive;
    return self;
}

Value HasOwnProperty(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return Value(false);
    const std::string name = vm.ToString(Arg(args, 0));
    if (o->kind == Kind::Array) {
        // A name that parses as a whole number inside the element range is answered from the
        // element storage, so a hole reads false. For example, "1" on a 3-element array asks
        // HasElement(1), while "1.5" or "5" falls through to the named properties.
        const double d = StringToNumber(name, 7);
        if (d >= 0 && d < static_cast<double>(o->elements.size()) && d == std::floor(d))
            return Value(HasElement(*o, static_cast<std::size_t>(d)));
    }
    return Value(o->FindOwn(name, vm.CaseSensitive()) != nullptr);
}

Value IsPropertyEnumerable(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return Value(false);
    const std::string name = vm.ToString(Arg(args, 0));
    // Array elements carry their own flags, so an index is checked there first; anything else must
    // be an own property, and an inherited name answers false.
    if (std::size_t i = 0; o->kind == Kind::Array && ElementIndex(name, i) && HasElement(*o, i))
        return Value(!(ElementFlags(*o, i) & kDontEnum));
    const Property* p = o->FindOwn(name, vm.CaseSensitive());
    return Value(p && !(p->flags & kDontEnum));
}

Value IsPrototypeOf(Vm&, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    Object* v = Arg(args, 0).AsObject();
    if (!o || !v) return Value(false);
    // The walk starts at v's prototype, so an object is never its own prototype. It stops after
    // 256 links, so a cyclic or very deep chain answers false instead of looping forever.
    int guard = 0;
    for (Object* p = v->proto; p && guard < 256; p = p->proto, ++guard)
        if (p == o) return Value(true);
    return Value(false);
}

Value AddProperty(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return Value(false);
    const std::string name = vm.ToString(Arg(args, 0));
    Object* getter = Arg(args, 1).AsObject();
    Value setterV = Arg(args, 2);
    // Nothing changes unless the name is non-empty and the getter is a function.
    if (name.empty() || !getter || getter->kind != Kind::Function) return Value(false);
    Object* setter = setterV.AsObject();
    // the setter must be given: a function, or null for a read-only property
    if (!setterV.IsNull() && (!setter || setter->kind != Kind::Function)) return Value(false);
    // the value of a plain property stays beneath the accessors (instanceof still sees it)
    const Property* old = o->FindOwn(name, vm.CaseSensitive());
    // A value already held by an accessor property is dropped here, not carried over.
    Value beneath = old && !old->getter ? old->value : Value();
    // SetOwn returns the stored property, so the accessors are attached to the entry that now
    // holds the kept value; a null setter leaves setter as nullptr.
    Property& p = o->SetOwn(name, std::move(beneath), vm.CaseSensitive());
    p.getter = getter;
    p.setter = setter;
    return Value(true);
}

Value Watch(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    Object* cb = Arg(args, 1).AsObject();
    if (!o || !cb || cb->kind != Kind::Function) return Value(false);
    const std::string name = vm.ToString(Arg(args, 0));
    // Names stay unique under the VM's case rule: watching a name again swaps the callback in
    // place instead of adding a second entry.
    for (auto& w : o->watchers)
        if (NamesEqual(w.first, name, vm.CaseSensitive())) {
            w.second = cb;
            return Value(true);
        }
    o->watchers.emplace_back(name, cb);
    return Value(true);
}

Value Unwatch(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return Value(false);
    const std::string name = vm.ToString(Arg(args, 0));
    // Only the first match is erased, which is enough because Watch never stores the same name
    // twice.
    for (auto it = o->watchers.begin(); it != o->watchers.end(); ++it)
        if (NamesEqual(it->first, name, vm.CaseSensitive())) {
            o->watchers.erase(it);
            return Value(true);
        }
    return Value(false);
}

// registerClass(name, class): the class must be a function, or null to unregister.
Value RegisterClass(Vm& vm, const Value&, std::vector<Value>& args) {
    // Both arguments are required; with fewer, nothing is registered and false is returned.
    if (args.size() < 2) return Value(false);
    Object* cls = args[1].AsObject();
    if (!args[1].IsNull() && !(cls && cls->IsCallable())) return Value(false);
    vm.RegisterClass(vm.ToString(args[0]), cls);
    return Value(true);
}

// call and apply with a null or undefined `this` run the function on the global object.
Value FunctionProtoCall(Vm& vm, const Value& self, std::vector<Value>& args) {
    Value thisV = Arg(args, 0);
    std::vector<Value> rest;
    // Everything after the first argument becomes the argument list of the call.
    if (args.size() > 1) rest.assign(args.begin() + 1, args.end());
    return vm.Call(self, thisV.IsNullish() ? Value(vm.Global()) : thisV, std::move(rest));
}

Value FunctionApply(Vm& vm, const Value& self, std::vector<Value>& args) {
    Value thisV = Arg(args, 0);
    std::vector<Value> rest;
    if (Object* a = Arg(args, 1).AsObject()) {
        // The argument list is read through GetMember by index string, so getters run and holes
        // come through as whatever GetMember yields. The count is capped at 65536; a non-object
        // second argument calls with no arguments.
        const double n = vm.ToNumber(vm.GetMember(Value(a), "length"));
        for (int i = 0; i < static_cast<int>(std::min(n, 65536.0)); ++i)
            rest.push_back(vm.GetMember(Value(a), std::to_string(i)));
    }
    return vm.Call(self, thisV.IsNullish() ? Value(vm.Global()) : thisV, std::move(rest));
}

// Function(x) called plainly hands back its argument; without one, a bare object.
Value FunctionCall(Vm& vm, const Value&, std::vector<Value>& args) {
    if (!args.empty()) return args[0];
    return Value(vm.New(Kind::Plain, nullptr));
}

Value FunctionCtor(Vm& vm, const Value&, std::vector<Value>& args) {
    // Unlike the plain call, construction passes through only an object argument; a primitive
    // gives a new plain object.
    if (!args.empty() && args[0].IsObject()) return args[0];
    return Value(vm.NewPlain());
}

Value ErrorCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return {};
    // Without a usable argument, no own message is set, so the prototype's "Error" shows through.
    if (!args.empty() && !args[0].IsUndefined()) vm.SetMember(self, "message", args[0]);
    return {};
}

Value ErrorToString(Vm& vm, const Value& self, std::vector<Value>&) {
    return Value(vm.ToString(vm.GetMember(self, "message")));
}

// AsBroadcaster
// Listeners match when they are the same value; undefined and null match each other.
bool SameListener(const Value& a, const Value& b) {
    // Values of different kinds never match, except for the nullish pair.
    if (a.IsNullish() || b.IsNullish()) return a.IsNullish() && b.IsNullish();
    if (a.IsObject() || b.IsObject()) return a.AsObject() == b.AsObject();
    if (a.IsString() && b.IsString()) return a.AsString() == b.AsString();
    if (a.IsNumber() && b.IsNumber()) return a.AsNumber() == b.AsNumber();
    if (a.IsBool() && b.IsBool()) return a.AsBool() == b.AsBool();
    return false;
}

Value BroadcastMessage(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (args.empty()) return {};
    Value listeners = vm.GetMember(self, "_listeners");
    Object* l = listeners.AsObject();
    if (!l || l->kind != Kind::Array) return {};
    const std::string name = vm.ToString(args[0]);
    std::vector<Value> rest(args.begin() + 1, args.end());
    // The broadcast iterates over a snapshot, so listeners that add or remove listeners during the
    // broadcast do not disturb the loop; changes take effect on the next broadcast.
    std::vector<Value> copy = l->elements;
    for (const Value& target : copy) {
        if (name.empty())  // an empty name calls the listener itself
            vm.Call(target, target, rest);
        else
            vm.CallMethod(target, name, rest);
    }
    // The result is true only when there was at least one listener; with none, or without a
    // message name, it is undefined.
    return copy.empty() ? Value() : Value(true);
}

Value RemoveListener(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* l = vm.GetMember(self, "_listeners").AsObject();
    if (!l || l->kind != Kind::Array) return Value(false);
    const Value item = Arg(args, 0);
    // Only the first matching entry is removed.
    for (auto it = l->elements.begin(); it != l->elements.end(); ++it)
        if (SameListener(*it, item)) {
            l->elements.erase(it);
            return Value(true);
        }
    return Value(false);
}

// A listener added again moves to the end.
Value AddListener(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* l = vm.GetMember(self, "_listeners").AsObject();
    if (!l || l->kind != Kind::Array) return Value(false);
    // Removing first keeps each listener in the list once. With no argument, both the removal and
    // the push use undefined.
    RemoveListener(vm, self, args);
    l->elements.push_back(Arg(args, 0));
    return Value(true);
}

Value BroadcasterCtor(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

Value BroadcasterInitialize(Vm& vm, const Value& self, std::vector<Value>& args) {
    Value target = Arg(args, 0);
    Object* t = target.AsObject();
    if (!t) return {};
    const bool cs = vm.CaseSensitive();
    // The methods are copied from whatever object initialize is called on, usually AsBroadcaster
    // itself, as hidden own properties of the target.
    for (const char* name : {"broadcastMessage", "addListener", "removeListener"})
        t->SetOwn(name, vm.GetMember(self, name), cs).flags = kDontEnum;
    // Each call installs a fresh empty list, so initializing again drops the listeners already
    // added.
    t->SetOwn("_listeners", Value(vm.NewArray()), cs).flags = kDontEnum;
    return {};
}

}  // namespace

void InstallObjectAndFunction(Vm& vm) {
    Object* g = vm.Global();
    Object* op = vm.objectProto;
    DefineNative(vm, op, "toString", ObjectToString);
    DefineNative(vm, op, "toLocaleString", ObjectToString);
    DefineNative(vm, op, "valueOf", ObjectValueOf);
    // methods of Flash Player 6: SWF5 code does not see them
    const std::pair<const char*, NativeFn> player6[] = {
        {"hasOwnProperty", HasOwnProperty},
        {"isPropertyEnumerable", IsPropertyEnumerable},
        {"isPrototypeOf", IsPrototypeOf},
        {"addProperty", AddProperty},
        {"watch", Watch},
        {"unwatch", Unwatch}};
    for (const auto& [name, fn] : player6) {
        DefineNative(vm, op, name, fn);
        // DefineNative has just created this property, so the lookup always finds it. OR-ing keeps
        // kDontEnum and adds the version bit.
        op->FindOwn(name, true)->flags |= 0x80;
    }

    // The same native serves both plain calls and construction.
    Object* objectCtor = vm.NewFunction(ObjectCtor, ObjectCtor);
    // Unlike Function.prototype, Object.prototype cannot be deleted.
    objectCtor->SetOwn("prototype", Value(op), true).flags = kDontEnum | kDontDelete;
    op->SetOwn("constructor", Value(objectCtor), true).flags = kDontEnum;
    DefineNative(vm, objectCtor, "registerClass", RegisterClass);
    g->SetOwn("Object", Value(objectCtor), true).flags = kDontEnum;
    // The constructor is also kept on the VM for code that needs it directly.
    vm.objectCtor = objectCtor;

    Object* fp = vm.functionProto;
    DefineNative(vm, fp, "call", FunctionProtoCall);
    DefineNative(vm, fp, "apply", FunctionApply);
    // The plain-call and construct paths differ: see FunctionCall and FunctionCtor.
    Object* functionCtor = vm.NewFunction(FunctionCall, FunctionCtor);
    functionCtor->SetOwn("prototype", Value(fp), true).flags = kDontEnum;
    fp->SetOwn("constructor", Value(functionCtor), true).flags = kDontEnum;
    // from SWF 6 on (the version bit, not the version building the built-ins: an SWF 5 main movie
    // and an SWF 6 one loaded beside it share them)
    g->SetOwn("Function", Value(functionCtor), true).flags = kDontEnum | 0x80;

    Object* errorCtor = vm.NewFunction(ErrorCtor);
    // The prototype is the one NewFunction made for the Error function; message, name and toString
    // are hung on it.
    Object* ep = vm.GetMember(Value(errorCtor), "prototype").AsObject();
    vm.errorProto = ep;
    ep->SetOwn("message", Value("Error"), true).flags = kDontEnum;
    ep->SetOwn("name", Value("Error"), true).flags = kDontEnum;
    DefineNative(vm, ep, "toString", ErrorToString);
    g->SetOwn("Error", Value(errorCtor), true).flags = kDontEnum;

    // Its own constructor does nothing: AsBroadcaster is used only through initialize and the
    // methods it copies.
    Object* broadcaster = vm.NewFunction(BroadcasterCtor);  // a function, as in the player
    DefineNative(vm, broadcaster, "initialize", BroadcasterInitialize);
    DefineNative(vm, broadcaster, "broadcastMessage", BroadcastMessage);
    DefineNative(vm, broadcaster, "addListener", AddListener);
    DefineNative(vm, broadcaster, "removeListener", RemoveListener);
    g->SetOwn("AsBroadcaster", Value(broadcaster), true).flags = kDontEnum;
}

}  // namespace fw::avm1
