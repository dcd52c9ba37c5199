/*
 * Serializes what decides how a placed object draws into a flat list of 64-bit words, so the
 * renderer can compare subtrees by comparing lists. AppendObject writes an object's own placement:
 * matrix, colour transform, clip depth, blend mode, cache flag, background and filters.
 * AppendCharacter then writes what the object draws and recurses into the children of clips and
 * buttons through AppendChildren. Each variable-length list is preceded by its count, so
 * neighbouring lists cannot run together into the same words. A false result travels up through
 * every level and leaves a partial signature in `out`.
 */
#include "flash/display_signature.h"

#include <bit>
#include <type_traits>
#include <variant>

namespace fw {

namespace {

void Put(DisplaySignature& out, double v) {
    // A double is stored by its bit pattern, so 0.0 and -0.0 give different words.
    out.push_back(std::bit_cast<std::uint64_t>(v));
}
void Put(DisplaySignature& out, std::int64_t v) {
    out.push_back(static_cast<std::uint64_t>(v));
}
void Put(DisplaySignature& out, swf::Rgba c) {
    // The four channels are packed into the low 32 bits with red highest: r=1, g=2, b=3, a=4 gives
    // 0x01020304.
    out.push_back((std::uint64_t{c.r} << 24) | (std::uint64_t{c.g} << 16) |
                  (std::uint64_t{c.b} << 8) | c.a);
}

void PutMatrix(DisplaySignature& out, const swf::Matrix& m) {
    for (double v : {m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, m.translateX, m.translateY})
        Put(out, v);
}

void PutColorTransform(DisplaySignature& out, const swf::ColorTransform& c) {
    for (std::int32_t v : {c.redMult, c.greenMult, c.blueMult, c.alphaMult, c.redAdd, c.greenAdd,
                           c.blueAdd, c.alphaAdd})
        Put(out, std::int64_t{v});
}

// Blur, placement and strength fields shared by the glow family.
template <class F>
void PutBlur(DisplaySignature& out, const F& f) {
    Put(out, f.blurX);
    Put(out, f.blurY);
    Put(out, std::int64_t{f.passes});
}

// This is declared ahead because AppendCharacter recurses back into it through AppendChildren.
bool AppendObject(const swf::DisplayObject& object, DisplaySignature& out, int nesting);

// Sprites, and the empty clips scripts create (no character, a timeline of their own).
bool IsClip(const swf::DisplayObject& object) {
    return object.As<swf::Sprite>() || (!object.character && object.state);
}

bool Draws(const swf::DisplayObject& object) {
    // An invisible object, or one with neither a character nor a timeline, contributes no pixels.
    return object.visible && (object.character || IsClip(object));
}

bool AppendChildren(const swf::DisplayList& children, DisplaySignature& out, int nesting) {
    // The count comes first and each child carries its depth, so moving a child to another depth
    // changes the words.
    Put(out, static_cast<std::int64_t>(children.size()));
    for (const auto& [depth, child] : children) {
        Put(out, std::int64_t{depth});
        // The first text field or video found anywhere below stops the walk, and the false is
        // passed up unchanged.
        if (!AppendObject(child, out, nesting + 1)) return false;
    }
    return true;
}

bool AppendCharacter(const swf::DisplayObject& object, DisplaySignature& out, int nesting) {
    // Characters live as long as their movie, and a definition never changes once read: its
    // address names what it draws.
    out.push_back(reinterpret_cast<std::uintptr_t>(object.character));
    Put(out, std::int64_t{object.ratio});
    // a drawing's serial changes with everything scripts draw into it
    Put(out, static_cast<std::int64_t>(object.drawnEdges.empty() ? 0 : object.drawingSerial));
    // This check comes after the words above are written, so a false result leaves them in `out`.
    if (object.As<swf::EditText>() || object.As<swf::VideoStream>()) return false;
    if (IsClip(object) || object.As<swf::Button>())
        return nesting <= swf::kMaxNesting && AppendChildren(object.Children(), out, nesting);
    return true;
}

bool AppendObject(const swf::DisplayObject& object, DisplaySignature& out, int nesting) {
    // The flag is written even for objects that draw nothing, so a hidden child still adds one
    // word after its depth.
    Put(out, std::int64_t{Draws(object)});
    if (!Draws(object)) return true;  // draws nothing
    PutMatrix(out, object.matrix);
    PutColorTransform(out, object.colorTransform);
    Put(out, std::int64_t{object.clipDepth});
    Put(out, std::int64_t{object.blendMode});
    Put(out, std::int64_t{object.cacheAsBitmap});
    Put(out, std::int64_t{object.opaqueBackground.has_value()});
    if (object.opaqueBackground) Put(out, *object.opaqueBackground);
    AppendFilterSignature(object.filters, out);
    return AppendCharacter(object, out, nesting);
}

}  // namespace

// Each filter writes its variant index and then its fields. The boolean flags share one word as
// bits 0 to 2, so each flag changes a different bit.
void AppendFilterSignature(const swf::FilterList& filters, DisplaySignature& out) {
    Put(out, static_cast<std::int64_t>(filters.size()));
    for (const swf::Filter& filter : filters) {
        // The index tells filter kinds apart before their fields are compared.
        Put(out, static_cast<std::int64_t>(filter.index()));
        std::visit(
            [&out](const auto& f) {
                using T = std::decay_t<decltype(f)>;
                if constexpr (std::is_same_v<T, swf::BlurFilter>) {
                    PutBlur(out, f);
                } else if constexpr (std::is_same_v<T, swf::DropShadowFilter>) {
                    PutBlur(out, f);
                    Put(out, f.color);
                    Put(out, f.angle);
                    Put(out, f.distance);
                    Put(out, f.strength);
                    Put(out, std::int64_t{f.inner} | std::int64_t{f.knockout} << 1 |
                                 std::int64_t{f.compositeSource} << 2);
                } else if constexpr (std::is_same_v<T, swf::GlowFilter>) {
                    PutBlur(out, f);
                    Put(out, f.color);
                    Put(out, f.strength);
                    Put(out, std::int64_t{f.inner} | std::int64_t{f.knockout} << 1 |
                                 std::int64_t{f.compositeSource} << 2);
                } else if constexpr (std::is_same_v<T, swf::BevelFilter>) {
                    PutBlur(out, f);
                    Put(out, f.highlightColor);
                    Put(out, f.shadowColor);
                    Put(out, f.angle);
                    Put(out, f.distance);
                    Put(out, f.strength);
                    Put(out, std::int64_t{f.inner} | std::int64_t{f.knockout} << 1 |
                                 std::int64_t{f.onTop} << 2);
                } else if constexpr (std::is_same_v<T, swf::GradientGlowFilter> ||
                                     std::is_same_v<T, swf::GradientBevelFilter>) {
                    PutBlur(out, f);
                    // The stop count comes before the stops, so ramps of different lengths cannot
                    // produce the same words.
                    Put(out, static_cast<std::int64_t>(f.stops.size()));
                    for (const swf::GradientFilterStop& stop : f.stops) {
                        Put(out, stop.color);
                        Put(out, std::int64_t{stop.ratio});
                    }
                    Put(out, f.angle);
                    Put(out, f.distance);
                    Put(out, f.strength);
                    Put(out, std::int64_t{f.inner} | std::int64_t{f.knockout} << 1 |
                                 std::int64_t{f.onTop} << 2);
                } else if constexpr (std::is_same_v<T, swf::ColorMatrixFilter>) {
                    // Each colour-matrix entry is widened to double and stored by its bits.
                    for (float v : f.m) Put(out, double{v});
                } else {
                    // This fails to compile if swf::Filter gains a type that has no branch above.
                    static_assert(std::is_same_v<T, swf::ConvolutionFilter>);
                    Put(out, std::int64_t{f.columns});
                    Put(out, std::int64_t{f.rows});
                    Put(out, double{f.divisor});
                    Put(out, double{f.bias});
                    Put(out, static_cast<std::int64_t>(f.matrix.size()));
                    for (float v : f.matrix) Put(out, double{v});
                    Put(out, f.defaultColor);
                    Put(out, std::int64_t{f.clamp} | std::int64_t{f.preserveAlpha} << 1);
                }
            },
            filter);
    }
}

bool AppendContentSignature(const swf::DisplayObject& object, DisplaySignature& out) {
    // Only the 0/1 draw flag and the character part are written: the object's own placement is
    // left out, unlike in AppendObject.
    if (!Draws(object)) {
        Put(out, std::int64_t{0});
        return true;
    }
    Put(out, std::int64_t{1});
    // Nesting counts from 0 here, so the kMaxNesting limit applies from this object down.
    return AppendCharacter(object, out, 0);
}

}  // namespace fw
