// TextSnapshot: the characters of a clip's static texts as they were when the snapshot was
// taken, read-only (selection is not kept).
#include <algorithm>
#include <cmath>

#include "flash/avm1/builtins.h"
#include "flash/avm1/text_field.h"

namespace fw::avm1 {

namespace {

// The text is stored as decoded code points, so counts and indices are per character rather than
// per UTF-8 byte.
struct SnapshotData : NativeData {
    std::u32string text;
};

// The snapshot's text; nullptr for one taken of no clip.
const std::u32string* SnapshotText(const Value& self) {
    Object* o = self.AsObject();
    // This is also nullptr for a non-object or an object whose data is of another kind.
    auto* d = o ? dynamic_cast<SnapshotData*>(o->data.get()) : nullptr;
    return d ? &d->text : nullptr;
}

// An index argument is clamped to 0..length. NaN and negatives give 0, the cast truncates
// fractions, and anything past length gives length. Example with length 5: 2.9 gives 2 and 9 gives
// 5.
std::size_t IndexArg(Vm& vm, const Value& v, std::size_t length) {
    const double d = vm.ToNumber(v);
    if (std::isnan(d) || d < 0) return 0;
    return static_cast<std::size_t>(std::min(d, static_cast<double>(length)));
}

Value SnapshotCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    Object* target = Arg(args, 0).AsObject();
    if (!o) return {};
    // If the argument is not a live clip, the object gets no data, and every method on it returns
    // undefined.
    if (!target || target->kind != Kind::Clip || !vm.GetHost().Alive(target->clip)) return {};
    auto data = std::make_shared<SnapshotData>();
    // The text is copied now, so later changes to the clip do not show in the snapshot.
    data->text = ToU32(vm.GetHost().StaticText(target->clip));
    o->data = std::move(data);
    return {};
}

Value GetCount(Vm&, const Value& self, std::vector<Value>&) {
    const std::u32string* text = SnapshotText(self);
    return text ? Value(static_cast<double>(text->size())) : Value();
}

Value GetText(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::u32string* snapshot = SnapshotText(self);
    if (!snapshot) return {};
    const std::u32string& text = *snapshot;
    const std::size_t begin = IndexArg(vm, Arg(args, 0), text.size());
    // end is raised to begin when it is smaller, so getText(4, 1) yields an empty string.
    const std::size_t end = std::max(begin, IndexArg(vm, Arg(args, 1), text.size()));
    return Value(ToUtf8(std::u32string_view(text).substr(begin, end - begin)));
}

Value FindText(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::u32string* snapshot = SnapshotText(self);
    if (!snapshot) return {};
    // This is a copy, so lowercasing it for a case-insensitive search leaves the stored text
    // intact.
    std::u32string text = *snapshot;
    std::u32string needle = ToU32(vm.ToString(Arg(args, 1)));
    const std::size_t from = IndexArg(vm, Arg(args, 0), text.size());
    // A false or missing third argument means the search ignores case. Only ASCII A-Z are folded,
    // so other capitals still match only exactly.
    if (!vm.ToBoolean(Arg(args, 2))) {
        auto lower = [](std::u32string& s) {
            for (char32_t& c : s)
                if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
        };
        lower(text);
        lower(needle);
    }
    // Example: in "Hello", searching for "LL" without the flag lowers both strings and finds index
    // 2 from a start of 0.
    const std::size_t at = text.find(needle, from);
    return Value(at == std::u32string::npos ? -1.0 : static_cast<double>(at));
}

// No selection or glyph layout is kept, so these methods give fixed answers: nothing selected,
// empty selected text, no hit (-1), an empty run list, and setters that do nothing.
Value False(Vm&, const Value&, std::vector<Value>&) {
    return Value(false);
}

Value Empty(Vm&, const Value&, std::vector<Value>&) {
    return Value("");
}

Value NotFound(Vm&, const Value&, std::vector<Value>&) {
    return Value(-1);
}

Value Nothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

Value NoRuns(Vm& vm, const Value&, std::vector<Value>&) {
    return Value(vm.NewArray());
}

Value GetTextSnapshot(Vm& vm, const Value& self, std::vector<Value>&) {
    Object* clip = self.AsObject();
    if (!clip || clip->kind != Kind::Clip) return {};
    Value ctor = vm.GetMember(Value(vm.Global()), "TextSnapshot");
    // Each call goes through the global constructor, so it returns a new snapshot of the clip's
    // text as it is now.
    return vm.Construct(ctor, {self});
}

}  // namespace

void InstallTextSnapshot(Vm& vm) {
    Object* ctor = vm.NewFunction(SnapshotCtor);
    Object* proto = vm.GetMember(Value(ctor), "prototype").AsObject();
    DefineNative(vm, proto, "getCount", GetCount);
    DefineNative(vm, proto, "getText", GetText);
    DefineNative(vm, proto, "findText", FindText);
    DefineNative(vm, proto, "getSelected", False);
    DefineNative(vm, proto, "getSelectedText", Empty);
    DefineNative(vm, proto, "setSelected", Nothing);
    DefineNative(vm, proto, "setSelectColor", Nothing);
    DefineNative(vm, proto, "hitTestTextNearPos", NotFound);
    DefineNative(vm, proto, "getTextRunInfo", NoRuns);
    vm.Global()->SetOwn("TextSnapshot", Value(ctor), true).flags = kDontEnum;
    // getTextSnapshot is added to every clip through the shared clip prototype.
    DefineNative(vm, vm.clipProto, "getTextSnapshot", GetTextSnapshot);
}

}  // namespace fw::avm1
