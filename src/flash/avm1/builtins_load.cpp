// Loading data: LoadVars, loadVariables and the completion of loads after a tick's scripts.
#include <algorithm>
#include <cmath>
#include <utility>

#include "flash/avm1/builtins.h"

namespace fw::avm1 {

// URL encoding as the reference player writes variables: everything but ASCII letters and
// digits as %XX.
std::string UrlEncode(std::string_view s) {
    // UrlEncode is used by LoadVars.toString; every byte outside ASCII letters and digits becomes
    // '%' and two upper-case hex digits, high nibble first, so a space (0x20) becomes "%20" and a
    // byte 0xE9 becomes "%E9".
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

namespace {

// Bounds on what scripts may ask for: loads waiting at once, bytes read in one tick (later
// loads of that tick fail) and variables one decode sets.
constexpr std::size_t kMaxPendingLoads = 4096;
// 64 << 20 is 64 MiB. A read that passes this total is still delivered, and only the reads after
// it in the same tick get no data.
constexpr std::size_t kMaxLoadBytesPerTick = 64 << 20;
constexpr std::size_t kMaxDecodedVariables = 100000;

// `keep`: the objects the completion uses, which only the load may still hold.
void Queue(Vm& vm, Vm::Load load, std::vector<Value> keep = {}) {
    load.keep = std::move(keep);
    // Beyond kMaxPendingLoads the load is not queued, and its completion does not run.
    if (vm.loads.size() < kMaxPendingLoads) vm.loads.push_back(std::move(load));
}

// Loaded text as the player reads it: a byte order mark picks UTF-16 (either order) or UTF-8
// and is dropped; without one the bytes are UTF-8.
std::string LoadedText(const std::string& bytes) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // A UTF-8 mark is only stripped; the rest is passed on unchanged.
    if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return bytes.substr(3);
    if (bytes.size() < 2 || !((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0xFF && b(1) == 0xFE)))
        return bytes;
    const bool big = b(0) == 0xFE;
    std::string out;
    out.reserve(bytes.size());
    // Reading starts after the two-byte mark and goes in 16-bit units; a trailing odd byte is
    // never read.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        std::uint32_t unit = big ? (b(i) << 8 | b(i + 1)) : (b(i + 1) << 8 | b(i));
        // A high surrogate is joined with a following low one: D83D then DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and i skips the low unit. A high surrogate with no valid
        // partner is passed on alone.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = big ? (b(i + 2) << 8 | b(i + 3)) : (b(i + 3) << 8 | b(i + 2));
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        out += Utf8FromCode(unit);
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '+' becomes a space and "%41" becomes 'A'. A '%' without two hex digits after it, as in "%4" or
// "%zz", is kept as literal text.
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
    std::size_t count = 0;
    // Because the loop runs while start <= size, an empty text still gives one empty pair, and a
    // trailing '&' gives a final empty pair; both are skipped. Empty pairs still count toward
    // kMaxDecodedVariables.
    while (start <= text.size() && count < kMaxDecodedVariables) {
        ++count;
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // "a=1&b&=x" sets a to "1" and b to "", and skips "=x" because its name is empty. Only
            // the first '=' splits, so "a=b=c" gives a the value "b=c".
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

// Values are set through SetMember as strings on self. Decoding does not clear what is already
// there, so repeated decodes accumulate.
Value LoadVarsDecode(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!self.IsObject() || args.empty()) return {};
    DecodeVariables(vm, self, vm.ToString(args[0]));
    return {};
}

Value LoadVarsToString(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    if (!o) return Value("");
    std::string out;
    // Pairs follow the order of EnumerableNames. Names and values are both encoded, so a member "a
    // b" holding 1 is written as "a%20b=1".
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
    // An undefined argument marks a failed load. onLoad(false) is called and loaded stays false.
    if (src.IsUndefined()) {
        vm.CallMethod(self, "onLoad", {Value(false)});
        return {};
    }
    // decode and onLoad are looked up on self, so script overrides of either are used here.
    vm.CallMethod(self, "decode", {Value(vm.ToString(src))});
    vm.SetMember(self, "loaded", Value(true));
    vm.CallMethod(self, "onLoad", {Value(true)});
    return {};
}

Value LoadVarsLoad(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o || args.empty() || args[0].IsNullish()) return Value(false);
    // true only means the load is queued; success or failure arrives later through onData.
    StartDataLoad(vm, o, vm.ToString(args[0]));
    return Value(true);
}

Value LoadVarsSendAndLoad(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* target = Arg(args, 1).AsObject();
    if (!self.IsObject() || args.empty() || args[0].IsNullish() || !target) return Value(false);
    // The response goes to the object in the second argument, not to self. Nothing is sent, so
    // self is only checked to be an object.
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
    // loaded and _bytesLoaded are reset as soon as the load starts, so scripts polling before
    // completion see false and 0.
    vm.SetMember(Value(target), "loaded", Value(false));
    target->SetOwn("_bytesLoaded", Value(0), true).flags = kDontEnum;
    Queue(vm,
          {std::move(url),
           [target](Vm& m, const std::optional<std::string>& data) {
               const Value v(target);
               if (data) {
                   // The byte counts are those of the raw data, before LoadedText drops a byte
                   // order mark or converts UTF-16.
                   const auto size = static_cast<double>(data->size());
                   target->SetOwn("_bytesLoaded", Value(size), true).flags = kDontEnum;
                   target->SetOwn("_bytesTotal", Value(size), true).flags = kDontEnum;
               }
               m.CallMethod(v, "onData", {data ? Value(LoadedText(*data)) : Value()});
           }},
          {Value(target)});
}

Value LoadGetBytesLoaded(Vm& vm, const Value& self, std::vector<Value>&) {
    return vm.GetMember(self, "_bytesLoaded");
}

Value LoadGetBytesTotal(Vm& vm, const Value& self, std::vector<Value>&) {
    return vm.GetMember(self, "_bytesTotal");
}

// Runs each queued completion once. Loads queued while these callbacks run go to the fresh list
// and wait for the next call.
void Vm::RunLoads() {
    // Loads started by the handlers below complete on a later tick.
    std::vector<Load> due = std::exchange(loads, {});
    // Follow-up steps (onLoadInit) come newest first, after the reads.
    std::stable_partition(due.begin(), due.end(), [](const Load& l) { return l.read; });
    // Example: the queue [R1, S1, R2, S2], where R marks a read and S a step, is partitioned to
    // [R1, R2, S1, S2]. The steps are then reversed to give [R1, R2, S2, S1].
    const auto steps = std::find_if(due.begin(), due.end(), [](const Load& l) { return !l.read; });
    std::reverse(steps, due.end());
    std::size_t bytes = 0;
    for (Load& load : due) {
        std::optional<std::string> data;
        // Steps (read false) never read and get no data. Once 64 MiB have been read this tick,
        // later reads also get no data, so their completions take the failure path.
        if (load.read && bytes < kMaxLoadBytesPerTick) data = host_.ReadLoadable(load.url);
        if (data) bytes += data->size();
        // movieVersion_ is set again before every completion.
        SetVersion(movieVersion_);
        // A completion that throws is traced or dropped here, so the remaining completions of the
        // tick still run.
        try {
            load.done(*this, data);
        } catch (const ScriptThrow& e) {
            host_.Trace("Uncaught exception, " + ToString(e.value));
        } catch (const ScriptAbort&) {}
    }
}

int LevelNumber(std::string_view name) {
    // At least one character must follow "_level"; "_level" alone gives -1.
    if (name.size() < 7 || !NamesEqual(name.substr(0, 6), "_level", false)) return -1;
    int n = 0;
    for (char c : name.substr(6)) {
        if (c < '0' || c > '9' || n > 0xFFFF) return -1;
        n = n * 10 + (c - '0');
    }
    return n <= 0xFFFF ? n : -1;
}

namespace {

// Where a movie goes: a clip, or a level that is made when the movie arrives.
struct MovieTarget {
    ClipId clip = 0;
    int level = -1;
};

ClipId TargetClip(Vm& vm, const MovieTarget& t, bool create) {
    // A level is looked up, or made when create is set; a clip counts only while the host still
    // has it alive, otherwise 0.
    if (t.level >= 0) return vm.GetHost().Level(t.level, create);
    return vm.GetHost().Alive(t.clip) ? t.clip : 0;
}

// A loaded clip starts over as a fresh object: what scripts stored on it goes.
void ResetClipObject(Vm& vm, ClipId clip) {
    Object* o = vm.ClipObject(clip);
    if (!o) return;
    // The names are collected first because the properties are deleted while o->Properties() would
    // otherwise be iterated.
    std::vector<std::string> names;
    for (const Property& p : o->Properties())
        if (!NamesEqual(p.name, "_lockroot", false)) names.push_back(p.name);  // survives loads
    for (const std::string& n : names) o->DeleteOwn(n, true);
    o->proto = vm.clipProto;
}

// Events go out through the loader's broadcastMessage (scripts may replace it), which calls
// them on its listeners, the loader itself among them.
void Broadcast(Vm& vm, Object* loader, const char* event, std::vector<Value> args) {
    // The event name goes first: ("onLoadStart", clip).
    args.insert(args.begin(), Value(event));
    vm.CallMethod(Value(loader), "broadcastMessage", std::move(args));
}

void StartMovieLoad(Vm& vm, MovieTarget target, std::string url, Object* loader) {
    Queue(vm,
          {url,
           [target, url, loader](Vm& m, const std::optional<std::string>& data) {
               Host& host = m.GetHost();
               // An empty address means an unload, which needs no data.
               if (url.empty()) {  // unloadMovie
                   if (ClipId c = TargetClip(m, target, false)) host.UnloadMovie(c);
                   return;
               }
               if (!data) {
                   if (loader) {
                       const ClipId c = TargetClip(m, target, false);
                       // On failure the clip is not created. If it exists, the address is recorded
                       // and its object is passed; otherwise undefined is passed.
                       if (c) host.NoteLoadedUrl(c, url);
                       Broadcast(m, loader, "onLoadError",
                                 {c ? Value(m.ClipObject(c)) : Value(), Value("URLNotFound")});
                   }
                   return;
               }
               const ClipId clip = TargetClip(m, target, true);
               if (!clip) return;
               host.NoteLoadedUrl(clip, url);
               // The clip's object is reset whether or not the movie loaded; ok only decides the
               // reported size.
               const bool ok = host.LoadMovieInto(clip, *data, url);
               ResetClipObject(m, clip);
               Object* o = m.ClipObject(clip);
               // Variables in the address's query reach the loaded movie.
               const auto query = url.find('?');
               // For "m.swf?a=1&b=2", a and b are set on the fresh object after the reset, so they
               // are not wiped by it.
               if (o && query != std::string::npos)
                   DecodeVariables(m, Value(o), std::string_view(url).substr(query + 1));
               if (!loader || !o) return;
               // A failed LoadMovieInto still broadcasts all three events, but reports a size of
               // 0.
               const Value size(ok ? static_cast<double>(data->size()) : 0.0);
               Broadcast(m, loader, "onLoadStart", {Value(o)});
               Broadcast(m, loader, "onLoadProgress", {Value(o), size, size});
               Broadcast(m, loader, "onLoadComplete", {Value(o), Value(0)});
               // onLoadInit follows the movie's first frame, on the next tick.
               Queue(m,
                     {std::string(),
                      [clip, loader](Vm& m2, const std::optional<std::string>&) {
                          // The clip may be gone by then, in which case nothing is broadcast.
                          if (Object* c = m2.ClipObject(clip))
                              Broadcast(m2, loader, "onLoadInit", {Value(c)});
                      },
                      false},
                     {Value(loader)});
           }},
          {Value(loader)});
}

// ---- MovieClip methods and MovieClipLoader ----

Value ClipLoadMovie(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o || o->kind != Kind::Clip || args.empty()) return {};
    // Level -1 selects the clip; no loader means no events are sent.
    StartMovieLoad(vm, {o->clip, -1}, vm.ToString(args[0]), nullptr);
    return {};
}

Value ClipUnloadMovie(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    if (!o || o->kind != Kind::Clip) return {};
    StartMovieLoad(vm, {o->clip, -1}, std::string(), nullptr);
    return {};
}

Value ClipLoadVariables(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o || o->kind != Kind::Clip || args.empty()) return {};
    vm.LoadVariables(o->clip, vm.ToString(args[0]));
    return {};
}

// The target of loadClip: a level number, a path, or a clip.
std::optional<MovieTarget> LoaderTarget(Vm& vm, const Value& v) {
    if (v.IsNumber()) {
        const double d = v.AsNumber();
        // A number selects a level after truncation, so 2.7 gives level 2. NaN, infinities,
        // negatives and values above 0xFFFF fail.
        if (!std::isfinite(d) || d < 0 || d > 0xFFFF) return std::nullopt;
        return MovieTarget{0, static_cast<int>(d)};
    }
    if (v.IsString()) {
        const std::string& path = v.AsString();
        // "_level5" selects level 5 before any path lookup; any other string is resolved from the
        // root clip.
        if (const int level = LevelNumber(path); level >= 0) return MovieTarget{0, level};
        const ClipId c = vm.ResolveTarget(vm.GetHost().Root(), path);
        if (!c) return std::nullopt;
        return MovieTarget{c, -1};
    }
    Object* o = v.AsObject();
    if (o && o->kind == Kind::Clip && vm.GetHost().Alive(o->clip)) return MovieTarget{o->clip, -1};
    return std::nullopt;
}

Value LoaderCtor(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* o = self.AsObject();
    if (!o) return {};
    // The listener list starts with the loader itself, so broadcastMessage reaches its own onLoad
    // handlers.
    o->SetOwn("_listeners", Value(vm.NewArray({self})), true).flags = kDontEnum;
    return {};
}

Value LoaderLoadClip(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* loader = self.AsObject();
    // With fewer than two arguments the result is undefined; a non-string address or a bad target
    // gives false.
    if (!loader || args.size() < 2) return {};
    if (!args[0].IsString()) return Value(false);
    const auto target = LoaderTarget(vm, args[1]);
    if (!target) return Value(false);
    StartMovieLoad(vm, *target, args[0].AsString(), loader);
    return Value(true);
}

Value LoaderUnloadClip(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!self.IsObject() || args.empty()) return Value(false);
    const auto target = LoaderTarget(vm, args[0]);
    if (!target) return Value(false);
    StartMovieLoad(vm, *target, std::string(), nullptr);
    return Value(true);
}

Value LoaderGetProgress(Vm& vm, const Value&, std::vector<Value>& args) {
    Object* out = vm.NewPlain();
    const auto target = LoaderTarget(vm, Arg(args, 0));
    const ClipId c = target ? TargetClip(vm, *target, false) : 0;
    // Both fields report the clip's total, and 0 when the target does not resolve to a live clip.
    const double total = c ? static_cast<double>(vm.GetHost().ClipBytesTotal(c)) : 0.0;
    out->SetOwn("bytesLoaded", Value(total), true);
    out->SetOwn("bytesTotal", Value(total), true);
    return Value(out);
}

}  // namespace

void Vm::GetUrl(ClipId base, const std::string& url, const std::string& target, int flags) {
    if (flags & 0x80) {  // loadVariables
        if (ClipId t = ResolveTarget(base, target)) LoadVariables(t, url);
        return;
    }
    // A "_levelN" target is checked before the loadMovie flag, so it starts a movie load into that
    // level whether or not 0x40 is set.
    if (const int level = LevelNumber(target); level >= 0) {
        StartMovieLoad(*this, {0, level}, url, nullptr);
        return;
    }
    if (flags & 0x40)  // loadMovie into a clip
        if (ClipId t = ResolveTarget(base, target)) StartMovieLoad(*this, {t, -1}, url, nullptr);
    // Anything else opens a browser window: no network.
}

void Vm::LoadVariables(ClipId target, const std::string& url) {
    Queue(*this, {url, [target](Vm& m, const std::optional<std::string>& data) {
                      // The clip may have been removed before the data arrives; then, as on a
                      // failed read, nothing is set.
                      Object* o = m.GetHost().Alive(target) ? m.ClipObject(target) : nullptr;
                      if (!data || !o) return;
                      DecodeVariables(m, Value(o), LoadedText(*data));
                      // The host is notified only after variables were actually decoded into a
                      // live clip.
                      m.GetHost().DataArrived(target);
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

    DefineNative(vm, vm.clipProto, "loadMovie", ClipLoadMovie);
    DefineNative(vm, vm.clipProto, "loadVariables", ClipLoadVariables);
    DefineNative(vm, vm.clipProto, "unloadMovie", ClipUnloadMovie);

    Object* loader = vm.NewFunction(LoaderCtor);
    Object* lp = vm.GetMember(Value(loader), "prototype").AsObject();
    Value broadcaster = vm.GetMember(Value(vm.Global()), "AsBroadcaster");
    for (const char* name : {"addListener", "broadcastMessage", "removeListener"}) {
        const Value fn = vm.GetMember(broadcaster, name);
        // Only the AsBroadcaster functions that exist are copied, and they are hidden from
        // for..in.
        if (fn.IsObject()) lp->SetOwn(name, fn, true).flags = kDontEnum;
    }
    DefineNative(vm, lp, "getProgress", LoaderGetProgress);
    DefineNative(vm, lp, "loadClip", LoaderLoadClip);
    DefineNative(vm, lp, "unloadClip", LoaderUnloadClip);
    vm.Global()->SetOwn("MovieClipLoader", Value(loader), true).flags = kDontEnum;
}

}  // namespace fw::avm1
