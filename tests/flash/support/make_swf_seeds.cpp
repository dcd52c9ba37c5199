// Writes the seed corpus of the SWF reader fuzzer: small movies covering the tag kinds, in
// every compression. Usage: make_swf_seeds <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

void Save(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

SwfWriter ShapesMovie() {
    SwfWriter w(8);
    w.BackgroundColor({200, 220, 240, 255});
    Shape s = RectangleShape(1, {0, 1000, 0, 800},
                             GradientFill(FillType::LinearGradient, {},
                                          {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}}),
                             4);
    s.lineStyles.push_back(MakeLineStyle(40, {0, 0, 0, 255}));
    s.records.push_back(CurvedEdgeRecord{100, 100, 100, -100});
    StyleChangeRecord fresh;
    fresh.hasNewStyles = true;
    fresh.newFillStyles = {SolidFill({1, 2, 3, 255})};
    fresh.fillStyle0 = 1;
    s.records.push_back(fresh);
    s.records.push_back(StraightEdgeRecord{50, 50});
    w.DefineShape(s);
    w.DefineBitsLossless(2, 2, 2, {0xFF000000, 0x80808080, 0xFFFFFFFF, 0x00000000},
                         LosslessFormat::Argb32);
    w.DefineShape(RectangleShape(3, {0, 40, 0, 40}, BitmapFill(2, {}), 3));
    w.PlaceNew(1, 1).PlaceNew(2, 3, Translation(100, 100), 3).PlaceNew(3, 1).ShowFrame();
    return w;
}

SwfWriter TimelineMovie() {
    SwfWriter w(6);
    w.DefineShape(RectangleShape(1, {0, 100, 0, 100}, SolidFill({0, 0, 0, 255}), 1));
    TimelineWriter sprite;
    sprite.PlaceNew(1, 1)
        .ShowFrame()
        .Move(1, Translation(20, 0))
        .DoAction({act::Stop()})
        .ShowFrame();
    w.DefineSprite(2, sprite);
    w.PlaceNew(1, 2, {}, std::nullopt, "clip").Label("start").ShowFrame();
    w.DoAction({act::SetTarget("clip"), act::Play(), act::SetTarget(""), act::Push(1.0),
                act::GotoFrame2(false)})
        .Remove(1)
        .ShowFrame();
    w.DoAction({act::GotoLabel("start"), act::Play()}).ShowFrame();
    return w;
}

SwfWriter TextMovie() {
    SwfWriter w(10);
    Font f;
    f.id = 1;
    f.version = 3;
    f.name = "Seed";
    f.hasLayout = true;
    f.ascent = 800;
    Glyph g;
    g.shape.fillStyles = {FillStyle{}};
    g.shape.records = RectangleRecords({0, 10000, -14000, 0}, 1);
    g.code = 'x';
    g.advance = 11000;
    f.glyphs = {g};
    w.DefineFont(f);
    Text t;
    t.id = 2;
    t.version = 2;
    TextRecord r;
    r.fontId = 1;
    r.height = 400;
    r.glyphs = {{0, 300}, {0, 300}};
    t.records = {r};
    w.DefineText(t);
    EditText e;
    e.id = 3;
    e.bounds = {0, 2000, 0, 500};
    e.fontId = 1;
    e.fontHeight = 300;
    e.initialText = "xx";
    e.useOutlines = true;
    w.DefineEditText(e);
    w.PlaceNew(1, 2).PlaceNew(2, 3).ShowFrame();
    return w;
}

SwfWriter MorphAndButtonMovie() {
    SwfWriter w(8);
    w.DefineShape(RectangleShape(1, {0, 100, 0, 100}, SolidFill({0, 128, 0, 255})));
    MorphShape m;
    m.id = 2;
    m.version = 2;
    MorphFillStyle f;
    f.startColor = {255, 0, 0, 255};
    f.endColor = {0, 0, 255, 255};
    m.fillStyles = {f};
    MorphLineStyle l;
    l.startWidth = 20;
    l.endWidth = 80;
    m.lineStyles = {l};
    m.startRecords = RectangleRecords({0, 100, 0, 100}, 1, 1);
    m.endRecords = RectangleRecords({0, 300, 0, 200}, 0);
    w.DefineMorphShape(m);
    Button b;
    b.id = 3;
    b.version = 2;
    ButtonRecord up;
    up.up = true;
    up.characterId = 1;
    up.depth = 1;
    b.records = {up};
    w.DefineButton(b);
    for (std::uint16_t ratio : {0, 20000, 65535}) {
        PlaceObject p;
        p.depth = 1;
        p.move = ratio != 0;
        if (ratio == 0) p.characterId = 2;
        p.ratio = ratio;
        w.Place(p);
        if (ratio == 0) w.PlaceNew(2, 3);
        w.ShowFrame();
    }
    return w;
}

// PlaceObject3 and button records with one filter of each kind, blend modes and caching.
SwfWriter FiltersMovie() {
    SwfWriter w(10);
    w.DefineShape(RectangleShape(1, {0, 400, 0, 300}, SolidFill({200, 40, 40, 255})));
    DropShadowFilter shadow;
    shadow.passes = 2;
    BevelFilter bevel;
    bevel.onTop = true;
    GradientGlowFilter gradientGlow;
    gradientGlow.stops = {{{255, 255, 255, 0}, 0}, {{0, 0, 255, 255}, 255}};
    GradientBevelFilter gradientBevel;
    gradientBevel.stops = {{{255, 255, 255, 255}, 0}, {{0, 0, 0, 0}, 128}, {{0, 0, 0, 255}, 255}};
    ConvolutionFilter convolution;
    convolution.columns = 3;
    convolution.rows = 3;
    convolution.matrix = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    ColorMatrixFilter matrix;
    matrix.m[19] = 20;
    Button b;
    b.id = 2;
    b.version = 2;
    ButtonRecord up;
    up.up = true;
    up.characterId = 1;
    up.depth = 1;
    up.filters = {GlowFilter{}};
    up.blendMode = 2;
    b.records = {up};
    w.DefineButton(b);
    PlaceObject p;
    p.version = 3;
    p.depth = 1;
    p.characterId = 1;
    p.filters = FilterList{shadow,       BlurFilter{}, GlowFilter{}, bevel,
                           gradientGlow, convolution,  matrix,       gradientBevel};
    p.blendMode = 9;
    p.cacheAsBitmap = true;
    p.opaqueBackground = Rgba{0, 255, 0, 255};
    w.Place(p).PlaceNew(2, 2).ShowFrame();
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    Save(dir, "shapes.swf", ShapesMovie().FileBytes());
    Save(dir, "shapes-zlib.swf", ShapesMovie().FileBytes(Compression::Zlib));
    Save(dir, "timeline.swf", TimelineMovie().FileBytes());
    Save(dir, "text.swf", TextMovie().FileBytes());
    Save(dir, "text-lzma.swf", TextMovie().FileBytes(Compression::Lzma));
    Save(dir, "morph-button.swf", MorphAndButtonMovie().FileBytes());
    Save(dir, "filters.swf", FiltersMovie().FileBytes());
    return 0;
}
