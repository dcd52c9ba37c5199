// flash.geom.Transform: a view of a clip's matrix and colour transform, own and concatenated
// with its parents', and its bounds on the stage; MovieClip.transform hands out such views.
#include <cmath>

#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

namespace {

struct TransformData : NativeData {
    // Zero means no clip. TargetOf also maps a dead clip to zero, so every accessor checks for
    // zero first.
    ClipId clip = 0;
};

ClipId ClipOfValue(Vm& vm, const Value& v) {
    Object* o = v.AsObject();
    // Gives zero for a non-clip or for a clip that is no longer alive.
    if (!o || o->kind != Kind::Clip || !vm.GetHost().Alive(o->clip)) return 0;
    return o->clip;
}

ClipId TargetOf(Vm& vm, const Value& self) {
    TransformData* d = DataOf<TransformData>(self);
    // The clip is checked again on every access, so a view can outlive its clip and then returns
    // undefined.
    return d && vm.GetHost().Alive(d->clip) ? d->clip : 0;
}

Value MatrixValue(Vm& vm, const Affine& m) {
    return NewFlashObject(
        vm, "geom", "Matrix",
        {Value(m.a), Value(m.b), Value(m.c), Value(m.d), Value(m.tx), Value(m.ty)});
}

Value ColorValue(Vm& vm, const std::array<double, 8>& v) {
    const double values[8] = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    return MakeColorTransform(vm, values);
}

// The parent's transform applied after the child's.
std::array<double, 8> Concat(const std::array<double, 8>& parent,
                             const std::array<double, 8>& child) {
    std::array<double, 8> out{};
    for (int i = 0; i < 4; ++i) {
        out[i] = parent[i] * child[i];
        out[4 + i] = parent[4 + i] + parent[i] * child[4 + i];
    }
    return out;
}

Value TransformCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return {};
    auto d = std::make_shared<TransformData>();
    // A non-clip argument stores zero, giving a view whose accessors all return undefined.
    d->clip = ClipOfValue(vm, Arg(args, 0));
    o->data = d;
    return {};
}

Value GetMatrix(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = TargetOf(vm, self);
    return c ? MatrixValue(vm, vm.GetHost().LocalMatrix(c)) : Value();
}

Value SetMatrix(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = TargetOf(vm, self);
    const Value m = Arg(args, 0);
    if (!c || !m.IsObject()) return {};
    // The six members are read by name, so any object with a, b, c, d, tx and ty is accepted, not
    // only a Matrix.
    auto num = [&](const char* n) { return vm.ToNumber(vm.GetMember(m, n)); };
    vm.GetHost().SetLocalMatrix(c, {num("a"), num("b"), num("c"), num("d"), num("tx"), num("ty")});
    return {};
}

Value GetConcatenatedMatrix(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = TargetOf(vm, self);
    return c ? MatrixValue(vm, vm.GetHost().ToStage(c)) : Value();
}

Value GetColor(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = TargetOf(vm, self);
    return c ? ColorValue(vm, vm.GetHost().LocalColor(c)) : Value();
}

Value SetColor(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = TargetOf(vm, self);
    const ColorTransformValues ct = ColorTransformOf(Arg(args, 0));
    // Assignment is ignored when the view has no live clip or the value is not a valid colour
    // transform.
    if (!c || !ct.valid) return {};
    std::array<double, 8> v{};
    for (int i = 0; i < 8; ++i) v[i] = ct.v[i];
    vm.GetHost().SetLocalColor(c, v);
    return {};
}

Value GetConcatenatedColor(Vm& vm, const Value& self, std::vector<Value>&) {
    ClipId c = TargetOf(vm, self);
    if (!c) return {};
    Host& host = vm.GetHost();
    std::array<double, 8> v = host.LocalColor(c);
    // The loop walks up the parent chain, applying each ancestor's colour over the value built so
    // far. The 256 cap bounds the walk on a very deep or cyclic chain.
    for (int guard = 0; guard < 256; ++guard) {
        c = host.Parent(c);
        if (!c) break;
        v = Concat(host.LocalColor(c), v);
    }
    return ColorValue(vm, v);
}

Value GetPixelBounds(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = TargetOf(vm, self);
    if (!c) return {};
    double box[4] = {};
    // Bounds are taken in the root's space. If the host cannot measure them, the result is an
    // all-zero rectangle.
    if (!vm.GetHost().Bounds(c, vm.GetHost().Root(), box))
        return NewFlashObject(vm, "geom", "Rectangle", {Value(0), Value(0), Value(0), Value(0)});
    // The box is rounded outward: floor of the minimum corner, ceiling of the maximum. Example: x
    // from 1.2 to 3.1 gives x = 1 and width ceil(3.1) - 1 = 3.
    const double x = std::floor(box[0]), y = std::floor(box[1]);
    return NewFlashObject(
        vm, "geom", "Rectangle",
        {Value(x), Value(y), Value(std::ceil(box[2]) - x), Value(std::ceil(box[3]) - y)});
}

Value ClipTransform(Vm& vm, const Value& self, std::vector<Value>&) {
    // Each read returns a new Transform bound to the clip. Its accessors query the clip live, so
    // the view tracks later changes.
    if (!ClipOfValue(vm, self)) return {};
    return NewFlashObject(vm, "geom", "Transform", {self});
}

Value SetClipTransform(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ClipOfValue(vm, self);
    const ClipId from = TargetOf(vm, Arg(args, 0));
    if (!c || !from) return {};
    // Assignment copies the source clip's current matrix and colour once, so later changes to that
    // clip do not carry over. A source that is not a Transform, or whose clip is dead, is ignored.
    vm.GetHost().SetLocalMatrix(c, vm.GetHost().LocalMatrix(from));
    vm.GetHost().SetLocalColor(c, vm.GetHost().LocalColor(from));
    return {};
}

}  // namespace

void InstallTransform(Vm& vm) {
    const ClassParts c = DefineClass(vm, FlashPackage(vm, "geom"), "Transform", TransformCtor);
    DefineAccessor(vm, c.proto, "matrix", GetMatrix, SetMatrix);
    // There is no setter, so concatenatedMatrix is read-only, as are the other two accessors
    // defined with nullptr.
    DefineAccessor(vm, c.proto, "concatenatedMatrix", GetConcatenatedMatrix, nullptr);
    DefineAccessor(vm, c.proto, "colorTransform", GetColor, SetColor);
    DefineAccessor(vm, c.proto, "concatenatedColorTransform", GetConcatenatedColor, nullptr);
    DefineAccessor(vm, c.proto, "pixelBounds", GetPixelBounds, nullptr);
    DefineAccessor(vm, vm.clipProto, "transform", ClipTransform, SetClipTransform);
}

}  // namespace fw::avm1
