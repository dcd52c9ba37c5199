// A recorded animation read by decoders other than giflib: ImageMagick and FFmpeg, when present.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gif/gif_image.h"
#include "tests/gif/gif_fixtures.h"

namespace fw {
namespace {

// Runs a shell command and returns its standard output; nullopt when it fails.
std::optional<std::string> RunCommand(const std::string& command) {
    // The deleter calls pclose, so a pipe left behind by an early exit is still closed and its
    // child process reaped. The deleter's return value is never looked at.
    const auto close = [](FILE* f) { return pclose(f); };
    std::unique_ptr<FILE, decltype(close)> pipe(popen(command.c_str(), "r"), close);
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 65536> chunk{};
    size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) out.append(chunk.data(), n);
    // release() takes the pipe from the unique_ptr so the deleter does not close it a second time.
    // A nonzero exit status gives nullopt even when output was read, which is what lets Have treat
    // a missing tool as false.
    if (pclose(pipe.release()) != 0) return std::nullopt;
    return out;
}

bool Have(const std::string& tool) {
    // The echo runs only when command -v finds the tool, but the answer comes from the exit status
    // checked in RunCommand, not from the echoed text.
    return RunCommand("command -v " + tool + " >/dev/null 2>&1 && echo yes").has_value();
}

class OtherReaders : public ::testing::Test {
protected:
    // Four 48×30 frames. The frame index also sets the blue channel, so no two frames are equal.
    static constexpr int kWidth = 48, kHeight = 30, kFrames = 4;

    void SetUp() override {
        for (int f = 0; f < kFrames; ++f) {
            sources_.push_back(test::PaintedBitmap(kWidth, kHeight, [f](int x, int y) {
                // 120 colours: a 256-colour reduction keeps every one.
                return RGB(static_cast<uint8_t>(x / 4 * 20), static_cast<uint8_t>(y / 3 * 25),
                           static_cast<uint8_t>(60 * f));
            }));
            image_.AppendFrame(*sources_.back());
            image_.FrameAt(f)->SetDelayMs(static_cast<uint16_t>(100 + 50 * f));
        }
        image_.SetLoopEnabled(true);
        image_.SetLoopCount(0);
        // ctest runs tests side by side: each writes its own file.
        path_ = ::testing::TempDir() + "gif_other_readers_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(getpid()) + ".gif";
        // The file is written once per test in SetUp, and TearDown deletes it whether the test
        // passed, failed or was skipped.
        image_.SaveToFile(path_);
    }
    void TearDown() override { std::remove(path_.c_str()); }

    TGIFImage image_;
    // The source bitmaps are kept here so the FFmpeg test can compare decoded pixels with what
    // went in.
    std::vector<std::shared_ptr<TBitmap>> sources_;
    std::string path_;
};

TEST_F(OtherReaders, ImageMagickSeesFramesSizesAndDelays) {
    if (!Have("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    // %w and %h give each frame's size, %T its delay in hundredths, and %s its scene index.
    // identify prints one line per frame, which the loop below reads in order.
    const auto out = RunCommand("identify -format '%w %h %T %s\\n' '" + path_ + "'");
    ASSERT_TRUE(out) << "identify refused the file";
    std::istringstream lines(*out);
    for (int f = 0; f < kFrames; ++f) {
        int w = 0, h = 0, delay = 0, scene = -1;
        ASSERT_TRUE(lines >> w >> h >> delay >> scene) << *out;
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        EXPECT_EQ(delay, 10 + 5 * f);
        EXPECT_EQ(scene, f);
    }
    int extra = 0;
    // After four frames, reading one more number must fail. Any further token would mean identify
    // reported an extra frame.
    EXPECT_FALSE(lines >> extra) << "more frames than written";
}

TEST_F(OtherReaders, FfmpegDecodesTheExactPixels) {
    if (!Have("ffmpeg")) GTEST_SKIP() << "FFmpeg is not installed";
    // -count_frames makes ffprobe decode the whole stream, so nb_read_frames is the number of
    // frames actually decoded.
    const auto probe = RunCommand("ffprobe -v error -count_frames -select_streams v:0 "
                                  "-show_entries stream=nb_read_frames,width,height "
                                  "-of default=noprint_wrappers=1 '" +
                                  path_ + "'");
    ASSERT_TRUE(probe);
    EXPECT_NE(probe->find("width=48"), std::string::npos) << *probe;
    EXPECT_NE(probe->find("height=30"), std::string::npos) << *probe;
    EXPECT_NE(probe->find("nb_read_frames=4"), std::string::npos) << *probe;

    // rgb24 raw video puts 3 bytes per pixel, frames back to back. -vsync passthrough keeps one
    // output frame per GIF frame instead of duplicating or dropping frames to fit a fixed rate.
    const auto raw = RunCommand("ffmpeg -v error -i '" + path_ +
                                "' -vsync passthrough -f rawvideo -pix_fmt rgb24 -");
    ASSERT_TRUE(raw);
    const size_t frameBytes = static_cast<size_t>(kWidth) * kHeight * 3;
    // 48 × 30 × 3 = 4320 bytes per frame, so 17280 bytes in total. A duplicated or dropped frame
    // changes the size and stops the test here.
    ASSERT_EQ(raw->size(), frameBytes * kFrames);
    for (int f = 0; f < kFrames; ++f) {
        const TBitmap& source = *sources_[static_cast<size_t>(f)];
        int mismatches = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Offset of pixel (x, y) of frame f. For example, frame 1 at x=2, y=1 gives 4320 +
                // (48 + 2) × 3 = 4470.
                const auto* p = reinterpret_cast<const uint8_t*>(raw->data()) +
                                frameBytes * static_cast<size_t>(f) +
                                (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
                // Mismatches are counted rather than asserted per pixel, so a frame with lost
                // colours yields one failure line instead of 1440.
                if (RGB(p[0], p[1], p[2]) != source.GetPixel(x, y)) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << "frame " << f;
    }
}

}  // namespace
}  // namespace fw
