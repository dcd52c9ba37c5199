// The action interpreter: decoding of action records, the scope chain, calls, With and Try.
#include "flash/avm1/vm.h"

#include "flash/avm1/array_elements.h"
#include "flash/avm1/builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace fw::avm1 {

namespace {

// Quiet NaN that the numeric conversions return for undefined, null, clips and failed valueOf
// results wherever the version calls for NaN. NaN never compares equal to itself, so every caller
// tests it with std::isnan rather than ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads a little-endian 16-bit value, so the bytes 0x34 0x12 give 0x1234. When the two bytes would
// pass the end of the buffer it returns 0, so a record header cut off at the end reads as an empty
// payload instead of reading outside the vector.
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Reads strings and numbers from an action payload without leaving it.
struct PayloadReader {
    // The whole action buffer, held by reference: the reader must not outlive the code it was
    // built on.
    const std::vector<std::uint8_t>& b;
    // Read cursor, an absolute index into b; it starts at the payload and only moves forward.
    std::size_t at;
    // End of this record's payload. Execute clamps it to the buffer size, so no read can pass the
    // vector even when the record's length field claims more.
    std::size_t end;
    // Sticky failure flag. Once any read runs past end it stays false, and later reads give 0 or
    // text cut short; the loops of ConstantPool, DefineFunction and Push stop on it.
    bool ok = true;
    // Past the end it returns 0 and marks the reader failed without moving the cursor, so later
    // reads also fail instead of wrapping round.
    std::uint8_t U8() {
        if (at >= end) {
            ok = false;
            return 0;
        }
        return b[at++];
    }
    // The low byte is read into its own variable first: inside a single expression the two U8
    // calls would be unsequenced, and the bytes could be taken in either order.
    std::uint16_t U16() {
        const std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | (U8() << 8));
    }
    // Two little-endian halves, low half first, read one after the other for the same ordering
    // reason as U16.
    std::uint32_t U32() {
        const std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    // Collects bytes up to a NUL terminator and steps over it. If the payload ends first, the
    // bytes gathered so far are still returned but ok is cleared, which ends the loops that read
    // lists of strings.
    std::string String() {
        std::string s;
        while (at < end && b[at] != 0) s += static_cast<char>(b[at++]);
        if (at < end)
            ++at;
        else
            ok = false;
        return s;
    }
    // A string of script text: SWF5 and older files hold it in the system code page.
    std::string Text(int version) { return version <= 5 ? CodePageToUtf8(String()) : String(); }
};

// Names of the numbered display properties. A name's position is the index that GetProperty and
// SetProperty take from the stack and that the kProp constants name, so the order must not change.
const char* const kPropNames[kPropCount] = {
    "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
    "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
    "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
    "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse"};

// Display property names always match without regard to ASCII case, whatever the version: "_X"
// gives 0 and "_Name" gives the index of "_name". A name without a leading underscore is rejected
// at once with -1.
int PropIndex(std::string_view name) {
    if (name.empty() || name[0] != '_') return -1;
    for (int i = 0; i < kPropCount; ++i)
        if (NamesEqual(name, kPropNames[i], false)) return i;
    return -1;
}

// The highest frame number a movie may have.
constexpr unsigned kMaxFrameNumber = 16000;

// Steps over `count` action records from `pc` (WaitForFrame skips actions, not bytes).
std::size_t SkipActions(const std::vector<std::uint8_t>& b, std::size_t pc, std::size_t end,
                        unsigned count) {
    // Each record is one code byte, followed for codes 0x80 and up by a 16-bit length and that
    // many payload bytes. For example, skipping 2 records over [0x07][0x81 0x02 0x00 a b] moves pc
    // by 1 and then by 5. A length whose bytes lie outside the buffer counts as 0.
    for (unsigned i = 0; i < count && pc < end && pc < b.size(); ++i) {
        const std::uint8_t code = b[pc++];
        if (code >= 0x80) pc += 2 + (pc + 1 < b.size() ? U16At(b, pc) : 0);
    }
    return pc;
}

}  // namespace

// As PropIndex, but four frame and drag properties give -1 here, so callers using this index never
// treat them as display properties.
int DisplayPropIndex(std::string_view name) {
    const int index = PropIndex(name);
    switch (index) {
    case kPropCurrentFrame:
    case kPropTotalFrames:
    case kPropFramesLoaded:
    case kPropDropTarget:
        return -1;
    default:
        return index;
    }
}

// Execution state of one block. RunBlock and CallScript each build a fresh one; the bodies of Try
// and With run through nested Execute calls on the same Context, so scope pushes, SetTarget and
// the return value are shared with the enclosing code.
struct Vm::Context {
    swf::ActionCode code;
    // Innermost entries are last: With pushes and pops its object here, and a script call appends
    // its activation object.
    std::vector<Object*> scope;  // outermost (global) first
    // Index of the slot holding the current timeline clip's object. setTarget rewrites that slot;
    // SetVariable skips it while walking the scopes and writes there when no scope already has the
    // name.
    std::size_t timelineScope = 1;
    // The value scripts see as `this`; assigning to `this` in SWF5 and later replaces it for the
    // rest of the block.
    Value self;
    // Registers of a DefineFunction2 body, used only when hasLocalRegisters is set; other code
    // uses the four global registers.
    std::vector<Value> localRegisters;
    bool hasLocalRegisters = false;
    // Constant pool that Push types 8 and 9 index into. A function keeps the pool that was current
    // when it was defined, and a ConstantPool action replaces only this context's copy.
    std::shared_ptr<const std::vector<std::string>> pool;
    // Clip the code belongs to; target starts equal to it and is changed by SetTarget. When a
    // target path fails, targetValid goes false and the frame actions then do nothing.
    ClipId base = 0;
    ClipId target = 0;
    bool targetValid = true;
    // SWF version the code runs under; it selects string, boolean and equality rules throughout
    // this file.
    int version = 0;
    Object* callee = nullptr;
    // Set by the Return action and read back by CallScript once the body has finished.
    Value returnValue;
    bool isFunction = false;
};

// Turns a 1-based frame number into a 0-based index through unsigned 32-bit wrap-around: 5 gives
// 4, while 0 gives 0xFFFFFFFF, which reads back as -1, so the Call action's check f >= 0 rejects
// it.
int FrameIndex(double frameNumber) {
    const auto n = static_cast<std::uint32_t>(ToInt32(frameNumber));
    return static_cast<int>(static_cast<std::int32_t>(n - 1U));
}

// An environment variable picks the collection mode: "every-tick" collects at every EndTick, and
// "off" sets the threshold above kMaxObjects so that New throws before the heap size could reach
// it.
Vm::Vm(Host& host, int swfVersion, std::uint32_t seed)
    : host_(host), movieVersion_(swfVersion), version_(swfVersion), random_(seed),
      realm_(RealmIndex(swfVersion)) {
    if (const char* mode = std::getenv("FRAMEWELD_AVM1_GC")) {
        collectEveryTick_ = std::strcmp(mode, "every-tick") == 0;
        if (std::strcmp(mode, "off") == 0) nextCollect_ = kMaxObjects + 1;
    }
    // Built-ins are installed before the realm is marked built, so anything InstallBuiltins does
    // still sees the realm as unbuilt.
    InstallBuiltins();
    realms_[realm_].built = true;
}

Vm::~Vm() = default;

// The heap owns every object through unique_ptr, so the raw pointers handed out stay valid while
// the vector grows. Once kMaxObjects objects exist, New aborts the script instead of allocating.
Object* Vm::New(Kind kind, Object* proto) {
    if (heap_.size() >= kMaxObjects) throw ScriptAbort{"too many objects"};
    heap_.push_back(std::make_unique<Object>(kind));
    heap_.back()->proto = proto;
    return heap_.back().get();
}

Object* Vm::NewPlain() {
    return New(Kind::Plain, objectProto);
}

Object* Vm::NewArray(std::vector<Value> elements) {
    Object* a = New(Kind::Array, arrayProto);
    a->elements = std::move(elements);
    return a;
}

// Each function gets a fresh prototype object whose `constructor` points back at it. Both
// properties are hidden from enumeration and `prototype` also cannot be deleted; every call makes
// two heap objects.
Object* Vm::NewFunction(NativeFn fn, NativeFn construct) {
    Object* f = New(Kind::Function, functionProto);
    f->native = fn;
    f->nativeConstruct = construct;
    Object* proto = NewPlain();
    proto->SetOwn("constructor", Value(f), true).flags = kDontEnum;
    f->SetOwn("prototype", Value(proto), true).flags = kDontEnum | kDontDelete;
    return f;
}

// native stays null here, so Call passes these objects on to CallScript.
Object* Vm::MakeFunctionObject(std::shared_ptr<ScriptFunction> sf) {
    Object* f = NewFunction(nullptr);
    f->script = std::move(sf);
    return f;
}

// One object per live clip, cached in clips_, so repeated references compare equal as objects. It
// returns null for id 0 or a dead clip. The slash path stored in primitive is taken at creation
// and lets ReachedClip find a clip placed at the same path later.
Object* Vm::ClipObject(ClipId clip) {
    if (!clip || !host_.Alive(clip)) return nullptr;
    auto it = clips_.find(clip);
    if (it != clips_.end()) return it->second;
    Object* o = New(Kind::Clip, ClipProtoFor(host_.ClipVersion(clip)));
    o->clip = clip;
    o->primitive = Value(ClipPath(clip, true));  // where to look once the clip is gone
    clips_[clip] = o;
    return o;
}

// A reference to a removed clip reaches whatever clip now sits at the path the first one had
// when its object was made.
ClipId Vm::ReachedClip(Object* clipObj) {
    // Example: the object was made for a clip at "/a/b"; after that clip is removed and another
    // clip named b is placed under a, the path resolves from the root to the new clip. With no
    // stored path, or nothing alive at it, the answer is 0.
    if (host_.Alive(clipObj->clip)) return clipObj->clip;
    if (!clipObj->primitive.IsString() || clipObj->primitive.AsString().empty()) return 0;
    const ClipId c = ResolveTarget(host_.Root(), clipObj->primitive.AsString());
    return c && host_.Alive(c) ? c : 0;
}

// After the entry is erased, a later ClipObject call for the same id builds a new object instead
// of reusing this one.
void Vm::ForgetClip(ClipId clip) {
    auto it = clips_.find(clip);
    if (it == clips_.end()) return;
    // The object stays for references still held; it no longer reaches a live clip.
    clips_.erase(it);
}

// The generator is seeded in the constructor, so one seed always replays the same sequence;
// results lie in [0, 1).
double Vm::Random() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

// Text passes through Utf8ForOutput on the way out, so lone surrogate halves are replaced before
// the host sees them.
void Vm::Trace(const std::string& s) {
    host_.Trace(Utf8ForOutput(s));
}

// Two text budgets: a single string may not exceed kMaxStringBytes, and the bytes built in one
// tick may not exceed kMaxStringBytesPerTick. Each 4096 bytes also counts as one action, so a
// 10000-byte string adds 2 towards the action limit; EndTick resets both counters.
void Vm::CheckString(std::size_t bytes) {
    if (bytes > kMaxStringBytes) throw ScriptAbort{"string too long"};
    stringBytes_ += bytes;
    actions_ += bytes >> 12;
    if (stringBytes_ > kMaxStringBytesPerTick) throw ScriptAbort{"too much text built"};
}

// ---- conversions ----

std::string Vm::ToString(const Value& v) {
    // Undefined prints as an empty string before SWF7, and as "undefined" from SWF7 on.
    if (v.IsUndefined()) return version_ >= 7 ? "undefined" : "";
    if (v.IsNull()) return "null";
    // Booleans print as "1" and "0" in SWF4 and older, and as "true" and "false" later.
    if (v.IsBool())
        return version_ <= 4 ? (v.AsBool() ? "1" : "0") : (v.AsBool() ? "true" : "false");
    if (v.IsNumber()) return NumberToString(v.AsNumber());
    if (v.IsString()) {
        actions_ += v.AsString().size() >> 12;  // copying long texts costs time too
        return v.AsString();
    }
    // Every other variant has returned above, so v holds an object here and o is not null.
    Object* o = v.AsObject();
    // A clip prints as the dot path of the clip it still reaches, or as an empty string once
    // nothing alive is at its path.
    if (o->kind == Kind::Clip) {
        const ClipId c = ReachedClip(o);
        return c ? ClipPath(c, false) : std::string();
    }
    // Text fields and buttons carry data and print their own path; other objects fall through to
    // toString.
    if (std::string path; o->data && (TextFieldPath(*this, o, path) || ButtonPath(*this, o, path)))
        return path;
    // A String wrapper prints its primitive, without calling any toString it carries.
    if (o->kind == Kind::String) return ToString(o->primitive);
    Value r;
    try {
        // CallConversion looks toString up without asking __resolve.
        r = CallConversion(v, "toString");
    } catch (const ScriptThrow& t) {
        // a throwing toString still prints; the throw surfaces after the running action
        pendingThrow_ = t.value;
        hasPendingThrow_ = true;
        r = Value();
    }
    if (r.IsString()) return r.AsString();
    // a toString that answers anything but a string is not used, whatever the value
    return o->kind == Kind::Function ? "[type Function]" : "[type Object]";
}

// Undefined and null give 0 before SWF7 and NaN later. Clips give 0 in SWF4 and NaN afterwards
// without running valueOf. Other objects go through valueOf; a result that is still an object
// counts like a clip, and a primitive result is converted again, so a valueOf that returns "12"
// gives 12.
double Vm::ToNumber(const Value& v) {
    if (v.IsNumber()) return v.AsNumber();
    if (v.IsUndefined() || v.IsNull()) return version_ >= 7 ? kNaN : 0;
    if (v.IsBool()) return v.AsBool() ? 1 : 0;
    if (v.IsString()) return StringToNumber(v.AsString(), version_);
    Object* o = v.AsObject();
    if (o->kind == Kind::Clip) return version_ <= 4 ? 0 : kNaN;
    Value p = CallConversion(v, "valueOf");
    if (p.IsObject()) return version_ <= 4 ? 0 : kNaN;
    return ToNumber(p);
}

// Before SWF7 a string is true only if it parses to a nonzero number: "1" is true, while "0" and
// "abc" (NaN) are false. From SWF7 on any non-empty string is true. Every object, including a
// removed clip, is true.
bool Vm::ToBoolean(const Value& v) {
    if (v.IsBool()) return v.AsBool();
    if (v.IsNumber()) return !(v.AsNumber() == 0 || std::isnan(v.AsNumber()));
    if (v.IsNullish()) return false;
    if (v.IsString()) {
        if (version_ >= 7) return !v.AsString().empty();
        const double d = StringToNumber(v.AsString(), version_);
        return !(d == 0 || std::isnan(d));
    }
    return true;
}

// Primitives and clips come back unchanged. toString is tried first when preferString is set, or
// for a Date in SWF6 and later; valueOf runs only if that gave an object. The result may still be
// an object, which every caller checks for.
Value Vm::ToPrimitive(const Value& v, bool preferString) {
    Object* o = v.AsObject();
    if (!o) return v;
    if (o->kind == Kind::Clip) return v;
    if (preferString || (o->kind == Kind::Date && version_ >= 6)) {
        Value r = CallConversion(v, "toString");
        if (!r.IsObject()) return r;
    }
    Value r = CallConversion(v, "valueOf");
    return r;
}

// The getter, setter and watch() callback of one property nest only so deep. A getter/setter
// property also keeps each assigned value in a slot of its own, which reads give past that
// depth; a watched value past it is stored as it is.
Vm::AccessorGuard::AccessorGuard(Vm& vm, const Property* p, Object* holder, std::string_view name)
    : vm_(vm) {
    // a property counts by its identity: one deleted and added again starts afresh
    if (p)
        key_ = {p->id, std::string()};
    else
        key_ = {reinterpret_cast<std::uintptr_t>(holder),
                vm.CaseSensitive() ? std::string(name) : AsciiLower(name)};
    // A counter per key, created on first use. The guard only allows a call while the depth is
    // below kMaxAccessorDepth; a refused guard does not raise the count, and its destructor does
    // not lower it. Without a property, the key is the holder's address plus the name, lowercased
    // when names ignore case, so "Foo" and "foo" share a count.
    int& depth = vm_.accessorDepth_[key_];
    allowed_ = depth < kMaxAccessorDepth;
    if (allowed_) ++depth;
}

// The entry is erased once its count drops to zero, so the map holds only keys whose accessors are
// still running.
Vm::AccessorGuard::~AccessorGuard() {
    if (!allowed_) return;
    auto it = vm_.accessorDepth_.find(key_);
    if (it != vm_.accessorDepth_.end() && --it->second <= 0) vm_.accessorDepth_.erase(it);
}

// specialCall_ makes CallScript run the getter with its own closure scope and version, whoever
// triggered the read.
Value Vm::CallGetter(Object* holder, Property& p, const Value& self) {
    AccessorGuard guard(*this, &p, holder, p.name);
    if (!guard.Allowed()) return p.value;
    specialCall_ = true;
    return Call(Value(p.getter), self, {}, holder);
}

void Vm::CallSetter(Object* holder, Property& p, const Value& self, const Value& v) {
    // The name is copied before the setter runs, because the setter may delete or re-add the
    // property and leave p dangling.
    const std::string name = p.name;
    {
        AccessorGuard guard(*this, &p, holder, name);
        if (guard.Allowed()) {
            specialCall_ = true;
            Call(Value(p.setter), self, {v}, holder);
        }
    }
    // the slot keeps what was assigned last to finish (the setter may have moved p)
    if (Property* after = holder->FindOwn(name, true)) after->value = v;
}

// Conversions look valueOf and toString up without asking __resolve.
Value Vm::CallConversion(const Value& v, std::string_view name) {
    // Clips and super objects go through CallMethod so that clip children and super look-ups
    // apply. Other objects search only their own prototype chain; a missing method gives undefined
    // without running anything, and a getter is run to fetch the function.
    Object* o = v.AsObject();
    if (!o || o->kind == Kind::Clip || o->kind == Kind::Super) return CallMethod(v, name, {});
    Property* p = nullptr;
    Object* holder = FindProperty(o, name, &p);
    if (!holder) return {};
    const Value fn = p->getter ? CallGetter(holder, *p, v) : p->value;
    specialCall_ = true;
    return Call(fn, v, {}, holder);
}

// Each call wraps a primitive in a new String, Number or Boolean object, so two conversions of the
// same value give different objects. Undefined and null give null.
Object* Vm::ToObject(const Value& v) {
    if (v.IsObject()) return v.AsObject();
    if (v.IsNullish()) return nullptr;
    Object* o = nullptr;
    if (v.IsString())
        o = New(Kind::String, stringProto);
    else if (v.IsNumber())
        o = New(Kind::Number, numberProto);
    else
        o = New(Kind::Boolean, booleanProto);
    o->primitive = v;
    return o;
}

// A super object reports "function" because the code of Call treats it as callable.
std::string Vm::TypeOf(const Value& v) {
    if (v.IsUndefined()) return "undefined";
    if (v.IsNull()) return "null";
    if (v.IsBool()) return "boolean";
    if (v.IsNumber()) return "number";
    if (v.IsString()) return "string";
    Object* o = v.AsObject();
    if (o->kind == Kind::Clip) return host_.Alive(o->clip) ? "movieclip" : "movieclip";
    if (o->kind == Kind::Function || o->kind == Kind::Super) return "function";
    return "object";
}

// ---- properties ----

bool Vm::HiddenByVersion(std::uint32_t flags) const {
    // Version-gating flag bits: for example, 0x1000 hides a property below SWF8, so it is hidden
    // at version 7 and visible at 8, while 0x400 hides it at versions 5 and 6 only.
    const int v = version_;
    return ((flags & 0x80) && v == 5) || ((flags & 0x100) && v == 6) ||
           ((flags & 0x400) && (v == 5 || v == 6)) || ((flags & 0x1000) && v < 8) ||
           ((flags & 0x2000) && v < 9) || ((flags & 0x4000) && v < 10);
}

// Searches obj itself and then its prototypes, returning the object that owns the property and
// filling *prop. A property hidden by the version is passed over, so a visible one of the same
// name further up can answer. A super object in the chain jumps to its home's prototype's
// prototype.
Object* Vm::FindProperty(Object* obj, std::string_view name, Property** prop) {
    const bool cs = CaseSensitive();
    int guard = 0;
    for (Object* o = obj; o;) {
        // a prototype chain this long loops: the reference player stops the script
        if (++guard > 256) throw ScriptAbort{"prototype chain too long"};
        if (o->kind == Kind::Super) {  // a super object in a chain stands for its look-ups
            o = o->superProto ? o->superProto->proto : nullptr;
            continue;
        }
        if (Property* p = o->FindOwn(name, cs); p && !HiddenByVersion(p->flags)) {
            if (prop) *prop = p;
            return o;
        }
        o = o->proto;
    }
    return nullptr;
}

// For a clip, an own property answers without running a getter; otherwise the full ClipGet runs,
// which may call getters on the prototypes. Arrays and String objects always have "length", an
// array index counts only when that element is no hole, and "__proto__" is reported present on
// every object.
bool Vm::HasProperty(Object* obj, std::string_view name) {
    if (!obj) return false;
    if (obj->kind == Kind::Clip) {
        if (obj->FindOwn(name, CaseSensitive())) return true;  // without running a getter
        bool found = false;
        ClipGet(obj, name, found);
        return found;
    }
    if (obj->kind == Kind::Array || obj->kind == Kind::String) {
        if (NamesEqual(name, "length", CaseSensitive())) return true;
    }
    if (FindProperty(obj, name, nullptr)) return true;
    if (obj->kind == Kind::Array && !name.empty() && name[0] >= '0' && name[0] <= '9') {
        const double d = StringToNumber(name, 7);
        if (d >= 0 && d < static_cast<double>(obj->elements.size()) && d == std::floor(d))
            return HasElement(*obj, static_cast<std::size_t>(d));
    }
    return NamesEqual(name, "__proto__", CaseSensitive());
}

// Look-up order: own properties, then _root, _lockroot, _parent, _global (SWF6 and later),
// _levelN, named children (clip, text field, button), display properties, and last the prototype
// chain. A child named like a prototype method therefore hides it. A missing parent or level sets
// found to false; a display property of a removed clip is found but undefined.
Value Vm::ClipGet(Object* clipObj, std::string_view name, bool& found, Object** holderOut) {
    found = true;
    const bool cs = CaseSensitive();
    if (Property* p = clipObj->FindOwn(name, cs)) {
        if (holderOut) *holderOut = clipObj;
        if (p->getter) return CallGetter(clipObj, *p, Value(clipObj));
        return p->value;
    }
    const ClipId clip = ReachedClip(clipObj);
    const bool alive = clip != 0;
    // For a removed clip RootOf(0) gives the host's root.
    if (NamesEqual(name, "_root", false)) return Value(ClipObject(RootOf(alive ? clip : 0)));
    if (NamesEqual(name, "_lockroot", false)) return Value(false);  // not set on this clip
    if (NamesEqual(name, "_parent", false)) {
        const ClipId parent = alive ? host_.Parent(clip) : 0;
        if (!parent) {
            found = false;
            return {};
        }
        return DisplayValue(parent);
    }
    if (NamesEqual(name, "_global", false) && version_ >= 6) return Value(global_);
    // An unused level reports not found, so GetMember goes on to __resolve and the other
    // fallbacks.
    if (const int level = LevelOfName(name); level >= 0) {
        if (Object* o = ClipObject(host_.Level(level, false))) return Value(o);
        found = false;
        return {};
    }
    if (alive) {
        if (ClipId child = host_.Child(clip, name, cs)) return Value(ClipObject(child));
        if (ClipId field = host_.TextChild(clip, name, cs)) return Value(TextFieldObject(field));
        if (ClipId button = host_.ButtonChild(clip, name, cs)) return DisplayValue(button);
    }
    const int index = PropIndex(name);
    // Display properties count as found even once the clip is gone, so nothing further up the
    // chain answers for them.
    if (index >= 0) {
        if (!alive) return {};
        return GetClipProperty(clip, index);
    }
    Property* p = nullptr;
    Object* holder = FindProperty(clipObj->proto, name, &p);
    if (holder) {
        // a method found on the class's prototype is the home its super calls start from
        if (holderOut) *holderOut = holder;
        if (p->getter) return CallGetter(holder, *p, Value(clipObj));
        return p->value;
    }
    found = false;
    return {};
}

Value Vm::GetMember(const Value& objv, std::string_view name, Object** holderOut) {
    // Reading any member of undefined or null gives undefined without searching anything.
    if (objv.IsNullish()) return {};
    const bool cs = CaseSensitive();
    // A string's length counts characters, not bytes.
    if (objv.IsString() && NamesEqual(name, "length", cs))
        return Value(static_cast<double>(Utf8Length(objv.AsString())));
    Object* obj = objv.IsObject() ? objv.AsObject() : nullptr;
    // Primitives are not wrapped: the look-up starts at the matching prototype and any getter
    // receives the primitive itself as `this`.
    if (!obj) {
        Object* proto = objv.IsString()   ? stringProto
                        : objv.IsNumber() ? numberProto
                                          : booleanProto;
        Property* p = nullptr;
        Object* holder = FindProperty(proto, name, &p);
        if (!holder) return {};
        if (holderOut) *holderOut = holder;
        if (p->getter) return CallGetter(holder, *p, objv);
        return p->value;
    }
    if (NamesEqual(name, "__proto__", cs) && obj->kind == Kind::Super) {
        // super's own names are those of its home's prototype; its __proto__ is one further
        Object* start = obj->superProto ? obj->superProto->proto : nullptr;
        return start && start->proto ? Value(start->proto) : Value();
    }
    // __proto__ is answered from the prototype link unless the object has an own property of that
    // name, which is then read like any other.
    if (NamesEqual(name, "__proto__", cs)) {
        if (obj->FindOwn("__proto__", cs) == nullptr)
            return obj->proto ? Value(obj->proto) : Value();
    }
    // ClipGet already searched the clip's prototypes, so a clip that finds nothing skips the
    // FindProperty step below and goes on to the data objects and __resolve.
    if (obj->kind == Kind::Clip) {
        bool found = false;
        Value v = ClipGet(obj, name, found, holderOut);
        if (found) return v;
    } else if (obj->kind == Kind::Array && !obj->FindOwn(name, cs)) {
        // an own property (addProperty on "length" or an index) hides the array's own answer
        if (NamesEqual(name, "length", cs)) return Value(static_cast<double>(obj->elements.size()));
        // Only names starting with a digit are parsed as indices, with strict decimal rules: "2"
        // reads element 2, while "1.5" is no whole number and falls through to properties.
        if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
            const double d = StringToNumber(name, 7);
            // a hole reads through to the prototypes
            if (d >= 0 && d == std::floor(d) && d < static_cast<double>(obj->elements.size()) &&
                HasElement(*obj, static_cast<std::size_t>(d)))
                return obj->elements[static_cast<std::size_t>(d)];
        }
    } else if (obj->kind == Kind::String && NamesEqual(name, "length", cs) &&
               !obj->FindOwn(name, cs)) {
        // A String wrapper's length is measured on its primitive converted to text.
        return Value(static_cast<double>(Utf8Length(ToString(obj->primitive))));
    } else if (obj->kind == Kind::Super) {
        // A super object looks names up from its home's prototype and runs getters with the real
        // `this`, not with the super object.
        Property* p = nullptr;
        Object* holder = FindProperty(obj->superProto ? obj->superProto->proto : nullptr, name, &p);
        if (!holder) return {};
        if (holderOut) *holderOut = holder;
        if (p->getter) return CallGetter(holder, *p, obj->superThis);
        return p->value;
    }
    if (Value v; obj->data && (TextFieldGet(*this, obj, name, v) || ButtonGet(*this, obj, name, v)))
        return v;
    if (obj->kind != Kind::Clip) {
        Property* p = nullptr;
        Object* holder = FindProperty(obj, name, &p);
        if (holder) {
            if (holderOut) *holderOut = holder;
            if (p->getter) return CallGetter(holder, *p, objv);
            return p->value;
        }
    }
    // __resolve is asked for names that are not there
    // an array further up the prototype chain answers for its elements
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
        const double d = StringToNumber(name, 7);
        int guard = 0;
        // Each prototype is checked in turn, up to 256 links; the first array holding a present
        // element at that index answers.
        for (Object* o = obj->proto; o && guard < 256 && d >= 0 && d == std::floor(d);
             o = o->proto, ++guard)
            if (o->kind == Kind::Array && d < static_cast<double>(o->elements.size()) &&
                HasElement(*o, static_cast<std::size_t>(d)))
                return o->elements[static_cast<std::size_t>(d)];
    }
    // a __resolve that is a primitive or a clip is passed over for one further up the chain
    if (!NamesEqual(name, "__resolve", cs)) {
        // FindProperty supplies each candidate. A getter-based __resolve ends the search. A
        // primitive or clip value is passed over by continuing above its holder. A callable one is
        // called with the name as its only argument, and any other object ends the search. The
        // name "__resolve" itself never triggers this.
        for (Object* o = obj; o;) {
            Property* p = nullptr;
            Object* at = FindProperty(o, "__resolve", &p);
            if (!at || p->getter) break;
            Object* fn = p->value.AsObject();
            if (fn && fn->kind != Kind::Clip) {
                if (fn->IsCallable()) return Call(p->value, objv, {Value(std::string(name))});
                break;
            }
            o = at->proto;
        }
    }
    return {};
}

void Vm::SetMember(const Value& objv, std::string_view name, const Value& vIn) {
    // Assigning to a primitive, undefined or null has no effect.
    Object* obj = objv.AsObject();
    if (!obj) return;
    const bool cs = CaseSensitive();
    Value v = vIn;
    if (NamesEqual(name, "__proto__", cs)) {
        // A non-object value sets the prototype link to null.
        obj->proto = v.AsObject();
        return;
    }
    // watch() callbacks see the old and new value and decide what is stored; the old value
    // of a getter/setter property is undefined
    Object* watcher = nullptr;
    // When more than one watcher matches (names that differ only in case), the last one in the
    // list is used.
    for (const auto& [wname, cb] : obj->watchers)
        if (NamesEqual(wname, name, cs)) watcher = cb;
    if (watcher) {
        const Property* own = obj->FindOwn(name, cs);
        AccessorGuard guard(*this, own, obj, name);
        if (guard.Allowed()) {
            // The old value is an own plain value, undefined for an own getter/setter, or else a
            // full GetMember, which may run inherited getters or __resolve. The callback's return
            // value is what gets stored.
            Value old = own ? (own->getter ? Value() : own->value) : GetMember(objv, name);
            v = Call(Value(watcher), objv, {Value(std::string(name)), old, v});
        }
    }
    if (obj->kind == Kind::Array) {
        // NaN or values outside 0..kMaxArrayLength are ignored; a fractional length is truncated
        // by the cast, so 2.7 sets the length to 2.
        if (NamesEqual(name, "length", cs)) {
            const double d = ToNumber(v);
            if (d >= 0 && d <= static_cast<double>(kMaxArrayLength))
                SetArrayLength(*obj, static_cast<std::size_t>(d));
            return;
        }
        if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
            const double d = StringToNumber(name, 7);
            // Only the canonical spelling is an element: "3" writes element 3, while "03" or "3.0"
            // fail the NumberToString round trip and become ordinary properties.
            if (d >= 0 && d == std::floor(d) && NumberToString(d) == name) {
                if (d >= static_cast<double>(kMaxArrayLength)) throw ScriptAbort{"array too long"};
                PutElement(*obj, static_cast<std::size_t>(d), v);
                return;
            }
        }
    }
    // Display properties of clips are handled by ClipSet; other names fall through to ordinary
    // properties on the clip object.
    if (obj->kind == Kind::Clip && ClipSet(obj, name, v)) return;
    if (obj->data && (TextFieldSet(*this, obj, name, v) || ButtonSet(*this, obj, name, v))) return;
    Property* own = obj->FindOwn(name, cs);
    // An own property decides alone: its setter runs, a getter without a setter makes it
    // read-only, and a read-only flag drops the write.
    if (own) {
        if (own->setter) {
            CallSetter(obj, *own, objv, v);
            return;
        }
        if (own->getter) return;  // read-only virtual property
        if (own->flags & kReadOnly) return;
        own->value = v;
        return;
    }
    Property* p = nullptr;
    // An inherited setter runs with objv as `this`; an inherited getter without a setter makes the
    // name unassignable here. A plain inherited value is shadowed by a new own property.
    if (Object* holder = FindProperty(obj->proto, name, &p); holder && (p->setter || p->getter)) {
        if (p->setter) CallSetter(holder, *p, objv, v);
        return;
    }
    obj->SetOwn(name, v, cs);
}

bool Vm::ClipSet(Object* clipObj, std::string_view name, const Value& v) {
    // Stored as an own hidden boolean property, which RootOf reads when it walks up the tree.
    if (NamesEqual(name, "_lockroot", false)) {  // kept as a boolean
        clipObj->SetOwn("_lockroot", Value(ToBoolean(v)), false).flags = kDontEnum;
        return true;
    }
    const int index = PropIndex(name);
    if (index < 0) return false;
    // An own property of the same name takes the assignment instead, so SetMember stores it there.
    if (clipObj->FindOwn(name, CaseSensitive())) return false;
    // For a clip that is gone, the assignment is dropped but still reported as handled, so no
    // property is created in its place.
    if (const ClipId c = ReachedClip(clipObj)) SetClipProperty(c, index, v);
    return true;
}

// An array index within the length removes that element; any other name deletes only an own
// property, never one on a prototype. The result says whether anything was removed.
bool Vm::DeleteMember(Object* obj, std::string_view name) {
    if (!obj) return false;
    if (obj->kind == Kind::Array && !name.empty() && name[0] >= '0' && name[0] <= '9') {
        const double d = StringToNumber(name, 7);
        if (d >= 0 && d < static_cast<double>(obj->elements.size()) && d == std::floor(d))
            return RemoveElement(*obj, static_cast<std::size_t>(d));
    }
    return obj->DeleteOwn(name, CaseSensitive());
}

// Per prototype level: array elements first, then properties newest first, then clip children last
// to first. A name hidden at a nearer level also hides the same name further up, and duplicates
// are dropped; the walk stops after 256 levels.
std::vector<std::string> Vm::EnumerableNames(Object* obj) {
    std::vector<std::string> out;
    if (!obj) return out;
    const bool cs = CaseSensitive();
    auto seen = [&](std::string_view n) {
        for (const std::string& s : out)
            if (NamesEqual(s, n, cs)) return true;
        return false;
    };
    int guard = 0;
    std::vector<std::string> hidden;
    for (Object* o = obj; o && guard < 256; o = o->proto, ++guard) {
        std::vector<std::string> level;
        if (o->kind == Kind::Array)
            for (auto& [id, n] : ElementNames(*o)) level.push_back(std::move(n));
        const auto& props = o->Properties();
        for (auto it = props.rbegin(); it != props.rend(); ++it) {
            // elements left past an array's length were listed with the elements
            if (std::size_t i = 0; o->kind == Kind::Array && ElementIndex(it->name, i) &&
                                   i >= o->elements.size() && !(it->flags & kDontEnum))
                continue;
            if ((it->flags & kDontEnum) || HiddenByVersion(it->flags)) {
                hidden.push_back(it->name);
                continue;
            }
            level.push_back(it->name);
        }
        if (o->kind == Kind::Clip && host_.Alive(o->clip)) {
            auto kids = host_.Children(o->clip);
            for (auto k = kids.rbegin(); k != kids.rend(); ++k) level.push_back(host_.Name(*k));
        }
        for (std::string& n : level) {
            bool isHidden = false;
            for (const std::string& h : hidden)
                if (NamesEqual(h, n, cs)) isHidden = true;
            if (!isHidden && !seen(n)) out.push_back(std::move(n));
        }
    }
    return out;
}

// ---- clips ----

// _root of a clip: the nearest clip up the tree with _lockroot set, else the top of its level.
ClipId Vm::RootOf(ClipId clip) {
    // Only clips that already have an object can carry _lockroot, since the flag lives on that
    // object. Otherwise the walk ends at the first clip without a parent.
    if (!clip || !host_.Alive(clip)) return host_.Root();
    int guard = 0;
    for (ClipId c = clip; c && guard < 1000; c = host_.Parent(c), ++guard) {
        auto it = clips_.find(c);
        if (it != clips_.end())
            if (const Property* p = it->second->FindOwn("_lockroot", false);
                p && p->value.IsBool() && p->value.AsBool())
                return c;
        if (!host_.Parent(c)) return c;
    }
    return host_.Root();
}

std::string Vm::ClipPath(ClipId clip, bool slashes) {
    // Buttons get a path even when Alive does not count them. The walk collects names up to the
    // first clip with a level number.
    if (!host_.Alive(clip) && !host_.IsButton(clip)) return "";
    std::vector<std::string> names;
    ClipId top = clip;
    for (; top && host_.LevelOf(top) < 0; top = host_.Parent(top)) names.push_back(host_.Name(top));
    const int level = top ? host_.LevelOf(top) : 0;
    // Examples: clip b under a on level 0 gives "/a/b" with slashes and "_level0.a.b" with dots;
    // the level 0 root itself gives "/" or "_level0"; on level 2 the same clip gives "_level2/a/b"
    // or "_level2.a.b".
    if (level > 0) {  // _level1, _level1/a/b, _level1.a.b
        std::string out = "_level" + std::to_string(level);
        for (auto it = names.rbegin(); it != names.rend(); ++it) out += (slashes ? "/" : ".") + *it;
        return out;
    }
    std::string out = slashes ? "" : "_level0";
    if (slashes && names.empty()) return "/";
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += (slashes ? "/" : ".") + *it;
    return out;
}

Value Vm::GetClipProperty(ClipId clip, int index) {
    switch (index) {
    case kPropTarget:
        return Value(ClipPath(clip, true));
    case kPropName:
        return Value(host_.Name(clip));
    case kPropUrl: {
        const std::string loaded = host_.LoadedUrl(clip);
        return Value(loaded.empty() ? std::string("file:///test.swf") : "file:///" + loaded);
    }
    case kPropDropTarget:
        return Value("");
    case kPropFocusRect:
        return FocusRectOf(*this, clip);
    case kPropQuality:
    case kPropHighQuality:
    case kPropSoundBufTime: {
        Value v;
        GetPlayerSetting(*this, clip, index, v);
        return v;
    }
    case kPropXMouse:
    case kPropYMouse:
        return Value(0);
    case kPropVisible:
        // _visible is kept as a number by the host and read back as a boolean.
        return Value(host_.GetNumber(clip, index) != 0);
    default:
        return Value(host_.GetNumber(clip, index));
    }
}

void Vm::SetClipProperty(ClipId clip, int index, const Value& v) {
    // Order matters: _name and _focusrect take any value, player settings go next, and only then
    // do the numeric rules below apply.
    if (index == kPropName) {
        host_.SetName(clip, ToString(v));
        return;
    }
    if (index == kPropFocusRect) {
        SetFocusRectOf(*this, clip, v);
        return;
    }
    if (SetPlayerSetting(*this, clip, index, v)) return;
    // Booleans set 1 or 0 and numbers set 1 when nonzero; a string that parses to NaN, such as
    // "abc", leaves the visibility as it was.
    if (index == kPropVisible) {
        if (v.IsNullish()) return;  // as NaN: no change, whatever the version
        const double d = ToNumber(v);
        if (v.IsBool())
            host_.SetNumber(clip, index, v.AsBool() ? 1 : 0);
        else if (!std::isnan(d))
            host_.SetNumber(clip, index, d != 0 ? 1 : 0);
        CheckFocus(*this);
        return;
    }
    if (v.IsNullish()) return;
    double d = ToNumber(v);
    if (std::isnan(d)) return;
    // alpha is kept as a 16-bit integer: an infinite value wraps to 0
    if (index == kPropAlpha && std::isinf(d)) d = 0;
    // Only these numeric properties are forwarded; assignments to the others, such as
    // _currentframe or _target, are ignored.
    switch (index) {
    case kPropX:
    case kPropY:
    case kPropXScale:
    case kPropYScale:
    case kPropAlpha:
    case kPropWidth:
    case kPropHeight:
    case kPropRotation:
        host_.SetNumber(clip, index, d);
        break;
    default:
        break;
    }
}

// A leading '/' starts at the root as RootOf sees it, honoring _lockroot. Parts are split at '/',
// ':' or, in SWF5 and later and only when the path has no slash, at single dots. For example
// "_parent.a" moves to the parent and then to its child a, and "../b" does the same in slash form.
// A part that resolves to nothing ends the walk with 0.
ClipId Vm::ResolveTarget(ClipId from, std::string_view path) {
    if (path.empty()) return from;
    ClipId at = from;
    if (path.front() == '/') {
        at = RootOf(from);
        path.remove_prefix(1);
    }
    // Decided once for the whole path: a single slash anywhere turns dots into ordinary name
    // characters.
    bool sawSlash = path.find('/') != std::string_view::npos;
    while (!path.empty() && at) {
        std::size_t cut = std::string_view::npos;
        for (std::size_t i = 0; i < path.size(); ++i) {
            const char ch = path[i];
            if (ch == '/' || ch == ':' ||
                (ch == '.' && !sawSlash && version_ >= 5 &&
                 !(i + 1 < path.size() && path[i + 1] == '.') && !(i > 0 && path[i - 1] == '.'))) {
                cut = i;
                break;
            }
        }
        std::string_view part = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        // Empty parts, from "a//b" or a trailing separator, and "." are skipped.
        if (part.empty() || part == ".") continue;
        if (part == ".." || NamesEqual(part, "_parent", false)) {
            at = host_.Parent(at);
        } else if (NamesEqual(part, "_root", false)) {
            at = RootOf(at);
        } else if (const int level = LevelNumber(part); level >= 0) {
            at = host_.Level(level, false);
        } else if (part == "this") {
            // stays
        } else {
            // A name that is no child is read as a member of the clip's object, so a variable
            // holding a clip or button reference also works as a path part.
            ClipId next = host_.Child(at, part, CaseSensitive());
            if (!next) {
                Object* o = ClipObject(at);
                Value v = o ? GetMember(Value(o), part) : Value();
                Object* vo = v.AsObject();
                next = vo && vo->kind == Kind::Clip && host_.Alive(vo->clip) ? vo->clip
                                                                             : ButtonId(*this, v);
            }
            at = next;
        }
    }
    return at;
}

void Vm::Goto(ClipId clip, const Value& frame, bool play, int bias) {
    if (!host_.Alive(clip)) return;
    int target = -1;
    if (frame.IsString()) {
        std::string s = frame.AsString();
        const auto colon = s.rfind(':');
        if (colon != std::string::npos) {
            clip = ResolveTarget(clip, std::string_view(s).substr(0, colon));
            if (!clip) return;
            s = s.substr(colon + 1);
        }
        const double d = StringToNumber(s, 7);
        if (!s.empty() && !std::isnan(d) && d == std::floor(d)) {
            if (d < 1) return;
            target = static_cast<int>(std::min(d, 1e9)) - 1 + bias;
        } else {
            target = host_.FindLabel(clip, s);
            if (target < 0) return;
        }
    } else {
        const double d = ToNumber(frame);
        if (std::isnan(d)) return;
        const double n = std::trunc(d);
        if (n < 1) return;
        target = static_cast<int>(std::min(n, 1e9)) - 1 + bias;
    }
    host_.SetPlaying(clip, play);
    host_.Goto(clip, target);
}

// ---- stack ----

Value Vm::PopValue() {
    // An empty stack pops undefined instead of failing, so malformed code keeps running.
    if (stack_.empty()) return {};
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
}

void Vm::Push(Value v) {
    // A push past kMaxStack aborts the whole script rather than growing the stack further.
    if (stack_.size() >= kMaxStack) throw ScriptAbort{"stack overflow"};
    stack_.push_back(std::move(v));
}

// ---- variables ----

Value Vm::ResolvePathValue(Context& c, std::string_view path, bool& ok) {
    // A path with no slash or colon is treated as members: the first part is _root, _levelN, this
    // or a variable, and each further dotted part is a GetMember. ok is set only when every part
    // was walked and the result is neither undefined nor null; other paths resolve to a clip
    // object.
    ok = false;
    ClipId start = c.targetValid ? c.target : host_.Root();
    if (path.empty()) return {};
    // a path made of object members (`a.b.c`) where the first part is a variable
    if (path.front() != '/' && path.find('/') == std::string_view::npos &&
        path.find(':') == std::string_view::npos) {
        std::size_t dot = path.find('.');
        std::string first(path.substr(0, dot));
        Value v;
        if (NamesEqual(first, "_root", false))
            v = Value(ClipObject(RootOf(start)));
        else if (const int level = LevelNumber(first); level >= 0)
            v = Value(ClipObject(host_.Level(level, false)));
        else if (first == "this")
            v = c.self;
        else
            v = GetVariable(c, first);
        while (dot != std::string_view::npos && !v.IsNullish()) {
            path = path.substr(dot + 1);
            dot = path.find('.');
            v = GetMember(v, path.substr(0, dot));
        }
        if (dot != std::string_view::npos) return {};
        ok = !v.IsNullish();
        return v;
    }
    ClipId clip = ResolveTarget(start, path);
    if (!clip) return {};
    ok = true;
    return Value(ClipObject(clip));
}

// A dotted path like a.b.c with plain names (no slashes, colons or "..").
bool Vm::IsScopePath(std::string_view name) const {
    // Examples: "a.b.c" qualifies; "a..b", ".a", "a:b" and "_root/a.b" do not.
    return version_ >= 5 && name.find('.') != name.npos && name.front() != '.' &&
           name.back() != '.' && name.find_first_of(":/") == name.npos &&
           name.find("..") == name.npos;
}

// A dotted path is tried from each scope that has its first name, innermost first, until
// one leads all the way to a defined value.
Value Vm::ScopePath(Context& c, std::string_view name, bool& found) {
    // A scope that has the first name but whose chain ends in undefined is passed over for an
    // outer one. For example, a With object holding a with no b loses to a global a whose b is 1.
    // A null at the last part counts as found; a null midway does not.
    found = false;
    const std::size_t dot = name.find('.');
    const std::string_view first = name.substr(0, dot);
    for (std::size_t i = c.scope.size(); i-- > 0;) {
        Object* o = c.scope[i];
        if (!o || !HasProperty(o, first)) continue;
        Value v = GetMember(Value(o), first);
        std::string_view rest = name.substr(dot + 1);
        bool whole = false;
        while (!v.IsNullish()) {
            const std::size_t next = rest.find('.');
            v = GetMember(v, rest.substr(0, next));
            if (next == std::string_view::npos) {
                whole = true;
                break;
            }
            rest = rest.substr(next + 1);
        }
        if (whole && !v.IsUndefined()) {
            found = true;
            return v;
        }
    }
    return {};
}

Value Vm::GetVariable(Context& c, std::string_view name) {
    // Order of attempts: dotted scope paths, then paths with a base before the last ':' or '.',
    // then slash paths, then `this`, then the scope chain innermost first, and last _global, _root
    // and _levelN. For example "a/b:c" reads variable c of clip a/b.
    const bool cs = CaseSensitive();
    // a path: split at the last ':' or '.'
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == ':' || (name[i] == '.' && version_ >= 5)) {
            cut = i;
            break;
        }
    }
    if (cut != std::string_view::npos && IsScopePath(name)) {
        bool found = false;
        Value v = ScopePath(c, name, found);
        if (found) return v;
    }
    // A separator at position 0, such as ".x" or ":x", and dots that belong to ".." are not used
    // as a cut.
    if (cut != std::string_view::npos && cut > 0 &&
        !(name[cut] == '.' && (name[cut - 1] == '.' || name == ".."))) {
        bool ok = false;
        Value base = ResolvePathValue(c, name.substr(0, cut), ok);
        if (!ok) return {};
        return GetMember(base, name.substr(cut + 1));
    }
    if (name.find('/') != std::string_view::npos) {
        ClipId clip = ResolveTarget(c.targetValid ? c.target : host_.Root(), name);
        return clip ? Value(ClipObject(clip)) : Value();
    }
    if (name == "this" || (!cs && NamesEqual(name, "this", false))) {
        if (!c.isFunction) return c.self;
        // a function that suppressed its `this` sees an enclosing one, else the timeline
        for (std::size_t i = c.scope.size(); i-- > 0;)
            if (Object* o = c.scope[i]; o && o->kind == Kind::Activation)
                if (const Property* p = o->FindOwn("this", true)) return p->value;
        // Falls back to the object in the timeline slot, else to self.
        Object* tl = c.timelineScope < c.scope.size() ? c.scope[c.timelineScope] : nullptr;
        return tl ? Value(tl) : c.self;
    }
    // The walk includes the global object at index 0 and the timeline slot, so a name set on
    // either is found here.
    for (std::size_t i = c.scope.size(); i-- > 0;) {
        Object* o = c.scope[i];
        if (!o) continue;
        if (HasProperty(o, name)) return GetMember(Value(o), name);
    }
    if (NamesEqual(name, "_global", false) && version_ >= 6) return Value(global_);
    if (NamesEqual(name, "_root", false))
        return Value(ClipObject(RootOf(c.targetValid ? c.target : c.base)));
    if (const int level = LevelOfName(name); level >= 0) {
        Object* o = ClipObject(host_.Level(level, false));
        return o ? Value(o) : Value();
    }
    return {};
}

void Vm::SetVariable(Context& c, std::string_view name, const Value& v) {
    // Besides self, the nearest activation's own "this" is updated, so later reads through the
    // scope chain also see the new value.
    if (name == "this" && version_ >= 5) {  // replaces `this` for the rest of the block
        c.self = v;
        for (std::size_t i = c.scope.size(); i-- > 0;)
            if (Object* o = c.scope[i]; o && o->kind == Kind::Activation) {
                if (Property* p = o->FindOwn("this", true)) p->value = v;
                break;
            }
        return;
    }
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == ':' || (name[i] == '.' && version_ >= 5)) {
            cut = i;
            break;
        }
    }
    // Only a '.' cut tries the scope path. When the parent is not an object, the plain path rules
    // below get their turn.
    if (cut != std::string_view::npos && name[cut] == '.' && IsScopePath(name)) {
        const std::string_view parent = name.substr(0, cut);
        bool found = false;
        Value base =
            parent.find('.') == parent.npos ? GetVariable(c, parent) : ScopePath(c, parent, found);
        if (base.IsObject()) {
            SetMember(base, name.substr(cut + 1), v);
            return;
        }
    }
    // A path target that cannot be resolved drops the assignment silently.
    if (cut != std::string_view::npos && cut > 0) {
        bool ok = false;
        Value base = ResolvePathValue(c, name.substr(0, cut), ok);
        if (ok) SetMember(base, name.substr(cut + 1), v);
        return;
    }
    // Scopes are tried from the innermost down to index 1, skipping the timeline slot, and the
    // global object at index 0 is never searched. A new variable therefore lands on the timeline,
    // never on _global or a With object that lacks it.
    for (std::size_t i = c.scope.size(); i-- > 1;) {
        Object* o = c.scope[i];
        if (!o || i == c.timelineScope) continue;
        if (HasProperty(o, name)) {
            SetMember(Value(o), name, v);
            return;
        }
    }
    Object* tl = c.timelineScope < c.scope.size() ? c.scope[c.timelineScope] : nullptr;
    if (tl) SetMember(Value(tl), name, v);
}

// ---- calls ----

Value Vm::Call(const Value& fnv, const Value& self, std::vector<Value> args, Object* holder) {
    Object* fn = fnv.AsObject();
    // specialCall_ is cleared on entry even when fn turns out to be null, so the flag never
    // carries over to an unrelated later call.
    const bool special = std::exchange(specialCall_, false);
    if (!fn) return {};
    // Calling super(...) runs the __constructor__ found from the home prototype, with the real
    // `this`.
    if (fn->kind == Kind::Super) {
        // super(...) runs the home prototype's __constructor__ on this (never __resolve)
        Property* p = nullptr;
        Object* h = FindProperty(fn->superProto, "__constructor__", &p);
        if (!h) return {};
        const Value ctor = p->getter ? CallGetter(h, *p, fn->superThis) : p->value;
        return Call(ctor, fn->superThis, std::move(args));
    }
    if (fn->kind != Kind::Function) return {};
    // Leave lowers depth_ on every exit, a throw included, so an aborted call cannot leave the
    // counter raised.
    if (depth_ >= kMaxCallDepth) throw ScriptAbort{"256 levels of recursion were exceeded"};
    ++depth_;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth_};
    if (fn->native) return fn->native(*this, self, args);
    if (!fn->script) return {};
    // The flag is handed on for CallScript to read; native functions never see it.
    specialCall_ = special;
    return CallScript(fn, self, args, holder);
}

Value Vm::CallMethod(const Value& obj, std::string_view name, std::vector<Value> args) {
    Object* holder = nullptr;
    Value fn = GetMember(obj, name, &holder);
    Object* o = obj.AsObject();
    // A method found through a super object runs with the real `this`, not with the super object.
    Value self = o && o->kind == Kind::Super ? o->superThis : obj;
    return Call(fn, self, std::move(args), holder);
}

Value Vm::Construct(const Value& ctorv, std::vector<Value> args) {
    // Native constructors run with an undefined `this`, and their result is what `new` gives.
    Object* ctor = ctorv.AsObject();
    if (!ctor || ctor->kind != Kind::Function) return {};
    if (ctor->nativeConstruct) {
        // Depth is restored by hand on both the normal and the exception path, matching the guard
        // in Call.
        if (depth_ >= kMaxCallDepth) throw ScriptAbort{"256 levels of recursion were exceeded"};
        ++depth_;
        Value r;
        try {
            r = ctor->nativeConstruct(*this, Value(), args);
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        return r;
    }
    // Otherwise a plain object is made from the constructor's "prototype", whose getter may run.
    // It gets a hidden __constructor__ and, before SWF7, a hidden constructor. constructNext_
    // marks the next CallScript as a constructor call for script functions only.
    Value protoV = GetMember(ctorv, "prototype");
    Object* o = New(Kind::Plain, protoV.AsObject());
    o->SetOwn("__constructor__", ctorv, true).flags = kDontEnum;
    if (version_ < 7) o->SetOwn("constructor", ctorv, true).flags = kDontEnum;
    constructNext_ = ctor->script != nullptr;
    Value r = Call(ctorv, Value(o), std::move(args));
    constructNext_ = false;
    // Only a native function's object result replaces the new object; a script constructor's
    // return value is ignored.
    if (ctor->native && r.IsObject()) return r;
    return Value(o);
}

// A class's own prototype as stored: no getter runs (one added over it leaves the value
// beneath), none is inherited, and a clip there counts as none.
Object* Vm::StoredPrototype(Object* ctor) {
    const Property* p = ctor->FindOwn("prototype", CaseSensitive());
    Object* r = p ? p->value.AsObject() : nullptr;
    return r && r->kind != Kind::Clip ? r : nullptr;
}

// Starts at o's prototype, not o itself, and follows up to 256 links. Each link is compared with
// the constructor's stored prototype, and its recorded interfaces are checked recursively up to
// depth 64. Example: if C implements I, C.prototype.interfaces holds I's prototype, so an instance
// of C is an instance of I.
bool Vm::InstanceOf(const Value& v, Object* ctor) {
    Object* o = v.AsObject();
    if (!o || !ctor) return false;
    if (o->kind == Kind::Clip && !host_.Alive(o->clip)) return false;  // a removed clip
    Object* proto = StoredPrototype(ctor);
    if (!proto) return false;
    // an interface matches by the prototype it had when it was implemented, and so do the
    // interfaces it implements in turn
    std::function<bool(Object*, int)> implements = [&](Object* ip, int depth) {
        if (!ip || depth > 64) return false;
        if (ip == proto) return true;
        int g = 0;
        for (Object* q = ip; q && g < 64; q = q->proto, ++g)
            for (Object* j : q->interfaces)
                if (implements(j, depth + 1)) return true;
        return false;
    };
    int guard = 0;
    for (Object* p = o->proto; p && guard < 256; p = p->proto, ++guard) {
        if (p == proto) return true;
        for (Object* ip : p->interfaces)
            if (implements(ip, 0)) return true;
    }
    return false;
}

bool Vm::InstanceOfOp(const Value& v, const Value& ctorv) {
    // a primitive is turned into an object by the constructor the script sees now (String,
    // Number, Boolean), as the reference player does; the object it makes is no instance
    auto coerce = [this](const Value& x) -> Object* {
        if (x.IsObject()) return x.AsObject();
        if (x.IsNullish()) return nullptr;
        const char* name = x.IsString() ? "String" : x.IsNumber() ? "Number" : "Boolean";
        return Construct(GetMember(Value(global_), name), {x}).AsObject();
    };
    // The primitive is still converted, so the String, Number or Boolean constructor runs with its
    // side effects; the answer is false either way.
    if (!v.IsObject()) {
        coerce(v);
        return false;
    }
    Object* ctor = coerce(ctorv);
    if (!ctor || (ctor->kind == Kind::Clip && !host_.Alive(ctor->clip))) return false;
    // A prototype that is not an object is also run through the conversion for its side effects;
    // it is then ignored, since StoredPrototype rejects it.
    if (const Property* p = ctor->FindOwn("prototype", CaseSensitive());
        p && !p->getter && !p->value.IsObject())
        coerce(p->value);
    return InstanceOf(v, ctor);
}

Value Vm::CallScript(Object* fn, const Value& self, std::vector<Value>& args, Object* holder) {
    // The reference stays valid for the call because fn keeps its script and lives in the heap.
    const ScriptFunction& f = *fn->script;
    Context c;
    c.code = f.code;
    c.scope = f.scope;
    // The timeline slot is index 1 when the closure scope has entries, and 0 when it is empty.
    c.timelineScope = std::min<std::size_t>(1, c.scope.size());
    c.self = self;
    c.pool = f.pool;
    c.callee = fn;
    c.isFunction = true;
    // SWF 6 and later calls close over the function's scope, clip and version; a call from
    // SWF 5 code takes all three from `this` (or the caller's target) instead. Accessors,
    // conversions and event methods run as closures whoever triggers them.
    const bool special = std::exchange(specialCall_, false);
    // the caller's version (and realm) come back however the call ends
    struct Restore {
        Vm& vm;
        int saved;
        ~Restore() { vm.SetVersion(saved); }
    } restore{*this, version_};
    // Chosen in this order: `this` if it is a live clip, else the caller's valid target, else the
    // caller's base, else the root.
    ClipId thisClip = 0;
    if (Object* o = self.AsObject(); o && o->kind == Kind::Clip && host_.Alive(o->clip))
        thisClip = o->clip;
    else if (running_ && running_->targetValid && host_.Alive(running_->target))
        thisClip = running_->target;
    else if (running_ && host_.Alive(running_->base))
        thisClip = running_->base;
    else
        thisClip = host_.Root();
    if (version_ >= 6 || special) {
        if (host_.Alive(f.baseClip)) {
            c.base = f.baseClip;
        } else {
            // The base clip went away: a clip now at its path takes its place, else the clip
            // the function is called on, else the caller's target.
            ClipId base = f.basePath.empty() ? 0 : ResolveTarget(host_.Root(), f.basePath);
            const Object* selfObj = self.AsObject();
            if (!base && selfObj && selfObj->kind == Kind::Clip && host_.Alive(selfObj->clip))
                base = selfObj->clip;
            if (!base && running_) {
                base = running_->targetValid && host_.Alive(running_->target)
                           ? running_->target
                           : RootOf(running_->base);
            }
            c.base = base ? base : host_.Root();
        }
        c.version = f.version;
    } else {
        // The SWF5 path throws away the closure scope: only the global object and `this`'s clip
        // are searched, and the version comes from that clip, at least 5.
        c.base = thisClip;
        c.version = std::max(5, host_.ClipVersion(thisClip));
        SetVersion(c.version);
        c.scope = {global_, ClipObject(thisClip)};
        c.timelineScope = 1;
    }
    c.target = c.base;
    // The activation has no prototype, so local names never inherit anything from
    // Object.prototype.
    Object* activation = New(Kind::Activation, nullptr);
    c.scope.push_back(activation);
    // whether this call came from `new`, for ASnative(2, 0)
    struct Constructing {
        bool& flag;
        bool saved;
        ~Constructing() { flag = saved; }
    } constructing{inConstructor_, inConstructor_};
    // constructNext_ is consumed here so a nested call does not also see itself as a constructor;
    // the previous flag comes back on exit.
    inConstructor_ = std::exchange(constructNext_, false);
    SetVersion(c.version);

    // arguments is a new array holding a copy of the arguments; callee points at the running
    // function and is hidden from enumeration.
    Object* argsObj = NewArray(args);
    argsObj->SetOwn("callee", Value(fn), true).flags = kDontEnum;
    Object* superObj = nullptr;
    // Built lazily and at most once per call. When the method was found on C.prototype through an
    // instance, holder is C.prototype and super looks names up from C.prototype's own prototype.
    // For a method owned by `this` itself, the home is `this`'s prototype.
    auto makeSuper = [&]() -> Object* {
        if (superObj) return superObj;
        // The home prototype: where the method was found, this.__proto__ for a method of
        // `this` itself, the function's prototype for a constructor. super() calls its
        // __constructor__; super.name looks up from the home's own prototype. A clip as home
        // ends both.
        Object* home = holder && holder == self.AsObject() ? holder->proto : holder;
        if (!holder) home = GetMember(Value(fn), "prototype").AsObject();
        if (home && home->kind == Kind::Clip) home = nullptr;
        superObj = New(Kind::Super, nullptr);
        superObj->superProto = home;
        superObj->superThis = self;
        return superObj;
    };
    // Preloads take registers from 1 up in a fixed order: this (0x01), arguments (0x04), super
    // (0x10), _root (0x40), _parent (0x80), _global (0x100). A suppress bit (0x02, 0x20) loads
    // undefined instead. Flags 0x0005 therefore put this in r1 and arguments in r2. A missing
    // parent takes no register, and registers past registerCount are dropped but still counted.
    if (f.isFunction2) {
        c.hasLocalRegisters = true;
        c.localRegisters.assign(std::max<std::size_t>(f.registerCount, 1), Value());
        std::size_t reg = 1;
        auto preload = [&](Value v) {
            if (reg < c.localRegisters.size()) c.localRegisters[reg] = std::move(v);
            ++reg;
        };
        const std::uint16_t fl = f.flags;
        if (fl & 0x0001) preload((fl & 0x0002) ? Value() : self);
        if (fl & 0x0004) preload(Value(argsObj));
        if (fl & 0x0010) preload((fl & 0x0020) ? Value() : Value(makeSuper()));
        if (fl & 0x0040) preload(Value(ClipObject(RootOf(c.base))));
        if (fl & 0x0080) {
            ClipId parent = host_.Alive(c.base) ? host_.Parent(c.base) : 0;
            if (parent) preload(Value(ClipObject(parent)));
        }
        if (fl & 0x0100) preload(Value(global_));
        // what goes to a register or is suppressed is no variable
        if (!(fl & 0x0003)) activation->SetOwn("this", self, true);
        if (!(fl & 0x000C)) activation->SetOwn("arguments", Value(argsObj), true);
        if (!(fl & 0x0030)) activation->SetOwn("super", Value(makeSuper()), true);
    } else {
        activation->SetOwn("this", self, true);
        activation->SetOwn("arguments", Value(argsObj), true);
        activation->SetOwn("super", Value(makeSuper()), true);
    }
    // A DefineFunction2 parameter with a nonzero register goes to that register, dropped if out of
    // range; other parameters become named locals. Missing arguments are undefined.
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        Value v = i < args.size() ? args[i] : Value();
        const std::uint8_t r = f.params[i].first;
        if (f.isFunction2 && r != 0) {
            if (r < c.localRegisters.size()) c.localRegisters[r] = v;
        } else {
            activation->SetOwn(f.params[i].second, v, CaseSensitive());
        }
    }
    if (!f.code) return {};
    // The end is clamped to the buffer, so a size field that overruns the code stops at its end.
    const std::size_t end = std::min(f.start + f.size, f.code->size());
    const std::size_t savedStack = stack_.size();
    Flow flow = Execute(c, f.start, end);
    (void)flow;
    // Values left on the stack by the body are discarded; values it popped from below the saved
    // height are not restored.
    if (stack_.size() > savedStack) stack_.resize(savedStack);
    return c.returnValue;
}

// ---- comparison helpers ----

bool Vm::EqualsLoose(const Value& a, const Value& b) {
    // Examples: null equals undefined; 1 equals "1" after both become numbers; true equals 1. Two
    // NaN numbers count as equal here. Clip objects compare by the clip they refer to.
    if (a.IsNullish() && b.IsNullish()) return true;
    // an object without valueOf (a bare one, _global) becomes undefined and equals null
    if (a.IsObject() != b.IsObject() && (a.IsNullish() || b.IsNullish())) {
        const Value p = ToPrimitive(a.IsObject() ? a : b);
        return p.IsNullish();
    }
    if (a.IsNullish() || b.IsNullish()) return false;
    if (a.IsNumber() && b.IsNumber()) {
        const double x = a.AsNumber(), y = b.AsNumber();
        if (std::isnan(x) && std::isnan(y)) return true;
        return x == y;
    }
    if (a.IsString() && b.IsString()) return a.AsString() == b.AsString();
    if (a.IsBool() && b.IsBool()) return a.AsBool() == b.AsBool();
    if (a.IsObject() && b.IsObject()) {
        Object* x = a.AsObject();
        Object* y = b.AsObject();
        if (x->kind == Kind::Clip && y->kind == Kind::Clip) return x->clip == y->clip;
        // In SWF5 and older, two distinct objects are compared through their primitives, so two
        // objects whose valueOf gives 3 are equal.
        if (version_ <= 5) {
            Value pa = ToPrimitive(a), pb = ToPrimitive(b);
            if (!pa.IsObject() || !pb.IsObject()) return EqualsLoose(pa, pb);
        }
        return x == y;
    }
    if (a.IsBool()) return EqualsLoose(Value(a.AsBool() ? 1.0 : 0.0), b);
    if (b.IsBool()) return EqualsLoose(a, Value(b.AsBool() ? 1.0 : 0.0));
    if (a.IsObject()) {
        Value p = ToPrimitive(a);
        if (p.IsObject()) return false;
        return EqualsLoose(p, b);
    }
    if (b.IsObject()) {
        Value p = ToPrimitive(b);
        if (p.IsObject()) return false;
        return EqualsLoose(a, p);
    }
    // number vs string
    const double x = a.IsNumber() ? a.AsNumber() : StringToNumber(a.AsString(), version_);
    const double y = b.IsNumber() ? b.AsNumber() : StringToNumber(b.AsString(), version_);
    return x == y;
}

// Result is true, false, or undefined when either number is NaN.
Value Vm::Compare(const Value& a0, const Value& b0) {
    // Each side becomes a primitive through valueOf, the left first. A side that stays an
    // object makes the answer false at once; a clip has no number and gives undefined.
    auto primitive = [&](const Value& v) -> Value {
        Object* o = v.AsObject();
        if (o && o->kind == Kind::Clip) return Value(kNaN);
        return o ? CallConversion(v, "valueOf") : v;
    };
    const Value a = primitive(a0);
    if (a.IsObject()) return Value(false);
    const Value b = primitive(b0);
    if (b.IsObject()) return Value(false);
    // Two strings compare by their UTF-8 bytes, so "10" < "9" is true.
    if (a.IsString() && b.IsString()) return Value(a.AsString() < b.AsString());
    const double x = ToNumber(a), y = ToNumber(b);
    if (std::isnan(x) || std::isnan(y)) return {};
    return Value(x < y);
}

Value Vm::Add2(const Value& a0, const Value& b0) {
    // Neither side prefers a string, so valueOf runs first, except a Date in SWF6 and later.
    // Examples: 1 + "2" gives "12", true + 1 gives 2.
    Value a = ToPrimitive(a0), b = ToPrimitive(b0);
    if (a.IsString() || b.IsString() || a.IsObject() || b.IsObject()) {
        // a side that stays an object prints as itself (the original, not what valueOf gave)
        std::string s = ToString(a.IsObject() ? a0 : a);
        s += ToString(b.IsObject() ? b0 : b);
        CheckString(s.size());
        return Value(std::move(s));
    }
    return Value(ToNumber(a) + ToNumber(b));
}

// ---- entry points ----

// The reference player logs a throw nothing caught as a warning in the trace output.
void Vm::ReportUncaught(const Value& v) {
    // The thrown value is converted with ToString, so an object's toString may run while the
    // warning is built.
    host_.Trace("Warning: Uncaught exception, " + ToString(v));
}

void Vm::RunBlock(const swf::ActionCode& code, ClipId clip) {
    // Frame and event code runs with the global object and the clip as its scopes and starts from
    // the last pool set by frame code. An uncaught throw is reported, while an abort ends the
    // block silently.
    if (disabled_ || !code || !host_.Alive(clip)) return;
    Context c;
    // A movie loaded beside the main one runs by its own version, in its own realm.
    c.version = host_.ClipVersion(clip);
    SetVersion(c.version);
    c.code = code;
    c.scope = {global_, ClipObject(clip)};
    c.timelineScope = 1;
    c.self = Value(ClipObject(clip));
    c.pool = pool_;
    c.base = c.target = clip;
    try {
        Execute(c, 0, code->size());
    } catch (const ScriptThrow& t) {
        ReportUncaught(t.value);
    } catch (const ScriptAbort&) {}
    // A ConstantPool run at this level is kept for the next block.
    pool_ = c.pool;
}

bool Vm::HasClipMethod(ClipId clip, std::string_view name) {
    Object* o = ClipObject(clip);
    if (!o) return false;
    try {
        // Getters and __resolve can run during the look-up; a throw or abort there simply counts
        // as no method.
        Value fn = GetMember(Value(o), name);
        return fn.IsObject() && fn.AsObject()->kind == Kind::Function;
    } catch (const ScriptThrow&) {
    } catch (const ScriptAbort&) {}
    return false;
}

void Vm::CallClipMethod(ClipId clip, std::string_view name) {
    if (disabled_) return;
    // An id that is no live clip may still be a button, which has its own object.
    Object* o = host_.Alive(clip) ? ClipObject(clip) : ButtonObject(clip);
    if (!o) return;
    // called by the player between scripts, or by a built-in inside one
    const bool nested = nesting_ > 0;
    const int savedVersion = version_;
    SetVersion(nested ? version_ : movieVersion_);
    try {
        Object* holder = nullptr;
        Value fn = GetMember(Value(o), name, &holder);
        if (fn.IsObject() && fn.AsObject()->kind == Kind::Function) {
            specialCall_ = true;
            Call(fn, Value(o), {}, holder);
        }
    } catch (const ScriptThrow& t) {
        ReportUncaught(t.value);
    } catch (const ScriptAbort&) {
        SetVersion(savedVersion);
        if (nested) throw;
    }
    SetVersion(savedVersion);
}

void Vm::RegisterClass(std::string_view name, Object* ctor) {
    // Two registries: index 0 holds lowercased names registered by code before SWF7, and index 1
    // holds exact names. A null constructor removes the entry.
    const bool caseless = version_ < 7;
    std::string key(name);
    if (caseless) key = AsciiLower(key);
    if (ctor)
        classes_[caseless ? 0 : 1][key] = ctor;
    else
        classes_[caseless ? 0 : 1].erase(key);
}

Object* Vm::ClassOf(ClipId clip) {
    // The registry is picked by the clip's own version, so a class registered by SWF6 code is
    // found only for clips of SWF6 or earlier.
    const bool caseless = host_.ClipVersion(clip) < 7;
    const auto& registry = classes_[caseless ? 0 : 1];
    if (registry.empty()) return nullptr;
    // The first export name with a registered class wins.
    for (const std::string& name : host_.ExportNames(clip)) {
        auto it = registry.find(caseless ? AsciiLower(name) : name);
        if (it != registry.end()) return it->second;
    }
    return nullptr;
}

// The clip's prototype is replaced only when the class's prototype is an object; __constructor__
// is set either way.
void Vm::SetClipClass(ClipId clip, Object* ctor) {
    Object* o = ClipObject(clip);
    if (!o || !ctor) return;
    try {
        Value proto = GetMember(Value(ctor), "prototype");
        if (proto.IsObject()) o->proto = proto.AsObject();
        o->SetOwn("__constructor__", Value(ctor), true).flags = kDontEnum;
    } catch (const ScriptThrow& t) {
        ReportUncaught(t.value);
    } catch (const ScriptAbort&) {
        if (nesting_ > 0) throw;
    }
}

void Vm::ConstructClip(ClipId clip, Object* ctor, const Value& init) {
    Object* o = ClipObject(clip);
    if (!o || !ctor) return;
    SetClipClass(clip, ctor);
    const bool nested = nesting_ > 0;
    const int savedVersion = version_;
    SetVersion(nested ? version_ : movieVersion_);
    try {
        // the init object's properties go on before the constructor runs, last one first
        if (Object* from = init.AsObject()) {
            std::vector<std::string> names = EnumerableNames(from);
            for (auto it = names.rbegin(); it != names.rend(); ++it)
                SetMember(Value(o), *it, GetMember(init, *it));
        }
        // The constructor runs through Call with the clip as `this`, so no new object is made.
        Call(Value(ctor), Value(o), {});
    } catch (const ScriptThrow& t) {
        ReportUncaught(t.value);
    } catch (const ScriptAbort&) {
        SetVersion(savedVersion);
        if (nested) throw;
    }
    SetVersion(savedVersion);
}

void Vm::EndTick() {
    // The per-tick state is reset: stack, pending throw, global registers and both budgets.
    // Collection runs when the heap has reached the threshold, or on every tick in that mode.
    stack_.clear();
    hasPendingThrow_ = false;
    pendingThrow_ = Value();
    for (Value& r : globalRegisters_) r = Value();
    actions_ = 0;
    stringBytes_ = 0;
    if (collectEveryTick_ || heap_.size() >= nextCollect_) Collect();
}

void Vm::RunTimers(double nowMs) {
    // New timers appended during a round are visited in the same pass, because the size is read on
    // each loop; further rounds catch timers that callbacks made due, up to 10 rounds.
    for (int round = 0; round < 10; ++round) {
        bool ran = false;
        for (std::size_t i = 0; i < timers.size(); ++i) {
            if (timers[i].due > nowMs) continue;
            // A copy is taken before any callback runs, because the callback may change the
            // vector.
            Timer t = timers[i];
            if (t.repeat) {
                // A repeating timer waits at least 10 ms, so it cannot run twice within one call.
                timers[i].due = nowMs + std::max(t.interval, 10.0);
            } else {
                timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
            }
            SetVersion(movieVersion_);
            try {
                // Without a method name the function is called with an undefined `this`; otherwise
                // the named method is called on the stored object.
                if (t.method.empty())
                    Call(t.fn, Value(), t.args);
                else
                    CallMethod(t.fn, t.method, t.args);
            } catch (const ScriptThrow& e) {
                ReportUncaught(e.value);
            } catch (const ScriptAbort&) {}
            ran = true;
        }
        if (!ran) break;
    }
}

// ---- the interpreter ----

Vm::Flow Vm::Execute(Context& c, std::size_t pc, std::size_t end) {
    // Nesting depth and native stack use are both limited. The address of a local variable
    // measured against the one recorded at the outermost entry gives the native stack in use,
    // checked only when the stack has grown downward.
    if (nesting_ >= kMaxExecuteNesting) throw ScriptAbort{"blocks nested too deep"};
    char marker = 0;
    const auto here = reinterpret_cast<std::uintptr_t>(&marker);
    if (nesting_ == 0) {
        stackBase_ = here;
        hasPendingThrow_ = false;  // one left from a conversion outside any script is stale
    }
    if (stackBase_ > here && stackBase_ - here > kMaxNativeStackBytes)
        throw ScriptAbort{"256 levels of recursion were exceeded"};
    ++nesting_;
    struct Leave {
        int& n;
        Context*& running;
        Context* saved;
        ~Leave() {
            --n;
            running = saved;
        }
    } leave{nesting_, running_, std::exchange(running_, &c)};
    const std::vector<std::uint8_t>& b = *c.code;
    auto pop = [this]() { return PopValue(); };
    auto pushv = [this](Value v) { Push(std::move(v)); };
    // A DefineFunction2 body uses its own registers, other code the four global ones; an index out
    // of range gives null, so stores are dropped and reads push undefined.
    auto reg = [&](std::size_t r) -> Value* {
        if (c.hasLocalRegisters)
            return r < c.localRegisters.size() ? &c.localRegisters[r] : nullptr;
        return r < 4 ? &globalRegisters_[r] : nullptr;
    };
    auto targetClip = [&]() -> ClipId {
        if (!c.targetValid) return 0;
        return host_.Alive(c.target) ? c.target : 0;
    };
    // Call and GotoFrame2, unlike the other frame actions, fall back to the root when the
    // target is invalid.
    auto targetOrRoot = [&]() -> ClipId {
        if (ClipId t = targetClip()) return t;
        return host_.Alive(c.base) ? RootOf(c.base) : host_.Root();
    };
    // An invalid target puts the root's object in the timeline slot, so variables go to the root
    // while frame actions do nothing.
    auto setTarget = [&](ClipId t, bool valid) {
        c.target = t;
        c.targetValid = valid && t != 0;
        if (c.timelineScope < c.scope.size())
            c.scope[c.timelineScope] = ClipObject(c.targetValid ? t : host_.Root());
    };
    // The count is popped first, then the arguments; the value just below the count becomes the
    // first argument. NaN or negative counts give none; counts are capped at 65536 and at what the
    // stack holds.
    auto callArgs = [&]() {
        const double n = ToNumber(pop());
        std::vector<Value> args;
        const std::size_t count =
            std::isnan(n) || n < 0 ? 0 : static_cast<std::size_t>(std::min(n, 65536.0));
        for (std::size_t i = 0; i < count && !stack_.empty(); ++i) args.push_back(pop());
        return args;
    };
    // Every record counts towards the per-tick action limit. Code 0 ends the block; codes 0x80 and
    // up carry a 16-bit length.
    while (pc < end && pc < b.size()) {
        if (++actions_ > kMaxActionsPerTick) throw ScriptAbort{"script runs too long"};
        const std::size_t recordStart = pc;
        const std::uint8_t code = b[pc++];
        if (code == 0) break;
        std::size_t len = 0;
        if (code >= 0x80) {
            len = U16At(b, pc);
            pc += 2;
        }
        const std::size_t payload = pc;
        const std::size_t payloadEnd = std::min(pc + len, b.size());
        // next may pass the buffer end; the loop condition then ends the block.
        std::size_t next = pc + len;
        (void)recordStart;
        PayloadReader r{b, payload, payloadEnd};
        switch (code) {
        case 0x04: {  // NextFrame
            // at the last frame nothing happens, not even a stop
            if (ClipId t = targetClip(); t && host_.CurrentFrame(t) + 1 < host_.FrameCount(t)) {
                host_.SetPlaying(t, false);
                host_.Goto(t, host_.CurrentFrame(t) + 1);
            }
            break;
        }
        case 0x05:
            // Goes one frame back and stops; on the first frame nothing happens.
            if (ClipId t = targetClip(); t && host_.CurrentFrame(t) > 0) {
                host_.SetPlaying(t, false);
                host_.Goto(t, host_.CurrentFrame(t) - 1);
            }
            break;
        case 0x06:
            if (ClipId t = targetClip()) host_.SetPlaying(t, true);
            break;
        case 0x07:
            if (ClipId t = targetClip()) host_.SetPlaying(t, false);
            break;
        case 0x08:  // toggleHighQuality: low and high in turn
            settings.quality = settings.quality == 0 ? 2 : 0;
            break;
        case 0x09:
        case 0x28:
            break;
        case 0x0A:
        case 0x0B:
        case 0x0C:
        // Divide by zero gives the string "#ERROR#" in SWF4 and older, and infinity or NaN later.
        case 0x0D: {
            // the left operand (pushed first) converts first: its valueOf runs first
            const Value av = pop();
            const double bb = ToNumber(pop());
            const double a = ToNumber(av);
            if (code == 0x0A)
                pushv(Value(bb + a));
            else if (code == 0x0B)
                pushv(Value(bb - a));
            else if (code == 0x0C)
                pushv(Value(bb * a));
            else if (a == 0 && c.version <= 4)
                pushv(Value("#ERROR#"));
            else
                pushv(Value(bb / a));
            break;
        }
        case 0x0E: {  // Equals: unlike the others, the right operand converts first
            // A numeric comparison, so NaN on either side is never equal.
            const double a = ToNumber(pop());
            const double bb = ToNumber(pop());
            pushv(Value(bb == a));
            break;
        }
        case 0x0F: {
            const Value av = pop();
            const double bb = ToNumber(pop());
            const double a = ToNumber(av);
            pushv(Value(bb < a));
            break;
        }
        // Both operands are always popped and converted; there is no short-circuit at this level.
        case 0x10:
        case 0x11: {
            const bool a = ToBoolean(pop());
            const bool bb = ToBoolean(pop());
            const bool res = code == 0x10 ? (a && bb) : (a || bb);
            pushv(Value(res));
            break;
        }
        case 0x12: {
            const bool a = ToBoolean(pop());
            pushv(Value(!a));
            break;
        }
        case 0x13: {
            const std::string a = ToString(pop());
            const std::string bb = ToString(pop());
            pushv(Value(a == bb));
            break;
        }
        case 0x14:
        case 0x31: {
            const std::string s = ToString(pop());
            // SWF5 text came in as single-byte code page characters: units count the same
            pushv(Value(static_cast<double>(Utf8Length(s))));
            break;
        }
        case 0x15:
        // Example: "hello", index 2, count 3 gives start 1 and "ell". An index below 1 starts at
        // 0, and a negative or overshooting count takes the rest.
        case 0x35: {
            const double count = ToNumber(pop());
            const double index = ToNumber(pop());
            const std::string s = ToString(pop());
            const double len = static_cast<double>(Utf8Length(s));
            // index and count wrap as 32-bit integers
            double start = static_cast<double>(ToInt32(index)) - 1;
            if (start < 0) start = 0;
            if (start > len) start = len;
            double n = static_cast<double>(ToInt32(count));
            if (n < 0 || start + n > len) n = len - start;
            pushv(
                Value(Utf8Substr(s, static_cast<std::size_t>(start), static_cast<std::size_t>(n))));
            break;
        }
        case 0x17:
            pop();
            break;
        case 0x18: {
            const double d = ToNumber(pop());
            pushv(Value(static_cast<double>(ToInt32(d))));
            break;
        }
        case 0x1C: {
            const Value name = pop();
            // The name goes through ToString, so an object's toString may run.
            pushv(GetVariable(c, ToString(name)));
            break;
        }
        case 0x1D: {
            // The value is on top, the name below it.
            Value v = pop();
            const std::string name = ToString(pop());
            SetVariable(c, name, v);
            break;
        }
        case 0x20: {  // SetTarget2
            Value t = pop();
            if (t.IsObject() && t.AsObject()->kind == Kind::Clip && c.version >= 6) {
                // A clip reference of SWF 6 and later targets by its path: the first clip of
                // that name, which need not be the one referenced.
                const ClipId clip = t.AsObject()->clip;
                const ClipId at =
                    host_.Alive(clip) ? ResolveTarget(c.base, ClipPath(clip, false)) : 0;
                setTarget(at, at != 0);
            } else if (t.IsObject() && t.AsObject()->kind == Kind::Clip) {
                setTarget(t.AsObject()->clip, host_.Alive(t.AsObject()->clip));
            } else if (t.IsUndefined() && c.version >= 7) {
                setTarget(0, false);
            } else {
                const std::string path = t.IsUndefined() ? "" : ToString(t);
                if (path.empty())
                    setTarget(c.base, true);
                else {
                    const ClipId at = ResolveTarget(c.base, path);
                    setTarget(at, at != 0);
                }
            }
            break;
        }
        case 0x21: {
            const std::string a = ToString(pop());
            std::string bb = ToString(pop());
            // The budget is checked before the strings are joined; the left operand, popped
            // second, goes first.
            CheckString(a.size() + bb.size());
            pushv(Value(bb + a));
            break;
        }
        case 0x22: {  // GetProperty
            const double index = ToNumber(pop());
            const Value t = pop();
            ClipId clip = 0;
            if (t.IsObject() && t.AsObject()->kind == Kind::Clip)
                clip = t.AsObject()->clip;
            else {
                const std::string path = ToString(t);
                clip = path.empty() ? targetClip()
                                    : ResolveTarget(targetClip() ? targetClip() : c.base, path);
            }
            // The index is truncated, so 2.9 reads property 2; a button answers through ButtonGet
            // by property name.
            const int i = std::isnan(index) ? -1 : static_cast<int>(index);
            Value button;
            if (i >= 0 && i < kPropCount && host_.IsButton(clip) &&
                ButtonGet(*this, ButtonObject(clip), kPropNames[i], button))
                pushv(button);
            else if (!clip || !host_.Alive(clip) || i < 0 || i >= kPropCount)
                pushv(Value());
            else
                pushv(GetClipProperty(clip, i));
            break;
        }
        case 0x23: {  // SetProperty
            Value v = pop();
            const double index = ToNumber(pop());
            const Value t = pop();
            ClipId clip = 0;
            if (t.IsObject() && t.AsObject()->kind == Kind::Clip)
                clip = t.AsObject()->clip;
            else {
                const std::string path = ToString(t);
                clip = path.empty() ? targetClip()
                                    : ResolveTarget(targetClip() ? targetClip() : c.base, path);
            }
            const int i = std::isnan(index) ? -1 : static_cast<int>(index);
            if (i >= 0 && i < kPropCount && host_.IsButton(clip))
                ButtonSet(*this, ButtonObject(clip), kPropNames[i], v);
            else if (clip && host_.Alive(clip) && i >= 0 && i < kPropCount)
                SetClipProperty(clip, i, v);
            break;
        }
        case 0x24: {  // CloneSprite
            const double depth = ToNumber(pop());
            const std::string name = ToString(pop());
            const Value src = pop();
            ClipId s = 0;
            if (src.IsObject() && src.AsObject()->kind == Kind::Clip)
                s = src.AsObject()->clip;
            else if (ClipId field = TextFieldId(src))
                s = field;
            else
                s = ResolveTarget(targetClip() ? targetClip() : c.base, ToString(src));
            // The source may be a clip, a text field or a path; depths outside the checked range
            // are ignored.
            if (s && depth >= 0 && depth <= 2130706428)
                host_.Duplicate(s, name, static_cast<int>(depth));
            break;
        }
        case 0x25: {  // RemoveSprite
            const Value t = pop();
            ClipId s = 0;
            if (t.IsObject() && t.AsObject()->kind == Kind::Clip)
                s = t.AsObject()->clip;
            else
                s = ResolveTarget(targetClip() ? targetClip() : c.base, ToString(t));
            if (s && host_.Alive(s)) {
                const int d = host_.Depth(s);
                // Clips outside this depth range are left in place without error.
                if (d >= 16384 && d <= 2130706415) host_.Remove(s);
            }
            break;
        }
        case 0x26: {  // Trace
            const Value v = pop();
            // Undefined prints "undefined" in every version, although ToString gives "" before
            // SWF7.
            Trace(v.IsUndefined() ? std::string("undefined") : ToString(v));
            break;
        }
        case 0x27: {  // StartDrag
            // The third value popped is the constrain flag; when it is nonzero, four more values
            // follow. No drag is started.
            pop();
            pop();
            if (ToNumber(pop()) != 0) {
                pop();
                pop();
                pop();
                pop();
            }
            break;
        }
        case 0x29:
        case 0x68: {
            const std::string a = ToString(pop());
            const std::string bb = ToString(pop());
            // Byte-wise comparison of the two strings, left operand bb.
            const bool res = code == 0x29 ? bb < a : bb > a;
            pushv(Value(res));
            break;
        }
        case 0x2A:
            // The throw unwinds through the nested Execute calls to the nearest Try that catches
            // it.
            throw ScriptThrow{pop()};
        case 0x2B: {  // CastOp
            Value obj = pop();
            Value ctor = pop();
            // The object is on top and the constructor below; the result is the object or null.
            pushv(InstanceOfOp(obj, ctor) ? obj : Value(Null{}));
            break;
        }
        case 0x2C: {  // ImplementsOp
            Value ctor = pop();
            const double n = ToNumber(pop());
            // the interfaces' prototypes are taken as they are now (one that is no object is kept
            // as none); a class's interfaces are set once
            std::vector<Object*> ifaces;
            for (int i = 0; i < (std::isnan(n) ? 0 : static_cast<int>(std::min(n, 256.0))); ++i) {
                Object* o = pop().AsObject();
                ifaces.push_back(o ? StoredPrototype(o) : nullptr);
            }
            if (Object* proto = ctor.AsObject() ? StoredPrototype(ctor.AsObject()) : nullptr;
                proto && proto->interfaces.empty())
                proto->interfaces = std::move(ifaces);
            break;
        }
        case 0x30: {
            const double max = ToNumber(pop());
            const double m = std::isnan(max) ? 0 : std::trunc(max);
            // A maximum of 10 gives a whole number from 0 to 9; 5.9 is truncated to 5, and NaN or
            // a maximum of 0 or less gives 0.
            pushv(Value(m <= 0 ? 0.0 : std::floor(Random() * m)));
            break;
        }
        case 0x32:
        case 0x36: {
            const std::string s = ToString(pop());
            bool ok = false;
            std::uint32_t code32 = Utf8CodeAt(s, 0, ok);
            // ord reads whole characters: one beyond the BMP is not one it knows
            if (code32 >= 0xD800 && code32 < 0xE000) code32 = 0xFFFD;
            // An empty string fails the read and gives 0.
            pushv(Value(ok ? static_cast<double>(code32) : 0.0));
            break;
        }
        case 0x33:
        case 0x37: {
            // Only the low 16 bits count, and code 0 gives an empty string.
            const std::uint32_t ch = ToUint32(ToNumber(pop())) & 0xFFFF;
            pushv(Value(ch == 0 ? std::string() : Utf8FromCode(ch)));
            break;
        }
        case 0x34:
            pushv(Value(std::floor(host_.TimeMs())));
            break;
        case 0x3A: {  // Delete
            const std::string name = ToString(pop());
            Value obj = pop();
            // The name is on top and the object below; a non-object gives false.
            pushv(Value(DeleteMember(obj.AsObject(), name)));
            break;
        }
        case 0x3B: {  // Delete2
            const std::string name = ToString(pop());
            bool done = false;
            // Only the innermost scope that owns the name loses it.
            for (std::size_t i = c.scope.size(); i-- > 0 && !done;) {
                Object* o = c.scope[i];
                if (o && o->FindOwn(name, CaseSensitive())) done = DeleteMember(o, name), i = 0;
            }
            pushv(Value(done));
            break;
        }
        case 0x3C: {  // DefineLocal
            Value v = pop();
            const std::string name = ToString(pop());
            if (c.isFunction) c.scope.back() == nullptr ? void() : void();
            Object* local = nullptr;
            for (std::size_t i = c.scope.size(); i-- > 0;)
                if (c.scope[i] && c.scope[i]->kind == Kind::Activation) {
                    local = c.scope[i];
                    break;
                }
            // Inside a function the name goes to the nearest activation, without setters or
            // watchers.
            if (local) {
                local->SetOwn(name, v, CaseSensitive());
                break;
            }
            // outside functions: a With object takes it only as its own property, never
            // through its prototype; else the timeline does
            Object* holder = nullptr;
            // Only scopes above the timeline slot are tried, innermost first: these are the With
            // objects.
            for (std::size_t i = c.scope.size(); i-- > c.timelineScope + 1;)
                if (c.scope[i] && c.scope[i]->FindOwn(name, CaseSensitive())) {
                    holder = c.scope[i];
                    break;
                }
            if (!holder && c.timelineScope < c.scope.size()) holder = c.scope[c.timelineScope];
            if (holder)
                SetMember(Value(holder), name, v);
            else
                SetVariable(c, name, v);
            break;
        }
        case 0x41: {  // DefineLocal2
            const std::string name = ToString(pop());
            Object* local = nullptr;
            for (std::size_t i = c.scope.size(); i-- > 0;)
                if (c.scope[i] && c.scope[i]->kind == Kind::Activation) {
                    local = c.scope[i];
                    break;
                }
            if (!local && c.timelineScope < c.scope.size()) local = c.scope[c.timelineScope];
            // An existing value is kept; only a missing name is declared as undefined.
            if (local && !local->FindOwn(name, CaseSensitive()))
                local->SetOwn(name, Value(), CaseSensitive());
            break;
        }
        case 0x3D: {  // CallFunction
            const std::string name = ToString(pop());
            std::vector<Value> args = callArgs();
            Value fn;
            Value self;
            Object* holder = nullptr;
            // `this` is the object where the function was found
            bool found = false;
            // A plain name is looked up in the scopes, and the object it was found on becomes
            // `this`, undefined for an activation. Paths go through GetVariable and run with an
            // undefined `this`.
            if (name.find_first_of(":/.") == std::string::npos) {
                for (std::size_t i = c.scope.size(); i-- > 0;) {
                    Object* o = c.scope[i];
                    if (o && HasProperty(o, name)) {
                        fn = GetMember(Value(o), name, &holder);
                        self = o->kind == Kind::Activation ? Value() : Value(o);
                        found = true;
                        break;
                    }
                }
            }
            if (!found) fn = GetVariable(c, name);
            if (self.IsUndefined() && !found) self = Value();
            pushv(Call(fn, self, std::move(args), holder));
            // When the call removed the block's clip, the rest of the block is not run.
            if (!host_.Alive(c.base)) return Flow::Normal;
            break;
        }
        case 0x3E:  // Return
            c.returnValue = pop();
            return Flow::Return;
        case 0x3F: {
            const double a = ToNumber(pop());
            const double bb = ToNumber(pop());
            // fmod keeps the sign of the dividend: 7 % 3 is 1 and -7 % 3 is -1.
            pushv(Value(std::fmod(bb, a)));
            break;
        }
        case 0x40: {  // NewObject
            const std::string name = ToString(pop());
            std::vector<Value> args = callArgs();
            pushv(Construct(GetVariable(c, name), std::move(args)));
            if (!host_.Alive(c.base)) return Flow::Normal;
            break;
        }
        case 0x42: {  // InitArray
            const double n = ToNumber(pop());
            if (std::isnan(n) || n < 0) {
                pushv(Value());
                break;
            }
            std::vector<Value> el;
            // elements beyond the stack would all be undefined: the stack bounds the work
            const std::size_t count =
                std::min(static_cast<std::size_t>(std::min(n, 1e6)), stack_.size());
            // The first value popped becomes element 0; a count of 5 with only 3 values on the
            // stack gives a 3-element array.
            actions_ += count;
            for (std::size_t i = 0; i < count; ++i) el.push_back(pop());
            pushv(Value(NewArray(std::move(el))));
            break;
        }
        case 0x43: {  // InitObject
            const double n = ToNumber(pop());
            // a count the stack cannot hold gives undefined and leaves the stack alone
            if (std::isnan(n) || n < 0 || n * 2 > static_cast<double>(stack_.size())) {
                pushv(Value());
                break;
            }
            Object* o = NewPlain();
            const auto count = static_cast<std::size_t>(n);
            actions_ += count;
            std::vector<std::pair<std::string, Value>> kv;
            for (std::size_t i = 0; i < count; ++i) {
                Value v = pop();
                std::string k = ToString(pop());
                kv.emplace_back(std::move(k), std::move(v));
            }
            // Pairs are assigned in the order they were pushed, so for a repeated name the last
            // pushed pair wins.
            for (auto it = kv.rbegin(); it != kv.rend(); ++it)
                SetMember(Value(o), it->first, it->second);
            pushv(Value(o));
            break;
        }
        case 0x44:
            pushv(Value(TypeOf(pop())));
            break;
        case 0x45: {  // TargetPath
            Value v = pop();
            Object* o = v.AsObject();
            std::string path;
            if (o && o->kind == Kind::Clip)
                pushv(Value(ClipPath(o->clip, false)));
            else if (o && o->data && (TextFieldPath(*this, o, path) || ButtonPath(*this, o, path)))
                pushv(Value(path));
            else
                pushv(Value());
            break;
        }
        case 0x46:
        case 0x55: {  // Enumerate, Enumerate2
            Value v = pop();
            Object* o = code == 0x46 ? GetVariable(c, ToString(v)).AsObject() : v.AsObject();
            std::vector<std::string> names = EnumerableNames(o);
            // A null marker goes under the names so a loop can pop names until it meets null. The
            // names are taken once, so later changes are not seen.
            pushv(Value(Null{}));
            for (auto& n : names) pushv(Value(std::move(n)));
            break;
        }
        case 0x47: {
            Value a = pop();
            Value bb = pop();
            pushv(Add2(bb, a));
            break;
        }
        case 0x48: {
            Value a = pop();
            Value bb = pop();
            // The left operand was pushed first and popped second.
            pushv(Compare(bb, a));
            break;
        }
        case 0x67: {
            Value a = pop();
            Value bb = pop();
            // Arguments are swapped, so this pushes right < left, or undefined on NaN.
            pushv(Compare(a, bb));
            break;
        }
        case 0x49: {
            Value a = pop();
            Value bb = pop();
            pushv(Value(EqualsLoose(bb, a)));
            break;
        }
        case 0x4A:
            pushv(Value(ToNumber(pop())));
            break;
        case 0x4B:
            pushv(Value(ToString(pop())));
            break;
        case 0x4C: {
            // Duplicating on an empty stack pushes undefined.
            Value v = stack_.empty() ? Value() : stack_.back();
            pushv(v);
            break;
        }
        case 0x4D: {
            Value a = pop();
            Value bb = pop();
            pushv(a);
            pushv(bb);
            break;
        }
        case 0x4E: {  // GetMember
            const Value name = pop();
            Value obj = pop();
            pushv(GetMember(obj, ToString(name)));
            break;
        }
        case 0x4F: {  // SetMember
            Value v = pop();
            const Value name = pop();
            Value obj = pop();
            SetMember(obj, ToString(name), v);
            break;
        }
        case 0x50:
            pushv(Value(ToNumber(pop()) + 1));
            break;
        case 0x51:
            pushv(Value(ToNumber(pop()) - 1));
            break;
        case 0x52: {  // CallMethod
            Value nameV = pop();
            Value obj = pop();
            std::vector<Value> args = callArgs();
            if (obj.IsNullish()) {
                pushv(Value());
                break;
            }
            // An empty or undefined name calls the object itself as a function, with an undefined
            // `this` except for a super object. Undefined or null objects give undefined after the
            // arguments are popped.
            const std::string name = nameV.IsUndefined() ? "" : ToString(nameV);
            if (name.empty()) {
                Object* o = obj.AsObject();
                pushv(Call(obj, o && o->kind == Kind::Super ? o->superThis : Value(),
                           std::move(args)));
            } else {
                pushv(CallMethod(obj, name, std::move(args)));
            }
            if (!host_.Alive(c.base)) return Flow::Normal;
            break;
        }
        case 0x53: {  // NewMethod
            Value nameV = pop();
            Value obj = pop();
            std::vector<Value> args = callArgs();
            const std::string name = nameV.IsUndefined() ? "" : ToString(nameV);
            Value ctor = name.empty() ? obj : GetMember(obj, name);
            pushv(Construct(ctor, std::move(args)));
            // like calls: a script whose clip went away stops after constructing on an object
            if (!obj.IsNullish() && !host_.Alive(c.base)) return Flow::Normal;
            break;
        }
        case 0x54: {  // InstanceOf
            Value ctor = pop();
            Value obj = pop();
            // a primitive is no instance, and unlike CastOp this does not convert it
            pushv(Value(obj.IsObject() && InstanceOfOp(obj, ctor)));
            break;
        }
        case 0x60:
        case 0x61:
        case 0x62: {
            const std::int32_t a = ToInt32(ToNumber(pop()));
            const std::int32_t bb = ToInt32(ToNumber(pop()));
            const std::int32_t res = code == 0x60 ? (a & bb) : code == 0x61 ? (a | bb) : (a ^ bb);
            pushv(Value(static_cast<double>(res)));
            break;
        }
        case 0x63:
        case 0x64:
        case 0x65: {
            // The shift count keeps only 5 bits, so a shift by 33 is a shift by 1.
            const std::uint32_t count = ToUint32(ToNumber(pop())) & 31;
            const double v = ToNumber(pop());
            if (code == 0x63)
                pushv(Value(static_cast<double>(static_cast<std::int32_t>(ToUint32(v) << count))));
            else if (code == 0x64)
                pushv(Value(static_cast<double>(ToInt32(v) >> count)));
            else {
                const std::uint32_t u = ToUint32(v) >> count;
                // The unsigned shift's result is turned back into a signed 32-bit number in SWF8
                // and SWF9, so a result with the top bit set is negative there.
                pushv(Value(c.version == 8 || c.version == 9
                                ? static_cast<double>(static_cast<std::int32_t>(u))
                                : static_cast<double>(u)));
            }
            break;
        }
        case 0x66: {  // StrictEquals
            Value a = pop();
            Value bb = pop();
            bool eq = false;
            // No conversion takes place: values of different types are never equal. NaN equals
            // NaN, and clip objects compare by clip.
            if (a.IsUndefined() && bb.IsUndefined())
                eq = true;
            else if (a.IsNull() && bb.IsNull())
                eq = true;
            else if (a.IsNumber() && bb.IsNumber())
                eq = a.AsNumber() == bb.AsNumber() ||
                     (std::isnan(a.AsNumber()) && std::isnan(bb.AsNumber()));
            else if (a.IsString() && bb.IsString())
                eq = a.AsString() == bb.AsString();
            else if (a.IsBool() && bb.IsBool())
                eq = a.AsBool() == bb.AsBool();
            else if (a.IsObject() && bb.IsObject()) {
                Object* x = a.AsObject();
                Object* y = bb.AsObject();
                eq = x == y ||
                     (x->kind == Kind::Clip && y->kind == Kind::Clip && x->clip == y->clip);
            }
            pushv(Value(eq));
            break;
        }
        case 0x69: {  // Extends
            Value super = pop();
            Value sub = pop();
            Object* subO = sub.AsObject();
            Object* superO = super.AsObject();
            if (!subO || !superO) break;
            // The new prototype inherits from the superclass's prototype and gets hidden
            // __constructor__ and constructor links. A non-object on either side changes nothing.
            Object* proto = New(Kind::Plain, GetMember(super, "prototype").AsObject());
            proto->SetOwn("__constructor__", super, true).flags = kDontEnum;
            proto->SetOwn("constructor", super, true).flags = kDontEnum;
            subO->SetOwn("prototype", Value(proto), CaseSensitive());
            break;
        }
        case 0x81:  // GotoFrame
            if (ClipId t = targetClip()) {
                host_.SetPlaying(t, false);
                // The frame index comes from the payload, 0-based.
                host_.Goto(t, r.U16());
            }
            break;
        case 0x83: {  // GetURL
            // The URL is read into a variable first so the two strings are taken in payload order.
            const std::string url = r.String();
            GetUrl(c.base, url, r.String(), 0);
            break;
        }
        case 0x87: {  // StoreRegister
            const std::uint8_t index = r.U8();
            // The value stays on the stack; an out-of-range register is ignored.
            if (Value* slot = reg(index)) *slot = stack_.empty() ? Value() : stack_.back();
            break;
        }
        case 0x88: {  // ConstantPool
            auto pool = std::make_shared<std::vector<std::string>>();
            const unsigned count = r.U16();
            // A truncated entry ends the list. Outside functions the pool is also kept for later
            // blocks.
            for (unsigned i = 0; i < count && r.ok; ++i) pool->push_back(r.Text(c.version));
            c.pool = std::move(pool);
            if (!c.isFunction) pool_ = c.pool;
            break;
        }
        case 0x8A: {  // WaitForFrame
            // The whole file is loaded, but no clip has frames past the 16000 a movie may hold.
            const unsigned frame = r.U16();
            const unsigned skip = r.U8();
            // Frames up to 16000 count as loaded, so the actions that follow run.
            if (frame > kMaxFrameNumber) next = SkipActions(b, next, end, skip);
            break;
        }
        case 0x8B: {  // SetTarget
            const std::string path = r.String();
            if (path.empty())
                setTarget(c.base, true);
            else {
                const ClipId at = ResolveTarget(c.base, path);
                setTarget(at, at != 0);
            }
            break;
        }
        case 0x8C:  // GoToLabel
            if (ClipId t = targetClip()) {
                const int f = host_.FindLabel(t, r.String());
                if (f >= 0) {
                    host_.SetPlaying(t, false);
                    host_.Goto(t, f);
                }
            }
            break;
        case 0x8D: {  // WaitForFrame2: as WaitForFrame, with a 1-based frame from the stack
            const unsigned skip = r.U8();
            const Value v = pop();
            // a label cannot be checked before its frame is there: it counts as loaded
            const double n = v.IsNumber() ? v.AsNumber() : ToNumber(Value(ToString(v)));
            // The frame is 1-based, hence the threshold one above the limit.
            if (std::isfinite(n) && n == std::trunc(n) && n > kMaxFrameNumber + 1)
                next = SkipActions(b, next, end, skip);
            break;
        }
        case 0x8E:
        case 0x9B: {  // DefineFunction2, DefineFunction
            auto f = std::make_shared<ScriptFunction>();
            f->isFunction2 = code == 0x8E;
            f->name = r.Text(c.version);
            const unsigned numParams = r.U16();
            if (f->isFunction2) {
                f->registerCount = r.U8();
                f->flags = r.U16();
                for (unsigned i = 0; i < numParams && r.ok; ++i) {
                    const std::uint8_t rg = r.U8();
                    f->params.emplace_back(rg, r.Text(c.version));
                }
            } else {
                for (unsigned i = 0; i < numParams && r.ok; ++i)
                    f->params.emplace_back(0, r.Text(c.version));
            }
            // The body follows the record and is skipped over here. The function keeps a copy of
            // the scope list, the pool, the base clip with its path, and the version as they are
            // now.
            const std::uint16_t size = r.U16();
            f->code = c.code;
            f->start = next;
            f->size = size;
            f->scope = c.scope;
            f->pool = c.pool;
            f->baseClip = c.base;
            f->basePath = ClipPath(c.base, true);
            f->version = c.version;
            next += size;
            Object* fn = MakeFunctionObject(std::move(f));
            const std::string& name = fn->script->name;
            // An anonymous function is pushed. A named one becomes a local in a function,
            // otherwise a member of the timeline object, where setters and watchers apply.
            if (name.empty()) {
                pushv(Value(fn));
            } else {
                Object* local = nullptr;
                if (c.isFunction)
                    for (std::size_t i = c.scope.size(); i-- > 0;)
                        if (c.scope[i] && c.scope[i]->kind == Kind::Activation) {
                            local = c.scope[i];
                            break;
                        }
                if (local)
                    local->SetOwn(name, Value(fn), CaseSensitive());
                else if (c.timelineScope < c.scope.size() && c.scope[c.timelineScope])
                    SetMember(Value(c.scope[c.timelineScope]), name, Value(fn));
            }
            break;
        }
        case 0x8F: {  // Try
            // Payload: flags, the try, catch and finally sizes, then a register or a name. Flag
            // 0x01 means catch, 0x02 finally, 0x04 catch into a register. The blocks follow the
            // record one after another.
            if (len < 7) break;
            const std::uint8_t flags = r.U8();
            const std::size_t trySize = r.U16();
            const std::size_t catchSize = r.U16();
            const std::size_t finallySize = r.U16();
            std::string catchName;
            std::uint8_t catchReg = 0;
            if (flags & 0x04)
                catchReg = r.U8();
            else
                catchName = r.Text(c.version);
            const std::size_t tryStart = next;
            const std::size_t catchStart = tryStart + trySize;
            const std::size_t finallyStart = catchStart + catchSize;
            next = finallyStart + finallySize;
            const std::size_t height = stack_.size();
            Flow flow = Flow::Normal;
            bool pending = false;
            Value pendingValue;
            try {
                flow = Execute(c, tryStart, catchStart);
            } catch (const ScriptThrow& t) {
                // The stack is cut back to its height before the try, dropping what the failed
                // block pushed.
                if (stack_.size() > height) stack_.resize(height);
                if (flags & 0x01) {
                    if (flags & 0x04) {
                        if (Value* slot = reg(catchReg)) *slot = t.value;
                    } else {
                        Object* local = nullptr;
                        for (std::size_t i = c.scope.size(); i-- > 0;)
                            if (c.scope[i] && c.scope[i]->kind == Kind::Activation) {
                                local = c.scope[i];
                                break;
                            }
                        if (local)
                            local->SetOwn(catchName, t.value, CaseSensitive());
                        else
                            SetVariable(c, catchName, t.value);
                    }
                    try {
                        flow = Execute(c, catchStart, finallyStart);
                    } catch (const ScriptThrow& t2) {
                        pending = true;
                        pendingValue = t2.value;
                    }
                } else {
                    // Without a catch, the throw is held until finally has run, then raised again.
                    pending = true;
                    pendingValue = t.value;
                }
            }
            if (flags & 0x02) {
                Value saved = c.returnValue;
                Flow f2 = Execute(c, finallyStart, next);
                // A Return in finally overrides any pending throw or earlier return value.
                if (f2 == Flow::Return) return Flow::Return;
                // A finally that completes normally leaves the earlier return value unchanged.
                c.returnValue = saved;
            }
            if (pending) throw ScriptThrow{pendingValue};
            if (flow == Flow::Return) return Flow::Return;
            break;
        }
        case 0x94: {  // With
            const std::size_t size = r.U16();
            // next already points past the body, so a nullish object or a scope list over 64
            // entries skips the body entirely.
            Value obj = pop();
            const std::size_t bodyStart = next;
            next += size;
            Object* o = ToObject(obj);
            if (!o) break;
            if (c.scope.size() > 64) break;
            c.scope.push_back(o);
            Flow flow = Flow::Normal;
            try {
                flow = Execute(c, bodyStart, next);
            } catch (...) {
                // The scope is popped on every exit, throws included.
                c.scope.pop_back();
                throw;
            }
            c.scope.pop_back();
            if (flow == Flow::Return) return Flow::Return;
            break;
        }
        case 0x96: {  // Push
            // Types: 0 string, 1 float, 2 null, 3 undefined, 4 register, 5 boolean, 6 double, 7
            // int32, 8 and 9 pool index. An unknown type byte is skipped and reading goes on.
            while (r.at < payloadEnd && r.ok) {
                const std::uint8_t type = r.U8();
                switch (type) {
                case 0:
                    pushv(Value(r.Text(c.version)));
                    break;
                case 1: {
                    const std::uint32_t bits = r.U32();
                    float f = 0;
                    std::memcpy(&f, &bits, 4);
                    pushv(Value(static_cast<double>(f)));
                    break;
                }
                case 2:
                    pushv(Value(Null{}));
                    break;
                case 3:
                    pushv(Value());
                    break;
                case 4: {
                    const std::uint8_t index = r.U8();
                    Value* slot = reg(index);
                    pushv(slot ? *slot : Value());
                    break;
                }
                case 5:
                    pushv(Value(r.U8() != 0));
                    break;
                case 6: {
                    // The high 32-bit half comes first; each half is little-endian.
                    const std::uint64_t hi = r.U32();
                    const std::uint64_t lo = r.U32();
                    const std::uint64_t bits = (hi << 32) | lo;
                    double d = 0;
                    std::memcpy(&d, &bits, 8);
                    pushv(Value(d));
                    break;
                }
                case 7:
                    pushv(Value(static_cast<double>(static_cast<std::int32_t>(r.U32()))));
                    break;
                case 8:
                case 9: {
                    const unsigned index = type == 8 ? r.U8() : r.U16();
                    if (c.pool && index < c.pool->size())
                        pushv(Value((*c.pool)[index]));
                    else
                        pushv(Value());
                    break;
                }
                default:
                    break;  // unknown type byte: skipped
                }
            }
            break;
        }
        case 0x99: {  // Jump
            // The offset is signed and counts from the end of this record. A jump before the start
            // ends the block; one past the end stops the loop.
            const auto offset = static_cast<std::int16_t>(r.U16());
            const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(next) + offset;
            if (to < 0) return Flow::Normal;
            next = static_cast<std::size_t>(to);
            break;
        }
        case 0x9D: {  // If
            const auto offset = static_cast<std::int16_t>(r.U16());
            if (ToBoolean(pop())) {
                const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(next) + offset;
                if (to < 0) return Flow::Normal;
                next = static_cast<std::size_t>(to);
            }
            break;
        }
        case 0x9A: {  // GetURL2
            const std::uint8_t flags = r.U8();
            // The target is on top and the URL below it.
            const std::string target = ToString(pop());
            const std::string url = ToString(pop());
            GetUrl(c.base, url, target, flags);
            break;
        }
        case 0x9E: {  // Call
            Value frame = pop();
            ClipId t = targetOrRoot();
            // This runs another frame's actions. The string may carry "path:frame"; a number gives
            // a 1-based frame and other text a label. Frames out of range are ignored.
            std::string s = ToString(frame);
            const auto colon = s.rfind(':');
            if (colon != std::string::npos) {
                t = ResolveTarget(t ? t : c.base, std::string_view(s).substr(0, colon));
                s = s.substr(colon + 1);
            }
            if (!t) break;
            int f = -1;
            const double d = frame.IsNumber() ? frame.AsNumber() : StringToNumber(s, 7);
            if (!std::isnan(d) && !s.empty())
                f = FrameIndex(d);
            else
                f = host_.FindLabel(t, s);
            if (f >= 0 && f < host_.FrameCount(t)) host_.CallFrame(t, f);
            break;
        }
        case 0x9F: {  // GotoFrame2
            const std::uint8_t flags = r.U8();
            // Bit 0x01 plays after the jump; bit 0x02 adds a bias read from the payload.
            const int bias = (flags & 0x02) ? r.U16() : 0;
            Value frame = pop();
            if (ClipId t = targetOrRoot()) Goto(t, frame, (flags & 0x01) != 0, bias);
            break;
        }
        default:
            break;  // unknown codes are skipped by their length
        }
        // The record's length, not the bytes the reader used, decides where the next record
        // starts.
        pc = next;
        // A throw held back by ToString is raised here, after the record has finished.
        if (hasPendingThrow_) {
            hasPendingThrow_ = false;
            throw ScriptThrow{std::exchange(pendingThrow_, Value())};
        }
        // Frame code stops once its clip is gone, while a function keeps running.
        if (!host_.Alive(c.base) && !c.isFunction) return Flow::Normal;
    }
    return Flow::Normal;
}

}  // namespace fw::avm1
