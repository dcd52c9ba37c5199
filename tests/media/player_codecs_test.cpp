// The player shows what FFmpeg decodes for each kind of AVI video the program meets.
#include "tests/media/rle_avi.h"
#include "tests/media/video_fixtures.h"

#include "media/media_player.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw {
namespace {

struct Codec {
    const char* name;
    const char* encoder;  // checked against the local ffmpeg
    QStringList args;
};

void PrintTo(const Codec& c, std::ostream* os) {
    *os << c.name;
}

class PlayerCodecs : public ::testing::TestWithParam<Codec> {
protected:
    void SetUp() override { test::EnsureApplication(); }
};

// Plays the whole file by the outside clock and checks every picture against ffmpeg's own decoding.
void ExpectPlaysLikeFfmpeg(const QString& path, int pictures, double tolerance) {
    const std::vector<QImage> reference = test::FfmpegFrames(path);
    ASSERT_EQ(reference.size(), static_cast<size_t>(pictures));
    TMediaPlayer player;
    player.SetExternalClock(true);
    player.SetFileName(path);
    player.Open();
    ASSERT_EQ(player.FrameSize(), reference[0].size());
    EXPECT_EQ(player.Length(), pictures * 100);
    EXPECT_LE(test::MeanDifference(player.CurrentFrame(), reference[0]), tolerance);
    player.Play();
    for (int k = 1; k < pictures; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(player.AdvanceBy(100), 1);
        EXPECT_LE(test::MeanDifference(player.CurrentFrame(), reference[k]), tolerance);
    }
    player.AdvanceBy(100);
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
}

TEST_P(PlayerCodecs, ShowsEveryPictureAsFfmpegDecodesIt) {
    const Codec& c = GetParam();
    if (!test::FfmpegHasEncoder(c.encoder))
        GTEST_SKIP() << "the local ffmpeg cannot encode " << c.encoder;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path =
        test::MakeTestAvi(dir, QString(c.name) + ".avi", c.args, QSize(68, 52), 10, 8);
    ASSERT_FALSE(path.isEmpty());
    // Both decode the same data; only the conversion to RGB may differ by rounding.
    ExpectPlaysLikeFfmpeg(path, 8, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Avi, PlayerCodecs,
    ::testing::Values(Codec{"mjpeg", "mjpeg", {"-c:v", "mjpeg", "-q:v", "3"}},
                      Codec{"mpeg4", "mpeg4", {"-c:v", "mpeg4", "-q:v", "3"}},
                      Codec{"h264", "libx264", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
                      Codec{"cinepak", "cinepak", {"-c:v", "cinepak"}},
                      Codec{"msvideo1", "msvideo1", {"-c:v", "msvideo1"}},
                      Codec{"msrle", "msrle", {"-c:v", "msrle", "-pix_fmt", "pal8"}},
                      Codec{"raw_bgr24", "rawvideo", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}},
                      Codec{"raw_pal8", "rawvideo", {"-c:v", "rawvideo", "-pix_fmt", "pal8"}}),
    [](const ::testing::TestParamInfo<Codec>& info) { return std::string(info.param.name); });

TEST(PlayerRle, ShowsHandMadeRle8PicturesExactly) {
    test::EnsureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QSize size(37,
                     21);  // odd width: rows end mid-run, and the DIB rows need no padding in RLE
    const QString path = dir.filePath("rle8.avi");
    test::WriteFile(path, test::MakeRleAvi(size, 10, 6));

    TMediaPlayer player;
    player.SetExternalClock(true);
    player.SetFileName(path);
    player.Open();
    ASSERT_EQ(player.FrameSize(), size);
    EXPECT_EQ(player.Length(), 600);
    EXPECT_EQ(test::MeanDifference(player.CurrentFrame(), test::RlePicture(size, 0)), 0.0);
    player.Play();
    for (int k = 1; k < 6; ++k) {
        SCOPED_TRACE(k);
        player.AdvanceBy(100);
        EXPECT_EQ(test::MeanDifference(player.CurrentFrame(), test::RlePicture(size, k)), 0.0);
    }
    // ffmpeg, reading the same file, agrees with the pictures we meant to write.
    const std::vector<QImage> reference = test::FfmpegFrames(path);
    ASSERT_EQ(reference.size(), 6u);
    EXPECT_EQ(test::MeanDifference(reference[5], test::RlePicture(size, 5)), 0.0);
}

}  // namespace
}  // namespace fw
