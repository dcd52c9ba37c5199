// MovieClip methods and properties about geometry and drawing state: getBounds, getRect,
// localToGlobal, globalToLocal, hitTest, blendMode, cacheAsBitmap, useHandCursor, and the
// drawing API: the pen, whose edges and styles the host keeps for the renderer and hit tests.
#include <algorithm>
#include <cmath>

#include "flash/avm1/builtins_class.h"
#include "flash/avm1/drawing_styles.h"

namespace fw::avm1 {

namespace {

ClipId ThisClip(Vm& vm, const Value& self) {
    Object* o = self.AsObject();
    if (!o || o->kind != Kind::Clip || !vm.GetHost().Alive(o->clip)) return 0;
    return o->clip;
}

// The target space argument of getBounds: a clip, or anything else as the path its string
// names (so undefined looks for a child named "undefined"); none means the clip itself.
ClipId SpaceArg(Vm& vm, ClipId self, const std::vector<Value>& args, bool& ok) {
    ok = true;
    if (args.empty()) return self;
    const Value& v = args[0];
    if (Object* o = v.AsObject(); o && o->kind == Kind::Clip)
        return vm.GetHost().Alive(o->clip) ? o->clip : (ok = false, 0);
    const std::string path = vm.ToString(v);
    const ClipId c = path.empty() ? 0 : vm.ResolveTarget(self, path);
    ok = c != 0;
    return c;
}

// SWF 8 code asking switches the player's "no bounds" answer to single precision: getRect
// (new in that version) before it answers, getBounds only from the next answer on.
Value BoundsObject(Vm& vm, ClipId clip, ClipId space, bool switchFirst) {
    if (vm.MovieVersion() >= 8 || (switchFirst && vm.Version() >= 8))
        vm.singlePrecisionNoBounds = true;
    double box[4] = {};
    if (!vm.GetHost().Bounds(clip, space, box)) {
        // an empty clip answers with the reference player's "no bounds" value, 0x7FFFFFF twips;
        // carried into another clip's space it goes through single precision once the player
        // has switched to it
        const bool carried = space != clip && vm.singlePrecisionNoBounds;
        for (double& d : box) d = carried ? 6710886.4 : 6710886.35;
    }
    if (vm.Version() >= 8) vm.singlePrecisionNoBounds = true;
    Object* r = vm.NewPlain();
    // created in the order that for..in lists them
    r->SetOwn("yMax", Value(box[3]), true);
    r->SetOwn("yMin", Value(box[1]), true);
    r->SetOwn("xMax", Value(box[2]), true);
    r->SetOwn("xMin", Value(box[0]), true);
    return Value(r);
}

Value BoundsOf(Vm& vm, const Value& self, std::vector<Value>& args, bool rect) {
    const ClipId c = ThisClip(vm, self);
    if (!c) return {};
    bool ok = false;
    const ClipId space = SpaceArg(vm, c, args, ok);
    if (!ok) return {};
    return BoundsObject(vm, c, space, rect);
}

Value GetBounds(Vm& vm, const Value& self, std::vector<Value>& args) {
    return BoundsOf(vm, self, args, false);
}

Value GetRect(Vm& vm, const Value& self, std::vector<Value>& args) {
    return BoundsOf(vm, self, args, true);
}

double Twips(double v) {
    return std::round(v * 20) / 20;
}

// Points go through the stage matrices in twips, as the player keeps them.
void MapPoint(Vm& vm, const Value& point, const Affine& m) {
    Object* p = point.AsObject();
    if (!p) return;
    const double x = vm.ToNumber(vm.GetMember(point, "x"));
    const double y = vm.ToNumber(vm.GetMember(point, "y"));
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    vm.SetMember(point, "x", Value(Twips(m.a * x + m.c * y + m.tx)));
    vm.SetMember(point, "y", Value(Twips(m.b * x + m.d * y + m.ty)));
}

Affine Invert(const Affine& m) {
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det)) return {};
    Affine r;
    r.a = m.d / det;
    r.b = -m.b / det;
    r.c = -m.c / det;
    r.d = m.a / det;
    r.tx = -(r.a * m.tx + r.c * m.ty);
    r.ty = -(r.b * m.tx + r.d * m.ty);
    return r;
}

Value LocalToGlobal(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (ClipId c = ThisClip(vm, self)) MapPoint(vm, Arg(args, 0), vm.GetHost().ToStage(c));
    return {};
}

Value GlobalToLocal(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (ClipId c = ThisClip(vm, self)) MapPoint(vm, Arg(args, 0), Invert(vm.GetHost().ToStage(c)));
    return {};
}

// hitTest(x, y, shapeFlag) tests a stage point against the clip's bounds, or with the flag
// against what it draws; hitTest(target) tests two clips' stage bounds for overlap.
Value HitTest(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ThisClip(vm, self);
    if (!c) return {};
    Host& host = vm.GetHost();
    const ClipId stage = host.Root();
    double box[4] = {};
    if (args.size() >= 2) {
        const double x = vm.ToNumber(args[0]);
        const double y = vm.ToNumber(args[1]);
        if (args.size() >= 3 && vm.ToBoolean(args[2]))
            if (const auto hit = host.HitsContent(c, x, y)) return Value(*hit);
        if (!host.Bounds(c, stage, box)) return Value(false);
        return Value(x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]);
    }
    if (args.empty()) return Value(false);
    bool ok = false;
    const ClipId other = SpaceArg(vm, c, args, ok);
    if (!ok || !other) return Value(false);
    double ob[4] = {};
    if (!host.Bounds(c, stage, box) || !host.Bounds(other, stage, ob)) return Value(false);
    return Value(box[0] <= ob[2] && ob[0] <= box[2] && box[1] <= ob[3] && ob[1] <= box[3]);
}

const char* const kBlendModes[] = {"normal",  "normal", "layer",      "multiply", "screen",
                                   "lighten", "darken", "difference", "add",      "subtract",
                                   "invert",  "alpha",  "erase",      "overlay",  "hardlight"};
constexpr int kBlendModeCount = 15;

Value GetBlendMode(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = ThisClip(vm, self);
    if (!c) return {};
    const int mode = vm.GetHost().BlendMode(c);
    return Value(mode >= 0 && mode < kBlendModeCount ? kBlendModes[mode] : "normal");
}

Value SetBlendMode(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ThisClip(vm, self);
    if (!c) return {};
    const Value v = Arg(args, 0);
    int mode = -1;
    if (v.IsNullish()) {
        mode = 1;
    } else if (v.IsNumber()) {
        // numbers name the modes by their file codes, taken as a byte
        const double d = v.AsNumber();
        if (std::isfinite(d)) mode = static_cast<int>(ToUint32(d) & 0xff);
        if (mode < 1 || mode >= kBlendModeCount) mode = -1;
    } else if (v.IsString()) {
        for (int i = 1; i < kBlendModeCount; ++i)
            if (v.AsString() == kBlendModes[i]) mode = i;
    }
    if (mode >= 0) vm.GetHost().SetBlendMode(c, mode);
    return {};
}

Value GetCacheAsBitmap(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = ThisClip(vm, self);
    if (!c) return {};
    return Value(vm.GetHost().CacheAsBitmap(c));
}

Value SetCacheAsBitmap(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (ClipId c = ThisClip(vm, self)) vm.GetHost().SetCacheAsBitmap(c, vm.ToBoolean(Arg(args, 0)));
    return {};
}

// ---- drawing API: the pen and the bounds of what is drawn ----

struct Pen : NativeData {
    double x = 0, y = 0;
    double lineWidth = -1;  // below 0: no line
    std::optional<swf::LineStyle> lineStyle;
    std::uint32_t line = 0;  // the host's number of the line style
    bool filling = false;
    std::uint32_t fill = 0;         // the host's number of the fill being drawn, while filling
    double startX = 0, startY = 0;  // where the fill's current outline began
    // Pixels of the bitmaps fills took, each counted once while fills keep taking it.
    const swf::DrawnBitmap* lastBitmap = nullptr;
    std::size_t bitmapBytes = 0;
};

// Bitmap fills a drawing may hold pixels for; a loop filling with ever new pictures stops here.
constexpr std::size_t kMaxBitmapBytes = std::size_t{256} << 20;

Pen* PenOf(Vm& vm, ClipId c) {
    Object* o = vm.ClipObject(c);
    if (!o->data) o->data = std::make_shared<Pen>();
    return dynamic_cast<Pen*>(o->data.get());
}

double Coord(Vm& vm, const Value& v) {
    const double d = vm.ToNumber(v);
    return std::isfinite(d) ? d : 0;
}

// Marks a drawn piece between the given extremes, widened by half the line.
void Drawn(Vm& vm, ClipId c, const Pen& pen, double x0, double y0, double x1, double y1) {
    if (!pen.filling && pen.lineWidth < 0) return;
    const double half = pen.lineWidth > 0 ? pen.lineWidth / 2 : 0;
    vm.GetHost().AddDrawnBounds(c, std::min(x0, x1) - half, std::min(y0, y1) - half,
                                std::max(x0, x1) + half, std::max(y0, y1) + half);
}

// Hands the host the edge from the pen to (x, y), bent towards (cx, cy) when curved, with the
// fill and line the pen has now (pixels in, twips out).
void DrawnEdgeTo(Vm& vm, ClipId c, const Pen& pen, bool curved, double cx, double cy, double x,
                 double y) {
    if (!pen.filling && pen.lineWidth < 0) return;
    swf::DrawnEdge e;
    e.x0 = pen.x * 20;
    e.y0 = pen.y * 20;
    e.cx = cx * 20;
    e.cy = cy * 20;
    e.x1 = x * 20;
    e.y1 = y * 20;
    e.curved = curved;
    e.fill = pen.filling ? pen.fill : 0;
    e.lineWidth = pen.lineWidth < 0 ? -1 : pen.lineWidth * 20;
    e.line = pen.lineWidth < 0 ? 0 : pen.line;
    vm.GetHost().AddDrawnEdge(c, e);
}

Value Clear(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = ThisClip(vm, self);
    if (!c) return {};
    vm.GetHost().ClearDrawing(c);
    if (Pen* p = PenOf(vm, c)) *p = Pen{};
    return {};
}

Value LineStyle(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ThisClip(vm, self);
    Pen* p = c ? PenOf(vm, c) : nullptr;
    if (!p) return {};
    p->lineStyle = LineStyleArgs(vm, args);
    p->lineWidth = p->lineStyle ? p->lineStyle->width / 20.0 : -1;
    p->line = p->lineStyle ? vm.GetHost().AddDrawnLine(c, *p->lineStyle) : 0;
    return {};
}

// The line set by lineStyle goes on painted with a gradient; lines set later are plain again.
Value LineGradientStyle(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ThisClip(vm, self);
    Pen* p = c ? PenOf(vm, c) : nullptr;
    if (!p || !p->lineStyle) return {};
    p->lineStyle->fill = GradientFillArgs(vm, args);
    p->line = vm.GetHost().AddDrawnLine(c, *p->lineStyle);
    return {};
}

// An outline of a fill left open is closed by a line back to where it began, stroked with the
// line the pen has then, when the pen moves away, the fill ends or another begins.
void CloseOutline(Vm& vm, ClipId c, Pen& p) {
    if (!p.filling || (p.x == p.startX && p.y == p.startY)) return;
    Drawn(vm, c, p, p.x, p.y, p.startX, p.startY);
    DrawnEdgeTo(vm, c, p, false, 0, 0, p.startX, p.startY);
    p.x = p.startX;
    p.y = p.startY;
}

// A new fill starts at the pen; one still open ends there. Arguments that make no fill leave
// the pen without one.
void StartFill(Vm& vm, const Value& self, const std::optional<swf::DrawnFill>& fill) {
    const ClipId c = ThisClip(vm, self);
    if (Pen* p = c ? PenOf(vm, c) : nullptr) {
        CloseOutline(vm, c, *p);
        p->filling = fill.has_value();
        p->fill = fill ? vm.GetHost().AddDrawnFill(c, *fill) : 0;
        p->startX = p->x;
        p->startY = p->y;
    }
}

Value BeginFill(Vm& vm, const Value& self, std::vector<Value>& args) {
    StartFill(vm, self, SolidFillArgs(vm, args));
    return {};
}

Value BeginGradientFill(Vm& vm, const Value& self, std::vector<Value>& args) {
    std::optional<swf::DrawnFill> fill;
    if (std::optional<swf::FillStyle> style = GradientFillArgs(vm, args))
        fill = swf::DrawnFill{std::move(*style), nullptr};
    StartFill(vm, self, fill);
    return {};
}

Value BeginBitmapFill(Vm& vm, const Value& self, std::vector<Value>& args) {
    std::optional<swf::DrawnFill> fill = BitmapFillArgs(vm, args);
    const ClipId c = ThisClip(vm, self);
    Pen* p = c ? PenOf(vm, c) : nullptr;
    if (fill && p && fill->bitmap.get() != p->lastBitmap) {
        const std::size_t bytes = fill->bitmap->pixels.size() * sizeof(std::uint32_t);
        if (p->bitmapBytes + bytes > kMaxBitmapBytes) {
            fill.reset();
        } else {
            p->bitmapBytes += bytes;
            p->lastBitmap = fill->bitmap.get();
        }
    }
    StartFill(vm, self, fill);
    return {};
}

Value EndFill(Vm& vm, const Value& self, std::vector<Value>&) {
    const ClipId c = ThisClip(vm, self);
    if (Pen* p = c ? PenOf(vm, c) : nullptr) {
        CloseOutline(vm, c, *p);
        p->filling = false;
    }
    return {};
}

Value MoveTo(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ThisClip(vm, self);
    Pen* p = c ? PenOf(vm, c) : nullptr;
    if (!p || args.size() < 2) return {};
    CloseOutline(vm, c, *p);
    p->x = Coord(vm, args[0]);
    p->y = Coord(vm, args[1]);
    p->startX = p->x;
    p->startY = p->y;
    return {};
}

Value LineTo(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ThisClip(vm, self);
    Pen* p = c ? PenOf(vm, c) : nullptr;
    if (!p || args.size() < 2) return {};
    const double x = Coord(vm, args[0]);
    const double y = Coord(vm, args[1]);
    Drawn(vm, c, *p, p->x, p->y, x, y);
    DrawnEdgeTo(vm, c, *p, false, 0, 0, x, y);
    p->x = x;
    p->y = y;
    return {};
}

// Extremes of a quadratic curve along one axis.
void CurveRange(double a, double ctrl, double b, double& lo, double& hi) {
    lo = std::min(a, b);
    hi = std::max(a, b);
    const double den = a - 2 * ctrl + b;
    if (den == 0) return;
    const double t = (a - ctrl) / den;
    if (t <= 0 || t >= 1) return;
    const double v = (1 - t) * (1 - t) * a + 2 * t * (1 - t) * ctrl + t * t * b;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

Value CurveTo(Vm& vm, const Value& self, std::vector<Value>& args) {
    const ClipId c = ThisClip(vm, self);
    Pen* p = c ? PenOf(vm, c) : nullptr;
    if (!p || args.size() < 4) return {};
    const double cx = Coord(vm, args[0]), cy = Coord(vm, args[1]);
    const double x = Coord(vm, args[2]), y = Coord(vm, args[3]);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    CurveRange(p->x, cx, x, x0, x1);
    CurveRange(p->y, cy, y, y0, y1);
    Drawn(vm, c, *p, x0, y0, x1, y1);
    DrawnEdgeTo(vm, c, *p, true, cx, cy, x, y);
    p->x = x;
    p->y = y;
    return {};
}

}  // namespace

void InstallClipDisplay(Vm& vm) {
    Object* mp = vm.clipProto;
    DefineNative(vm, mp, "getBounds", GetBounds);
    DefineNative(vm, mp, "getRect", GetRect);
    DefineNative(vm, mp, "localToGlobal", LocalToGlobal);
    DefineNative(vm, mp, "globalToLocal", GlobalToLocal);
    DefineNative(vm, mp, "hitTest", HitTest);
    DefineAccessor(vm, mp, "blendMode", GetBlendMode, SetBlendMode);
    DefineAccessor(vm, mp, "cacheAsBitmap", GetCacheAsBitmap, SetCacheAsBitmap);
    mp->SetOwn("useHandCursor", Value(true), true).flags = kDontEnum;
    DefineNative(vm, mp, "clear", Clear);
    DefineNative(vm, mp, "lineStyle", LineStyle);
    DefineNative(vm, mp, "lineGradientStyle", LineGradientStyle);
    DefineNative(vm, mp, "beginFill", BeginFill);
    DefineNative(vm, mp, "beginGradientFill", BeginGradientFill);
    DefineNative(vm, mp, "beginBitmapFill", BeginBitmapFill);
    DefineNative(vm, mp, "endFill", EndFill);
    DefineNative(vm, mp, "moveTo", MoveTo);
    DefineNative(vm, mp, "lineTo", LineTo);
    DefineNative(vm, mp, "curveTo", CurveTo);
    mp->SetOwn("enabled", Value(true), true).flags = kDontEnum;
    mp->SetOwn("_lockroot", Value(false), true).flags = kDontEnum;
}

}  // namespace fw::avm1
