// Embedded video drawn by the player against FFmpeg's own decoding of the same packets: movies
// built from FLV files that the ffmpeg tool encodes (Sorenson H.263 and screen video), played in
// order, seeked both ways, and damaged packet by packet.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <optional>

#include "flash/movie_renderer.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "flash/video_stream_decoder.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/media/video_fixtures.h"

namespace fw {
namespace {

using swftest::Bytes;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 12;
constexpr int kKeyInterval = 4;  // key frames 0, 4 and 8

struct EncodedVideo {
    std::uint8_t codecId = 0;
    std::vector<Bytes> packets;  // as a VideoFrame tag holds them
    std::vector<bool> keyFrames;
    std::vector<QImage> pictures;  // ffmpeg's decoding, one per packet
};

// Encodes the testsrc pattern into an FLV with ffmpeg and takes its video packets apart. FLV
// tags hold a frame-type/codec byte first: SWF keeps it for screen video and drops it for H.263.
EncodedVideo Encode(const QTemporaryDir& dir, const QString& encoder, std::uint8_t codecId) {
    EncodedVideo video;
    video.codecId = codecId;
    const QString path = dir.filePath(encoder + ".flv");
    if (!test::RunFfmpeg({"-f", "lavfi", "-i",
                          QString("testsrc=size=%1x%2:rate=10").arg(kWidth).arg(kHeight),
                          "-frames:v", QString::number(kFrames), "-c:v", encoder, "-g",
                          QString::number(kKeyInterval), path}))
        return video;
    const QByteArray flv = test::ReadFile(path);
    auto byte = [&](qsizetype at) { return static_cast<std::uint8_t>(flv[at]); };
    for (qsizetype at = 13; at + 11 <= flv.size();) {
        const qsizetype size = (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
        if (at + 11 + size > flv.size()) break;
        if (byte(at) == 9 && size > 1) {
            const auto* body = reinterpret_cast<const std::uint8_t*>(flv.constData() + at + 11);
            const bool screen = codecId != swf::video_codec::SorensonH263;
            video.packets.emplace_back(body + (screen ? 0 : 1), body + size);
            video.keyFrames.push_back((body[0] >> 4) == 1);
        }
        at += 11 + size + 4;
    }
    video.pictures = test::FfmpegFrames(path);
    return video;
}

// A movie of the stage's size showing the stream at depth 1, one packet and one ratio per frame.
std::shared_ptr<swf::Movie> VideoMovie(const EncodedVideo& video, std::uint16_t width = kWidth,
                                       std::uint16_t height = kHeight) {
    swftest::SwfWriter w(8, {0, width * 20, 0, height * 20});
    swf::VideoStream stream;
    stream.id = 1;
    stream.numFrames = static_cast<std::uint16_t>(video.packets.size());
    stream.width = width;
    stream.height = height;
    stream.codecId = video.codecId;
    w.DefineVideoStream(stream);
    for (std::size_t k = 0; k < video.packets.size(); ++k) {
        const auto frame = static_cast<std::uint16_t>(k);
        w.VideoFrame(1, frame, video.packets[k]);
        if (k == 0)
            w.PlaceNew(1, 1);
        else
            w.Ratio(1, frame);
        w.ShowFrame();
    }
    return std::make_shared<swf::Movie>(swf::ReadMovie(w.FileBytes()));
}

class VideoRenderTest : public ::testing::TestWithParam<std::pair<const char*, std::uint8_t>> {
protected:
    void SetUp() override {
        test::EnsureApplication();
        // Encoded once per codec for all tests.
        static QTemporaryDir dir;
        static std::map<std::string, std::optional<EncodedVideo>> encoded;
        auto& video = encoded[GetParam().first];
        if (!video) {
            video = test::FfmpegHasEncoder(GetParam().first)
                        ? Encode(dir, GetParam().first, GetParam().second)
                        : EncodedVideo{};
        }
        if (video->packets.empty() && video->pictures.empty())
            GTEST_SKIP() << "the local ffmpeg cannot encode " << GetParam().first;
        video_ = *video;
        ASSERT_EQ(video_.packets.size(), std::size_t{kFrames});
        ASSERT_EQ(video_.pictures.size(), std::size_t{kFrames});
    }

    // The encoder kept the key frame interval asked for (ffmpeg's screen video encoder makes every
    // picture a key frame).
    bool KeyFramesAsAsked() const {
        for (int k = 0; k < kFrames; ++k)
            if (video_.keyFrames[k] != (k % kKeyInterval == 0)) return false;
        return true;
    }

    // Asserts that `image` is ffmpeg's picture `k` and no other.
    void ExpectPicture(const QImage& image, int k) const {
        EXPECT_LT(test::MeanDifference(image, video_.pictures[k]), 1.0);
        EXPECT_EQ(test::ClosestFrame(image, video_.pictures), k);
    }

    EncodedVideo video_;
};

TEST_P(VideoRenderTest, EveryFrameMatchesFfmpegsDecoding) {
    auto movie = VideoMovie(video_);
    EXPECT_TRUE(movie->warnings.empty());
    swf::Player player(movie);
    MovieRenderer renderer(movie);
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        ExpectPicture(renderer.RenderFrame(player, QSize(kWidth, kHeight)), k);
        player.Tick();
    }
}

TEST_P(VideoRenderTest, TimelineSeeksShowTheRightFrameBothWays) {
    auto movie = VideoMovie(video_);
    swf::Player player(movie);
    MovieRenderer renderer(movie);
    for (int target : {9, 2, 3, 11, 0, 6, 5, 10}) {
        SCOPED_TRACE(target);
        player.GotoFrame(target);
        ExpectPicture(renderer.RenderFrame(player, QSize(kWidth, kHeight)), target);
    }
}

TEST_P(VideoRenderTest, SeeksDecodeFromTheNearestKeyFrame) {
    auto movie = VideoMovie(video_);
    const auto* stream = movie->Find<swf::VideoStream>(1);
    ASSERT_NE(stream, nullptr);
    VideoStreamDecoder decoder(*stream);
    struct Step {
        int frame;
        std::uint64_t packets;  // sent to the decoder for this request
    };
    const std::vector<Step> steps = {
        {0, 1},   // the first key frame
        {1, 1},   // the next packet
        {1, 0},   // the frame shown already
        {7, 4},   // past a key frame: from 4
        {8, 1},   // the next packet, a key frame
        {10, 2},  // ahead within the same group: on from 8
        {2, 3},   // backwards: from 0
        {11, 4},  // forwards past a key frame: from 8
        {7, 0},   // seen before: kept
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frame);
        const std::uint64_t before = decoder.PacketsDecoded();
        const QImage picture = decoder.Picture(static_cast<std::uint16_t>(step.frame));
        if (KeyFramesAsAsked()) {
            EXPECT_EQ(decoder.PacketsDecoded() - before, step.packets);
        }
        ExpectPicture(picture, step.frame);
    }
}

TEST_P(VideoRenderTest, DeclaredSizeScalesThePictureIntoTheBounds) {
    auto movie = VideoMovie(video_, 2 * kWidth, 2 * kHeight);
    swf::Player player(movie);
    player.GotoFrame(5);
    const QImage image = MovieRenderer(movie).RenderFrame(player, QSize(2 * kWidth, 2 * kHeight));
    // Smoothing is off: every picture pixel becomes a 2 x 2 block.
    EXPECT_LT(test::MeanDifference(image.scaled(kWidth, kHeight), video_.pictures[5]), 1.0);
}

TEST_P(VideoRenderTest, DamagedPacketsAreSkipped) {
    EncodedVideo damaged = video_;
    damaged.packets[2].assign(40, 0xFF);                       // no picture at all
    damaged.packets[3].resize(damaged.packets[3].size() / 3);  // cut short
    damaged.packets[5].clear();                                // repeats the picture before
    damaged.packets[6] = {0x00, 0x00};
    auto movie = VideoMovie(damaged);
    swf::Player player(movie);
    MovieRenderer renderer(movie);
    std::vector<QImage> shown;
    for (int k = 0; k < kFrames; ++k) {
        shown.push_back(renderer.RenderFrame(player, QSize(kWidth, kHeight)).copy());
        player.Tick();
    }
    ExpectPicture(shown[1], 1);
    ExpectPicture(shown[2], 1);  // the last picture that decoded stays
    ExpectPicture(shown[4], 4);
    ExpectPicture(shown[5], 4);
    ExpectPicture(shown[8], 8);  // a key frame ends the damage
    ExpectPicture(shown[11], 11);
    // Seeking into the damage and out of it again.
    player.GotoFrame(3);
    renderer.RenderFrame(player, QSize(kWidth, kHeight));
    player.GotoFrame(9);
    ExpectPicture(renderer.RenderFrame(player, QSize(kWidth, kHeight)), 9);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoRenderTest,
                         ::testing::Values(std::make_pair("flv", swf::video_codec::SorensonH263),
                                           std::make_pair("flashsv",
                                                          swf::video_codec::ScreenVideo)),
                         [](const auto& info) { return std::string(info.param.first); });

// Streams no decoder can show draw nothing, whatever their packets hold.
TEST(VideoRender, UndecodableStreamsDrawNothing) {
    test::EnsureApplication();
    struct Case {
        const char* what;
        std::uint8_t codecId;
        Bytes packet;
    };
    swftest::BitWriter huge;  // an H.263 picture header claiming 65535 x 65535 pixels
    huge.Ub(17, 1);
    huge.Ub(13, 0);
    huge.Ub(3, 1);
    huge.Ub(32, 0xFFFFFFFF);
    huge.Ub(2, 0);
    huge.PutBytes(Bytes(64, 0x5A));
    const std::vector<Case> cases = {
        {"H.264 is FLV only", 7, {0x17, 0x00, 0x00, 0x00}},
        {"a huge H.263 picture", swf::video_codec::SorensonH263, huge.Data()},
        {"VP6 noise", swf::video_codec::Vp6, Bytes(300, 0xA5)},
        {"VP6 alpha with an offset past the end",
         swf::video_codec::Vp6Alpha,
         {0xFF, 0xFF, 0xFF, 0x46, 0x00}},
        {"screen video noise", swf::video_codec::ScreenVideo, {0x13, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"screen video 2 noise", swf::video_codec::ScreenVideo2, {0x16, 0x12, 0x34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EncodedVideo video;
        video.codecId = c.codecId;
        video.packets = {c.packet, c.packet};
        auto movie = VideoMovie(video);
        swf::Player player(movie);
        MovieRenderer renderer(movie);
        for (int k = 0; k < 2; ++k) {
            const QImage image = renderer.RenderFrame(player, QSize(kWidth, kHeight));
            EXPECT_EQ(image.pixel(kWidth / 2, kHeight / 2), qRgb(255, 255, 255));
            player.Tick();
        }
    }
}

}  // namespace
}  // namespace fw
