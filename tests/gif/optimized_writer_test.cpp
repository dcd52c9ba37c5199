// The optimising writer against the full-frame writer: the pictures a reader composes from both
// files must be the same, pixel for pixel, frame by frame (giflib composed here, ImageMagick
// composing on its own).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/gif_image.h"
#include "gif/indexed_frame.h"
#include "gif/optimized_writer.h"
#include "gif/packed_frames.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/gif/gif_fixtures.h"
#include "tests/gif/gif_reader.h"

namespace fw {
namespace {

std::vector<uint8_t> WriteOptimized(TGIFImage& image, bool optimize) {
    std::vector<IndexedFrame> frames;
    for (int i = 0; i < image.FrameCount(); ++i)
        frames.push_back(IndexedFromFrame(*image.FrameAt(i)));
    TMemoryStream stream;
    WriteIndexedGif(frames, {.optimize = optimize, .loop = true}, stream);
    // Frames kept packed, as a long recording keeps them, write the same bytes.
    PackedFrames packed;
    for (int i = 0; i < image.FrameCount(); ++i) packed.Append(IndexedFromFrame(*image.FrameAt(i)));
    TMemoryStream fromPacked;
    WriteIndexedGif(packed, {.optimize = optimize, .loop = true}, fromPacked);
    EXPECT_EQ(fromPacked.Size(), stream.Size());
    EXPECT_EQ(std::memcmp(fromPacked.Memory(), stream.Memory(), static_cast<size_t>(stream.Size())),
              0);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

std::optional<std::string> RunCommand(const std::string& command) {
    const auto close = [](FILE* f) { return pclose(f); };
    std::unique_ptr<FILE, decltype(close)> pipe(popen(command.c_str(), "r"), close);
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 65536> chunk{};
    size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) out.append(chunk.data(), n);
    if (pclose(pipe.release()) != 0) return std::nullopt;
    return out;
}

// ImageMagick's own composition of every frame, as RGBA bytes.
std::optional<std::string> MagickFrames(const std::vector<uint8_t>& bytes, const std::string& tag) {
    const std::string path =
        ::testing::TempDir() + "optimized_" + tag + "_" + std::to_string(getpid()) + ".gif";
    {
        std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "wb"), fclose);
        if (!file || fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
    }
    auto out = RunCommand("convert '" + path + "' -coalesce -depth 8 rgba:- 2>/dev/null");
    std::remove(path.c_str());
    // Where nothing is drawn only the alpha counts.
    if (out)
        for (size_t i = 0; i + 3 < out->size(); i += 4)
            if ((*out)[i + 3] == 0) (*out)[i] = (*out)[i + 1] = (*out)[i + 2] = 0;
    return out;
}

// The frames of RGBA bytes without a frame the same as the one before it.
std::optional<std::string> Distinct(const std::optional<std::string>& frames, size_t frameBytes) {
    if (!frames) return frames;
    std::string out;
    for (size_t at = 0; at + frameBytes <= frames->size(); at += frameBytes)
        if (out.size() < frameBytes ||
            out.compare(out.size() - frameBytes, frameBytes, *frames, at, frameBytes) != 0)
            out.append(*frames, at, frameBytes);
    return out;
}

using Painter = std::function<TColor(int frame, int x, int y)>;

struct Case {
    const char* name;
    PixelDepth depth;  // Device: reduced by the full-frame writer's popularity
    TColor key;
    Painter paint;
    bool expectSmaller;
    bool stillFrame = false;  // a frame the same as the one before
};

TColor Halftone(int v) {
    return RGB(static_cast<uint8_t>(v * 51 % 256), static_cast<uint8_t>(v * 85 % 256),
               static_cast<uint8_t>(v * 37 % 256));
}

const Case kCases[] = {
    // A recorded movie: a flat stage, a shape moving over it, a still frame in the middle.
    {"movie", PixelDepth::Bits8, clNone,
     [](int f, int x, int y) {
         const int at = f == 3 ? 2 * 6 : f * 6;
         if (x >= at && x < at + 10 && y >= 8 && y < 20) return clBlue;
         return y < 25 ? clWhite : clGreen;
     },
     true, true},
    // Video: every pixel drifts a little, a still border keeps its colours.
    {"video", PixelDepth::Device, clNone,
     [](int f, int x, int y) {
         if (x < 4 || y < 4) return RGB(200, 10, 10);
         return RGB(static_cast<uint8_t>(x * 4 + f * 3), static_cast<uint8_t>(y * 5),
                    static_cast<uint8_t>((x + y + f) * 2));
     },
     false},
    // The user's transparent colour: red comes and goes, so the frames show what lies beneath.
    {"key colour", PixelDepth::Device, clRed,
     [](int f, int x, int y) {
         if ((x + f * 5) % 17 < 4) return clRed;
         if (y > 20 && f % 2 == 0) return clRed;
         return Halftone((x / 6 + y / 5 + (x > 30 ? f : 0)) % 40);
     },
     false},
    {"four bits with key", PixelDepth::Bits4, clWhite,
     [](int f, int x, int y) {
         if (x >= f * 7 && x < f * 7 + 9 && y < 15) return clWhite;
         return (x + y) % 11 == 0 ? clNavy : clYellow;
     },
     true},
    {"one bit", PixelDepth::Bits1, clNone,
     [](int f, int x, int y) { return (x / 3 + y / 3 + (y > 15 ? f : 0)) % 2 ? clWhite : clBlack; },
     true},
    // A shape moving over stripes: the changed rectangle holds unchanged runs of many colours.
    {"stripes", PixelDepth::Device, clNone,
     [](int f, int x, int y) {
         if (x >= 4 + f * 5 && x < 16 + f * 5 && y >= 6 && y < 18) return RGB(250, 250, 0);
         return Halftone(x / 2 % 12 + (y > 24 ? 20 : 0));
     },
     true},
    {"one bit, white transparent", PixelDepth::Bits1, clWhite,
     [](int f, int x, int y) {
         return (x > f * 8 && x < f * 8 + 12) || y == 3 ? clBlack : clWhite;
     },
     false},
};

TEST(OptimizedWriter, ComposesTheSamePicturesAsFullFrames) {
    constexpr int kWidth = 48, kHeight = 30, kFrames = 6;
    const bool magick = RunCommand("command -v convert >/dev/null 2>&1 && echo yes").has_value();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        for (int f = 0; f < kFrames; ++f) {
            auto bitmap = test::PaintedBitmap(kWidth, kHeight,
                                              [&](int x, int y) { return c.paint(f, x, y); });
            if (c.depth != PixelDepth::Device) bitmap->SetPixelDepth(c.depth);
            image.AppendFrame(*bitmap);
            image.FrameAt(f)->SetDelayMs(static_cast<uint16_t>(100 + 10 * f));
            image.FrameAt(f)->SetKeyColor(c.key);
        }
        image.SetLoopEnabled(true);
        image.SetLoopCount(0);
        // Indexed before the full-frame write encodes them: both ways reduce the same.
        const std::vector<uint8_t> optimized = WriteOptimized(image, true);
        const std::vector<uint8_t> whole = WriteOptimized(image, false);
        const std::vector<uint8_t> classic = test::SaveToBytes(image);

        const test::ReadGif reference = test::ReadWithGiflib(classic);
        ASSERT_TRUE(reference.decoded);
        const auto expected = test::ComposeFrames(reference);
        // Whole frames: frame by frame.
        const test::ReadGif full = test::ReadWithGiflib(whole);
        ASSERT_TRUE(full.decoded);
        EXPECT_EQ(full.loopCount, 0);
        ASSERT_EQ(full.frames.size(), reference.frames.size());
        for (size_t f = 0; f < full.frames.size(); ++f)
            EXPECT_EQ(full.frames[f].delayCs, reference.frames[f].delayCs);
        const auto pictures = test::ComposeFrames(full);
        for (size_t f = 0; f < pictures.size(); ++f)
            EXPECT_TRUE(pictures[f] == expected[f]) << "frame " << f;
        // Optimised: the same pictures for the same times; a frame that changes nothing
        // lengthens the one before.
        const test::ReadGif gif = test::ReadWithGiflib(optimized);
        ASSERT_TRUE(gif.decoded);
        EXPECT_EQ(gif.loopCount, 0);
        EXPECT_TRUE(test::ComposeTimeline(gif) == test::ComposeTimeline(reference));
        if (c.stillFrame) {
            EXPECT_LT(gif.frames.size(), reference.frames.size());
        }
        if (c.expectSmaller) {
            EXPECT_LT(optimized.size(), classic.size());
        }
        if (magick) {
            const auto want = Distinct(MagickFrames(classic, "classic"), kWidth * kHeight * 4);
            const auto got = Distinct(MagickFrames(optimized, "optimized"), kWidth * kHeight * 4);
            ASSERT_TRUE(want && got);
            EXPECT_TRUE(*want == *got) << "ImageMagick composes differently";
        }
    }
}

TEST(OptimizedWriter, FramesThatChangeFewColoursTakeTheLowEntries) {
    // Sixteen stripes drawn once, then a square that flips between two colours of its own: the
    // flipping frames should code with the shortest codes, so those two colours (rarer in the
    // frames' pictures than any stripe) belong at the start of the shared table.
    const TColor flip[2] = {RGB(255, 254, 1), RGB(255, 253, 2)};
    TGIFImage image;
    for (int f = 0; f < 5; ++f) {
        auto bitmap = test::PaintedBitmap(48, 30, [&](int x, int y) {
            if (f > 0 && x >= 20 && x < 26 && y >= 10 && y < 16) return flip[f % 2];
            return Halftone(x / 3);
        });
        image.AppendFrame(*bitmap);
        image.FrameAt(f)->SetDelayMs(100);
    }
    const std::vector<uint8_t> bytes = WriteOptimized(image, true);
    const test::ReadGif gif = test::ReadWithGiflib(bytes);
    ASSERT_TRUE(gif.decoded);
    ASSERT_EQ(gif.frames.size(), 5u);
    EXPECT_FALSE(gif.frames[1].localTable);
    for (size_t f = 1; f < gif.frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        ASSERT_FALSE(gif.frames[f].indexes.empty());
        EXPECT_LT(*std::ranges::max_element(gif.frames[f].indexes), 4);
    }
    const std::vector<uint8_t> classic = test::SaveToBytes(image);
    EXPECT_TRUE(test::ComposeTimeline(gif) == test::ComposeTimeline(test::ReadWithGiflib(classic)));
}

TEST(OptimizedWriter, RefusesNoFramesAndFramesThatDoNotAddUp) {
    TMemoryStream stream;
    EXPECT_THROW(WriteIndexedGif({}, {}, stream), EInvalidGraphicOperation);
    IndexedFrame frame;
    frame.width = 3;
    frame.height = 2;
    frame.colors.Count = 2;
    frame.indexes.assign(5, 0);
    EXPECT_THROW(WriteIndexedGif(std::span(&frame, 1), {}, stream), EInvalidGraphicOperation);
    EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

TEST(PackedFrames, GivesBackEveryFrameInAnyOrderAndHoldsLittleOfAMovie) {
    // Frames of a recorded movie (flat with a moving block) and of noise, of two sizes.
    std::vector<IndexedFrame> frames;
    uint32_t seed = 1;
    for (int f = 0; f < 12; ++f) {
        IndexedFrame frame;
        frame.width = f < 6 ? 200 : 120;
        frame.height = f < 6 ? 150 : 90;
        frame.colors.Count = 16 + f;
        frame.transparent = f % 3 == 0 ? 5 : -1;
        frame.delayMs = static_cast<uint16_t>(40 * f);
        frame.indexes.resize(static_cast<size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                seed = seed * 1103515245u + 12345u;
                const bool block = x >= f * 8 && x < f * 8 + 30 && y >= 20 && y < 60;
                frame.indexes[static_cast<size_t>(y) * frame.width + x] =
                    static_cast<uint8_t>(f == 7  ? (seed >> 16) % 16
                                         : block ? 3
                                                 : (y < 100 ? 1 : 2));
            }
        frames.push_back(frame);
    }
    PackedFrames packed;
    uint64_t whole = 0;
    for (const IndexedFrame& frame : frames) {
        packed.Append(frame);
        whole += frame.indexes.size();
    }
    ASSERT_EQ(packed.Count(), frames.size());
    for (const size_t i : {11u, 0u, 7u, 7u, 3u, 11u, 1u, 10u}) {
        const IndexedFrame& got = packed.At(i);
        EXPECT_EQ(got.indexes, frames[i].indexes) << "frame " << i;
        EXPECT_EQ(got.width, frames[i].width);
        EXPECT_EQ(got.colors.Count, frames[i].colors.Count);
        EXPECT_EQ(got.transparent, frames[i].transparent);
        EXPECT_EQ(got.delayMs, frames[i].delayMs);
    }
    EXPECT_EQ(packed.Last().indexes, frames.back().indexes);
    // The noise frame stays about its size; the flat ones shrink to almost nothing.
    EXPECT_LT(packed.HeldBytes(), whole / 4);
}

}  // namespace
}  // namespace fw
