// flash.display.BitmapData as pure data: pixels kept premultiplied as the reference player keeps
// them (so colours under low alpha lose precision the same way), with the pixel, fill, copy,
// colour transform, merge, noise, threshold and scroll operations. Nothing here draws into the
// renderer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "flash/avm1/builtins_class.h"
#include "flash/avm1/drawing_styles.h"

namespace fw::avm1 {

namespace {

// State attached as an object's native data by the constructor; every method reaches it through
// Live, so a disposed bitmap or an object never given one answers like a missing bitmap. Pixel (x,
// y) sits at index y * width + x.
struct BitmapData : NativeData {
    int width = 0, height = 0;
    bool transparent = true;
    bool disposed = false;
    // In an opaque bitmap the colours go in with alpha forced to 255, so premultiplying changes
    // nothing; threshold is the one writer that can leave lower alpha there.
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB, row by row
    // The pixels as bitmap fills last took them, shared while they stay the same.
    std::shared_ptr<const swf::DrawnBitmap> drawn;

    // At does no bounds check, so every caller first tests In, clips the rectangle or walks only
    // 0..width and 0..height.
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Scales each colour channel by alpha / 255, rounded to nearest: 0x80FF0000 has red 255 * 128 +
// 127 = 32767, / 255 = 128, stored as 0x80800000.
std::uint32_t Premultiply(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    // Alpha 255 would give each channel back unchanged anyway; this skips the arithmetic.
    if (a == 255) return argb;
    auto ch = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (ch((argb >> 16) & 0xff) << 16) | (ch((argb >> 8) & 0xff) << 8) |
           ch(argb & 0xff);
}

// Inverse of Premultiply, used wherever a script reads a transparent bitmap or a method works on
// straight colours.
std::uint32_t Unpremultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 255) return p;
    // A fully transparent pixel reads as 0 whatever its colour bytes hold, so its colour is lost.
    if (a == 0) return 0;
    // The reference player's read-back rounds up from 3/8 of a step, not from a half: a stored
    // 115 under alpha 168 (174.55) reads 174, 16 under alpha 18 (226.67) reads 227.
    auto ch = [a](std::uint32_t c) {
        // The cap keeps a channel stored above its alpha within a byte: 200 under alpha 100 gives
        // (408000 + 300) / 800 = 510, read as 255.
        return std::min<std::uint32_t>(255, (c * 255 * 8 + 3 * a) / (8 * a));
    };
    return (a << 24) | (ch((p >> 16) & 0xff) << 16) | (ch((p >> 8) & 0xff) << 8) | ch(p & 0xff);
}

// The stored form of a colour given by a script.
std::uint32_t Stored(const BitmapData& b, std::uint32_t argb) {
    // An opaque bitmap drops the script's alpha and keeps the colour bytes as given.
    return b.transparent ? Premultiply(argb) : (argb | 0xff000000u);
}

// A pixel as scripts read it: straight alpha; an opaque bitmap's pixels as they are stored
// (only threshold leaves alpha in them).
std::uint32_t Read(BitmapData& b, int x, int y) {
    // Only transparent bitmaps are converted back; opaque ones are returned raw, alpha byte
    // included.
    return b.transparent ? Unpremultiply(b.At(x, y)) : b.At(x, y);
}

// Missing data and disposed data both come back null, which every method turns into its failure
// answer.
BitmapData* Live(const Value& self) {
    BitmapData* b = DataOf<BitmapData>(self);
    return b && !b->disposed ? b : nullptr;
}

// The answer of methods and accessors when the bitmap is missing, disposed or given too few
// arguments.
constexpr double kFailed = -1;

// The negated tests also reject NaN. From version 10 a side may reach 8191 and the area 16777215:
// 8191 x 2048 passes, 8191 x 2049 (16783359 pixels) fails; earlier versions allow 2880 per side
// with no area limit.
bool SizeAllowed(int version, double w, double h) {
    if (!(w >= 1) || !(h >= 1)) return false;
    if (version >= 10) return w <= 8191 && h <= 8191 && w * h <= 16777215;
    return w <= 2880 && h <= 2880;
}

// With fewer than two arguments or a refused size the object gets no data, so all later calls on
// it answer -1. Sizes pass through ToUint32, so -1 becomes 4294967295 and is refused.
Value Ctor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o || args.size() < 2) return {};
    const double w = ToUint32(vm.ToNumber(args[0]));
    const double h = ToUint32(vm.ToNumber(args[1]));
    const bool transparent = args.size() > 2 ? vm.ToBoolean(args[2]) : true;
    // Without a fill colour the bitmap starts as opaque white.
    const std::uint32_t fill = args.size() > 3 ? ToUint32(vm.ToNumber(args[3])) : 0xffffffffu;
    if (!SizeAllowed(vm.Version(), w, h)) return {};
    auto b = std::make_shared<BitmapData>();
    b->width = static_cast<int>(w);
    b->height = static_cast<int>(h);
    b->transparent = transparent;
    // The size is multiplied as size_t so width * height cannot overflow int; the fill is
    // converted once and copied to every pixel.
    b->pixels.assign(static_cast<std::size_t>(b->width) * b->height, Stored(*b, fill));
    o->data = b;
    return {};
}

// The accessors answer -1 once the bitmap is disposed.
Value Width(Vm&, const Value& self, std::vector<Value>&) {
    BitmapData* b = Live(self);
    return Value(b ? b->width : kFailed);
}
Value Height(Vm&, const Value& self, std::vector<Value>&) {
    BitmapData* b = Live(self);
    return Value(b ? b->height : kFailed);
}
Value Transparent(Vm&, const Value& self, std::vector<Value>&) {
    BitmapData* b = Live(self);
    return b ? Value(b->transparent) : Value(kFailed);
}
// Each read builds a new flash.geom.Rectangle at 0, 0 with the bitmap's size.
Value Rectangle(Vm& vm, const Value& self, std::vector<Value>&) {
    BitmapData* b = Live(self);
    if (!b) return Value(kFailed);
    return NewFlashObject(vm, "geom", "Rectangle",
                          {Value(0), Value(0), Value(b->width), Value(b->height)});
}

int IntArg(Vm& vm, const Value& v) {
    return ToInt32(vm.ToNumber(v));
}

Value GetPixel(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 2) return Value(kFailed);
    const int x = IntArg(vm, args[0]), y = IntArg(vm, args[1]);
    // Coordinates outside the bitmap answer 0, not the failure value.
    if (!b->In(x, y)) return Value(0);
    // The alpha byte is masked off after reading straight alpha, so a transparent pixel with alpha
    // 0 reads 0 whatever colour was written.
    return Value(static_cast<double>(Read(*b, x, y) & 0xffffff));
}

Value GetPixel32(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 2) return Value(kFailed);
    const int x = IntArg(vm, args[0]), y = IntArg(vm, args[1]);
    if (!b->In(x, y)) return Value(0);
    // Cast through int32 so alpha of 128 or more reads negative: 0xFF000000 gives -16777216.
    return Value(static_cast<double>(static_cast<std::int32_t>(Read(*b, x, y))));
}

Value SetPixel(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 3) return Value(kFailed);
    const int x = IntArg(vm, args[0]), y = IntArg(vm, args[1]);
    const std::uint32_t rgb = ToUint32(vm.ToNumber(args[2])) & 0xffffff;
    if (b->In(x, y)) {
        // the pixel keeps its alpha
        const std::uint32_t alpha = Unpremultiply(b->At(x, y)) & 0xff000000u;
        b->At(x, y) = Stored(*b, alpha | rgb);
    }
    return Value(0);
}

Value SetPixel32(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 3) return Value(kFailed);
    const int x = IntArg(vm, args[0]), y = IntArg(vm, args[1]);
    const std::uint32_t argb = ToUint32(vm.ToNumber(args[2]));
    // Writes outside the bitmap are dropped and still answer 0.
    if (b->In(x, y)) b->At(x, y) = Stored(*b, argb);
    return Value(0);
}

// A rectangle argument: any object with x, y, width and height; false when one is missing.
bool RectArg(Vm& vm, const Value& v, int& x, int& y, int& w, int& h) {
    // Members are read through GetMember, so getters and prototype values count; fractions are
    // truncated by ToInt32.
    Object* o = v.AsObject();
    if (!o) return false;
    int* outs[] = {&x, &y, &w, &h};
    const char* names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const Value f = vm.GetMember(v, names[i]);
        if (f.IsUndefined()) return false;
        *outs[i] = ToInt32(vm.ToNumber(f));
    }
    return true;
}

// Clips a rectangle to the bitmap; false when nothing is left.
bool Clip(const BitmapData& b, int& x, int& y, int& w, int& h) {
    // The far edges are computed in long long so x + w cannot overflow: x = -3, w = 5 on a 10-wide
    // bitmap gives x = 0, w = 2; a negative width leaves w <= 0 and false.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 =
        std::min(static_cast<long long>(x) + w, static_cast<long long>(b.width)) > 0
            ? static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, b.width))
            : 0;
    const int y1 = static_cast<int>(
        std::max<long long>(0, std::min<long long>(static_cast<long long>(y) + h, b.height)));
    x = x0;
    y = y0;
    w = x1 - x0;
    h = y1 - y0;
    return w > 0 && h > 0;
}

Value FillRect(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 2) return Value(kFailed);
    int x = 0, y = 0, w = 0, h = 0;
    if (!RectArg(vm, args[0], x, y, w, h)) return Value(kFailed);
    // The colour is converted to the stored form once before the loop.
    const std::uint32_t color = Stored(*b, ToUint32(vm.ToNumber(args[1])));
    if (Clip(*b, x, y, w, h))
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) b->At(i, j) = color;
    return Value(0);
}

// Frees the pixel memory; a second dispose answers -1 because Live no longer finds the bitmap.
Value Dispose(Vm&, const Value& self, std::vector<Value>&) {
    BitmapData* b = Live(self);
    if (!b) return Value(kFailed);
    b->disposed = true;
    b->pixels.clear();
    b->pixels.shrink_to_fit();
    return {};
}

Value Clone(Vm& vm, const Value& self, std::vector<Value>&) {
    BitmapData* b = Live(self);
    if (!b) return Value(kFailed);
    // The copy is a plain object with the same prototype, made without the constructor; its data
    // is a separate BitmapData, pixels copied, sharing only the drawn snapshot.
    Object* copy = vm.New(Kind::Plain, self.AsObject()->proto);
    copy->data = std::make_shared<BitmapData>(*b);
    return Value(copy);
}

Value Scroll(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 2) return Value(kFailed);
    const int dx = IntArg(vm, args[0]), dy = IntArg(vm, args[1]);
    // Reading from a snapshot keeps pixels moved earlier in the loop from being moved again: with
    // dx = 2, x = 5 takes the old x = 3 and x = 0 and 1 keep their values.
    const std::vector<std::uint32_t> old = b->pixels;
    // pixels scrolled in from outside keep what was there
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x) {
            const long long sx = static_cast<long long>(x) - dx;
            const long long sy = static_cast<long long>(y) - dy;
            if (sx >= 0 && sy >= 0 && sx < b->width && sy < b->height)
                b->At(x, y) = old[static_cast<std::size_t>(sy) * b->width + sx];
        }
    return Value(0);
}

// Unlike RectArg, missing x or y members do not fail; they go through ToNumber and ToInt32 like
// any other value.
bool PointArg(Vm& vm, const Value& v, int& x, int& y) {
    if (!v.IsObject()) return false;
    x = ToInt32(vm.ToNumber(vm.GetMember(v, "x")));
    y = ToInt32(vm.ToNumber(vm.GetMember(v, "y")));
    return true;
}

Value CopyPixels(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 3) return Value(kFailed);
    BitmapData* src = Live(args[0]);
    int x = 0, y = 0, w = 0, h = 0, px = 0, py = 0;
    if (!src || !RectArg(vm, args[1], x, y, w, h) || !PointArg(vm, args[2], px, py))
        return Value(kFailed);
    // Only the sixth argument is read for merging; without it, source pixels replace the
    // destination.
    const bool mergeAlpha = args.size() > 5 && vm.ToBoolean(args[5]);
    const std::vector<std::uint32_t> from = src->pixels;  // the source may be this bitmap
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int sx = x + i, sy = y + j, dx = px + i, dy = py + j;
            if (!src->In(sx, sy) || !b->In(dx, dy)) continue;
            std::uint32_t p = from[static_cast<std::size_t>(sy) * src->width + sx];
            // Copying into an opaque bitmap forces alpha 255 but keeps the premultiplied colour
            // bytes, so a half-transparent source lands darkened.
            if (!b->transparent) p |= 0xff000000u;
            if (mergeAlpha && b->transparent) {
                // source over destination, premultiplied
                const std::uint32_t d = b->At(dx, dy);
                // Source over destination in premultiplied form, alpha included: source alpha 128
                // red 64 over opaque red 200 gives 64 + (200 * 127 + 127) / 255 = 164, alpha 128 +
                // 127 = 255.
                const std::uint32_t ia = 255 - (p >> 24);
                std::uint32_t out = 0;
                for (int s = 0; s < 32; s += 8) {
                    const std::uint32_t c =
                        ((p >> s) & 0xff) + (((d >> s) & 0xff) * ia + 127) / 255;
                    out |= std::min<std::uint32_t>(c, 255) << s;
                }
                p = out;
            }
            b->At(dx, dy) = p;
        }
    // Success answers undefined; only failures give a number.
    return {};
}

Value ColorTransformPixels(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 2) return Value(kFailed);
    int x = 0, y = 0, w = 0, h = 0;
    // Failure codes: -2 when the rectangle is unreadable, -3 when the second argument is not a
    // usable colour transform.
    if (!RectArg(vm, args[0], x, y, w, h)) return Value(-2);
    const ColorTransformValues ct = ColorTransformOf(args[1]);
    if (!ct.valid) return Value(-3);
    // the reference player answers -1 here even when it did the work
    if (!Clip(*b, x, y, w, h)) return Value(kFailed);
    // Each channel is c * multiplier + offset, floored and clamped: red 200 with 0.5 and +10 gives
    // 110; ct.v holds the red, green, blue and alpha multipliers then the four offsets in that
    // order.
    auto channel = [](std::uint32_t c, double mult, double add) {
        const double v = std::floor(c * mult + add);
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0));
    };
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            // The transform works on straight colour, and the result is stored premultiplied
            // again.
            const std::uint32_t p = Unpremultiply(b->At(i, j));
            const std::uint32_t out = (channel(p >> 24, ct.v[3], ct.v[7]) << 24) |
                                      (channel((p >> 16) & 0xff, ct.v[0], ct.v[4]) << 16) |
                                      (channel((p >> 8) & 0xff, ct.v[1], ct.v[5]) << 8) |
                                      channel(p & 0xff, ct.v[2], ct.v[6]);
            b->At(i, j) = Stored(*b, out);
        }
    return Value(kFailed);
}

// noise(seed, low = 0, high = 255, channels = 7, grayScale = false): each channel drawn from the
// reference player's generator (Park-Miller, x' = x * 16807 mod 2^31 - 1), pixel by pixel in
// rows, channels in the order red, green, blue, alpha.
Value Noise(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.empty()) return {};
    const std::int32_t seed = IntArg(vm, args[0]);
    // Only the low byte of low and high counts: a high of 300 becomes 44.
    const auto low = static_cast<std::uint8_t>(args.size() > 1 ? IntArg(vm, args[1]) : 0);
    const auto high = static_cast<std::uint8_t>(args.size() > 2 ? IntArg(vm, args[2]) : 255);
    const int channels = args.size() > 3 ? IntArg(vm, args[3]) : 7;
    const bool gray = args.size() > 4 && vm.ToBoolean(args[4]);
    // seeds below 1 count from the other side: 0 and -1 give 1 and 2
    std::uint64_t x = seed <= 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(seed)) + 1
                                : static_cast<std::uint64_t>(seed);
    // a range that runs backwards gives its low end
    const std::uint32_t span = high >= low ? high - low + 1u : 1u;
    auto draw = [&]() -> std::uint32_t {
        // x stays below 2^31, so x * 16807 stays under 2^46 and fits the 64-bit state.
        x = x * 16807 % 2147483647;
        return static_cast<std::uint8_t>(low + x % span);
    };
    for (int y = 0; y < b->height; ++y)
        for (int px = 0; px < b->width; ++px) {
            std::uint32_t r = 0, g = 0, bl = 0, a = 255;
            // Grayscale draws once for all three colours; alpha is drawn only when bit 8 is set.
            // Channels not drawn become 0 and alpha 255, so the old pixel is never kept.
            if (gray) {
                r = g = bl = draw();
                if (channels & 8) a = draw();
            } else {
                if (channels & 1) r = draw();
                if (channels & 2) g = draw();
                if (channels & 4) bl = draw();
                if (channels & 8) a = draw();
            }
            b->At(px, y) = Stored(*b, (a << 24) | (r << 16) | (g << 8) | bl);
        }
    return {};
}

Value Merge(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    // the player answers -1 whether it merged or not; -2: no bitmap given; -3: a disposed one;
    // -4: no rectangle
    if (!b || args.size() < 6) return Value(kFailed);
    // A bitmap object whose data is disposed is told apart from an argument that is no bitmap at
    // all.
    if (!DataOf<BitmapData>(args[0])) return Value(-2);
    BitmapData* src = Live(args[0]);
    if (!src) return Value(-3);
    int x = 0, y = 0, w = 0, h = 0, px = 0, py = 0;
    if (!RectArg(vm, args[1], x, y, w, h)) return Value(-4);
    // The result is ignored: a point that is not an object leaves the destination at 0, 0.
    PointArg(vm, args[2], px, py);
    // multipliers out of 256, clamped; without an alpha one the source's alpha is taken
    std::uint32_t mult[4] = {0, 0, 0, 256};  // r g b a
    for (std::size_t i = 0; i < 4 && 3 + i < args.size(); ++i)
        mult[i] = static_cast<std::uint32_t>(std::clamp(IntArg(vm, args[3 + i]), 0, 256));
    const std::vector<std::uint32_t> from = src->pixels;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int sx = x + i, sy = y + j, dx = px + i, dy = py + j;
            if (!src->In(sx, sy) || !b->In(dx, dy)) continue;
            const std::uint32_t s =
                Unpremultiply(from[static_cast<std::size_t>(sy) * src->width + sx]);
            const std::uint32_t d = Unpremultiply(b->At(dx, dy));
            // Shifts follow the order of mult: red, green, blue, alpha.
            const int shifts[4] = {16, 8, 0, 24};
            std::uint32_t out = 0;
            for (int k = 0; k < 4; ++k) {
                const std::uint32_t sc = (s >> shifts[k]) & 0xff, dc = (d >> shifts[k]) & 0xff;
                // Weighted blend out of 256: source 200 and destination 100 with multiplier 128
                // give (25600 + 12800) / 256 = 150; multiplier 0 keeps the destination, 256 takes
                // the source.
                out |= ((sc * mult[k] + dc * (256 - mult[k])) / 256) << shifts[k];
            }
            b->At(dx, dy) = Stored(*b, out);
        }
    return Value(kFailed);
}

Value Threshold(Vm& vm, const Value& self, std::vector<Value>& args) {
    BitmapData* b = Live(self);
    if (!b || args.size() < 5) return Value(kFailed);
    // -2: no bitmap given; -3: a disposed one; -4: no rectangle
    BitmapData* given = DataOf<BitmapData>(args[0]);
    if (!given) return Value(-2);
    BitmapData* src = Live(args[0]);
    int x = 0, y = 0, w = 0, h = 0, px = 0, py = 0;
    if (!src) return Value(-3);
    if (!RectArg(vm, args[1], x, y, w, h)) return Value(-4);
    PointArg(vm, args[2], px, py);
    // The operator is matched as exact text.
    const std::string op = vm.ToString(args[3]);
    const std::uint32_t threshold = ToUint32(vm.ToNumber(args[4]));
    const std::uint32_t color = args.size() > 5 ? ToUint32(vm.ToNumber(args[5])) : 0;
    const std::uint32_t mask = args.size() > 6 ? ToUint32(vm.ToNumber(args[6])) : 0xffffffffu;
    const bool copySource = args.size() > 7 && vm.ToBoolean(args[7]);
    // The source is copied first because it may be this very bitmap.
    const std::vector<std::uint32_t> from = src->pixels;
    int changed = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int sx = x + i, sy = y + j, dx = px + i, dy = py + j;
            if (!src->In(sx, sy) || !b->In(dx, dy)) continue;
            // the test sees the pixel as stored, premultiplied
            const std::uint32_t raw = from[static_cast<std::size_t>(sy) * src->width + sx];
            // The mask applies to both sides: mask 0xFF000000, threshold 0x80000000 and "<" hit
            // every pixel whose alpha is below 128.
            const std::uint32_t v = raw & mask, t = threshold & mask;
            bool hit = false;
            if (op == "<=")
                hit = v <= t;
            else if (op == ">")
                hit = v > t;
            else if (op == ">=")
                hit = v >= t;
            else if (op == "==")
                hit = v == t;
            else if (op == "!=")
                hit = v != t;
            else  // "<", and any other text
                hit = v < t;
            // both the colour and the copied pixel are stored premultiplied with their alpha,
            // even in an opaque bitmap, which then reads them back as they are
            if (hit) {
                b->At(dx, dy) = Premultiply(color);
                ++changed;
            } else if (copySource) {
                b->At(dx, dy) = raw;
            }
        }
    // Counts only hits inside both bitmaps; pixels copied from the source are not counted.
    return Value(changed);
}

}  // namespace

void InstallBitmapData(Vm& vm) {
    const ClassParts c = DefineClass(vm, FlashPackage(vm, "display"), "BitmapData", Ctor);
    const std::pair<const char*, int> channels[] = {
        {"RED_CHANNEL", 1}, {"GREEN_CHANNEL", 2}, {"BLUE_CHANNEL", 4}, {"ALPHA_CHANNEL", 8}};
    // These values are the bits noise reads from its channels argument.
    for (const auto& [name, value] : channels) c.ctor->SetOwn(name, Value(value), true);
    Object* p = c.proto;
    // Passing nullptr as the setter leaves these properties without one.
    DefineAccessor(vm, p, "width", Width, nullptr);
    DefineAccessor(vm, p, "height", Height, nullptr);
    DefineAccessor(vm, p, "transparent", Transparent, nullptr);
    DefineAccessor(vm, p, "rectangle", Rectangle, nullptr);
    DefineNative(vm, p, "getPixel", GetPixel);
    DefineNative(vm, p, "getPixel32", GetPixel32);
    DefineNative(vm, p, "setPixel", SetPixel);
    DefineNative(vm, p, "setPixel32", SetPixel32);
    DefineNative(vm, p, "fillRect", FillRect);
    DefineNative(vm, p, "dispose", Dispose);
    DefineNative(vm, p, "clone", Clone);
    DefineNative(vm, p, "scroll", Scroll);
    DefineNative(vm, p, "copyPixels", CopyPixels);
    DefineNative(vm, p, "colorTransform", ColorTransformPixels);
    DefineNative(vm, p, "merge", Merge);
    DefineNative(vm, p, "noise", Noise);
    DefineNative(vm, p, "threshold", Threshold);
}

// A bitmap fill gets the previous snapshot back while size and pixels are unchanged, so repeated
// fills share one; after any change a fresh copy replaces the cache and earlier holders keep their
// old one. Disposed or never-created bitmaps give null.
std::shared_ptr<const swf::DrawnBitmap> DrawnBitmapOf(const Value& v) {
    BitmapData* b = Live(v);
    if (!b || b->pixels.empty()) return nullptr;
    if (b->drawn && b->drawn->width == b->width && b->drawn->height == b->height &&
        b->drawn->pixels == b->pixels)
        return b->drawn;
    auto out = std::make_shared<swf::DrawnBitmap>();
    out->width = b->width;
    out->height = b->height;
    out->pixels = b->pixels;
    b->drawn = out;
    return out;
}

}  // namespace fw::avm1
