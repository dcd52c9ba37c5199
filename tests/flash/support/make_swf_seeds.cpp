// Writes the seed corpus of the SWF reader fuzzer: small movies covering the tag kinds, in
// every compression. Usage: make_swf_seeds <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

void save(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

SwfWriter shapesMovie() {
    SwfWriter w(8);
    w.backgroundColor({200, 220, 240, 255});
    Shape s = rectangleShape(1, {0, 1000, 0, 800}, gradientFill(FillType::LinearGradient, {}, {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}}), 4);
    s.lineStyles.push_back(lineStyle(40, {0, 0, 0, 255}));
    s.records.push_back(CurvedEdgeRecord{100, 100, 100, -100});
    StyleChangeRecord fresh;
    fresh.hasNewStyles = true;
    fresh.newFillStyles = {solidFill({1, 2, 3, 255})};
    fresh.fillStyle0 = 1;
    s.records.push_back(fresh);
    s.records.push_back(StraightEdgeRecord{50, 50});
    w.defineShape(s);
    w.defineBitsLossless(2, 2, 2, {0xFF000000, 0x80808080, 0xFFFFFFFF, 0x00000000}, LosslessFormat::Argb32);
    w.defineShape(rectangleShape(3, {0, 40, 0, 40}, bitmapFill(2, {}), 3));
    w.placeNew(1, 1).placeNew(2, 3, translation(100, 100), 3).placeNew(3, 1).showFrame();
    return w;
}

SwfWriter timelineMovie() {
    SwfWriter w(6);
    w.defineShape(rectangleShape(1, {0, 100, 0, 100}, solidFill({0, 0, 0, 255}), 1));
    TimelineWriter sprite;
    sprite.placeNew(1, 1).showFrame().move(1, translation(20, 0)).doAction({act::stop()}).showFrame();
    w.defineSprite(2, sprite);
    w.placeNew(1, 2, {}, std::nullopt, "clip").label("start").showFrame();
    w.doAction({act::setTarget("clip"), act::play(), act::setTarget(""), act::push(1.0), act::gotoFrame2(false)})
        .remove(1)
        .showFrame();
    w.doAction({act::gotoLabel("start"), act::play()}).showFrame();
    return w;
}

SwfWriter textMovie() {
    SwfWriter w(10);
    Font f;
    f.id = 1;
    f.version = 3;
    f.name = "Seed";
    f.hasLayout = true;
    f.ascent = 800;
    Glyph g;
    g.shape.fillStyles = {FillStyle{}};
    g.shape.records = rectangleRecords({0, 10000, -14000, 0}, 1);
    g.code = 'x';
    g.advance = 11000;
    f.glyphs = {g};
    w.defineFont(f);
    Text t;
    t.id = 2;
    t.version = 2;
    TextRecord r;
    r.fontId = 1;
    r.height = 400;
    r.glyphs = {{0, 300}, {0, 300}};
    t.records = {r};
    w.defineText(t);
    EditText e;
    e.id = 3;
    e.bounds = {0, 2000, 0, 500};
    e.fontId = 1;
    e.fontHeight = 300;
    e.initialText = "xx";
    e.useOutlines = true;
    w.defineEditText(e);
    w.placeNew(1, 2).placeNew(2, 3).showFrame();
    return w;
}

SwfWriter morphAndButtonMovie() {
    SwfWriter w(8);
    w.defineShape(rectangleShape(1, {0, 100, 0, 100}, solidFill({0, 128, 0, 255})));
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
    m.startRecords = rectangleRecords({0, 100, 0, 100}, 1, 1);
    m.endRecords = rectangleRecords({0, 300, 0, 200}, 0);
    w.defineMorphShape(m);
    Button b;
    b.id = 3;
    b.version = 2;
    ButtonRecord up;
    up.up = true;
    up.characterId = 1;
    up.depth = 1;
    b.records = {up};
    w.defineButton(b);
    for (std::uint16_t ratio : {0, 20000, 65535}) {
        PlaceObject p;
        p.depth = 1;
        p.move = ratio != 0;
        if (ratio == 0) p.characterId = 2;
        p.ratio = ratio;
        w.place(p);
        if (ratio == 0) w.placeNew(2, 3);
        w.showFrame();
    }
    return w;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    save(dir, "shapes.swf", shapesMovie().bytes());
    save(dir, "shapes-zlib.swf", shapesMovie().bytes(Compression::Zlib));
    save(dir, "timeline.swf", timelineMovie().bytes());
    save(dir, "text.swf", textMovie().bytes());
    save(dir, "text-lzma.swf", textMovie().bytes(Compression::Lzma));
    save(dir, "morph-button.swf", morphAndButtonMovie().bytes());
    return 0;
}
