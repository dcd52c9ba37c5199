// flash.geom: Point, Rectangle and Matrix keep their state in plain properties, as the reference
// player's classes do; ColorTransform keeps its eight numbers natively behind accessors.
#include <cmath>

#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

namespace {

// Reads go through GetMember, so getters and properties a script added or replaced take part.
Value Get(Vm& vm, const Value& o, std::string_view name) {
    return vm.GetMember(o, name);
}
double Num(Vm& vm, const Value& o, std::string_view name) {
    return vm.ToNumber(vm.GetMember(o, name));
}
void Set(Vm& vm, const Value& o, std::string_view name, const Value& v) {
    vm.SetMember(o, name, v);
}

// The `+` operator: strings concatenate, everything else adds as numbers.
Value Plus(Vm& vm, const Value& a, const Value& b) {
    const Value pa = vm.ToPrimitive(a);
    const Value pb = vm.ToPrimitive(b);
    if (pa.IsString() || pb.IsString()) return Value(vm.ToString(pa) + vm.ToString(pb));
    return Value(vm.ToNumber(pa) + vm.ToNumber(pb));
}

// Built through the Point constructor, so x and y are stored as given, without conversion.
Value NewPoint(Vm& vm, Value x, Value y) {
    return NewFlashObject(vm, "geom", "Point", {std::move(x), std::move(y)});
}

// ---- Point ----

Value PointCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    // With no arguments both coordinates are set to 0, y first; with one argument y gets whatever
    // Arg gives for the missing index.
    if (args.empty()) {
        Set(vm, self, "y", Value(0));
        Set(vm, self, "x", Value(0));
        return {};
    }
    Set(vm, self, "x", args[0]);
    Set(vm, self, "y", Arg(args, 1));
    return {};
}

// Coordinates go through ToNumber, so (3, 4) gives 5 and a non-numeric coordinate gives NaN.
Value PointLength(Vm& vm, const Value& self, std::vector<Value>&) {
    const double x = Num(vm, self, "x");
    const double y = Num(vm, self, "y");
    return Value(std::sqrt(x * x + y * y));
}

Value PointClone(Vm& vm, const Value& self, std::vector<Value>&) {
    // y is read before x; a getter on either one sees that order.
    Value y = Get(vm, self, "y");
    return NewPoint(vm, Get(vm, self, "x"), std::move(y));
}

Value PointOffset(Vm& vm, const Value& self, std::vector<Value>& args) {
    // Uses Plus, so a string coordinate concatenates: x "1" offset by 2 becomes "12".
    Set(vm, self, "x", Plus(vm, Get(vm, self, "x"), Arg(args, 0)));
    Set(vm, self, "y", Plus(vm, Get(vm, self, "y"), Arg(args, 1)));
    return {};
}

Value PointEquals(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value other = Arg(args, 0);
    // Only Point instances can be equal; a plain {x, y} object gives false even with matching
    // coordinates.
    if (!vm.InstanceOf(other, FlashClass(vm, "geom", "Point"))) return Value(false);
    return Value(Num(vm, other, "x") == Num(vm, self, "x") &&
                 Num(vm, other, "y") == Num(vm, self, "y"));
}

Value PointSubtract(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value v = Arg(args, 0);
    // Unlike add, subtract converts to numbers, so string coordinates subtract numerically.
    const double y = Num(vm, self, "y") - Num(vm, v, "y");
    const double x = Num(vm, self, "x") - Num(vm, v, "x");
    return NewPoint(vm, Value(x), Value(y));
}

Value PointAdd(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value v = Arg(args, 0);
    // Uses Plus for each coordinate, so strings concatenate as they do in offset.
    Value y = Plus(vm, Get(vm, self, "y"), Get(vm, v, "y"));
    Value x = Plus(vm, Get(vm, self, "x"), Get(vm, v, "x"));
    return NewPoint(vm, std::move(x), std::move(y));
}

// Scales the point to the requested length: (3, 4) normalized to 10 becomes (6, 8). A zero or NaN
// length leaves the point unchanged.
Value PointNormalize(Vm& vm, const Value& self, std::vector<Value>& args) {
    // Reads length through the member, so a replaced length accessor decides the scale.
    const double current = vm.ToNumber(Get(vm, self, "length"));
    if (!(current > 0)) return {};
    const double scale = vm.ToNumber(Arg(args, 0)) / current;
    Set(vm, self, "x", Value(Num(vm, self, "x") * scale));
    Set(vm, self, "y", Value(Num(vm, self, "y") * scale));
    return {};
}

Value PointToString(Vm& vm, const Value& self, std::vector<Value>&) {
    return Value("(x=" + vm.ToString(Get(vm, self, "x")) +
                 ", y=" + vm.ToString(Get(vm, self, "y")) + ")");
}

Value PointDistance(Vm& vm, const Value&, std::vector<Value>& args) {
    // The distance is p1.subtract(p2).length, called through the members so replacements of either
    // take effect.
    const Value diff = vm.CallMethod(Arg(args, 0), "subtract", {Arg(args, 1)});
    return Get(vm, diff, "length");
}

// The angle is in radians: polar(2, 0) gives (2, 0) and polar(2, PI/2) gives about (0, 2).
Value PointPolar(Vm& vm, const Value&, std::vector<Value>& args) {
    const double len = vm.ToNumber(Arg(args, 0));
    const double angle = vm.ToNumber(Arg(args, 1));
    return NewPoint(vm, Value(len * std::cos(angle)), Value(len * std::sin(angle)));
}

Value PointInterpolate(Vm& vm, const Value&, std::vector<Value>& args) {
    const Value p1 = Arg(args, 0);
    const Value p2 = Arg(args, 1);
    const double f = vm.ToNumber(Arg(args, 2));
    // f = 1 gives p1 and f = 0 gives p2: p1 (10, 0), p2 (0, 0), f 0.25 gives x = 0 + 10 * 0.25 =
    // 2.5.
    Value y = Plus(vm, Get(vm, p2, "y"), Value((Num(vm, p1, "y") - Num(vm, p2, "y")) * f));
    Value x = Plus(vm, Get(vm, p2, "x"), Value((Num(vm, p1, "x") - Num(vm, p2, "x")) * f));
    return NewPoint(vm, std::move(x), std::move(y));
}

void InstallPoint(Vm& vm, Object* geom) {
    const ClassParts c = DefineClass(vm, geom, "Point", PointCtor);
    DefineNative(vm, c.ctor, "distance", PointDistance);
    DefineNative(vm, c.ctor, "polar", PointPolar);
    DefineNative(vm, c.ctor, "interpolate", PointInterpolate);
    // Read-only length accessor: no setter is given.
    DefineAccessor(vm, c.proto, "length", PointLength, nullptr);
    DefineNative(vm, c.proto, "clone", PointClone);
    DefineNative(vm, c.proto, "offset", PointOffset);
    DefineNative(vm, c.proto, "equals", PointEquals);
    DefineNative(vm, c.proto, "subtract", PointSubtract);
    DefineNative(vm, c.proto, "add", PointAdd);
    DefineNative(vm, c.proto, "normalize", PointNormalize);
    DefineNative(vm, c.proto, "toString", PointToString);
}

// ---- Rectangle ----

Value NewRect(Vm& vm, std::vector<Value> args) {
    return NewFlashObject(vm, "geom", "Rectangle", std::move(args));
}

// Writes height, width, y, x in that order; the result is all zeros.
void RectSetEmptyOn(Vm& vm, const Value& self) {
    Set(vm, self, "height", Value(0));
    Set(vm, self, "width", Value(0));
    Set(vm, self, "y", Value(0));
    Set(vm, self, "x", Value(0));
}

Value RectCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    // With no arguments it calls setEmpty through the member, so a replaced setEmpty runs.
    if (args.empty()) {
        vm.CallMethod(self, "setEmpty", {});
        return {};
    }
    Set(vm, self, "x", args[0]);
    Set(vm, self, "y", Arg(args, 1));
    Set(vm, self, "width", Arg(args, 2));
    Set(vm, self, "height", Arg(args, 3));
    return {};
}

Value RectClone(Vm& vm, const Value& self, std::vector<Value>&) {
    return NewRect(vm, {Get(vm, self, "x"), Get(vm, self, "y"), Get(vm, self, "width"),
                        Get(vm, self, "height")});
}

Value RectSetEmpty(Vm& vm, const Value& self, std::vector<Value>&) {
    RectSetEmptyOn(vm, self);
    return {};
}

// Treats NaN sizes as empty, whereas isEmpty returns false for NaN because both of its comparisons
// fail.
bool RectEmpty(Vm& vm, const Value& r) {
    return !(Num(vm, r, "width") > 0) || !(Num(vm, r, "height") > 0);
}

Value RectIsEmpty(Vm& vm, const Value& self, std::vector<Value>&) {
    const double w = Num(vm, self, "width");
    const double h = Num(vm, self, "height");
    return Value(w <= 0 || h <= 0);
}

Value RectLeft(Vm& vm, const Value& self, std::vector<Value>&) {
    return Get(vm, self, "x");
}
// Keeps the right edge fixed: x 10, width 20, left set to 5 gives width 25 and x 5.
Value RectSetLeft(Vm& vm, const Value& self, std::vector<Value>& args) {
    Set(vm, self, "width",
        Value(Num(vm, self, "width") + (Num(vm, self, "x") - vm.ToNumber(Arg(args, 0)))));
    Set(vm, self, "x", Arg(args, 0));
    return {};
}
Value RectRight(Vm& vm, const Value& self, std::vector<Value>&) {
    return Plus(vm, Get(vm, self, "x"), Get(vm, self, "width"));
}
// Moves only the right edge by changing width; x is unchanged.
Value RectSetRight(Vm& vm, const Value& self, std::vector<Value>& args) {
    Set(vm, self, "width", Value(vm.ToNumber(Arg(args, 0)) - Num(vm, self, "x")));
    return {};
}
Value RectTop(Vm& vm, const Value& self, std::vector<Value>&) {
    return Get(vm, self, "y");
}
// Keeps the bottom edge fixed, the vertical form of setLeft.
Value RectSetTop(Vm& vm, const Value& self, std::vector<Value>& args) {
    Set(vm, self, "height",
        Value(Num(vm, self, "height") + (Num(vm, self, "y") - vm.ToNumber(Arg(args, 0)))));
    Set(vm, self, "y", Arg(args, 0));
    return {};
}
Value RectBottom(Vm& vm, const Value& self, std::vector<Value>&) {
    return Plus(vm, Get(vm, self, "y"), Get(vm, self, "height"));
}
Value RectSetBottom(Vm& vm, const Value& self, std::vector<Value>& args) {
    Set(vm, self, "height", Value(vm.ToNumber(Arg(args, 0)) - Num(vm, self, "y")));
    return {};
}
Value RectTopLeft(Vm& vm, const Value& self, std::vector<Value>&) {
    return NewPoint(vm, Get(vm, self, "x"), Get(vm, self, "y"));
}
// Moves the top-left corner while the bottom-right corner stays put; width and height are computed
// from the old x and y first.
Value RectSetTopLeft(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value p = Arg(args, 0);
    Set(vm, self, "width", Value(Num(vm, self, "width") + (Num(vm, self, "x") - Num(vm, p, "x"))));
    Set(vm, self, "height",
        Value(Num(vm, self, "height") + (Num(vm, self, "y") - Num(vm, p, "y"))));
    Set(vm, self, "x", Get(vm, p, "x"));
    Set(vm, self, "y", Get(vm, p, "y"));
    return {};
}
Value RectBottomRight(Vm& vm, const Value& self, std::vector<Value>&) {
    return NewPoint(vm, Plus(vm, Get(vm, self, "x"), Get(vm, self, "width")),
                    Plus(vm, Get(vm, self, "y"), Get(vm, self, "height")));
}
// Only width and height change, so the top-left corner stays.
Value RectSetBottomRight(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value p = Arg(args, 0);
    Set(vm, self, "width", Value(Num(vm, p, "x") - Num(vm, self, "x")));
    Set(vm, self, "height", Value(Num(vm, p, "y") - Num(vm, self, "y")));
    return {};
}
Value RectSize(Vm& vm, const Value& self, std::vector<Value>&) {
    return NewPoint(vm, Get(vm, self, "width"), Get(vm, self, "height"));
}
// Width and height are taken from the point's x and y without conversion.
Value RectSetSize(Vm& vm, const Value& self, std::vector<Value>& args) {
    Set(vm, self, "width", Get(vm, Arg(args, 0), "x"));
    Set(vm, self, "height", Get(vm, Arg(args, 0), "y"));
    return {};
}

// Grows by d on each side: x 0, width 10, inflated by 2 gives x -2 and width 14.
void Inflate(Vm& vm, const Value& self, double dx, double dy) {
    Set(vm, self, "x", Value(Num(vm, self, "x") - dx));
    Set(vm, self, "width", Value(Num(vm, self, "width") + dx * 2));
    Set(vm, self, "y", Value(Num(vm, self, "y") - dy));
    Set(vm, self, "height", Value(Num(vm, self, "height") + dy * 2));
}
Value RectInflate(Vm& vm, const Value& self, std::vector<Value>& args) {
    Inflate(vm, self, vm.ToNumber(Arg(args, 0)), vm.ToNumber(Arg(args, 1)));
    return {};
}
Value RectInflatePoint(Vm& vm, const Value& self, std::vector<Value>& args) {
    Inflate(vm, self, Num(vm, Arg(args, 0), "x"), Num(vm, Arg(args, 0), "y"));
    return {};
}
Value RectOffset(Vm& vm, const Value& self, std::vector<Value>& args) {
    Set(vm, self, "x", Plus(vm, Get(vm, self, "x"), Arg(args, 0)));
    Set(vm, self, "y", Plus(vm, Get(vm, self, "y"), Arg(args, 1)));
    return {};
}
Value RectOffsetPoint(Vm& vm, const Value& self, std::vector<Value>& args) {
    Set(vm, self, "x", Plus(vm, Get(vm, self, "x"), Get(vm, Arg(args, 0), "x")));
    Set(vm, self, "y", Plus(vm, Get(vm, self, "y"), Get(vm, Arg(args, 0), "y")));
    return {};
}

// Half-open: the right and bottom edges are outside, so (0, 0, 10, 10) contains (9.9, 5) but not
// (10, 5).
bool Contains(Vm& vm, const Value& self, double x, double y) {
    const double rx = Num(vm, self, "x");
    const double ry = Num(vm, self, "y");
    return x >= rx && x < rx + Num(vm, self, "width") && y >= ry &&
           y < ry + Num(vm, self, "height");
}
Value RectContains(Vm& vm, const Value& self, std::vector<Value>& args) {
    return Value(Contains(vm, self, vm.ToNumber(Arg(args, 0)), vm.ToNumber(Arg(args, 1))));
}
Value RectContainsPoint(Vm& vm, const Value& self, std::vector<Value>& args) {
    return Value(Contains(vm, self, Num(vm, Arg(args, 0), "x"), Num(vm, Arg(args, 0), "y")));
}
// The other rectangle's left and top must lie in the half-open range and its right and bottom in
// the closed one, so a rectangle contains an equal one.
Value RectContainsRect(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value r = Arg(args, 0);
    const double x = Num(vm, r, "x"), y = Num(vm, r, "y");
    const double rr = x + Num(vm, r, "width"), rb = y + Num(vm, r, "height");
    const double sx = Num(vm, self, "x"), sy = Num(vm, self, "y");
    const double right = sx + Num(vm, self, "width"), bottom = sy + Num(vm, self, "height");
    return Value(x >= sx && x < right && y >= sy && y < bottom && rr > sx && rr <= right &&
                 rb > sy && rb <= bottom);
}

Value RectIntersection(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value other = Arg(args, 0);
    // The result starts from the no-argument constructor, which empties it through setEmpty.
    Value result = NewRect(vm, {});
    // self is tested directly, but other through its isEmpty member, so a replaced isEmpty decides
    // for the argument.
    if (RectEmpty(vm, self) || vm.ToBoolean(vm.CallMethod(other, "isEmpty", {}))) {
        RectSetEmptyOn(vm, result);
        return result;
    }
    // (0, 0, 10, 10) with (5, 5, 10, 10) gives x 5, y 5, width 5, height 5.
    const double x = std::max(Num(vm, self, "x"), Num(vm, other, "x"));
    const double y = std::max(Num(vm, self, "y"), Num(vm, other, "y"));
    const double w = std::min(Num(vm, self, "x") + Num(vm, self, "width"),
                              Num(vm, other, "x") + Num(vm, other, "width")) -
                     x;
    const double h = std::min(Num(vm, self, "y") + Num(vm, self, "height"),
                              Num(vm, other, "y") + Num(vm, other, "height")) -
                     y;
    Set(vm, result, "x", Value(x));
    Set(vm, result, "y", Value(y));
    Set(vm, result, "width", Value(w));
    Set(vm, result, "height", Value(h));
    // Disjoint rectangles give a width or height at or below zero, and the result is reset to all
    // zeros.
    if (w <= 0 || h <= 0) RectSetEmptyOn(vm, result);
    return result;
}

Value RectIntersects(Vm& vm, const Value& self, std::vector<Value>& args) {
    // intersects asks intersection and then isEmpty through the members, so replacements of either
    // change the answer.
    const Value r = vm.CallMethod(self, "intersection", {Arg(args, 0)});
    return Value(!vm.ToBoolean(vm.CallMethod(r, "isEmpty", {})));
}

Value RectUnion(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value other = Arg(args, 0);
    // An empty side returns a clone of the other one; otherwise (0, 0, 10, 10) with (5, 5, 10, 10)
    // gives (0, 0, 15, 15).
    if (RectEmpty(vm, self)) return vm.CallMethod(other, "clone", {});
    if (vm.ToBoolean(vm.CallMethod(other, "isEmpty", {}))) return vm.CallMethod(self, "clone", {});
    Value result = NewRect(vm, {});
    const double x = std::min(Num(vm, self, "x"), Num(vm, other, "x"));
    const double y = std::min(Num(vm, self, "y"), Num(vm, other, "y"));
    Set(vm, result, "x", Value(x));
    Set(vm, result, "y", Value(y));
    Set(vm, result, "width",
        Value(std::max(Num(vm, self, "x") + Num(vm, self, "width"),
                       Num(vm, other, "x") + Num(vm, other, "width")) -
              x));
    Set(vm, result, "height",
        Value(std::max(Num(vm, self, "y") + Num(vm, self, "height"),
                       Num(vm, other, "y") + Num(vm, other, "height")) -
              y));
    return result;
}

Value RectEquals(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value o = Arg(args, 0);
    // Only Rectangle instances compare; all four values are compared after ToNumber.
    if (!vm.InstanceOf(o, FlashClass(vm, "geom", "Rectangle"))) return Value(false);
    for (const char* n : {"x", "y", "width", "height"})
        if (Num(vm, o, n) != Num(vm, self, n)) return Value(false);
    return Value(true);
}

Value RectToString(Vm& vm, const Value& self, std::vector<Value>&) {
    return Value("(x=" + vm.ToString(Get(vm, self, "x")) + ", y=" +
                 vm.ToString(Get(vm, self, "y")) + ", w=" + vm.ToString(Get(vm, self, "width")) +
                 ", h=" + vm.ToString(Get(vm, self, "height")) + ")");
}

void InstallRectangle(Vm& vm, Object* geom) {
    const ClassParts c = DefineClass(vm, geom, "Rectangle", RectCtor);
    Object* p = c.proto;
    DefineNative(vm, p, "clone", RectClone);
    DefineNative(vm, p, "setEmpty", RectSetEmpty);
    DefineNative(vm, p, "isEmpty", RectIsEmpty);
    DefineAccessor(vm, p, "left", RectLeft, RectSetLeft);
    DefineAccessor(vm, p, "right", RectRight, RectSetRight);
    DefineAccessor(vm, p, "top", RectTop, RectSetTop);
    DefineAccessor(vm, p, "bottom", RectBottom, RectSetBottom);
    DefineAccessor(vm, p, "topLeft", RectTopLeft, RectSetTopLeft);
    DefineAccessor(vm, p, "bottomRight", RectBottomRight, RectSetBottomRight);
    DefineAccessor(vm, p, "size", RectSize, RectSetSize);
    DefineNative(vm, p, "inflate", RectInflate);
    DefineNative(vm, p, "inflatePoint", RectInflatePoint);
    DefineNative(vm, p, "offset", RectOffset);
    DefineNative(vm, p, "offsetPoint", RectOffsetPoint);
    DefineNative(vm, p, "contains", RectContains);
    DefineNative(vm, p, "containsPoint", RectContainsPoint);
    DefineNative(vm, p, "containsRectangle", RectContainsRect);
    DefineNative(vm, p, "intersection", RectIntersection);
    DefineNative(vm, p, "intersects", RectIntersects);
    DefineNative(vm, p, "union", RectUnion);
    DefineNative(vm, p, "equals", RectEquals);
    DefineNative(vm, p, "toString", RectToString);
}

// ---- Matrix ----

void Identity(Vm& vm, const Value& self) {
    // Sets d, a, c, b, ty, tx in that order.
    Set(vm, self, "d", Value(1));
    Set(vm, self, "a", Value(1));
    Set(vm, self, "c", Value(0));
    Set(vm, self, "b", Value(0));
    Set(vm, self, "ty", Value(0));
    Set(vm, self, "tx", Value(0));
}

Value MatrixCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    // No arguments go through the identity member; otherwise each of the six properties takes its
    // argument as given, and missing ones take what Arg gives.
    if (args.empty()) {
        vm.CallMethod(self, "identity", {});
        return {};
    }
    const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
    for (std::size_t i = 0; i < 6; ++i) Set(vm, self, names[i], Arg(args, i));
    return {};
}

Value MatrixIdentity(Vm& vm, const Value& self, std::vector<Value>&) {
    Identity(vm, self);
    return {};
}

// Applies self first and m second: with self tx 3 and m a 2, the new tx is 3 * 2 + 0 = 6.
Value MatrixConcat(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value m = Arg(args, 0);
    double a = Num(vm, self, "a") * Num(vm, m, "a");
    double d = Num(vm, self, "d") * Num(vm, m, "d");
    double b = 0;
    double c = 0;
    double tx = Num(vm, self, "tx") * Num(vm, m, "a") + Num(vm, m, "tx");
    double ty = Num(vm, self, "ty") * Num(vm, m, "d") + Num(vm, m, "ty");
    const double sb = Num(vm, self, "b"), sc = Num(vm, self, "c");
    const double mb = Num(vm, m, "b"), mc = Num(vm, m, "c");
    // The shear terms are computed only when a b or c is nonzero; for pure scale and translate
    // matrices the products above are already complete.
    if (sb != 0 || sc != 0 || mb != 0 || mc != 0) {
        a += sb * mc;
        d += sc * mb;
        b += Num(vm, self, "a") * mb + sb * Num(vm, m, "d");
        c += sc * Num(vm, m, "a") + Num(vm, self, "d") * mc;
        tx += Num(vm, self, "ty") * mc;
        ty += Num(vm, self, "tx") * mb;
    }
    Set(vm, self, "a", Value(a));
    Set(vm, self, "b", Value(b));
    Set(vm, self, "c", Value(c));
    Set(vm, self, "d", Value(d));
    Set(vm, self, "tx", Value(tx));
    Set(vm, self, "ty", Value(ty));
    return {};
}

Value MatrixInvert(Vm& vm, const Value& self, std::vector<Value>&) {
    const double a = Num(vm, self, "a"), b = Num(vm, self, "b");
    const double c = Num(vm, self, "c"), d = Num(vm, self, "d");
    // With no shear each axis inverts on its own: a 2, tx 6 becomes a 0.5, tx -3.
    if (b == 0 && c == 0) {
        const double ia = 1 / a, id = 1 / d;
        Set(vm, self, "a", Value(ia));
        Set(vm, self, "d", Value(id));
        Set(vm, self, "c", Value(0));
        Set(vm, self, "b", Value(0));
        Set(vm, self, "tx", Value(-ia * Num(vm, self, "tx")));
        Set(vm, self, "ty", Value(-id * Num(vm, self, "ty")));
        return {};
    }
    double det = a * d - b * c;
    // A singular matrix becomes the identity.
    if (det == 0) {
        Identity(vm, self);
        return {};
    }
    det = 1 / det;
    const double na = d * det, nb = -b * det, nc = -c * det, nd = a * det;
    Set(vm, self, "a", Value(na));
    Set(vm, self, "b", Value(nb));
    Set(vm, self, "c", Value(nc));
    Set(vm, self, "d", Value(nd));
    // tx and ty are still the old values here, because only a to d have been replaced; the new
    // offsets are the old ones mapped through the inverse and negated.
    const double ty = Num(vm, self, "ty");
    const double tx = Num(vm, self, "tx");
    Set(vm, self, "tx", Value(-(na * tx + nc * ty)));
    Set(vm, self, "ty", Value(-(nd * ty + nb * tx)));
    return {};
}

Value MatrixCreateBox(Vm& vm, const Value& self, std::vector<Value>& args) {
    // Captured before the method calls; missing translations default to 0.
    const Value tx = args.size() < 4 ? Value(0) : args[3];
    const Value ty = args.size() < 5 ? Value(0) : args[4];
    // Builds the matrix with calls to identity, rotate and scale through the members, so
    // replacements of those take part; tx and ty are then set as given.
    vm.CallMethod(self, "identity", {});
    vm.CallMethod(self, "rotate", {Arg(args, 2)});
    vm.CallMethod(self, "scale", {Arg(args, 0), Arg(args, 1)});
    Set(vm, self, "tx", tx);
    Set(vm, self, "ty", ty);
    return {};
}

// Centres the box on tx + w/2 and ty + h/2 and passes the scales and rotation to createBox, with
// rotation, tx and ty defaulting to 0.
Value MatrixCreateGradientBox(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value rotation = args.size() < 3 ? Value(0) : args[2];
    const Value tx = args.size() < 4 ? Value(0) : args[3];
    const Value ty = args.size() < 5 ? Value(0) : args[4];
    const double w = vm.ToNumber(Arg(args, 0));
    const double h = vm.ToNumber(Arg(args, 1));
    Value boxY = Plus(vm, ty, Value(h / 2));
    Value boxX = Plus(vm, tx, Value(w / 2));
    vm.CallMethod(
        self, "createBox",
        {Value(w / 1638.4), Value(h / 1638.4), rotation, std::move(boxX), std::move(boxY)});
    return {};
}

// Passes the six properties through the Matrix constructor without conversion.
Value MatrixClone(Vm& vm, const Value& self, std::vector<Value>&) {
    std::vector<Value> v;
    for (const char* n : {"a", "b", "c", "d", "tx", "ty"}) v.push_back(Get(vm, self, n));
    return NewFlashObject(vm, "geom", "Matrix", std::move(v));
}

// The angle is in radians; the rotation goes through concat, so it is applied after the existing
// transform.
Value MatrixRotate(Vm& vm, const Value& self, std::vector<Value>& args) {
    const double angle = vm.ToNumber(Arg(args, 0));
    const double cs = std::cos(angle), sn = std::sin(angle);
    const Value m = NewFlashObject(
        vm, "geom", "Matrix", {Value(cs), Value(sn), Value(-sn), Value(cs), Value(0), Value(0)});
    vm.CallMethod(self, "concat", {m});
    return {};
}

// The scale arguments go into the new matrix unconverted and are applied after the existing
// transform through concat.
Value MatrixScale(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value m = NewFlashObject(
        vm, "geom", "Matrix", {Arg(args, 0), Value(0), Value(0), Arg(args, 1), Value(0), Value(0)});
    vm.CallMethod(self, "concat", {m});
    return {};
}

// Uses Plus, so a string tx concatenates rather than adds.
Value MatrixTranslate(Vm& vm, const Value& self, std::vector<Value>& args) {
    Set(vm, self, "tx", Plus(vm, Get(vm, self, "tx"), Arg(args, 0)));
    Set(vm, self, "ty", Plus(vm, Get(vm, self, "ty"), Arg(args, 1)));
    return {};
}

// Ignores tx and ty: only the a, b, c, d part acts on the point.
Value MatrixDeltaTransform(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value p = Arg(args, 0);
    const double px = Num(vm, p, "x"), py = Num(vm, p, "y");
    const double y = Num(vm, self, "d") * py + Num(vm, self, "b") * px;
    const double x = Num(vm, self, "a") * px + Num(vm, self, "c") * py;
    return NewPoint(vm, Value(x), Value(y));
}

// Unlike deltaTransformPoint, the translation is added with Plus, so a string tx or ty
// concatenates.
Value MatrixTransformPoint(Vm& vm, const Value& self, std::vector<Value>& args) {
    const Value p = Arg(args, 0);
    const double px = Num(vm, p, "x"), py = Num(vm, p, "y");
    Value y =
        Plus(vm, Value(Num(vm, self, "d") * py + Num(vm, self, "b") * px), Get(vm, self, "ty"));
    Value x =
        Plus(vm, Value(Num(vm, self, "a") * px + Num(vm, self, "c") * py), Get(vm, self, "tx"));
    return NewPoint(vm, std::move(x), std::move(y));
}

Value MatrixToString(Vm& vm, const Value& self, std::vector<Value>&) {
    std::string s = "(";
    const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
    for (std::size_t i = 0; i < 6; ++i) {
        if (i) s += ", ";
        s += std::string(names[i]) + "=" + vm.ToString(Get(vm, self, names[i]));
    }
    return Value(s + ")");
}

void InstallMatrix(Vm& vm, Object* geom) {
    const ClassParts c = DefineClass(vm, geom, "Matrix", MatrixCtor);
    Object* p = c.proto;
    DefineNative(vm, p, "concat", MatrixConcat);
    DefineNative(vm, p, "invert", MatrixInvert);
    DefineNative(vm, p, "createBox", MatrixCreateBox);
    DefineNative(vm, p, "createGradientBox", MatrixCreateGradientBox);
    DefineNative(vm, p, "clone", MatrixClone);
    DefineNative(vm, p, "identity", MatrixIdentity);
    DefineNative(vm, p, "rotate", MatrixRotate);
    DefineNative(vm, p, "translate", MatrixTranslate);
    DefineNative(vm, p, "scale", MatrixScale);
    DefineNative(vm, p, "deltaTransformPoint", MatrixDeltaTransform);
    DefineNative(vm, p, "transformPoint", MatrixTransformPoint);
    DefineNative(vm, p, "toString", MatrixToString);
}

// ---- ColorTransform ----

struct ColorTransformData : NativeData {
    // Defaults are the identity transform.
    double v[8] = {1, 1, 1, 1, 0, 0, 0, 0};  // multipliers r g b a, offsets r g b a
};

// Attaches default state to any object that has no native data yet; an object holding another kind
// of data gives null.
ColorTransformData* CtOf(const Value& self) {
    Object* o = self.AsObject();
    if (!o) return nullptr;
    if (!o->data) o->data = std::make_shared<ColorTransformData>();
    return dynamic_cast<ColorTransformData*>(o->data.get());
}

Value CtCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    ColorTransformData* ct = CtOf(self);
    if (!ct) return {};
    // Missing arguments default to 1 for the four multipliers and 0 for the four offsets.
    for (std::size_t i = 0; i < 8; ++i) ct->v[i] = NumArg(vm, args, i, i < 4 ? 1 : 0);
    return {};
}

template <int I>
Value CtGet(Vm&, const Value& self, std::vector<Value>&) {
    ColorTransformData* ct = CtOf(self);
    return ct ? Value(ct->v[I]) : Value();
}

template <int I>
Value CtSet(Vm& vm, const Value& self, std::vector<Value>& args) {
    // The value is converted before the state lookup, so the conversion runs even when self is not
    // a ColorTransform.
    const double d = vm.ToNumber(Arg(args, 0));
    if (ColorTransformData* ct = CtOf(self)) ct->v[I] = d;
    return {};
}

std::uint32_t ToUnsignedByteShift(double d, int shift) {
    return static_cast<std::uint32_t>(ToInt32(d)) << shift;
}

// Offsets are truncated to integers and packed: red 255, green 128, blue 0 give 0xFF8000; alpha is
// not included.
Value CtGetRgb(Vm&, const Value& self, std::vector<Value>&) {
    ColorTransformData* ct = CtOf(self);
    if (!ct) return {};
    return Value(static_cast<double>(ToUnsignedByteShift(ct->v[4], 16) |
                                     ToUnsignedByteShift(ct->v[5], 8) |
                                     ToUnsignedByteShift(ct->v[6], 0)));
}

// 0x336699 sets the red, green and blue offsets to 51, 102 and 153 and their multipliers to 0; the
// alpha values are unchanged.
Value CtSetRgb(Vm& vm, const Value& self, std::vector<Value>& args) {
    const std::uint32_t rgb = ToUint32(vm.ToNumber(Arg(args, 0)));
    ColorTransformData* ct = CtOf(self);
    if (!ct) return {};
    ct->v[4] = (rgb >> 16) & 0xff;
    ct->v[5] = (rgb >> 8) & 0xff;
    ct->v[6] = rgb & 0xff;
    ct->v[0] = ct->v[1] = ct->v[2] = 0;
    return {};
}

Value CtConcat(Vm&, const Value& self, std::vector<Value>& args) {
    ColorTransformData* ct = CtOf(self);
    Object* oo = Arg(args, 0).AsObject();
    ColorTransformData* other = oo ? dynamic_cast<ColorTransformData*>(oo->data.get()) : nullptr;
    // Returns without change when either side lacks ColorTransform state.
    if (!ct || !other) return {};
    double* t = ct->v;
    const double* o = other->v;
    for (int i = 0; i < 4; ++i) t[4 + i] = o[4 + i] * t[i] + t[4 + i];
    for (int i = 0; i < 4; ++i) t[i] = o[i] * t[i];
    return {};
}

Value CtToString(Vm& vm, const Value& self, std::vector<Value>&) {
    static const char* names[] = {"redMultiplier",   "greenMultiplier", "blueMultiplier",
                                  "alphaMultiplier", "redOffset",       "greenOffset",
                                  "blueOffset",      "alphaOffset"};
    std::string s = "(";
    for (int i = 0; i < 8; ++i) {
        if (i) s += ", ";
        // Each value is read through its accessor by name, so replaced accessors change the text.
        s += std::string(names[i]) + "=" + vm.ToString(Get(vm, self, names[i]));
    }
    return Value(s + ")");
}

void InstallColorTransform(Vm& vm, Object* geom) {
    const ClassParts c = DefineClass(vm, geom, "ColorTransform", CtCtor);
    Object* p = c.proto;
    // enumerable, created in the order for..in lists them
    DefineNative(vm, p, "toString", CtToString);
    p->FindOwn("toString", true)->flags = 0;
    DefineNative(vm, p, "concat", CtConcat);
    p->FindOwn("concat", true)->flags = 0;
    DefineAccessor(vm, p, "rgb", CtGetRgb, CtSetRgb, 0);
    DefineAccessor(vm, p, "blueOffset", CtGet<6>, CtSet<6>, 0);
    DefineAccessor(vm, p, "greenOffset", CtGet<5>, CtSet<5>, 0);
    DefineAccessor(vm, p, "redOffset", CtGet<4>, CtSet<4>, 0);
    DefineAccessor(vm, p, "alphaOffset", CtGet<7>, CtSet<7>, 0);
    DefineAccessor(vm, p, "blueMultiplier", CtGet<2>, CtSet<2>, 0);
    DefineAccessor(vm, p, "greenMultiplier", CtGet<1>, CtSet<1>, 0);
    DefineAccessor(vm, p, "redMultiplier", CtGet<0>, CtSet<0>, 0);
    DefineAccessor(vm, p, "alphaMultiplier", CtGet<3>, CtSet<3>, 0);
}

}  // namespace

// valid stays false for anything without ColorTransform state; otherwise all eight values are
// copied out.
ColorTransformValues ColorTransformOf(const Value& v) {
    ColorTransformValues out;
    Object* o = v.AsObject();
    auto* ct = o ? dynamic_cast<ColorTransformData*>(o->data.get()) : nullptr;
    if (!ct) return out;
    out.valid = true;
    for (int i = 0; i < 8; ++i) out.v[i] = ct->v[i];
    return out;
}

// The eight values are passed through the ColorTransform constructor in multiplier-then-offset
// order.
Value MakeColorTransform(Vm& vm, const double (&v)[8]) {
    std::vector<Value> args;
    for (double d : v) args.emplace_back(d);
    return NewFlashObject(vm, "geom", "ColorTransform", std::move(args));
}

void InstallGeom(Vm& vm) {
    Object* geom = FlashPackage(vm, "geom");
    InstallPoint(vm, geom);
    InstallRectangle(vm, geom);
    InstallMatrix(vm, geom);
    InstallColorTransform(vm, geom);
}

}  // namespace fw::avm1
