// System, Stage, Mouse, Key and ExternalInterface as a converter without input devices,
// browser or audio mixer sees them: the objects answer with the player's defaults.
#include <array>
#include <cmath>
#include <utility>

#include "flash/avm1/builtins_class.h"
#include "flash/avm1/xml_parser.h"

namespace fw::avm1 {

namespace {

// Shared stubs for methods that have nothing to act on in a converter: they return undefined,
// false or 0.
Value Nothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}
Value False(Vm&, const Value&, std::vector<Value>&) {
    return Value(false);
}
Value Zero(Vm&, const Value&, std::vector<Value>&) {
    return Value(0);
}

// Looks up AsBroadcaster on the global object at call time, so it must already be installed before
// any object here is made a broadcaster.
void MakeBroadcaster(Vm& vm, Object* obj) {
    vm.CallMethod(vm.GetMember(Value(vm.Global()), "AsBroadcaster"), "initialize", {Value(obj)});
}

// Fixed values: hidden, undeletable and read-only.
void Constant(Object* obj, std::string_view name, Value v) {
    obj->SetOwn(name, std::move(v), true).flags = kDontEnum | kDontDelete | kReadOnly;
}

// ---- System ----

Value SandboxType(Vm& vm, const Value&, std::vector<Value>&) {
    // a converter plays files from disk
    return Value(vm.GetHost().UsesNetwork() ? "localWithNetwork" : "localWithFile");
}

// Matches the UNKNOWN constant installed on IME below.
Value ImeMode(Vm&, const Value&, std::vector<Value>&) {
    return Value("UNKNOWN");
}

// System itself is hidden from enumeration, but useCodepage and exactSettings stay plain
// enumerable, writable fields. The security methods accept any call and do nothing. sandboxType
// has no setter, so it can only be read.
void InstallSystem(Vm& vm) {
    Object* system = vm.NewPlain();
    vm.Global()->SetOwn("System", Value(system), true).flags = kDontEnum;
    system->SetOwn("useCodepage", Value(false), true);
    system->SetOwn("exactSettings", Value(true), true);
    DefineNative(vm, system, "setClipboard", Nothing);
    DefineNative(vm, system, "showSettings", Nothing);

    Object* security = vm.NewPlain();
    system->SetOwn("security", Value(security), true).flags = kDontEnum;
    DefineNative(vm, security, "allowDomain", Nothing);
    DefineNative(vm, security, "allowInsecureDomain", Nothing);
    DefineNative(vm, security, "loadPolicyFile", Nothing);
    DefineAccessor(vm, security, "sandboxType", SandboxType, nullptr);

    Object* caps = vm.NewPlain();
    system->SetOwn("capabilities", Value(caps), true).flags = kDontEnum;
    // A fixed capability set reported regardless of the machine the conversion runs on.
    const std::pair<const char*, Value> values[] = {
        {"avHardwareDisable", Value(true)},
        {"hasAccessibility", Value(false)},
        {"hasAudio", Value(true)},
        {"hasAudioEncoder", Value(false)},
        {"hasEmbeddedVideo", Value(true)},
        {"hasMP3", Value(true)},
        {"hasPrinting", Value(false)},
        {"hasScreenBroadcast", Value(false)},
        {"hasScreenPlayback", Value(false)},
        {"hasStreamingAudio", Value(true)},
        {"hasStreamingVideo", Value(false)},
        {"hasVideoEncoder", Value(false)},
        {"isDebugger", Value(false)},
        {"language", Value("en")},
        {"localFileReadDisable", Value(false)},
        {"manufacturer", Value("Macromedia Linux")},
        {"os", Value("Linux")},
        {"pixelAspectRatio", Value(1)},
        {"playerType", Value("StandAlone")},
        {"screenColor", Value("color")},
        {"screenDPI", Value(72)},
        {"screenResolutionX", Value(1024)},
        {"screenResolutionY", Value(768)},
        {"version", Value("LNX 10,0,0,0")},
    };
    // These are set without flags, so scripts can enumerate and overwrite them.
    for (const auto& [name, v] : values) caps->SetOwn(name, v, true);

    // no input method editor: it is off and converts nothing, but takes listeners
    Object* ime = vm.NewPlain();
    system->SetOwn("IME", Value(ime), true).flags = kDontEnum;
    MakeBroadcaster(vm, ime);
    // Each mode constant holds its own name as its value, so IME.KOREAN == "KOREAN".
    for (const char* mode :
         {"ALPHANUMERIC_FULL", "ALPHANUMERIC_HALF", "CHINESE", "JAPANESE_HIRAGANA",
          "JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_HALF", "KOREAN", "UNKNOWN"})
        Constant(ime, mode, Value(mode));
    DefineNative(vm, ime, "getEnabled", False);
    // The setters and actions return false to report that nothing took effect.
    DefineNative(vm, ime, "setEnabled", False);
    DefineNative(vm, ime, "getConversionMode", ImeMode);
    DefineNative(vm, ime, "setConversionMode", False);
    DefineNative(vm, ime, "setCompositionString", False);
    DefineNative(vm, ime, "doConversion", False);
}

// ---- Stage ----

struct StageData : NativeData {
    // Kept on the Stage object's native data; the accessors below read and write it through
    // StageOf.
    std::string scaleMode = "showAll";
    // Bit values are L=1, T=2, R=4, B=8.
    int align = 0;  // bits L T R B
    bool fullScreen = false;
};

// Finds Stage on the global object on every call, so a script that replaces or deletes Stage gets
// null here and the accessors return undefined. The data is created on first use; dynamic_cast
// yields null if the object carries a different kind of native data.
StageData* StageOf(Vm& vm) {
    Object* stage = vm.Global()->FindOwn("Stage", true)
                        ? vm.Global()->FindOwn("Stage", true)->value.AsObject()
                        : nullptr;
    if (!stage) return nullptr;
    if (!stage->data) stage->data = std::make_shared<StageData>();
    return dynamic_cast<StageData*>(stage->data.get());
}

// Unscaled, the stage is as large as the display area; otherwise it keeps the movie's size.
std::pair<double, double> StageSize(Vm& vm) {
    Host& host = vm.GetHost();
    const StageData* s = StageOf(vm);
    // Only noScale follows the viewport; showAll, exactFit and noBorder all report the movie size.
    if (s && s->scaleMode == "noScale") return {host.ViewportWidth(), host.ViewportHeight()};
    return {host.StageWidth(), host.StageHeight()};
}

Value StageWidth(Vm& vm, const Value&, std::vector<Value>&) {
    return Value(StageSize(vm).first);
}
Value StageHeight(Vm& vm, const Value&, std::vector<Value>&) {
    return Value(StageSize(vm).second);
}

Value GetScaleMode(Vm& vm, const Value&, std::vector<Value>&) {
    StageData* s = StageOf(vm);
    return s ? Value(s->scaleMode) : Value();
}

Value SetScaleMode(Vm& vm, const Value& self, std::vector<Value>& args) {
    StageData* s = StageOf(vm);
    if (!s) return {};
    // Matching ignores case, so "NOSCALE" selects noScale.
    const std::string want = AsciiLower(vm.ToString(Arg(args, 0)));
    // The size is measured before and after the change, so onResize fires only when the reported
    // size actually moves. Switching to noScale when the viewport equals the movie size sends
    // nothing.
    const auto before = StageSize(vm);
    s->scaleMode = "showAll";  // anything unknown means the default
    for (const char* mode : {"exactFit", "noBorder", "noScale"})
        if (want == AsciiLower(mode)) s->scaleMode = mode;
    // a stage that changes size tells its listeners at once
    if (StageSize(vm) != before) vm.CallMethod(self, "broadcastMessage", {Value("onResize")});
    return {};
}

Value GetAlign(Vm& vm, const Value&, std::vector<Value>&) {
    StageData* s = StageOf(vm);
    if (!s) return {};
    // Letters always come out in L, T, R, B order, whatever order they were set in: align "br"
    // stores 12 and reads back "RB".
    std::string out;
    const char letters[] = {'L', 'T', 'R', 'B'};
    for (int i = 0; i < 4; ++i)
        if (s->align & (1 << i)) out += letters[i];
    return Value(out);
}

Value SetAlign(Vm& vm, const Value&, std::vector<Value>& args) {
    StageData* s = StageOf(vm);
    if (!s) return {};
    // Each assignment starts from no alignment, so the new string replaces the old one rather than
    // adding to it.
    s->align = 0;
    for (char ch : vm.ToString(Arg(args, 0))) {
        // OR-ing 0x20 lowercases ASCII letters, so "T" and "t" both set the top bit. Unrecognised
        // characters are skipped.
        switch (ch | 0x20) {
        case 'l':
            s->align |= 1;
            break;
        case 't':
            s->align |= 2;
            break;
        case 'r':
            s->align |= 4;
            break;
        case 'b':
            s->align |= 8;
            break;
        default:
            break;
        }
    }
    return {};
}

Value GetDisplayState(Vm& vm, const Value&, std::vector<Value>&) {
    StageData* s = StageOf(vm);
    if (!s) return {};
    return Value(s->fullScreen ? "fullScreen" : "normal");
}

Value SetDisplayState(Vm& vm, const Value& self, std::vector<Value>& args) {
    StageData* s = StageOf(vm);
    if (!s) return {};
    const std::string want = AsciiLower(vm.ToString(Arg(args, 0)));
    // Any string other than the two known states leaves the current state in place.
    bool full = s->fullScreen;
    if (want == "fullscreen") full = true;
    if (want == "normal") full = false;
    // No change means no onFullScreen broadcast; otherwise listeners receive the new state as a
    // boolean.
    if (full == s->fullScreen) return {};
    s->fullScreen = full;
    vm.CallMethod(self, "broadcastMessage", {Value("onFullScreen"), Value(full)});
    return {};
}

void InstallStage(Vm& vm) {
    Object* stage = vm.NewPlain();
    vm.Global()->SetOwn("Stage", Value(stage), true).flags = kDontEnum;
    MakeBroadcaster(vm, stage);
    // Width and height have no setter, so they can only be read.
    DefineAccessor(vm, stage, "width", StageWidth, nullptr);
    DefineAccessor(vm, stage, "height", StageHeight, nullptr);
    DefineAccessor(vm, stage, "scaleMode", GetScaleMode, SetScaleMode);
    DefineAccessor(vm, stage, "align", GetAlign, SetAlign);
    DefineAccessor(vm, stage, "displayState", GetDisplayState, SetDisplayState);
    stage->SetOwn("showMenu", Value(true), true).flags = kDontEnum;
}

// ---- Mouse and Key: no input reaches a converter ----

void InstallInput(Vm& vm) {
    Object* mouse = vm.NewPlain();
    vm.Global()->SetOwn("Mouse", Value(mouse), true).flags = kDontEnum;
    MakeBroadcaster(vm, mouse);
    // show and hide both return 0, and there is no cursor to change.
    DefineNative(vm, mouse, "show", Zero);
    DefineNative(vm, mouse, "hide", Zero);

    Object* key = vm.NewPlain();
    vm.Global()->SetOwn("Key", Value(key), true).flags = kDontEnum;
    MakeBroadcaster(vm, key);
    const std::pair<const char*, int> codes[] = {
        {"ALT", 18},    {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46},
        {"DOWN", 40},   {"END", 35},      {"ENTER", 13},    {"ESCAPE", 27},  {"HOME", 36},
        {"INSERT", 45}, {"LEFT", 37},     {"PGDN", 34},     {"PGUP", 33},    {"RIGHT", 39},
        {"SHIFT", 16},  {"SPACE", 32},    {"TAB", 9},       {"UP", 38},
    };
    // The key codes are read-only constants. isDown and the getters report that no key is ever
    // pressed.
    for (const auto& [name, code] : codes) Constant(key, name, Value(code));
    DefineNative(vm, key, "isDown", False);
    DefineNative(vm, key, "isToggled", False);
    DefineNative(vm, key, "getCode", Zero);
    DefineNative(vm, key, "getAscii", Zero);
    DefineNative(vm, key, "isAccessible", False);
}

// ---- ExternalInterface: no container to talk to ----

Value EscapeXml(Vm& vm, const Value&, std::vector<Value>& args) {
    // A missing or empty argument gives null rather than "".
    if (args.empty()) return Value(Null{});
    const std::string s = vm.ToString(args[0]);
    if (s.empty()) return Value(Null{});
    return Value(XmlEscape(s));
}

Value UnescapeXml(Vm& vm, const Value&, std::vector<Value>& args) {
    if (args.empty()) return Value(Null{});
    const std::string s = vm.ToString(args[0]);
    if (s.empty()) return Value(Null{});
    // Only these five entities are decoded, in a single pass. Any other `&` sequence is copied as
    // it stands, and decoded text is not decoded again: "&amp;lt;" becomes "&lt;".
    static const std::array<std::pair<std::string_view, char>, 5> entities = {{
        {"&amp;", '&'},
        {"&quot;", '"'},
        {"&apos;", '\''},
        {"&lt;", '<'},
        {"&gt;", '>'},
    }};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&')
            for (const auto& [name, ch] : entities)
                if (std::string_view(s).substr(i, name.size()) == name) {
                    out += ch;
                    i += name.size();
                    done = true;
                    break;
                }
        if (!done) out += s[i++];
    }
    return Value(out);
}

// The XML form of values handed to a container, as the reference player's own script builds it.
std::string ToXml(Vm& vm, const Value& v, int depth);

std::string ArrayToXml(Vm& vm, const Value& array, int depth) {
    std::string out = "<array>";
    // The length is read like any other member, so objects that only look array-like work too. At
    // most 100000 entries are written, and each id is the index as a string.
    const double n = vm.ToNumber(vm.GetMember(array, "length"));
    for (double i = 0; i < n && i < 100000; ++i)
        out += "<property id=\"" + NumberToString(i) + "\">" +
               ToXml(vm, vm.GetMember(array, NumberToString(i)), depth + 1) + "</property>";
    return out + "</array>";
}

std::string ObjectToXml(Vm& vm, const Value& object, int depth) {
    std::string out = "<object>";
    if (Object* o = object.AsObject()) {
        // Properties are written in reverse order of the VM's enumerable-name list.
        std::vector<std::string> names = vm.EnumerableNames(o);
        // for..in visits them from the end of that list
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            out += "<property id=\"" + *it + "\">" +
                   ToXml(vm, vm.GetMember(object, *it), depth + 1) + "</property>";
    }
    return out + "</object>";
}

std::string ToXml(Vm& vm, const Value& v, int depth) {
    // Nesting is cut off at depth 64 by aborting the script, which also stops cyclic structures.
    if (depth > 64) throw ScriptAbort{"256 levels of recursion were exceeded"};
    if (v.IsUndefined()) return "<undefined/>";
    if (v.IsNull()) return "<null/>";
    if (v.IsBool()) return v.AsBool() ? "<true/>" : "<false/>";
    if (v.IsNumber()) return "<number>" + vm.ToString(v) + "</number>";
    if (v.IsString()) {
        std::vector<Value> args{v};
        // Strings go through the same escaping as _escapeXML.
        const Value escaped = EscapeXml(vm, Value(), args);
        return "<string>" + vm.ToString(escaped) + "</string>";
    }
    // anything with its own length (arrays, String objects) goes as an array
    const Kind kind = v.AsObject() ? v.AsObject()->kind : Kind::Plain;
    // Arrays, String boxes and anything with an own `length` are written as arrays; a String box
    // therefore becomes one property per character.
    if (kind == Kind::Array || kind == Kind::String ||
        vm.ToBoolean(vm.CallMethod(v, "hasOwnProperty", {Value("length")})))
        return ArrayToXml(vm, v, depth);
    // Values whose type is not reported as "object" and that were not caught above come out as
    // <null/>.
    if (vm.TypeOf(v) == "object") return ObjectToXml(vm, v, depth);
    return "<null/>";
}

Value ToXmlFn(Vm& vm, const Value&, std::vector<Value>& args) {
    return Value(ToXml(vm, Arg(args, 0), 0));
}
Value ArrayToXmlFn(Vm& vm, const Value&, std::vector<Value>& args) {
    return Value(ArrayToXml(vm, Arg(args, 0), 0));
}
Value ObjectToXmlFn(Vm& vm, const Value&, std::vector<Value>& args) {
    return Value(ObjectToXml(vm, Arg(args, 0), 0));
}
Value ArgumentsToXmlFn(Vm& vm, const Value&, std::vector<Value>& args) {
    // the first entry is the function's name
    const Value list = Arg(args, 0);
    std::string out = "<arguments>";
    const double n = vm.ToNumber(vm.GetMember(list, "length"));
    // Entries start at index 1, and each one is serialised at depth 1.
    for (double i = 1; i < n && i < 100000; ++i)
        out += ToXml(vm, vm.GetMember(list, NumberToString(i)), 1);
    return Value(out + "</arguments>");
}

Value NullResult(Vm&, const Value&, std::vector<Value>&) {
    return Value(Null{});
}

// ExternalInterface reports itself unavailable: addCallback fails and call returns null. The
// underscore helpers still work, so scripts that serialise values themselves keep running.
void InstallExternalInterface(Vm& vm) {
    Object* external = FlashPackage(vm, "external");
    const ClassParts c = DefineClass(vm, external, "ExternalInterface", Nothing);
    c.ctor->SetOwn("available", Value(false), true).flags = kDontEnum;
    DefineNative(vm, c.ctor, "addCallback", False);
    DefineNative(vm, c.ctor, "call", NullResult);
    DefineNative(vm, c.ctor, "_escapeXML", EscapeXml);
    DefineNative(vm, c.ctor, "_unescapeXML", UnescapeXml);
    DefineNative(vm, c.ctor, "_toXML", ToXmlFn);
    DefineNative(vm, c.ctor, "_arrayToXML", ArrayToXmlFn);
    DefineNative(vm, c.ctor, "_objectToXML", ObjectToXmlFn);
    DefineNative(vm, c.ctor, "_argumentsToXML", ArgumentsToXmlFn);
}

}  // namespace

// System, Stage and the input objects each call AsBroadcaster during installation, so that class
// must be installed before this runs.
void InstallSystemClasses(Vm& vm) {
    InstallSystem(vm);
    InstallStage(vm);
    InstallInput(vm);
    InstallExternalInterface(vm);
    InstallSound(vm);
}

}  // namespace fw::avm1
