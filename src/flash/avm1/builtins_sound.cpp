// Sound: library sounds that scripts attach, start and stop, and the sound transform (volume,
// pan, channel levels) of a clip or of the whole movie. Every Sound object of the same clip
// shares that clip's transform; the host keeps it and plays the sounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

namespace {

struct SoundData : NativeData {
    ClipId owner = 0;  // 0: the whole movie
    std::uint16_t soundId = 0;
    bool attached = false;
    double durationMs = 0;
    // The last start: when (movie clock), from where and how many plays; stopped keeps the
    // position it had.
    bool playing = false;
    double startedAt = 0;
    double offsetMs = 0;
    int loops = 1;
    double stoppedPosition = 0;
};

SoundData* SoundOf(const Value& self) {
    return DataOf<SoundData>(self);
}

// Volume and pan arguments become integers the way the processor truncates: NaN and anything
// out of range end as the lowest integer.
std::int32_t TruncatingInt(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::trunc(d));
}

std::int32_t LevelArg(Vm& vm, const std::vector<Value>& args) {
    return args.empty() ? 0 : TruncatingInt(vm.ToNumber(args[0]));
}

// Pan as the reference reports it: how far the louder side's partner fell from 100.
double PanOf(const SoundTransform& t) {
    if (t.ll != 100) return 100.0 - std::abs(static_cast<double>(t.ll));
    return std::abs(static_cast<double>(t.rr)) - 100.0;
}

Value SoundCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return {};
    auto d = std::make_shared<SoundData>();
    if (!args.empty()) {
        const Value& target = args[0];
        Object* t = target.AsObject();
        if (t && t->kind == Kind::Clip && vm.GetHost().Alive(t->clip))
            d->owner = t->clip;
        else if (!target.IsUndefined() && !target.IsNull())
            d->owner = vm.ResolveTarget(vm.GetHost().Root(), vm.ToString(target));
    }
    o->data = d;
    return {};
}

SoundTransform TransformOf(Vm& vm, const SoundData& s) {
    return vm.GetHost().GetSoundTransform(s.owner);
}

Value GetVolume(Vm& vm, const Value& self, std::vector<Value>&) {
    const SoundData* s = SoundOf(self);
    return s ? Value(static_cast<double>(TransformOf(vm, *s).volume)) : Value();
}

Value SetVolume(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::int32_t volume = LevelArg(vm, args);
    if (const SoundData* s = SoundOf(self)) {
        SoundTransform t = TransformOf(vm, *s);
        t.volume = volume;
        vm.GetHost().SetSoundTransform(s->owner, t);
    }
    return {};
}

Value GetPan(Vm& vm, const Value& self, std::vector<Value>&) {
    const SoundData* s = SoundOf(self);
    return s ? Value(PanOf(TransformOf(vm, *s))) : Value();
}

Value SetPan(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::int64_t pan = LevelArg(vm, args);
    if (const SoundData* s = SoundOf(self)) {
        SoundTransform t = TransformOf(vm, *s);
        // one side keeps its full level, the other drops by the pan
        t.ll = static_cast<std::int32_t>(pan > 0 ? 100 - pan : 100);
        t.rr = static_cast<std::int32_t>(pan < 0 ? 100 + pan : 100);
        t.lr = t.rl = 0;
        vm.GetHost().SetSoundTransform(s->owner, t);
    }
    return {};
}

Value GetTransform(Vm& vm, const Value& self, std::vector<Value>&) {
    const SoundData* s = SoundOf(self);
    if (!s) return {};
    const SoundTransform t = TransformOf(vm, *s);
    Object* out = vm.NewPlain();
    out->SetOwn("rl", Value(static_cast<double>(t.rl)), true);
    out->SetOwn("rr", Value(static_cast<double>(t.rr)), true);
    out->SetOwn("lr", Value(static_cast<double>(t.lr)), true);
    out->SetOwn("ll", Value(static_cast<double>(t.ll)), true);
    return Value(out);
}

Value SetTransform(Vm& vm, const Value& self, std::vector<Value>& args) {
    const SoundData* s = SoundOf(self);
    Object* in = Arg(args, 0).AsObject();
    if (!s || !in) return {};
    SoundTransform t = TransformOf(vm, *s);
    // only the object's own fields count, not those it inherits
    auto field = [&](const char* name, std::int32_t& out) {
        if (in->FindOwn(name, vm.CaseSensitive()))
            out = ToInt32(vm.ToNumber(vm.GetMember(Value(in), name)));
    };
    field("ll", t.ll);
    field("rl", t.rl);
    field("lr", t.lr);
    field("rr", t.rr);
    vm.GetHost().SetSoundTransform(s->owner, t);
    return {};
}

// Milliseconds into the sound of its last start, by the movie clock.
double PositionOf(Vm& vm, const SoundData& s) {
    if (!s.playing) return s.stoppedPosition;
    const double played = s.offsetMs + vm.GetHost().TimeMs() - s.startedAt;
    const double total = s.durationMs * s.loops;
    if (s.durationMs <= 0 || played >= total) return s.durationMs;
    return std::fmod(played, s.durationMs);
}

Value Duration(Vm&, const Value& self, std::vector<Value>&) {
    const SoundData* s = SoundOf(self);
    return s && s->attached ? Value(std::round(s->durationMs)) : Value();
}

Value Position(Vm& vm, const Value& self, std::vector<Value>&) {
    const SoundData* s = SoundOf(self);
    return s && s->attached ? Value(std::round(PositionOf(vm, *s))) : Value();
}

Value GetPosition(Vm& vm, const Value& self, std::vector<Value>&) {
    const SoundData* s = SoundOf(self);
    return s ? Value(s->attached ? std::round(PositionOf(vm, *s)) : 0.0) : Value();
}

Value AttachSound(Vm& vm, const Value& self, std::vector<Value>& args) {
    SoundData* s = SoundOf(self);
    Object* o = self.AsObject();
    if (!s || args.empty()) return {};
    const ClipId movieClip = s->owner ? s->owner : vm.GetHost().Root();
    const auto sound = vm.GetHost().ExportedSound(movieClip, vm.ToString(args[0]));
    if (!sound) return {};
    s->attached = true;
    s->soundId = sound->id;
    s->durationMs = sound->durationMs;
    s->playing = false;
    s->stoppedPosition = 0;
    // duration and position appear on the object once it holds a sound
    if (!vm.HasProperty(o, "position") || !vm.HasProperty(o, "duration")) {
        DefineAccessor(vm, o, "position", Position, nullptr, kDontEnum | kDontDelete);
        DefineAccessor(vm, o, "duration", Duration, nullptr, kDontEnum | kDontDelete);
    }
    return {};
}

// Pending onSoundComplete calls are one-shot timers of the Sound object.
constexpr int kCompletionTimer = -1;

void CancelCompletions(Vm& vm, const std::function<bool(const SoundData&)>& which) {
    std::erase_if(vm.timers, [&](const Vm::Timer& t) {
        if (t.id != kCompletionTimer) return false;
        const SoundData* s = SoundOf(t.fn);
        return s && which(*s);
    });
}

void Halt(Vm& vm, SoundData& s) {
    if (!s.playing) return;
    s.stoppedPosition = PositionOf(vm, s);
    s.playing = false;
}

Value Start(Vm& vm, const Value& self, std::vector<Value>& args) {
    SoundData* s = SoundOf(self);
    if (!s || !s->attached) return {};
    const double offset = NumArg(vm, args, 0, 0);
    const double loops = NumArg(vm, args, 1, 1);
    s->offsetMs = std::isfinite(offset) && offset > 0 ? offset * 1000 : 0;
    s->loops = std::isfinite(loops) && loops >= 1 ? static_cast<int>(std::min(loops, 65535.0)) : 1;
    s->playing = true;
    s->startedAt = vm.GetHost().TimeMs();
    vm.GetHost().StartScriptSound(s->owner, s->soundId, s->offsetMs, s->loops);
    const double remaining = std::max(0.0, s->durationMs * s->loops - s->offsetMs);
    Vm::Timer t;
    t.id = kCompletionTimer;
    t.fn = self;
    t.method = "onSoundComplete";
    t.interval = remaining;
    t.due = s->startedAt + remaining;
    t.repeat = false;
    vm.timers.push_back(std::move(t));
    return {};
}

Value Stop(Vm& vm, const Value& self, std::vector<Value>& args) {
    SoundData* s = SoundOf(self);
    if (!s) return {};
    if (!args.empty()) {
        // stop(name): every play of that library sound
        const ClipId movieClip = s->owner ? s->owner : vm.GetHost().Root();
        const auto sound = vm.GetHost().ExportedSound(movieClip, vm.ToString(args[0]));
        if (!sound) return {};
        vm.GetHost().StopScriptSounds(0, sound->id);
        CancelCompletions(vm, [&](const SoundData& d) { return d.soundId == sound->id; });
        if (s->soundId == sound->id) Halt(vm, *s);
        return {};
    }
    // stop(): the sounds of the clip, or all sounds for a Sound of the whole movie
    vm.GetHost().StopScriptSounds(s->owner, 0);
    const ClipId owner = s->owner;
    CancelCompletions(vm, [&](const SoundData& d) { return !owner || d.owner == owner; });
    Halt(vm, *s);
    return {};
}

Value GetBytesLoaded(Vm&, const Value& self, std::vector<Value>&) {
    const SoundData* s = SoundOf(self);
    return s ? Value(0) : Value();
}

Value Nothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

}  // namespace

void InstallSound(Vm& vm) {
    const ClassParts c = DefineClass(vm, vm.Global(), "Sound", SoundCtor);
    Object* p = c.proto;
    const std::uint32_t flags = kDontEnum | kDontDelete | kReadOnly;
    const std::pair<const char*, NativeFn> methods[] = {
        {"getPan", GetPan}, {"getTransform", GetTransform}, {"getVolume", GetVolume},
        {"setPan", SetPan}, {"setTransform", SetTransform}, {"setVolume", SetVolume},
        {"stop", Stop},     {"attachSound", AttachSound},   {"start", Start},
    };
    for (const auto& [name, fn] : methods) {
        DefineNative(vm, p, name, fn);
        p->FindOwn(name, true)->flags = flags;
    }
    // methods of Flash Player 6: SWF 5 code does not see them
    const std::pair<const char*, NativeFn> player6[] = {
        {"getDuration", Duration},  {"setDuration", Nothing}, {"getPosition", GetPosition},
        {"setPosition", Nothing},   {"loadSound", Nothing},   {"getBytesLoaded", GetBytesLoaded},
        {"getBytesTotal", Nothing},
    };
    for (const auto& [name, fn] : player6) {
        DefineNative(vm, p, name, fn);
        p->FindOwn(name, true)->flags = flags | 0x80;
    }
}

}  // namespace fw::avm1
