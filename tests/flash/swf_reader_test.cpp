// Reading files built by the test writer: every record kind comes back as written, under every
// compression, and the byte-level repairs (JPEG markers, tables) produce decodable streams.
#include <gtest/gtest.h>

#include "flash/swf/error.h"
#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

// Writes the movie with the chosen compression and parses it back; by default the bytes are
// uncompressed.
Movie RoundTrip(const SwfWriter& w, Compression c = Compression::None) {
    const Bytes file = w.FileBytes(c);
    return ReadMovie(file);
}

// Non-unit, negative and skewed terms plus signed translations exercise both optional matrix parts
// and the signed fields.
Matrix ScaledMatrix() {
    Matrix m;
    m.scaleX = 1.5;
    m.scaleY = -0.25;
    m.rotateSkew0 = 0.5;
    m.rotateSkew1 = -2.0;
    m.translateX = -300;
    m.translateY = 7000;
    return m;
}

// Compares the fields every version stores. Edge bounds and the winding flag are left out; the
// caller checks the flag itself.
void ExpectSameShape(const Shape& a, const Shape& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.bounds, b.bounds);
    EXPECT_EQ(a.fillStyles, b.fillStyles);
    EXPECT_EQ(a.lineStyles, b.lineStyles);
    EXPECT_EQ(a.records, b.records);
}

// A shape using every record kind and style kind its version allows.
Shape RichShape(std::uint8_t version) {
    Shape s;
    s.id = 7;
    s.version = version;
    s.bounds = {-100, 2000, -50, 1500};
    s.edgeBounds = s.bounds;
    // Versions below 3 store colours without alpha, so the colour must be opaque there to come
    // back equal.
    const Rgba alpha = version >= 3 ? Rgba{10, 20, 30, 128} : Rgba{10, 20, 30, 255};
    s.fillStyles.push_back(SolidFill(alpha));
    s.fillStyles.push_back(GradientFill(FillType::LinearGradient, ScaledMatrix(),
                                        {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}));
    s.fillStyles.push_back(
        GradientFill(FillType::RadialGradient, Translation(100, 100),
                     {{0, alpha}, {128, {1, 2, 3, 255}}, {255, {0, 0, 0, 255}}}));
    // A bitmap fill stores a character id and a matrix; only these stored values are compared.
    s.fillStyles.push_back(BitmapFill(3, ScaledMatrix(), FillType::RepeatingBitmapHard));
    s.lineStyles.push_back(MakeLineStyle(20, {0, 128, 0, 255}));
    // Focal gradients, the extended line style fields, a line filled by a fill style and the
    // winding rule are used only for version 4.
    if (version == 4) {
        FillStyle focal =
            GradientFill(FillType::FocalRadialGradient, {}, {{0, alpha}, {255, alpha}});
        focal.gradient.focalPoint = -0.5;
        focal.gradient.spread = SpreadMode::Reflect;
        focal.gradient.interpolation = InterpolationMode::LinearRgb;
        s.fillStyles.push_back(focal);
        LineStyle l = MakeLineStyle(0, {1, 2, 3, 4});
        l.startCap = CapStyle::None;
        l.endCap = CapStyle::Square;
        l.join = JoinStyle::Miter;
        l.miterLimit = 2.5;
        l.noHScale = true;
        l.noClose = true;
        l.pixelHinting = true;
        s.lineStyles.push_back(l);
        LineStyle filled = MakeLineStyle(60, {});
        filled.fill = SolidFill({9, 8, 7, 6});
        filled.join = JoinStyle::Bevel;
        s.lineStyles.push_back(filled);
        s.usesFillWindingRule = true;
    }
    s.records = RectangleRecords({0, 1000, 0, 800}, 1, 1);
    // Changes selectors without moving. Selector 0 means no style, as the reader test for
    // out-of-range indices shows.
    StyleChangeRecord swap;
    swap.fillStyle0 = 2;
    swap.fillStyle1 = 0;
    swap.lineStyle = 0;
    s.records.push_back(swap);
    // The anchor 40000 and the vertical 60000 below need wide signed bit fields, which tests the
    // writer's bit counts at large values.
    s.records.push_back(CurvedEdgeRecord{100, -200, 300, 40000});
    s.records.push_back(StraightEdgeRecord{-5, 0});
    s.records.push_back(StraightEdgeRecord{0, 60000});
    StyleChangeRecord fresh;  // new style arrays in the middle of the records
    fresh.hasNewStyles = true;
    fresh.newFillStyles = {SolidFill({1, 1, 1, 255})};
    fresh.newLineStyles = {};
    fresh.fillStyle0 = 0;  // the kept selector 2 would not exist in the new array
    fresh.fillStyle1 = 1;
    fresh.moveX = -100;
    fresh.moveY = -50;
    s.records.push_back(fresh);
    // A final edge after the new arrays checks that decoding carries on correctly past them.
    s.records.push_back(StraightEdgeRecord{17, 19});
    return s;
}

}  // namespace

TEST(SwfReader, ShapesOfEveryVersionRoundTrip) {
    // Each version from 1 to 4 round-trips the shape built for it; only version 4 sets the winding
    // flag, so the read-back flag must match that.
    for (std::uint8_t version = 1; version <= 4; ++version) {
        SCOPED_TRACE(int(version));
        SwfWriter w;
        const Shape shape = RichShape(version);
        w.DefineShape(shape).ShowFrame();
        const Movie m = RoundTrip(w);
        const Shape* read = m.Find<Shape>(7);
        ASSERT_NE(read, nullptr);
        ExpectSameShape(*read, shape);
        EXPECT_EQ(read->usesFillWindingRule, version == 4);
        // A clean round trip must produce no reader warnings.
        EXPECT_TRUE(m.warnings.empty());
    }
}

TEST(SwfReader, StyleIndicesBeyondTheArraysMeanNone) {
    // One fill and one line style, but selectors written with room for bigger values: fill0 = 3,
    // fill1 = 1, line = 2. Then new empty arrays: the kept fill1 = 1 no longer exists either.
    BitWriter b;
    // Shape id 1 and its bounds start the body, which is handed to the reader raw as tag 32 below.
    b.U16(1);
    b.PutRect({0, 100, 0, 100});
    // One fill style: type byte 0, a solid fill, followed by its RGBA colour.
    b.U8(1);
    b.U8(0x00);
    b.PutRgba({1, 2, 3, 255});
    // One line style with width 20 and an RGBA colour.
    b.U8(1);
    b.U16(20);
    b.PutRgba({4, 5, 6, 255});
    b.Ub(4, 2);  // fill bits
    b.Ub(4, 2);  // line bits
    b.Ub(1, 0);  // style change: line, fill1, fill0
    b.Ub(5, 0x08 | 0x04 | 0x02);
    // Two bits per selector allow values up to 3 while each array has one entry; they are written
    // in the order fill0 = 3, fill1 = 1, line = 2.
    b.Ub(2, 3);
    b.Ub(2, 1);
    b.Ub(2, 2);
    b.Ub(1, 0);  // style change: new styles only
    b.Ub(5, 0x10);
    // Both new arrays are empty: a fill count and a line count of zero.
    b.U8(0);
    b.U8(0);
    // Zero bit widths for any selectors after the new arrays.
    b.Ub(4, 0);
    b.Ub(4, 0);
    // Six zero bits, a non-edge record with no flags, end the shape.
    b.Ub(6, 0);
    SwfWriter w;
    // Tag 32 is parsed as a shape definition, as the Find below shows.
    w.RawTag(32, b.Data()).ShowFrame();
    const Movie m = RoundTrip(w);
    const Shape* read = m.Find<Shape>(1);
    ASSERT_NE(read, nullptr);
    // With one entry, valid selectors are 1, or 0 for none; 3 and 2 are out of range and read as
    // 0, while 1 is kept.
    ASSERT_EQ(read->records.size(), 2u);
    // std::get throws if the first record is not a style change, which fails the test.
    const auto& first = std::get<StyleChangeRecord>(read->records[0]);
    EXPECT_EQ(first.fillStyle0, 0u) << "index 3 of a one-entry array";
    EXPECT_EQ(first.fillStyle1, 1u);
    EXPECT_EQ(first.lineStyle, 0u) << "index 2 of a one-entry array";
    const auto& second = std::get<StyleChangeRecord>(read->records[1]);
    EXPECT_TRUE(second.hasNewStyles);
    EXPECT_EQ(second.fillStyle1, 0u) << "kept selector 1 does not exist in the new empty array";
    EXPECT_FALSE(second.fillStyle0.has_value()) << "selector 0 was already none";
}

TEST(SwfReader, EveryCompressionGivesTheSameMovie) {
    // The constructor's arguments come back as the version, frame size and frame rate checked
    // below.
    SwfWriter w(10, {0, 11000, 0, 8000}, 24.5);
    w.BackgroundColor({1, 2, 3, 255});
    w.DefineShape(RichShape(3));
    // Thirty frames, each placing shape 7 at a new x offset, so the frame count and the tag stream
    // are not trivial.
    for (int f = 0; f < 30; ++f) w.PlaceNew(1, 7, Translation(f * 10, 0)).ShowFrame();
    for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
        SCOPED_TRACE(int(c));
        const Bytes file = w.FileBytes(c);
        const Movie m = ReadMovie(file);
        EXPECT_EQ(m.compression, c);
        EXPECT_EQ(m.version, 10);
        EXPECT_EQ(m.frameSize, (Rect{0, 11000, 0, 8000}));
        // 24.5 is exact in the header's 8.8 fixed-point rate, so an exact comparison holds.
        EXPECT_DOUBLE_EQ(m.FrameRate(), 24.5);
        EXPECT_EQ(m.declaredFrameCount, 30);
        // The header's declared count and the frames actually read agree here.
        EXPECT_EQ(m.root.frames.size(), 30u);
        EXPECT_EQ(m.backgroundColor, (Rgba{1, 2, 3, 255}));
        ASSERT_NE(m.Find<Shape>(7), nullptr);
        // Decompressing any of the three variants must give, byte for byte, the file written
        // without compression.
        const auto decompressed = DecompressSwf(file);
        EXPECT_EQ(decompressed, w.FileBytes(Compression::None));
    }
}

TEST(SwfReader, LosslessBitmapsOfEveryFormatDecodeToPremultipliedArgb) {
    // 3 x 2 pixels, premultiplied; the 15-bit format keeps 5 bits per channel.
    const std::vector<std::uint32_t> opaque = {0xFF000000, 0xFFFFFFFF, 0xFF804020,
                                               0xFF102030, 0xFF00FF00, 0xFF0000FF};
    // Translucent pixels are already premultiplied: no colour channel exceeds alpha, e.g.
    // 0x80402010 has alpha 0x80 and channels of at most 0x40.
    const std::vector<std::uint32_t> translucent = {0x00000000, 0x80808080, 0x80402010,
                                                    0xFF102030, 0x40004000, 0x10000010};
    // Models the 15-bit format: keep the top five bits of each channel and widen back to eight by
    // repeating the high bits. For example, 0x80 becomes 16, then (16 << 3) | (16 >> 2) = 0x84,
    // and 0xFF stays 0xFF. Alpha is forced opaque.
    auto to15 = [](std::uint32_t p) {
        auto c = [](std::uint32_t v) {
            v = (v >> 3) & 31;
            return (v << 3) | (v >> 2);
        };
        return 0xFF000000u | (c(p >> 16) << 16) | (c(p >> 8) << 8) | c(p);
    };
    std::vector<std::uint32_t> opaque15;
    for (auto p : opaque) opaque15.push_back(to15(p));
    struct Case {
        LosslessFormat format;
        // Refers to one of the vectors above, which outlive the loop; expected is a copy of its
        // own.
        const std::vector<std::uint32_t>& pixels;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {LosslessFormat::ColorMapped, opaque, opaque},
        {LosslessFormat::ColorMappedAlpha, translucent, translucent},
        {LosslessFormat::Rgb15, opaque, opaque15},
        {LosslessFormat::Rgb24, opaque, opaque},
        {LosslessFormat::Argb32, translucent, translucent},
    };
    // Formats without alpha get opaque input and give it back unchanged, except the 15-bit one,
    // which loses low bits; formats with alpha round-trip translucent pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        SwfWriter w;
        w.DefineBitsLossless(5, 3, 2, c.pixels, c.format).ShowFrame();
        const Movie m = RoundTrip(w);
        const Bitmap* b = m.Find<Bitmap>(5);
        ASSERT_NE(b, nullptr);
        // Lossless data is decoded at read time into a pixel array rather than kept encoded.
        EXPECT_EQ(b->format, Bitmap::Format::Pixels);
        EXPECT_EQ(b->width, 3u);
        EXPECT_EQ(b->height, 2u);
        EXPECT_EQ(b->pixels, c.expected);
    }
}

TEST(SwfReader, LosslessColoursAboveAlphaAreClamped) {
    // Stored ARGB (0x40, 0xFF, 0x80, 0x10) is not a valid premultiplied colour.
    SwfWriter w;
    // Alpha 0x40 with red 0xFF and green 0x80: each channel is capped at the alpha, giving red
    // 0x40 and green 0x40, while blue 0x10 already lies below and is unchanged.
    w.DefineBitsLossless(5, 1, 1, {0x40FF8010}, LosslessFormat::Argb32).ShowFrame();
    const Movie m = RoundTrip(w);
    EXPECT_EQ(m.Find<Bitmap>(5)->pixels, std::vector<std::uint32_t>{0x40404010});
}

TEST(SwfReader, JpegMarkersAreRepaired) {
    // SOI, APP0-like segment, the stray EOI+SOI seam, DQT, SOF0 (8 x 4), SOS + scan data.
    const Bytes app = {0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB};
    const Bytes dqt = {0xFF, 0xDB, 0x00, 0x03, 0x01};
    const Bytes sof = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x04,
                       0x00, 0x08, 0x01, 0x01, 0x11, 0x00};
    // The scan data contains an escaped 0xFF 0x00 pair, which must not be taken for a marker.
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD9};
    // Joins byte pieces in order to build each input and expected stream.
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Bytes soi = {0xFF, 0xD8}, eoi = {0xFF, 0xD9};
    // A stream already in the expected form, which the repair must leave untouched.
    const Bytes clean = cat({soi, app, dqt, sof, scan});
    struct Case {
        const char* name;
        Bytes input;
        Bytes expected;
    } cases[] = {
        {"already clean", clean, clean},
        {"erroneous prefix", cat({eoi, soi, app, dqt, sof, scan}), clean},
        {"seam between tables and image", cat({soi, app, eoi, soi, dqt, sof, scan}), clean},
        {"fill bytes before a marker", cat({soi, {0xFF}, app, dqt, sof, scan}), clean},
        {"missing end marker", cat({soi, app, dqt, sof, Bytes(scan.begin(), scan.end() - 2)}),
         clean},
        {"garbage after the header is kept", cat({soi, {0x12, 0x34}}),
         cat({soi, {0x12, 0x34}, eoi})},
        {"segment longer than the data", cat({soi, {0xFF, 0xE0, 0x40, 0x00, 0x01}}),
         cat({soi, {0xFF, 0xE0, 0x40, 0x00, 0x01}, eoi})},
    };
    // Each damage is repaired towards the clean stream. A leading EOI+SOI pair and an inner seam
    // are removed, a lone fill byte before a marker is dropped, and a missing end marker is
    // appended. Inputs the repair cannot walk are kept and only get an end marker.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fw::swf::RepairJpeg(c.input), c.expected);
    }

    // DefineBits is glued to the JPEGTables body; DefineBitsJPEG3 keeps its alpha plane.
    SwfWriter w;
    // The shared tables are SOI, DQT, EOI, and their body is what DefineBits images are joined to.
    w.JpegTables(cat({soi, dqt, eoi}));
    w.DefineBits(1, cat({soi, app, sof, scan}));
    w.DefineBitsJpeg2(2, cat({eoi, soi, app, dqt, sof, scan}));
    // One alpha byte per pixel of the 8 by 4 image, 32 bytes, so the size matches and the plane is
    // kept.
    Bytes alpha(8 * 4, 0x80);
    w.DefineBitsJpeg3(3, clean, alpha);
    w.DefineBitsJpeg3(4, clean, Bytes(5, 1));  // wrong size: opaque
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                       'I',  'H', 'D', 'R', 0,    0,    0,    9,    0, 0, 0, 7};
    // PNG data in a JPEG-type tag is recognised by its signature, kept byte for byte, and its size
    // is read from its header.
    w.DefineBitsJpeg2(5, png);
    w.ShowFrame();
    const Movie m = RoundTrip(w);
    const Bitmap* b1 = m.Find<Bitmap>(1);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->format, Bitmap::Format::Jpeg);
    // The table body lands right after the image's SOI with the tables' own SOI and EOI dropped,
    // and the size comes from the SOF segment.
    EXPECT_EQ(b1->encoded, cat({soi, dqt, app, sof, scan}));
    EXPECT_EQ(b1->width, 8u);
    EXPECT_EQ(b1->height, 4u);
    // DefineBitsJPEG2 data gets the same marker repair as the direct calls above.
    EXPECT_EQ(m.Find<Bitmap>(2)->encoded, clean);
    EXPECT_EQ(m.Find<Bitmap>(3)->alpha, alpha);
    EXPECT_TRUE(m.Find<Bitmap>(4)->alpha.empty());
    const Bitmap* b5 = m.Find<Bitmap>(5);
    EXPECT_EQ(b5->format, Bitmap::Format::Png);
    EXPECT_EQ(b5->encoded, png);
    EXPECT_EQ(b5->width, 9u);
    EXPECT_EQ(b5->height, 7u);
}

TEST(SwfReader, MorphShapesRoundTripAndInterpolate) {
    MorphShape m;
    m.id = 9;
    m.version = 2;
    m.startBounds = {0, 100, 0, 100};
    m.endBounds = {0, 300, 0, 200};
    m.startEdgeBounds = m.startBounds;
    m.endEdgeBounds = m.endBounds;
    // A solid fill from opaque red to blue with alpha 55.
    MorphFillStyle solid;
    solid.startColor = {255, 0, 0, 255};
    solid.endColor = {0, 0, 255, 55};
    m.fillStyles.push_back(solid);
    // A focal gradient whose matrix moves from the origin to (200, 400) and whose focal point runs
    // from -1 to 1.
    MorphFillStyle grad;
    grad.type = FillType::FocalRadialGradient;
    grad.startMatrix = Translation(0, 0);
    grad.endMatrix = Translation(200, 400);
    grad.stops = {{0, 255, {0, 0, 0, 255}, {255, 255, 255, 255}}};
    grad.startFocalPoint = -1.0;
    grad.endFocalPoint = 1.0;
    m.fillStyles.push_back(grad);
    MorphLineStyle line;
    line.startWidth = 20;
    line.endWidth = 60;
    line.startColor = {0, 0, 0, 255};
    line.endColor = {200, 100, 0, 255};
    line.join = JoinStyle::Miter;
    line.miterLimit = 4;
    m.lineStyles.push_back(line);
    m.startRecords = RectangleRecords({0, 100, 0, 100}, 1, 1);
    // The end records carry no fill1 or line selector, so they compare equal after the round trip.
    std::vector<ShapeRecord> end = RectangleRecords({0, 300, 0, 200}, 0, 0);
    auto& move = std::get<StyleChangeRecord>(end[0]);
    move.fillStyle1.reset();
    move.lineStyle.reset();
    end[2] = CurvedEdgeRecord{50, 100, -50, 100};  // straight on one side, curved on the other
    m.endRecords = end;

    SwfWriter w;
    w.DefineMorphShape(m).ShowFrame();
    const Movie movie = RoundTrip(w);
    const MorphShape* read = movie.Find<MorphShape>(9);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->startRecords, m.startRecords);
    EXPECT_EQ(read->endRecords, m.endRecords);
    ASSERT_EQ(read->fillStyles.size(), 2u);
    EXPECT_DOUBLE_EQ(read->fillStyles[1].endFocalPoint, 1.0);
    EXPECT_EQ(read->lineStyles[0].endWidth, 60);
    EXPECT_EQ(read->lineStyles[0].join, JoinStyle::Miter);

    // Ratio 0 is the start shape, 65535 the end, halfway in between.
    // A straight edge paired with a curve becomes a curve with its control at the midpoint.
    const Shape start = InterpolateMorph(*read, 0);
    std::vector<ShapeRecord> expectedStart = m.startRecords;
    expectedStart[2] = CurvedEdgeRecord{0, 50, 0, 50};
    EXPECT_EQ(start.records, expectedStart);
    EXPECT_EQ(start.fillStyles[0].color, (Rgba{255, 0, 0, 255}));
    const Shape endShape = InterpolateMorph(*read, 65535);
    EXPECT_EQ(endShape.fillStyles[0].color, (Rgba{0, 0, 255, 55}));
    EXPECT_EQ(endShape.lineStyles[0].width, 60);
    EXPECT_EQ(endShape.fillStyles[1].matrix.translateY, 400);
    EXPECT_EQ(endShape.records[1], ShapeRecord(StraightEdgeRecord{300, 0}));
    EXPECT_EQ(endShape.records[2], m.endRecords[2]);
    const Shape half = InterpolateMorph(*read, 32768);
    // Ratio 32768 of 65535 is about one half: width 20 + (60 - 20) / 2 = 40, and the first edge
    // 100 + (300 - 100) / 2 = 200.
    EXPECT_EQ(half.lineStyles[0].width, 40);
    EXPECT_EQ(half.records[1], ShapeRecord(StraightEdgeRecord{200, 0}));
    // A focal point going from -1 to 1 is near 0 halfway, within a tolerance for the fractional
    // ratio.
    EXPECT_NEAR(half.fillStyles[1].gradient.focalPoint, 0.0, 1e-4);
    // Edges form a closed outline at every ratio: the deltas sum to zero.
    for (std::uint16_t ratio : {0, 1000, 32768, 65535}) {
        std::int64_t x = 0, y = 0;
        for (const ShapeRecord& r : InterpolateMorph(*read, ratio).records) {
            if (const auto* e = std::get_if<StraightEdgeRecord>(&r)) x += e->deltaX, y += e->deltaY;
            if (const auto* c = std::get_if<CurvedEdgeRecord>(&r))
                x += c->controlDeltaX + c->anchorDeltaX, y += c->controlDeltaY + c->anchorDeltaY;
        }
        EXPECT_EQ(x, 0) << ratio;
        EXPECT_EQ(y, 0) << ratio;
    }
}

TEST(SwfReader, FontsAndTextsRoundTrip) {
    for (std::uint8_t version = 1; version <= 3; ++version) {
        SCOPED_TRACE(int(version));
        Font f;
        f.id = 3;
        f.version = version;
        // Version 1 fonts store only glyph shapes; the name, style flags, layout metrics and
        // kerning are set from version 2 on.
        if (version > 1) {
            f.name = "Arial";
            f.bold = true;
            f.wideCodes = true;
            f.hasLayout = true;
            f.ascent = 900;
            f.descent = 200;
            f.leading = -10;
            f.kerning = {{'A', 'V', -40}};
        }
        // Code 0x416 does not fit in a byte, so wide codes are set for the versions that store
        // codes.
        for (std::uint16_t code : {std::uint16_t{'A'}, std::uint16_t{'V'}, std::uint16_t{0x416}}) {
            Glyph g;
            g.shape.id = 3;
            g.shape.fillStyles = {FillStyle{}};
            g.shape.records = RectangleRecords({0, 500, -700, 0}, 1);
            if (version > 1) {
                g.code = code;
                g.advance = 600;
                g.bounds = {0, 500, -700, 0};
            }
            f.glyphs.push_back(g);
        }
        Text t;
        t.id = 4;
        // Font version 3 is paired with text version 2, and the others with version 1.
        t.version = version == 3 ? 2 : 1;
        t.bounds = {0, 4000, 0, 1000};
        t.matrix = Translation(100, 200);
        TextRecord r;
        r.fontId = 3;
        r.color = {10, 20, 30, 255};
        r.x = 40;
        r.y = 800;
        r.height = 240;
        // Each glyph entry is a font glyph index and an advance.
        r.glyphs = {{0, 300}, {2, 310}, {1, 0}};
        t.records = {r};
        // The second record keeps the font, colour, x and height, and changes only y and its
        // glyph.
        r.y = 1100;
        r.glyphs = {{1, 150}};
        t.records.push_back(r);

        SwfWriter w;
        w.DefineFont(f).DefineText(t).ShowFrame();
        const Movie m = RoundTrip(w);
        const Font* font = m.Find<Font>(3);
        ASSERT_NE(font, nullptr);
        // The em square is 20480 units for version 3 fonts and 1024 otherwise.
        EXPECT_EQ(font->emSquare, version == 3 ? 20480.0 : 1024.0);
        ASSERT_EQ(font->glyphs.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(font->glyphs[i].shape.records, f.glyphs[i].shape.records);
            EXPECT_EQ(font->glyphs[i].code, f.glyphs[i].code);
            EXPECT_EQ(font->glyphs[i].advance, f.glyphs[i].advance);
            EXPECT_EQ(font->glyphs[i].bounds, f.glyphs[i].bounds);
        }
        EXPECT_EQ(font->name, f.name);
        EXPECT_EQ(font->ascent, f.ascent);
        EXPECT_EQ(font->leading, f.leading);
        EXPECT_EQ(font->kerning.size(), f.kerning.size());
        if (version > 1) {
            // Looking up the code gives the glyph's position in the font, here the third.
            EXPECT_EQ(font->GlyphForCode(0x416), 2);
        }
        const Text* text = m.Find<Text>(4);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->matrix, t.matrix);
        ASSERT_EQ(text->records.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(text->records[i].fontId, 3);
            EXPECT_EQ(text->records[i].color, t.records[i].color);
            EXPECT_EQ(text->records[i].x, t.records[i].x);
            EXPECT_EQ(text->records[i].y, t.records[i].y);
            EXPECT_EQ(text->records[i].height, 240);
            ASSERT_EQ(text->records[i].glyphs.size(), t.records[i].glyphs.size());
            for (std::size_t g = 0; g < t.records[i].glyphs.size(); ++g) {
                EXPECT_EQ(text->records[i].glyphs[g].index, t.records[i].glyphs[g].index);
                EXPECT_EQ(text->records[i].glyphs[g].advance, t.records[i].glyphs[g].advance);
            }
        }
    }
}

TEST(SwfReader, TextStateCarriesOverBetweenRecords) {
    // Second record gives only a glyph: font, colour, height and y carry over, x continues.
    BitWriter b;
    // Text id 4, its bounds and an identity matrix, then the bit widths used by every glyph entry.
    b.U16(4);
    b.PutRect({0, 100, 0, 100});
    b.PutMatrix({});
    b.U8(2);  // glyph bits
    b.U8(8);  // advance bits
    // The record type bit plus flags for font, colour, y and x offsets; the fields follow as font
    // 3, an RGB colour, x = 50, y = 60 and height 200.
    b.U8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
    b.U16(3);
    b.PutRgb({1, 2, 3, 255});
    b.U16(50);
    b.U16(60);
    b.U16(200);
    // Two glyphs: index 1 advancing 100 and index 2 advancing -20.
    b.U8(2);
    b.Ub(2, 1);
    b.Sb(8, 100);
    b.Ub(2, 2);
    b.Sb(8, -20);
    // Records start on a byte boundary after the bit-packed glyphs.
    b.Align();
    // Only the type bit is set and nothing is restated, so every text field carries over.
    b.U8(0x80);
    b.U8(1);
    b.Ub(2, 3);
    b.Sb(8, 7);
    b.Align();
    // A zero byte ends the record list.
    b.U8(0);
    SwfWriter w;
    w.RawTag(11, b.Data()).ShowFrame();
    const Movie m = RoundTrip(w);
    const Text* t = m.Find<Text>(4);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->records.size(), 2u);
    const TextRecord& second = t->records[1];
    EXPECT_EQ(second.fontId, 3);
    EXPECT_EQ(second.color, (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(second.height, 200);
    // x continues from the first record's start plus its advances: 50 + 100 - 20 = 130.
    EXPECT_EQ(second.x, 50 + 100 - 20);
    EXPECT_EQ(second.y, 60);
    EXPECT_EQ(second.glyphs[0].index, 3u);
}

TEST(SwfReader, EditTextButtonsAndControlTagsRoundTrip) {
    EditText e;
    e.id = 5;
    e.bounds = {-40, 4000, -40, 600};
    e.fontId = 3;
    e.fontHeight = 240;
    e.color = {255, 0, 0, 255};
    e.hasLayout = true;
    e.align = TextAlign::Center;
    e.indent = -20;
    e.border = true;
    e.html = true;
    e.multiline = true;
    e.variableName = "field";
    e.initialText = "<p>Hello</p>";
    e.maxLength = 50;

    Button b1;
    b1.id = 6;
    b1.version = 1;
    ButtonRecord up;
    up.up = true;
    up.characterId = 7;
    up.depth = 1;
    // The up record sits at depth 1 with a translation and a red multiplier; the hit record copies
    // it without the colour change.
    up.matrix = Translation(20, 40);
    up.colorTransform.redMult = 128;
    ButtonRecord hit = up;
    hit.up = false;
    hit.hitTest = true;
    hit.colorTransform = {};
    b1.records = {up, hit};
    // The version 2 button also keeps an alpha offset and a blend mode on its record.
    Button b2 = b1;
    b2.id = 8;
    b2.version = 2;
    b2.records[0].colorTransform.alphaAdd = -20;
    b2.records[0].blendMode = 3;

    SwfWriter w;
    w.DefineEditText(e).DefineButton(b1).DefineButton(b2);
    PlaceObject p3;
    p3.version = 3;
    p3.depth = 4;
    p3.characterId = 7;
    p3.matrix = ScaledMatrix();
    ColorTransform ct;
    ct.alphaMult = 100;
    ct.redAdd = -255;
    p3.colorTransform = ct;
    p3.ratio = 65535;
    p3.name = "clip";
    p3.clipDepth = 9;
    p3.blendMode = 12;
    p3.visible = false;
    // A version-3 placement with every optional field set, including a class name.
    p3.className = "flash.display.Sprite";
    // One action block of seven: stop, goto, goto-label, two pushes, a scene-biased goto-and-play
    // and an unknown action code.
    w.Place(p3).Label("start").DoAction({act::Stop(), act::GotoFrame(3), act::GotoLabel("x"),
                                         act::Push(std::string("2")), act::Push(3.5),
                                         act::GotoFrame2(true, 2), act::Raw(0x47)});
    PlaceObject p1;
    p1.version = 1;
    p1.depth = 2;
    p1.characterId = 7;
    p1.matrix = Translation(5, 6);
    // A version-1 placement with a colour transform; it reads back without the move flag.
    p1.colorTransform = ColorTransform{};
    p1.colorTransform->greenMult = 0;
    w.Place(p1).ShowFrame();
    // RemoveObject1 takes the character first and the depth second, as the depth 2 read back below
    // shows.
    w.RemoveObject1(7, 2).Remove(4).ShowFrame();

    const Movie m = RoundTrip(w);
    const EditText* edit = m.Find<EditText>(5);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->bounds, e.bounds);
    EXPECT_EQ(edit->fontId, e.fontId);
    EXPECT_EQ(edit->fontHeight, 240);
    EXPECT_EQ(edit->color, e.color);
    EXPECT_EQ(edit->align, TextAlign::Center);
    EXPECT_EQ(edit->indent, -20);
    // wordWrap was never set, so it must come back false.
    EXPECT_TRUE(edit->border && edit->html && edit->multiline && !edit->wordWrap);
    EXPECT_EQ(edit->maxLength, 50);
    EXPECT_EQ(edit->variableName, "field");
    EXPECT_EQ(edit->initialText, "<p>Hello</p>");

    for (const Button* original : {&b1, &b2}) {
        const Button* read = m.Find<Button>(original->id);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->records.size(), 2u);
        EXPECT_TRUE(read->records[0].up);
        EXPECT_TRUE(read->records[1].hitTest);
        EXPECT_EQ(read->records[0].matrix, up.matrix);
        EXPECT_EQ(read->records[0].colorTransform, original->records[0].colorTransform)
            << "button " << original->id;
        EXPECT_EQ(read->records[0].blendMode, original->records[0].blendMode);
    }

    ASSERT_EQ(m.root.frames.size(), 2u);
    const Frame& f0 = m.root.frames[0];
    // Frame 0 holds the two placements in writing order; the label and the action block are kept
    // apart from the display tags.
    ASSERT_EQ(f0.displayTags.size(), 2u);
    const auto& q3 = std::get<PlaceObject>(f0.displayTags[0]);
    EXPECT_EQ(q3.version, 3);
    EXPECT_EQ(q3.matrix, p3.matrix);
    EXPECT_EQ(q3.colorTransform, p3.colorTransform);
    EXPECT_EQ(q3.ratio, 65535);
    EXPECT_EQ(q3.name, "clip");
    EXPECT_EQ(q3.clipDepth, 9);
    EXPECT_EQ(q3.blendMode, 12);
    EXPECT_EQ(q3.visible, false);
    EXPECT_EQ(q3.className, "flash.display.Sprite");
    const auto& q1 = std::get<PlaceObject>(f0.displayTags[1]);
    EXPECT_EQ(q1.version, 1);
    EXPECT_FALSE(q1.move);
    EXPECT_EQ(q1.colorTransform, p1.colorTransform);
    EXPECT_EQ(f0.labels, std::vector<std::string>{"start"});
    ASSERT_EQ(f0.actions.size(), 1u);
    const ActionList& a = f0.actions[0];
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0].op, ActionOp::Stop);
    EXPECT_EQ(a[1].op, ActionOp::GotoFrame);
    EXPECT_EQ(a[1].frame, 3);
    EXPECT_EQ(a[2].text, "x");
    // A digit string stays a string, separate from the number pushed next.
    EXPECT_EQ(a[3].values, std::vector<PushValue>{std::string("2")});
    EXPECT_EQ(a[4].values, std::vector<PushValue>{3.5});
    EXPECT_TRUE(a[5].play);
    EXPECT_EQ(a[5].sceneBias, 2);
    // An unrecognised action code survives as an Unsupported entry holding its code.
    EXPECT_EQ(a[6].op, ActionOp::Unsupported);
    EXPECT_EQ(a[6].code, 0x47);
    const Frame& f1 = m.root.frames[1];
    ASSERT_EQ(f1.displayTags.size(), 2u);
    // Both removal forms read back as a RemoveObject carrying only its depth.
    EXPECT_EQ(std::get<RemoveObject>(f1.displayTags[0]).depth, 2);
    EXPECT_EQ(std::get<RemoveObject>(f1.displayTags[1]).depth, 4);
}

TEST(SwfReader, SpritesKeepTheirOwnFramesAndTrustShowFrames) {
    TimelineWriter sprite;
    sprite.PlaceNew(1, 7)
        .ShowFrame()
        .Move(1, Translation(10, 0))
        .Label("two")
        .ShowFrame()
        .ShowFrame();
    // The copy is taken before the trailing placement, so it ends on a ShowFrame.
    TimelineWriter closed = sprite;
    // after the last ShowFrame: a frame of its own, and the sprite does not loop
    sprite.PlaceNew(2, 7);
    SwfWriter w;
    w.DefineShape(RectangleShape(7, {0, 100, 0, 100}, SolidFill({})));
    // Both sprites declare 10 frames, more than they contain.
    w.DefineSprite(20, sprite, 10).DefineSprite(21, closed, 10).PlaceNew(1, 20).ShowFrame();
    const Movie m = RoundTrip(w);
    const Sprite* s = m.Find<Sprite>(20);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->timeline.declaredFrameCount, 10);
    // The frames actually present win over the declared count: three shown frames plus the
    // trailing one.
    ASSERT_EQ(s->timeline.frames.size(), 4u);
    EXPECT_EQ(s->timeline.FrameCount(), 4);
    // Label lookup ignores case and gives -1 for an unknown label.
    EXPECT_EQ(s->timeline.FindLabel("TWO"), 1);
    EXPECT_EQ(s->timeline.FindLabel("three"), -1);
    // Frame 2 is an empty shown frame, and frame 3 holds only the placement after the last
    // ShowFrame.
    EXPECT_TRUE(s->timeline.frames[2].displayTags.empty());
    EXPECT_EQ(s->timeline.frames[3].displayTags.size(), 1u);
    // Tags after the last ShowFrame make a timeline that does not loop, while the copy that ends
    // on a ShowFrame still loops.
    EXPECT_FALSE(s->timeline.loops);
    const Sprite* c = m.Find<Sprite>(21);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->timeline.FrameCount(), 3);
    EXPECT_TRUE(c->timeline.loops);
}

TEST(SwfReader, FirstDefinitionOfAnIdWinsAndActionScript3DropsActions) {
    SwfWriter w;
    w.FileAttributes(0x08);
    w.DefineShape(RectangleShape(7, {0, 100, 0, 100}, SolidFill({1, 1, 1, 255})));
    // A second shape with id 7 and another colour; the read movie keeps the first.
    w.DefineShape(RectangleShape(7, {0, 100, 0, 100}, SolidFill({2, 2, 2, 255})));
    w.DoAction({act::Stop()}).ShowFrame();
    const Movie m = RoundTrip(w);
    EXPECT_TRUE(m.actionScript3);
    EXPECT_EQ(m.Find<Shape>(7)->fillStyles[0].color, (Rgba{1, 1, 1, 255}));
    // With ActionScript 3 set, the frame's action block is dropped.
    EXPECT_TRUE(m.root.frames[0].actions.empty());
}

namespace {

// One filter of every kind with values the file's fixed-point fields hold exactly.
FilterList EveryFilter() {
    // Values are exact in the file's fixed-point fields so a round trip compares equal, e.g. blur
    // 2.5 and distance 12.75.
    DropShadowFilter shadow;
    shadow.color = {10, 20, 30, 128};
    shadow.blurX = 2.5;
    shadow.blurY = 7;
    shadow.angle = -1.25;
    shadow.distance = 12.75;
    shadow.strength = 1.5;
    shadow.passes = 17;  // five bits
    shadow.inner = true;
    shadow.compositeSource = false;
    BlurFilter blur;
    blur.blurX = 255;
    blur.blurY = 0.5;
    // 31 is the largest count five bits can hold.
    blur.passes = 31;
    GlowFilter glow;
    glow.color = {0, 255, 0, 255};
    glow.knockout = true;
    glow.passes = 3;
    BevelFilter bevel;
    bevel.highlightColor = {255, 255, 0, 200};
    bevel.shadowColor = {0, 0, 255, 100};
    bevel.inner = false;
    bevel.onTop = true;
    bevel.passes = 15;
    bevel.angle = 0.75;
    GradientGlowFilter gradientGlow;
    gradientGlow.stops = {{{255, 255, 255, 0}, 0}, {{255, 0, 0, 255}, 255}};
    gradientGlow.inner = false;
    gradientGlow.angle = 0.5;
    ConvolutionFilter convolution;
    convolution.columns = 3;
    convolution.rows = 2;
    convolution.divisor = 6;
    convolution.bias = -0.5;
    // A 3 by 2 kernel needs columns times rows, six entries.
    convolution.matrix = {1, 2, 3, 4, 5, 6};
    convolution.defaultColor = {1, 2, 3, 4};
    convolution.clamp = false;
    ColorMatrixFilter matrix;
    // Only two of the twenty matrix entries change, those at index 1 and index 19.
    matrix.m[1] = 0.25f;
    matrix.m[19] = -10;
    GradientBevelFilter gradientBevel;
    gradientBevel.stops = {{{255, 255, 255, 255}, 0}, {{0, 0, 0, 0}, 128}, {{0, 0, 0, 255}, 255}};
    gradientBevel.knockout = true;
    gradientBevel.angle = 3;
    return {shadow, blur, glow, bevel, gradientGlow, convolution, matrix, gradientBevel};
}

}  // namespace

TEST(SwfReader, FiltersCachingAndBackgroundOfPlaceObject3AndButtonsRoundTrip) {
    const FilterList filters = EveryFilter();
    Button button;
    button.id = 2;
    button.version = 2;
    ButtonRecord rec;
    rec.up = true;
    rec.characterId = 1;
    rec.depth = 1;
    // The button record carries the glow and then the shadow, an order unlike the list's, with
    // blend mode 4.
    rec.filters = {filters[2], filters[0]};
    rec.blendMode = 4;
    button.records = {rec};

    SwfWriter w;
    w.DefineShape(RectangleShape(1, {0, 200, 0, 200}, SolidFill({255, 0, 0, 255})));
    w.DefineButton(button);
    PlaceObject p;
    p.version = 3;
    p.depth = 1;
    p.characterId = 1;
    p.filters = filters;
    p.blendMode = 3;
    p.cacheAsBitmap = true;
    p.visible = true;
    p.opaqueBackground = Rgba{9, 8, 7, 255};
    w.Place(p).ShowFrame();

    const Movie m = RoundTrip(w);
    const auto& q = std::get<PlaceObject>(m.root.frames.at(0).displayTags.at(0));
    ASSERT_TRUE(q.filters);
    ASSERT_EQ(q.filters->size(), filters.size());
    for (std::size_t i = 0; i < filters.size(); ++i)
        EXPECT_EQ((*q.filters)[i], filters[i]) << "filter id " << i;
    EXPECT_EQ(q.blendMode, 3);
    EXPECT_EQ(q.cacheAsBitmap, true);
    EXPECT_EQ(q.visible, true);
    EXPECT_EQ(q.opaqueBackground, (Rgba{9, 8, 7, 255}));
    const Button* read = m.Find<Button>(2);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->records.size(), 1u);
    // Button records keep filters and blend mode just as placements do.
    EXPECT_EQ(read->records[0].filters, rec.filters);
    EXPECT_EQ(read->records[0].blendMode, 4);
}

TEST(SwfReader, AnUnknownFilterKeepsTheFiltersBeforeIt) {
    BitWriter body;
    body.U8(0x02);  // has character
    body.U8(0x01);  // has filters
    // Depth 1, then character 1.
    body.U16(1);
    body.U16(1);
    body.U8(2);  // two filters: a blur, then id 9
    // Filter id 1 opens the blur's fields.
    body.U8(1);
    // Fixed point with 16 fraction bits: 3 << 16 reads as 3.0 for each blur axis.
    body.U32(3 << 16);
    body.U32(3 << 16);
    // Passes sit in the top five bits of the byte, so 2 << 3 reads as 2 passes.
    body.U8(2 << 3);
    // The reader stops at this unknown id, keeping the blur and dropping what follows.
    body.U8(9);
    body.U8(0xFF);
    SwfWriter w;
    w.DefineShape(RectangleShape(1, {0, 200, 0, 200}, SolidFill({255, 0, 0, 255})));
    // Tag 70 is read as a PlaceObject, as the assertions below show.
    w.RawTag(70, body.Data()).ShowFrame();
    const Movie m = RoundTrip(w);
    const auto& q = std::get<PlaceObject>(m.root.frames.at(0).displayTags.at(0));
    EXPECT_EQ(q.characterId, 1);
    ASSERT_TRUE(q.filters);
    ASSERT_EQ(q.filters->size(), 1u);
    const auto* blur = std::get_if<BlurFilter>(&q.filters->front());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->blurX, 3);
    EXPECT_EQ(blur->passes, 2);
}

TEST(SwfReader, SoundTagsRoundTrip) {
    SwfWriter w;
    Sound sound;
    sound.id = 3;
    // Format, rate code and two flags; the reader reports the ADPCM format as 1 and keeps the rate
    // code and the stereo flag.
    sound.format = {static_cast<std::uint8_t>(SoundFormat::Adpcm), 2, true, true};
    sound.sampleCount = 12345;
    sound.data = {1, 2, 3, 4, 5};
    w.DefineSound(sound);
    SoundInfo info;
    info.syncNoMultiple = true;
    info.inPoint = 100;
    info.outPoint = 90000;
    info.loopCount = 3;
    // Envelope points are position, left level and right level; the second reads back as 44100, 0,
    // 32768.
    info.envelope = {{0, 32768, 0}, {44100, 0, 32768}};
    SoundStreamHead head;
    head.playback = {0, 3, true, true};
    head.stream = {static_cast<std::uint8_t>(SoundFormat::Mp3), 1, true, false};
    head.sampleCount = 918;
    head.latencySeek = -7;
    TimelineWriter sprite;
    // The stream head and its single block are written inside the sprite, so the root timeline
    // must come back without a head.
    sprite.SoundStreamHead(head, 1).SoundStreamBlock({9, 8}).ShowFrame().ShowFrame();
    w.DefineSprite(4, sprite);
    SoundInfo stop;
    stop.syncStop = true;
    // Sound 3 starts with its options, and id 0 with a class name stops a sound named by class.
    w.StartSound(3, info).StartSound(0, stop, "Beep").ShowFrame();
    const Movie m = RoundTrip(w);

    const Sound* read = m.FindSound(3);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->format.format, 1);
    EXPECT_EQ(read->format.rateCode, 2);
    EXPECT_TRUE(read->format.stereo);
    EXPECT_EQ(read->sampleCount, 12345u);
    EXPECT_EQ(read->data, sound.data);

    ASSERT_EQ(m.root.frames.size(), 1u);
    const auto& starts = m.root.frames[0].startSounds;
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].soundId, 3);
    EXPECT_TRUE(starts[0].info.syncNoMultiple);
    EXPECT_FALSE(starts[0].info.syncStop);
    EXPECT_EQ(starts[0].info.inPoint, 100u);
    EXPECT_EQ(starts[0].info.outPoint, 90000u);
    EXPECT_EQ(starts[0].info.loopCount, 3);
    ASSERT_EQ(starts[0].info.envelope.size(), 2u);
    EXPECT_EQ(starts[0].info.envelope[1].pos44, 44100u);
    EXPECT_EQ(starts[0].info.envelope[1].left, 0);
    EXPECT_EQ(starts[0].info.envelope[1].right, 32768);
    EXPECT_EQ(starts[1].className, "Beep");
    EXPECT_TRUE(starts[1].info.syncStop);
    EXPECT_FALSE(m.root.streamHead);

    const Sprite* s = m.Find<Sprite>(4);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->timeline.streamHead);
    EXPECT_EQ(s->timeline.streamHead->stream.format, 2);
    EXPECT_EQ(s->timeline.streamHead->sampleCount, 918);
    EXPECT_EQ(s->timeline.streamHead->latencySeek, -7);
    ASSERT_EQ(s->timeline.frames.size(), 2u);
    ASSERT_TRUE(s->timeline.frames[0].streamBlock);
    EXPECT_EQ(s->timeline.frames[0].streamBlock->data, (Bytes{9, 8}));
    // The block belongs to frame 0 only.
    EXPECT_FALSE(s->timeline.frames[1].streamBlock);
}

TEST(SwfReader, DamagedSoundTagsAreDroppedWithAWarning) {
    SwfWriter w;
    SoundInfo enveloped;
    enveloped.envelope = {{0, 1, 2}, {3, 4, 5}};
    // Encoded options with an envelope, then cut three bytes short so the last envelope point is
    // incomplete.
    Bytes cutEnvelope = EncodeSoundInfo(enveloped);
    cutEnvelope.resize(cutEnvelope.size() - 3);
    // Prepended so that the cut options follow a complete id and the damage lies in the envelope
    // only.
    cutEnvelope.insert(cutEnvelope.begin(), {7, 0});  // sound id
    SoundStreamHead head;
    head.stream = {static_cast<std::uint8_t>(SoundFormat::Mp3), 3, true, true};
    // Tag 15 with the cut envelope is dropped while reading carries on with the tags after it.
    w.RawTag(15, cutEnvelope)
        .RawTag(14, {1})  // DefineSound cut inside its id
        .SoundStreamHead(head)
        .RawTag(45, {0x0F, 0x2F, 1, 0})  // MP3 head without LatencySeek: accepted
        .SoundStreamBlock({1})
        .SoundStreamBlock({2})
        .StartSound(7)
        .ShowFrame();
    // Reading does not fail; the damage is reported in the warnings.
    const Movie m = RoundTrip(w);
    ASSERT_EQ(m.root.frames.size(), 1u);
    ASSERT_EQ(m.root.frames[0].startSounds.size(), 1u);
    // The only start sound left is the intact one from StartSound(7), kept even though no sound 7
    // is defined.
    EXPECT_EQ(m.root.frames[0].startSounds[0].soundId, 7);
    // The cut DefineSound leaves no sound definitions at all.
    EXPECT_TRUE(m.sounds.empty());
    ASSERT_TRUE(m.root.frames[0].streamBlock);
    // Of the two blocks in one frame, only the first is kept.
    EXPECT_EQ(m.root.frames[0].streamBlock->data, (Bytes{1}));
    // All warnings are joined so the four messages can be searched and printed on failure.
    const std::string all = [&] {
        std::string s;
        for (const std::string& warning : m.warnings) s += warning + "\n";
        return s;
    }();
    EXPECT_NE(all.find("tag 15 dropped"), std::string::npos) << all;
    EXPECT_NE(all.find("tag 14 dropped"), std::string::npos) << all;
    EXPECT_NE(all.find("already has a stream head"), std::string::npos) << all;
    EXPECT_NE(all.find("second stream block"), std::string::npos) << all;
}
