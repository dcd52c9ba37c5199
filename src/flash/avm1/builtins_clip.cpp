// MovieClip methods: timeline control, script-created clips and depths.
#include <algorithm>
#include <cmath>

#include "flash/avm1/builtins.h"

namespace fw::avm1 {

namespace {

// Gives 0 for a non-clip self and for a clip that is no longer alive, so every method below does
// nothing then.
ClipId ThisClip(Vm& vm, const Value& self) {
    Object* o = self.AsObject();
    if (!o || o->kind != Kind::Clip || !vm.GetHost().Alive(o->clip)) return 0;
    return o->clip;
}

Value ClipValue(Vm& vm, ClipId clip) {
    // A host id of 0, as from a failed attach or create, gives undefined.
    return clip ? Value(vm.ClipObject(clip)) : Value();
}

Value Play(Vm& vm, const Value& self, std::vector<Value>&) {
    // Only sets the playing flag and does not move the playhead.
    if (ClipId c = ThisClip(vm, self)) vm.GetHost().SetPlaying(c, true);
    return {};
}

Value Stop(Vm& vm, const Value& self, std::vector<Value>&) {
    if (ClipId c = ThisClip(vm, self)) vm.GetHost().SetPlaying(c, false);
    return {};
}

// Frame argument of the goto methods: an integer number, else its string: a label, digits or
// path:frame.
void GotoArg(Vm& vm, ClipId clip, const Value& frame, bool play) {
    // An integral number goes straight to FrameIndex, and a negative result is ignored. A number
    // like 2.5 takes the string path instead, and since it is not whole it is looked up as a
    // label.
    if (frame.IsNumber() && frame.AsNumber() == std::trunc(frame.AsNumber())) {
        const int target = FrameIndex(frame.AsNumber());
        if (target < 0) return;
        vm.GetHost().SetPlaying(clip, play);
        vm.GetHost().Goto(clip, target);
        return;
    }
    std::string s = vm.ToString(frame);
    // The last colon splits the path from the frame. For example, `"a.b:intro"` resolves `a.b`
    // from this clip and then looks for the label `intro`. An unresolved path aborts.
    const auto colon = s.rfind(':');
    if (colon != std::string::npos) {
        clip = vm.ResolveTarget(clip, std::string_view(s).substr(0, colon));
        s = s.substr(colon + 1);
        if (!clip) return;
    }
    const double d = StringToNumber(s, 7);
    int target = -1;
    // A whole number string is a 1-based frame: "3" goes to index 2, and "0" or negative values
    // return without moving. Values are capped at 1e9 before the cast. An empty string is looked
    // up as a label.
    if (!s.empty() && !std::isnan(d) && d == std::floor(d)) {
        if (d < 1) return;
        target = static_cast<int>(std::min(d, 1e9)) - 1;
    } else {
        target = vm.GetHost().FindLabel(clip, s);
        if (target < 0) return;
    }
    // Sets the play state first, then moves the playhead.
    vm.GetHost().SetPlaying(clip, play);
    vm.GetHost().Goto(clip, target);
}

Value GotoAndPlay(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (ClipId c = ThisClip(vm, self)) GotoArg(vm, c, Arg(args, 0), true);
    return {};
}

Value GotoAndStop(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (ClipId c = ThisClip(vm, self)) GotoArg(vm, c, Arg(args, 0), false);
    return {};
}

Value NextFrame(Vm& vm, const Value& self, std::vector<Value>&) {
    if (ClipId c = ThisClip(vm, self)) {
        // Stops even on the last frame, where it does not move.
        vm.GetHost().SetPlaying(c, false);
        if (vm.GetHost().CurrentFrame(c) + 1 < vm.GetHost().FrameCount(c))
            vm.GetHost().Goto(c, vm.GetHost().CurrentFrame(c) + 1);
    }
    return {};
}

Value PrevFrame(Vm& vm, const Value& self, std::vector<Value>&) {
    if (ClipId c = ThisClip(vm, self)) {
        // Stops even on the first frame, where it does not move.
        vm.GetHost().SetPlaying(c, false);
        if (vm.GetHost().CurrentFrame(c) > 0)
            vm.GetHost().Goto(c, vm.GetHost().CurrentFrame(c) - 1);
    }
    return {};
}

// Converts a script depth to a host depth. NaN gives 16384, which is script depth 0. Otherwise the
// value is truncated, clamped and shifted: -5 gives 16379, -20000 clamps to 0, and the top is
// 2130690044 + 16384 = 2130706428.
int DepthArg(Vm& vm, const Value& v) {
    const double d = vm.ToNumber(v);
    if (std::isnan(d)) return 16384;
    return static_cast<int>(std::clamp(std::trunc(d), -16384.0, 2130690044.0)) + 16384;
}

// Copies the enumerable properties of init through SetMember, so display properties such as `_x`
// take effect on the new clip. A non-object init or a failed creation (clip 0) does nothing.
void ApplyInit(Vm& vm, ClipId clip, const Value& init) {
    Object* o = init.AsObject();
    if (!o || !clip) return;
    Object* target = vm.ClipObject(clip);
    for (const std::string& name : vm.EnumerableNames(o))
        vm.SetMember(Value(target), name, vm.GetMember(init, name));
}

Value AttachMovie(Vm& vm, const Value& self, std::vector<Value>& args) {
    ClipId c = ThisClip(vm, self);
    // With fewer than three arguments nothing is attached and the result is undefined.
    if (!c || args.size() < 3) return {};
    const ClipId made =
        vm.GetHost().Attach(c, vm.ToString(args[0]), vm.ToString(args[1]), DepthArg(vm, args[2]));
    ApplyInit(vm, made, Arg(args, 3));
    return ClipValue(vm, made);
}

Value CreateEmptyMovieClip(Vm& vm, const Value& self, std::vector<Value>& args) {
    ClipId c = ThisClip(vm, self);
    if (!c || args.size() < 2) return {};
    return ClipValue(vm, vm.GetHost().CreateEmpty(c, vm.ToString(args[0]), DepthArg(vm, args[1])));
}

Value DuplicateMovieClip(Vm& vm, const Value& self, std::vector<Value>& args) {
    ClipId c = ThisClip(vm, self);
    if (!c || args.size() < 2) return {};
    const ClipId made = vm.GetHost().Duplicate(c, vm.ToString(args[0]), DepthArg(vm, args[1]));
    ApplyInit(vm, made, Arg(args, 2));
    return ClipValue(vm, made);
}

Value RemoveMovieClip(Vm& vm, const Value& self, std::vector<Value>&) {
    ClipId c = ThisClip(vm, self);
    if (!c) return {};
    const int d = vm.GetHost().Depth(c);
    // Only host depths 16384 to 2130706415, which are script depths 0 to 2130690031, can be
    // removed. Clips at negative script depths stay.
    if (d >= 16384 && d <= 2130706415) vm.GetHost().Remove(c);
    return {};
}

Value GetDepth(Vm& vm, const Value& self, std::vector<Value>&) {
    ClipId c = ThisClip(vm, self);
    if (!c) return {};
    return Value(vm.GetHost().Depth(c) - 16384);
}

Value GetNextHighestDepth(Vm& vm, const Value& self, std::vector<Value>&) {
    ClipId c = ThisClip(vm, self);
    if (!c) return {};
    // Starting at -1 makes a clip without children answer 0. Children at script depths -3 and 4
    // give 5, and children only below 0 give 0.
    int highest = -1;
    for (ClipId k : vm.GetHost().Children(c))
        highest = std::max(highest, vm.GetHost().Depth(k) - 16384);
    return Value(highest + 1);
}

Value GetInstanceAtDepth(Vm& vm, const Value& self, std::vector<Value>& args) {
    ClipId c = ThisClip(vm, self);
    if (!c || args.empty()) return {};
    return vm.DisplayValue(vm.GetHost().AtDepth(c, DepthArg(vm, args[0])));
}

Value SwapDepths(Vm& vm, const Value& self, std::vector<Value>& args) {
    ClipId c = ThisClip(vm, self);
    if (!c || args.empty()) return {};
    Object* other = args[0].AsObject();
    int depth = 0;
    // A clip argument's host depth is used as it is, because it is already on the host scale. Any
    // other value goes through DepthArg.
    if (other && other->kind == Kind::Clip)
        depth = vm.GetHost().Depth(other->clip);
    else
        depth = DepthArg(vm, args[0]);
    vm.GetHost().SwapDepths(c, depth);
    return {};
}

Value GetBytes(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId clip = ThisClip(vm, self);
    if (!clip) return {};
    // Serves both getBytesLoaded and getBytesTotal, so the two always report the same count.
    return Value(static_cast<double>(vm.GetHost().ClipOwnBytes(clip)));
}

Value GetSwfVersion(Vm& vm, const Value& self, std::vector<Value>&) {
    // Gives -1 when this is not a live clip.
    if (!ThisClip(vm, self)) return Value(-1);
    return Value(vm.GetHost().SwfVersion());
}

// Installed for the drag and drawing methods, so calls to them succeed and return undefined.
Value Noop(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

}  // namespace

void InstallMovieClip(Vm& vm) {
    Object* mp = vm.clipProto;
    DefineNative(vm, mp, "play", Play);
    DefineNative(vm, mp, "stop", Stop);
    DefineNative(vm, mp, "gotoAndPlay", GotoAndPlay);
    DefineNative(vm, mp, "gotoAndStop", GotoAndStop);
    DefineNative(vm, mp, "nextFrame", NextFrame);
    DefineNative(vm, mp, "prevFrame", PrevFrame);
    DefineNative(vm, mp, "attachMovie", AttachMovie);
    DefineNative(vm, mp, "createEmptyMovieClip", CreateEmptyMovieClip);
    DefineNative(vm, mp, "duplicateMovieClip", DuplicateMovieClip);
    DefineNative(vm, mp, "removeMovieClip", RemoveMovieClip);
    DefineNative(vm, mp, "getDepth", GetDepth);
    // SWF 5 code does not see getDepth (a SWF 5 function called from a later movie neither).
    if (Property* p = mp->FindOwn("getDepth", true)) p->flags |= 0x80;
    DefineNative(vm, mp, "getNextHighestDepth", GetNextHighestDepth);
    DefineNative(vm, mp, "getInstanceAtDepth", GetInstanceAtDepth);
    DefineNative(vm, mp, "swapDepths", SwapDepths);
    DefineNative(vm, mp, "getBytesLoaded", GetBytes);
    DefineNative(vm, mp, "getBytesTotal", GetBytes);
    DefineNative(vm, mp, "getSWFVersion", GetSwfVersion);
    for (const char* name : {"startDrag", "stopDrag", "beginFill", "lineStyle", "moveTo", "lineTo",
                             "curveTo", "endFill", "clear", "beginGradientFill", "setMask"})
        DefineNative(vm, mp, name, Noop);
    // The MovieClip constructor does nothing. Its prototype is clipProto itself, linked both ways
    // and hidden from enumeration.
    Object* ctor = vm.NewFunction(Noop);
    ctor->SetOwn("prototype", Value(mp), true).flags = kDontEnum | kDontDelete;
    mp->SetOwn("constructor", Value(ctor), true).flags = kDontEnum;
    vm.Global()->SetOwn("MovieClip", Value(ctor), true).flags = kDontEnum;
}

void Vm::InstallBuiltins() {
    // The prototypes are made before any installer runs, because the installers attach their
    // members to them. Each one except Object.prototype and the global inherits from objectProto.
    objectProto = New(Kind::Plain, nullptr);
    functionProto = New(Kind::Plain, objectProto);
    global_ = New(Kind::Plain, nullptr);  // bare: no toString, valueOf or other inherited names
    arrayProto = New(Kind::Plain, objectProto);
    stringProto = New(Kind::Plain, objectProto);
    numberProto = New(Kind::Plain, objectProto);
    booleanProto = New(Kind::Plain, objectProto);
    clipProto = New(Kind::Plain, objectProto);
    InstallObjectAndFunction(*this);
    InstallArray(*this);
    InstallStringNumberBoolean(*this);
    InstallMath(*this);
    InstallGlobals(*this);
    InstallMovieClip(*this);
    InstallPlayerClasses(*this);
    InstallText(*this);
    InstallLoadVars(*this);
    InstallXml(*this);
    InstallPlaceholders(*this);  // last
}

}  // namespace fw::avm1
