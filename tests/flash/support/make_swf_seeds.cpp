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

// Binary mode keeps every byte as given; the file at dir/name is created or truncated.
void Save(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// One frame at version 8. Shape 1 is a DefineShape4 rectangle with a two-stop linear gradient plus
// extra records. Bitmap 2 feeds the bitmap fill of shape 3, so its tag is emitted before shape 3.
SwfWriter ShapesMovie() {
    SwfWriter w(8);
    w.BackgroundColor({200, 220, 240, 255});
    Shape s = RectangleShape(1, {0, 1000, 0, 800},
                             GradientFill(FillType::LinearGradient, {},
                                          {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}}),
                             4);
    // One line style widens the line index field in WriteRecords from 0 to 1 bit.
    s.lineStyles.push_back(MakeLineStyle(40, {0, 0, 0, 255}));
    // The curve starts where the rectangle closed. All four deltas fit in 8 bits, so its width
    // field holds 6.
    s.records.push_back(CurvedEdgeRecord{100, 100, 100, -100});
    // This record swaps in a new style list. fillStyle0 = 1 picks its only fill, and WriteRecords
    // then resets the index widths to 1 fill bit and 0 line bits.
    StyleChangeRecord fresh;
    fresh.hasNewStyles = true;
    fresh.newFillStyles = {SolidFill({1, 2, 3, 255})};
    fresh.fillStyle0 = 1;
    s.records.push_back(fresh);
    s.records.push_back(StraightEdgeRecord{50, 50});
    w.DefineShape(s);
    // Argb32 keeps alpha, so the bitmap is written as tag 36 with four bytes per pixel.
    w.DefineBitsLossless(2, 2, 2, {0xFF000000, 0x80808080, 0xFFFFFFFF, 0x00000000},
                         LosslessFormat::Argb32);
    w.DefineShape(RectangleShape(3, {0, 40, 0, 40}, BitmapFill(2, {}), 3));
    // Depth 2 shows shape 3 moved by (100, 100) with clip depth 3, and depth 3 shows shape 1
    // again.
    w.PlaceNew(1, 1).PlaceNew(2, 3, Translation(100, 100), 3).PlaceNew(3, 1).ShowFrame();
    return w;
}

// A two-frame sprite and three root frames at version 6. Together they cover labels, SetTarget, a
// GotoFrame2 that takes its frame from the stack, and removal.
SwfWriter TimelineMovie() {
    SwfWriter w(6);
    w.DefineShape(RectangleShape(1, {0, 100, 0, 100}, SolidFill({0, 0, 0, 255}), 1));
    TimelineWriter sprite;
    // Frame 1 places the shape. Frame 2 moves it 20 to the right and stops the sprite.
    sprite.PlaceNew(1, 1)
        .ShowFrame()
        .Move(1, Translation(20, 0))
        .DoAction({act::Stop()})
        .ShowFrame();
    w.DefineSprite(2, sprite);
    // Naming the instance "clip" is what lets SetTarget("clip") reach it. Frame 1 also gets the
    // label "start".
    w.PlaceNew(1, 2, {}, std::nullopt, "clip").Label("start").ShowFrame();
    // SetTarget("") returns to the root. Push(1.0) is written as an integer push, and GotoFrame2
    // takes that value as its frame.
    w.DoAction({act::SetTarget("clip"), act::Play(), act::SetTarget(""), act::Push(1.0),
                act::GotoFrame2(false)})
        .Remove(1)
        .ShowFrame();
    // The third frame jumps back to the labelled first frame and plays.
    w.DoAction({act::GotoLabel("start"), act::Play()}).ShowFrame();
    return w;
}

SwfWriter TextMovie() {
    // Font version 3 gives DefineFont3 with layout data, and text version 2 gives DefineText2 with
    // RGBA colours.
    SwfWriter w(10);
    Font f;
    f.id = 1;
    f.version = 3;
    f.name = "Seed";
    f.hasLayout = true;
    f.ascent = 800;
    Glyph g;
    g.shape.fillStyles = {FillStyle{}};
    // GlyphBytes ignores the glyph's own style list and writes these records with a 1-bit fill
    // index, so fill 1 fits.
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
    // Both entries draw glyph index 0 with an advance of 300, giving 1-bit indices and 10-bit
    // advances in DefineText.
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

// A version-2 morph from a 100 x 100 square to a 300 x 200 rectangle, plus a DefineButton2 showing
// shape 1 in its up state.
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
    // The end shape is written with zero index widths, so its fill index of 0 takes no bits.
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
    // Ratio 0 places morph 2 at depth 1 and the button at depth 2. The later frames only move
    // depth 1 to ratios 20000 and 65535.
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

// Two Sorenson H.263 pictures of 16 x 16 pixels (ffmpeg's flv1 encoder): a key frame and an
// inter frame after it.
const Bytes kH263Key = {
    0x00, 0x00, 0x84, 0x00, 0x08, 0x08, 0x1a, 0x1e, 0xbd, 0xb0, 0x7e, 0x24, 0xab, 0x96, 0x6f,
    0xbd, 0x6f, 0xb3, 0xf0, 0x0c, 0x6c, 0xab, 0xb3, 0xee, 0x12, 0x45, 0x97, 0x17, 0x03, 0x01,
    0xf0, 0xaa, 0xcf, 0xdb, 0x7f, 0x95, 0x45, 0xb6, 0xb7, 0xdc, 0xd6, 0xf9, 0xc9, 0xa9, 0x8d,
    0x3c, 0xc5, 0x25, 0xc2, 0x5a, 0xb0, 0x39, 0xfb, 0xbf, 0xff, 0xd9, 0x66, 0xfe, 0xac, 0xc0,
    0x04, 0xba, 0x89, 0x15, 0x50, 0x95, 0xe9, 0xf1, 0xef, 0xaa, 0x39, 0x17, 0x16, 0xbf, 0xc0,
    0x38, 0x08, 0x60, 0x7c, 0x45, 0x03, 0xc0, 0x78, 0x45, 0x05, 0x3a, 0xda, 0x3c, 0x61, 0x6d,
    0x20, 0x7f, 0x05, 0x27, 0xd5, 0xf8, 0x46, 0x03, 0x99, 0x80, 0xc2, 0x03, 0x02, 0x1f, 0x1b,
    0x80, 0xc1, 0x3d, 0xa9, 0x4b, 0x41, 0xa2, 0xfe,
};
const Bytes kH263Inter = {
    0x00, 0x00, 0x84, 0x18, 0x08, 0x08, 0x3a, 0x07, 0x18, 0x5d, 0xa7, 0x00,
};

// Two 16 x 16, three-frame streams: stream 1 uses Sorenson H.263, and stream 2 uses VP6 with alpha
// and smoothing.
SwfWriter VideoMovie() {
    SwfWriter w(8, {0, 640, 0, 640});
    VideoStream h263;
    h263.id = 1;
    h263.numFrames = 3;
    h263.width = 16;
    h263.height = 16;
    h263.codecId = video_codec::SorensonH263;
    w.DefineVideoStream(h263);
    // The copy keeps stream 1's size and frame count; only the id, codec and smoothing change.
    VideoStream vp6 = h263;
    vp6.id = 2;
    vp6.codecId = video_codec::Vp6Alpha;
    vp6.smoothing = true;
    w.DefineVideoStream(vp6);
    TimelineWriter sprite;
    // Sprite 3 holds the only frame of stream 2. It is defined but never placed.
    sprite.VideoFrame(2, 0, {0x00, 0x00, 0x02, 0x46, 0x00, 0x46, 0x00}).ShowFrame();
    w.DefineSprite(3, sprite);
    w.VideoFrame(1, 0, kH263Key).PlaceNew(1, 1).PlaceNew(2, 2, Translation(320, 0)).ShowFrame();
    // Each root frame sends stream 1's next packet and sets the ratio of the placed video objects.
    // The third packet is empty.
    w.VideoFrame(1, 1, kH263Inter).Ratio(1, 1).Ratio(2, 1).ShowFrame();
    w.VideoFrame(1, 2, {}).Ratio(1, 2).ShowFrame();
    return w;
}

}  // namespace

// Exits with status 2 unless exactly one folder argument is given. Each file rebuilds its movie;
// shapes and text are also written with zlib and LZMA compression.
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
    Save(dir, "video.swf", VideoMovie().FileBytes());
    return 0;
}
