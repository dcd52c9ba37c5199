// Embedded video as the reader keeps it: the stream character, its packets by frame number (also
// from sprites), which packets are key frames, and damaged VideoFrame tags dropped with a warning.
#include <gtest/gtest.h>

#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

// Builds a stream header with a fixed 160 x 120 size and no packets, so any packets a test reads
// back come only from VideoFrame tags.
VideoStream Stream(std::uint16_t id, std::uint16_t frames, std::uint8_t codec) {
    VideoStream v;
    v.id = id;
    v.numFrames = frames;
    v.width = 160;
    v.height = 120;
    v.codecId = codec;
    return v;
}

// The start of a Sorenson H.263 picture: start code, version 0, temporal reference, size code
// (with its explicit dimensions for codes 0 and 1) and picture type.
Bytes H263Header(unsigned sizeCode, unsigned pictureType) {
    BitWriter w;
    // Writes the fields in order: a 17-bit start code of 1, a 5-bit version, an 8-bit temporal
    // reference, then the 3-bit size code.
    w.Ub(17, 1);
    w.Ub(5, 0);
    w.Ub(8, 7);
    w.Ub(3, sizeCode);
    // Size code 0 carries two 8-bit dimensions and code 1 carries two 16-bit ones; other codes add
    // no bits, so the picture type comes right after the size code.
    if (sizeCode == 0) w.Ub(16, 0x4030);
    if (sizeCode == 1) w.Ub(32, 0x01400100);
    w.Ub(2, pictureType);
    w.Ub(6, 0);
    return w.Data();
}

// Packets are keyed by frame number, not by tag order. The sprite's tag for frame 2 is read before
// the root's tag for frame 1, yet each lands at its own number.
TEST(SwfVideoReader, StreamAndPacketsFromRootAndSprites) {
    SwfWriter w(8);
    VideoStream header = Stream(5, 3, video_codec::Vp6);
    header.deblocking = 4;
    header.smoothing = true;
    w.DefineVideoStream(header);
    // Frame 0 is placed on the stage in the same frame that holds its packet.
    w.VideoFrame(5, 0, {0x00, 0x11}).PlaceNew(1, 5).ShowFrame();
    TimelineWriter sprite;
    sprite.VideoFrame(5, 2, {0x80, 0x22}).ShowFrame();
    w.DefineSprite(6, sprite);
    w.VideoFrame(5, 1, {0x80, 0x33}).ShowFrame();

    const Movie movie = ReadMovie(w.FileBytes(Compression::Zlib));
    const auto* v = movie.Find<VideoStream>(5);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->numFrames, 3);
    EXPECT_EQ(v->width, 160);
    EXPECT_EQ(v->height, 120);
    EXPECT_EQ(v->deblocking, 4);
    EXPECT_TRUE(v->smoothing);
    EXPECT_EQ(v->codecId, video_codec::Vp6);
    // Checks three distinct numbers: 0 and 1 from the root and 2 from the sprite.
    ASSERT_EQ(v->packets.size(), 3u);
    EXPECT_EQ(v->packets.at(0).data, (Bytes{0x00, 0x11}));
    // For VP6, a clear top bit in the first byte marks a key frame, as 0x00 does here. The 0x80
    // packet at frame 1 has that bit set, so it is not a key frame.
    EXPECT_TRUE(v->packets.at(0).keyFrame);
    EXPECT_EQ(v->packets.at(1).data, (Bytes{0x80, 0x33}));
    EXPECT_FALSE(v->packets.at(1).keyFrame);
    EXPECT_EQ(v->packets.at(2).data, (Bytes{0x80, 0x22}));
    EXPECT_TRUE(movie.warnings.empty());
}

// Only two cases repeat the previous picture: the empty packet and the VP6 alpha packet that holds
// just its offset. Every packet that is cut short, lacks a start code or has an unknown codec
// counts as neither a key frame nor a repeat.
TEST(SwfVideoReader, KeyFramesAndRepeatPacketsByCodec) {
    struct Case {
        const char* what;
        std::uint8_t codec;
        Bytes packet;
        bool key;
        bool repeats;
    };
    const std::vector<Case> cases = {
        {"H.263 intra, 8-bit size", video_codec::SorensonH263, H263Header(0, 0), true, false},
        {"H.263 inter, 8-bit size", video_codec::SorensonH263, H263Header(0, 1), false, false},
        {"H.263 intra, 16-bit size", video_codec::SorensonH263, H263Header(1, 0), true, false},
        {"H.263 disposable, 16-bit size", video_codec::SorensonH263, H263Header(1, 2), false,
         false},
        {"H.263 intra, CIF", video_codec::SorensonH263, H263Header(2, 0), true, false},
        {"H.263 inter, QCIF", video_codec::SorensonH263, H263Header(3, 1), false, false},
        {"H.263 without start code",
         video_codec::SorensonH263,
         {0xFF, 0xFF, 0xFF, 0xFF},
         false,
         false},
        {"H.263 cut inside the header",
         video_codec::SorensonH263,
         {0x00, 0x00, 0x80},
         false,
         false},
        {"VP6 key", video_codec::Vp6, {0x46, 0x00}, true, false},
        {"VP6 inter", video_codec::Vp6, {0xC6, 0x00}, false, false},
        {"VP6 alpha key", video_codec::Vp6Alpha, {0x00, 0x00, 0x10, 0x46}, true, false},
        {"VP6 alpha inter", video_codec::Vp6Alpha, {0x00, 0x00, 0x10, 0xC6}, false, false},
        {"VP6 alpha offset only", video_codec::Vp6Alpha, {0x00, 0x00, 0x10}, false, true},
        {"screen video key", video_codec::ScreenVideo, {0x13, 0x00}, true, false},
        {"screen video inter", video_codec::ScreenVideo, {0x23, 0x00}, false, false},
        {"screen video 2 key", video_codec::ScreenVideo2, {0x16, 0x00}, true, false},
        {"empty packet", video_codec::Vp6, {}, false, true},
        {"unknown codec", 9, {0x00}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsVideoKeyFrame(c.codec, c.packet), c.key);
        EXPECT_EQ(IsRepeatPacket(c.codec, c.packet), c.repeats);
    }
}

// The packet at frame 1 is marked a key frame although its byte says inter, because it is the
// first packet in the stream. Frame 2, with the same byte, stays inter.
TEST(SwfVideoReader, FirstPacketStartsTheStreamWhateverItSays) {
    SwfWriter w(8);
    w.DefineVideoStream(Stream(1, 4, video_codec::Vp6));
    w.VideoFrame(1, 1, {0x80}).VideoFrame(1, 2, {0x80}).ShowFrame();
    const Movie movie = ReadMovie(w.FileBytes());
    const auto* v = movie.Find<VideoStream>(1);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->packets.at(1).keyFrame);
    EXPECT_FALSE(v->packets.at(2).keyFrame);
}

// Each case puts a good frame 0 before the damaged tag and a good frame 1 after it. A dropped tag
// therefore leaves exactly two packets and a single warning.
TEST(SwfVideoReader, DamagedVideoFramesAreDroppedWithAWarning) {
    struct Case {
        const char* what;
        std::uint16_t streamId;
        std::uint16_t frameNum;
        Bytes rawBody;  // used instead of a VideoFrame when not empty
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"no such character", 9, 0, {}, "belongs to no video stream"},
        {"a shape, not a stream", 2, 0, {}, "belongs to no video stream"},
        {"past the stream's frames", 1, 3, {}, "past the stream's 3 frames"},
        {"second tag for a number", 1, 0, {}, "is there twice"},
        {"cut before the frame number", 0, 0, {0x01, 0x00, 0x02}, "tag 61 dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwfWriter w(8);
        // A shape with id 2 gives the "not a stream" case a character that exists but has the
        // wrong kind.
        w.DefineShape(RectangleShape(2, {0, 20, 0, 20}, SolidFill({0, 0, 0, 255})));
        w.DefineVideoStream(Stream(1, 3, video_codec::Vp6));
        w.VideoFrame(1, 0, {0x00, 0xAA});
        // An empty rawBody means the case is built from a well-formed VideoFrame with the case's
        // id and number.
        if (c.rawBody.empty())
            w.VideoFrame(c.streamId, c.frameNum, {0x00, 0xBB});
        else
            w.RawTag(61, c.rawBody);
        w.VideoFrame(1, 1, {0x80, 0xCC}).ShowFrame();
        const Movie movie = ReadMovie(w.FileBytes());
        const auto* v = movie.Find<VideoStream>(1);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->packets.size(), 2u);
        EXPECT_EQ(v->packets.at(0).data, (Bytes{0x00, 0xAA}));  // the first tag of a number wins
        EXPECT_EQ(v->packets.at(1).data, (Bytes{0x80, 0xCC}));
        ASSERT_EQ(movie.warnings.size(), 1u);
        EXPECT_NE(movie.warnings[0].find(c.warning), std::string::npos) << movie.warnings[0];
    }
}

// The frame is the ratio modulo numFrames, for example 13 % 5 = 3 and 5 % 5 = 0. With numFrames 0
// there is nothing to divide by, so 13 comes back unchanged.
TEST(SwfVideoReader, RatioPicksTheFrameModuloTheStreamLength) {
    VideoStream v = Stream(1, 5, video_codec::Vp6);
    EXPECT_EQ(v.FrameForRatio(0), 0);
    EXPECT_EQ(v.FrameForRatio(4), 4);
    EXPECT_EQ(v.FrameForRatio(5), 0);
    EXPECT_EQ(v.FrameForRatio(13), 3);
    v.numFrames = 0;  // a damaged count: the ratio is taken as it is
    EXPECT_EQ(v.FrameForRatio(13), 13);
}

}  // namespace
