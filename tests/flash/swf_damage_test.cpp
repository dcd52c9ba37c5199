// Damaged, truncated and hostile files: a clear SwfError or a tolerant read, never a crash, a
// hang or an allocation the file does not justify.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "flash/swf/error.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

// A movie using most tag kinds, for truncation and corruption runs.
SwfWriter RichMovie() {
    // Version 8 goes into the header byte that the truncation and corruption tests later cut or
    // overwrite.
    SwfWriter w(8);
    w.BackgroundColor({9, 9, 9, 255});
    // The second gradient stop has alpha 128; RectangleShape's default version 3 is the one that
    // writes alpha.
    Shape s = RectangleShape(
        1, {0, 500, 0, 400},
        GradientFill(FillType::RadialGradient, {}, {{0, {1, 2, 3, 255}}, {255, {4, 5, 6, 128}}}));
    s.lineStyles.push_back(MakeLineStyle(40, {0, 0, 0, 255}));
    // A curve appended after the closed outline, so the record list also holds a CurvedEdgeRecord.
    s.records.push_back(CurvedEdgeRecord{10, 10, 20, -30});
    w.DefineShape(s);
    // All 12 pixels of the 4 x 3 bitmap share one colour, so the colour-mapped palette needs a
    // single entry.
    w.DefineBitsLossless(2, 4, 3, std::vector<std::uint32_t>(12, 0xFF336699),
                         LosslessFormat::ColorMapped);
    // Shape 3 fills with bitmap 2, so it depends on a character defined by an earlier tag.
    w.DefineShape(RectangleShape(3, {0, 80, 0, 60}, BitmapFill(2, {})));
    Font f;
    f.id = 4;
    f.version = 2;
    f.hasLayout = true;
    Glyph g;
    // Fill index 1 in the glyph's records refers to this single default fill style.
    g.shape.fillStyles = {FillStyle{}};
    g.shape.records = RectangleRecords({0, 400, -600, 0}, 1);
    g.code = 'A';
    // Two copies, so the text record below can use glyph indices 0 and 1.
    f.glyphs = {g, g};
    w.DefineFont(f);
    Text t;
    t.id = 5;
    TextRecord r;
    r.fontId = 4;
    r.height = 200;
    r.glyphs = {{0, 200}, {1, 200}};
    t.records = {r};
    w.DefineText(t);
    MorphShape m;
    m.id = 6;
    MorphFillStyle mf;
    mf.endColor = {255, 255, 255, 255};
    m.fillStyles = {mf};
    m.startRecords = RectangleRecords({0, 100, 0, 100}, 1);
    // Start and end outlines differ in size and in fill index (1 at the start, 0 at the end).
    m.endRecords = RectangleRecords({0, 200, 0, 200}, 0);
    w.DefineMorphShape(m);
    TimelineWriter sprite;
    // The sprite has two frames: shape 1 at depth 1, then text 5 at depth 2 with a Stop action.
    sprite.PlaceNew(1, 1).ShowFrame().PlaceNew(2, 5).DoAction({act::Stop()}).ShowFrame();
    w.DefineSprite(7, sprite);
    Sound sound;
    sound.id = 8;
    sound.format = {static_cast<std::uint8_t>(SoundFormat::PcmLittleEndian), 1, true, false};
    sound.sampleCount = 4;
    // Eight bytes as four two-byte little-endian values 1, 2, 3, 4, matching sampleCount 4.
    sound.data = {1, 0, 2, 0, 3, 0, 4, 0};
    w.DefineSound(sound);
    SoundStreamHead head;
    head.stream = sound.format;
    w.SoundStreamHead(head).SoundStreamBlock({5, 0, 6, 0});
    SoundInfo info;
    info.inPoint = 1;
    info.loopCount = 2;
    info.envelope = {{0, 1, 2}};
    w.StartSound(8, info);
    // Root frame 1 places sprite 7 named "s" at (100, 100) and bitmap-filled shape 3 at depth 2.
    w.PlaceNew(1, 7, Translation(100, 100), std::nullopt, "s").PlaceNew(2, 3).ShowFrame();
    PlaceObject morph;
    morph.depth = 3;
    morph.characterId = 6;
    morph.ratio = 30000;
    // Frame 2 places morph 6 partway by ratio and loops back to frame 0, so playback keeps
    // cycling.
    w.Place(morph).Label("two").DoAction({act::GotoFrame(0), act::Play()}).ShowFrame();
    return w;
}

// Loading must either fail with SwfError or give a movie that plays.
void LoadAndPlay(const Bytes& file) {
    // Only SwfError is caught; any other exception escapes and fails the test.
    std::shared_ptr<const Movie> movie;
    try {
        movie = std::make_shared<const Movie>(ReadMovie(file));
    } catch (const SwfError&) {
        return;
    }
    Player p(movie);
    // Four ticks pass both root frames and their actions at least once; the explicit GotoFrame
    // then tests a backward seek.
    for (int i = 0; i < 4; ++i) p.Tick();
    p.GotoFrame(0);
}

// Returns "" when the file loads, so a test expecting a message then fails its find().
std::string ErrorOf(const Bytes& file) {
    try {
        ReadMovie(file);
    } catch (const SwfError& e) {
        return e.what();
    }
    return "";
}

// Signature, version, then the length in little-endian order; a length of 30 gives bytes 0x1E, 0,
// 0, 0.
Bytes Header(const char* sig, std::uint8_t version, std::uint32_t length) {
    return {static_cast<std::uint8_t>(sig[0]),       static_cast<std::uint8_t>(sig[1]),
            static_cast<std::uint8_t>(sig[2]),       version,
            static_cast<std::uint8_t>(length),       static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

// a is taken by value so it can be appended to and returned.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(SwfDamage, UnreadableHeadersGiveClearErrors) {
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"empty", {}, "shorter than its 8-byte header"},
        {"seven bytes", {'F', 'W', 'S', 8, 0, 0, 0}, "shorter than its 8-byte header"},
        {"wrong signature", Header("GWS", 8, 30), "signature"},
        {"version zero", Header("FWS", 0, 30), "version 0"},
        {"length below the prefix", Header("FWS", 8, 4), "declared length 4"},
        {"length beyond the limit", Header("CWS", 8, 0x20000000), "256 MiB limit"},
        {"garbage zlib body", Concat(Header("CWS", 8, 100), {1, 2, 3, 4, 5, 6}),
         "damaged zlib data"},
        {"LZMA header cut short", Concat(Header("ZWS", 13, 100), {1, 2, 3}),
         "LZMA header incomplete"},
        {"garbage LZMA body", Concat(Header("ZWS", 13, 100), Bytes(20, 0xFF)), "damaged LZMA data"},
        {"header rectangle cut short", Concat(Header("FWS", 8, 12), {0xFF, 0xFF}),
         "header is incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ErrorOf is called again only to print the actual message when the expectation fails.
        EXPECT_NE(ErrorOf(c.file).find(c.message), std::string::npos) << ErrorOf(c.file);
    }
    // A file that cannot be opened also surfaces as SwfError.
    EXPECT_THROW(ReadMovieFile("/nonexistent/movie.swf"), SwfError);
}

TEST(SwfDamage, EveryTruncationOfEveryCompressionIsSafe) {
    const SwfWriter w = RichMovie();
    for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
        const Bytes file = w.FileBytes(c);
        // Every prefix length is tried, from the empty file to the whole file, for each
        // compression.
        for (std::size_t n = 0; n <= file.size(); ++n)
            LoadAndPlay(Bytes(file.begin(), file.begin() + n));
    }
}

TEST(SwfDamage, TruncatedCompressedBodiesKeepWhatInflated) {
    SwfWriter w;
    w.DefineShape(RectangleShape(1, {0, 10, 0, 10}, SolidFill({})));
    std::mt19937 rng(7);
    for (int f = 0; f < 400; ++f) {
        // Random positions keep the stream from compressing to almost nothing.
        w.PlaceNew(1, 1, Translation(rng() % 20000, rng() % 20000)).ShowFrame();
    }
    for (Compression c : {Compression::Zlib, Compression::Lzma}) {
        SCOPED_TRACE(int(c));
        const Bytes file = w.FileBytes(c);
        // Integer arithmetic keeps 60 percent of the compressed bytes; e.g. 1000 bytes become 600.
        // The read must succeed and keep only the frames that inflated.
        const Movie m = ReadMovie(Bytes(file.begin(), file.begin() + file.size() * 6 / 10));
        EXPECT_GT(m.root.frames.size(), 100u);
        EXPECT_LT(m.root.frames.size(), 400u);
    }
}

TEST(SwfDamage, RandomCorruptionIsSafe) {
    const Bytes original = RichMovie().FileBytes();
    std::mt19937 rng(12345);
    for (int round = 0; round < 1000; ++round) {
        Bytes file = original;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            // The 8-byte header is never touched, so each run reaches the tag parser; at ranges
            // over 8 to size - 1.
            const std::size_t at = 8 + rng() % (file.size() - 8);
            file[at] = static_cast<std::uint8_t>(rng());
        }
        LoadAndPlay(file);
    }
}

TEST(SwfDamage, LyingLengthsAndCountsDropOnlyTheirTag) {
    SwfWriter w;
    w.DefineShape(RectangleShape(1, {0, 10, 0, 10}, SolidFill({})));
    w.RawTag(
        2, {0x05, 0x00, 0x00, 0xFF, 0xFF, 0xFF});  // shape: 65535 fill styles promised, none there
    w.RawTag(48, {0x06, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF});  // font: 65535 glyphs, no offsets
    // Code 12 (DoAction) whose first action 0x88 declares a 255-byte payload and 0xFFFF strings,
    // yet the tag body is five bytes long.
    w.RawTag(12, {0x88, 0xFF, 0x00, 0xFF,
                  0xFF});  // constant pool of 65535 strings in a 255-byte payload
    // Lossless bitmaps: 65535 x 65535 pixels, and 8192 x 8192 from an empty zlib stream.
    w.RawTag(20, {0x08, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C, 0x03, 0x00}, true);
    // Code 36, id 9, 0x2000 x 0x2000 pixels; at four bytes each that is 256 MiB.
    w.RawTag(36, {0x09, 0x00, 0x05, 0x00, 0x20, 0x00, 0x20, 0x78, 0x9C, 0x03, 0x00}, true);
    w.PlaceNew(1, 1).ShowFrame();
    // A tag whose length runs far past the end of the file.
    Bytes file = w.FileBytes();
    // FileBytes ends with a two-byte End tag; removing it lets the lying tag become the last one.
    file.resize(file.size() - 2);  // drop End
    // 0x033F gives code 12 and the long-form marker 0x3F; the length 0x7FFFFFFF is followed by
    // only two bytes and no End tag.
    const Bytes lying = {0x3F, 0x03, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x02};
    file.insert(file.end(), lying.begin(), lying.end());
    const Movie m = ReadMovie(file);
    EXPECT_NE(m.Find<Shape>(1), nullptr);
    EXPECT_EQ(m.root.frames.size(), 1u);
    EXPECT_EQ(m.Find<Bitmap>(8), nullptr) << "2^32 pixels are refused";
    EXPECT_EQ(m.Find<Bitmap>(9), nullptr) << "256 MiB of pixels from a few bytes exceed the budget";
    EXPECT_FALSE(m.warnings.empty());
    LoadAndPlay(file);
}

TEST(SwfDamage, NestedSpriteDefinitionsDoNotRecurse) {
    // 2000 DefineSprite tags each wrapped in the next: definitions inside sprites are skipped.
    Bytes inner = {0x00, 0x00};
    for (int level = 0; level < 2000; ++level) {
        // Sprite id level + 1 in little-endian order and a frame count of 1, then the previous
        // level as the body.
        Bytes body = {static_cast<std::uint8_t>(level + 1),
                      static_cast<std::uint8_t>((level + 1) >> 8), 1, 0};
        body.insert(body.end(), inner.begin(), inner.end());
        BitWriter t;
        // Code 39 (DefineSprite) with length marker 0x3F, so a full 32-bit length follows.
        t.U16(static_cast<std::uint16_t>((39 << 6) | 0x3F));
        t.U32(static_cast<std::uint32_t>(body.size()));
        t.PutBytes(body);
        inner = t.Data();
        // 0x40, 0x00 is a ShowFrame (code 1, length 0); 0x00, 0x00 is End. Together they close the
        // enclosing sprite's body.
        inner.insert(inner.end(), {0x40, 0x00, 0x00, 0x00});  // ShowFrame, End
    }
    SwfWriter w;
    // 0x3FF is the largest 10-bit tag code.
    w.RawTag(0x3FF, {}).ShowFrame();  // unknown code
    Bytes file = w.FileBytes();
    file.insert(file.end() - 2, inner.begin(), inner.end());
    const Movie m = ReadMovie(file);
    // Only the outermost sprite reaches the root dictionary; the definition nested inside it is
    // skipped.
    EXPECT_NE(m.Find<Sprite>(2000), nullptr);
    EXPECT_EQ(m.Find<Sprite>(1999), nullptr);
}

TEST(SwfDamage, DecompressionBombsAreBounded) {
    // 32 MiB of zeros behind a small zlib stream: allowed, read as an End tag.
    {
        SwfWriter w;
        w.ShowFrame();
        Bytes plain = w.FileBytes();
        // Zero bytes read as End tags (code 0, length 0), so the 32 MiB tail ends the movie after
        // its one frame.
        const Bytes tail(32u << 20, 0);
        // Drops the 8-byte header and the End tag; the header is rebuilt below to declare the full
        // inflated length.
        Bytes body(plain.begin() + 8, plain.end() - 2);
        body.insert(body.end(), tail.begin(), tail.end());
        Bytes file = Header("CWS", 8, static_cast<std::uint32_t>(body.size() + 8));
        const Bytes packed = ZlibCompress(body);
        ASSERT_LT(packed.size(), 100u << 10);
        file.insert(file.end(), packed.begin(), packed.end());
        const Movie m = ReadMovie(file);
        EXPECT_EQ(m.root.frames.size(), 1u);
    }
    // A header that claims a small body stops the inflation there.
    {
        Bytes body(1u << 20, 0);
        Bytes file = Header("CWS", 8, 1000);
        const Bytes packed = ZlibCompress(body);
        file.insert(file.end(), packed.begin(), packed.end());
        // Inflation stops at the length the header declares, not at the 1 MiB held in the stream.
        EXPECT_EQ(DecompressSwf(file).size(), 1000u);
    }
    // Hundreds of thousands of five-byte placements, each a record of hundreds of bytes:
    // refused by the memory budget with a message.
    {
        SwfWriter w;
        Bytes frames;
        for (int i = 0; i < 500000; ++i)
            frames.insert(frames.end(), {0x83, 0x06, 0x01, 0x01, 0x00});
        // The writer holds no tags, so all 500000 placements fall before any ShowFrame.
        Bytes plain = w.FileBytes();
        Bytes body(plain.begin() + 8, plain.end() - 2);
        body.insert(body.end(), frames.begin(), frames.end());
        Bytes file = Header("CWS", 8, static_cast<std::uint32_t>(body.size() + 8));
        const Bytes packed = ZlibCompress(body);
        file.insert(file.end(), packed.begin(), packed.end());
        EXPECT_NE(ErrorOf(file).find("too complex"), std::string::npos) << ErrorOf(file);
    }
}
