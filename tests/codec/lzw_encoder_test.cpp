#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "codec/lzw_decoder.h"
#include "codec/lzw_encoder.h"
#include "tests/codec/dib_fixture.h"
#include "tests/codec/giflib_reader.h"
#include "tests/codec/stream_fixture.h"

namespace fw {
namespace {

using test::Picture;

std::vector<std::uint8_t> Encode(const Picture& picture, const ProgressCallback& progress = {}) {
    TMemoryStream stream;
    const std::vector<std::uint8_t> dib = picture.ToDib();
    LzwEncode(stream, picture.Header(), dib, progress);
    return test::StreamBytes(stream);
}

TEST(LzwEncode, CodesSmallPicturesByteForByte) {
    struct Case {
        Picture picture;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        // clear 256, pixel 5, end 257, 9 bits each
        {Picture{1, 1, 8, {5}}, {0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00}},
        // 1 bit per pixel codes with minimum size 2: clear 4, pixel 1, end 5, 3 bits each
        {Picture{1, 1, 1, {1}}, {0x02, 0x02, 0x4C, 0x01, 0x00}},
        // 4 bits per pixel: clear 16, pixel 7, end 17, 5 bits each
        {Picture{1, 1, 4, {7}}, {0x04, 0x02, 0xF0, 0x44, 0x00}},
        // width 0: only clear and end
        {Picture{0, 3, 8, {}}, {0x08, 0x03, 0x00, 0x03, 0x02, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.picture.width << "x" << c.picture.height << " at " << c.picture.bits);
        EXPECT_EQ(Encode(c.picture), c.expected);
    }
}

TEST(LzwEncode, SubBlocksHold255BytesButTheLast) {
    const std::vector<std::uint8_t> data = Encode(test::RandomPicture(203, 57, 8, 7));
    std::size_t at = 1;
    std::vector<std::size_t> lengths;
    while (data.at(at) != 0) {
        lengths.push_back(data[at]);
        at += data[at] + 1u;
    }
    EXPECT_EQ(at, data.size() - 1) << "terminator is the last byte";
    ASSERT_GT(lengths.size(), 2u);
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
        EXPECT_EQ(lengths[i], 255u) << "block " << i;
    }
    EXPECT_GE(lengths.back(), 1u);
}

// The coder's output must read back to the same pixels with giflib and with our own decoder.
class LzwRoundTrip : public testing::TestWithParam<std::tuple<int, int, int, const char*>> {};

TEST_P(LzwRoundTrip, DecodesToTheSamePixels) {
    const auto [width, height, bits, kind] = GetParam();
    const Picture picture =
        std::string(kind) == "flat"
            ? test::FlatPicture(width, height, bits, static_cast<std::uint8_t>((1 << bits) - 1))
            : test::RandomPicture(width, height, bits, static_cast<unsigned>(width * 31 + bits));
    const std::vector<std::uint8_t> data = Encode(picture);

    const test::GiflibFrame giflib = test::GiflibDecode(data, width, height, bits);
    ASSERT_TRUE(giflib.ok);
    EXPECT_EQ(giflib.pixels, picture.pixels) << "giflib";

    TMemoryStream in;
    in.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    in.SetPosition(0);
    std::vector<std::uint8_t> area(picture.ToDib().size(), 0);
    bool damaged = true;
    LzwDecode(in, picture.Header(), {}, damaged, area, bits, false);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(test::DibToPixels(area, width, height, bits), picture.pixels) << "LzwDecode";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LzwRoundTrip,
    testing::Values(std::make_tuple(640, 480, 8, "random"),  // many table resets
                    std::make_tuple(3, 5, 8, "random"),      // row filler bytes
                    std::make_tuple(333, 77, 8, "random"), std::make_tuple(301, 211, 4, "random"),
                    std::make_tuple(17, 9, 4, "random"), std::make_tuple(613, 405, 1, "random"),
                    std::make_tuple(45, 3, 1, "random"),
                    std::make_tuple(1001, 999, 8, "flat"),  // longest strings
                    std::make_tuple(999, 1001, 4, "flat"), std::make_tuple(1003, 1000, 1, "flat")));

TEST(LzwEncode, ResetOnTheLastPixelLeavesOnlyTheEndCode) {
    // One-row pictures cut from one random run: the shortest cut that holds a second clear code is
    // the one whose last pixel fills the table. Its code stream ends with that clear code, and it
    // must still decode to exactly its pixels.
    struct Case {
        int bits;
        int runLength;  // long enough for at least one reset
    };
    for (const Case c : {Case{8, 8000}, Case{4, 30000}, Case{1, 120000}}) {
        SCOPED_TRACE(c.bits);
        const Picture run = test::RandomPicture(c.runLength, 1, c.bits, 99);
        const int clearCode = c.bits == 1 ? 4 : 1 << c.bits;
        const int tableBits = c.bits;
        auto cut = [&](int width) {
            return Picture{width, 1, c.bits, {run.pixels.begin(), run.pixels.begin() + width}};
        };
        auto clears = [&](const std::vector<int>& codes) {
            return std::count(codes.begin(), codes.end(), clearCode);
        };

        int low = 1;
        int high = c.runLength;
        ASSERT_GE(clears(test::GiflibCodes(Encode(cut(high)), high, 1, tableBits)), 2);
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (clears(test::GiflibCodes(Encode(cut(mid)), mid, 1, tableBits)) >= 2) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        const Picture picture = cut(low);
        const std::vector<std::uint8_t> data = Encode(picture);
        const std::vector<int> codes = test::GiflibCodes(data, low, 1, tableBits);
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), clearCode) << "the end code follows the reset's clear code";
        EXPECT_EQ(test::GiflibDecode(data, low, 1, tableBits).pixels, picture.pixels);
        TMemoryStream in;
        test::LoadStream(in, data);
        std::vector<std::uint8_t> area(picture.ToDib().size(), 0);
        bool damaged = false;
        LzwDecode(in, picture.Header(), {}, damaged, area, tableBits, false);
        EXPECT_EQ(test::DibToPixels(area, low, 1, c.bits), picture.pixels);
    }
}

TEST(LzwEncode, EndCodeIsWrittenAtTheWidthTheDecoderHasReached) {
    // Reading the last string's code, a decoder adds one more table entry; when that entry is the
    // last of the current width, it reads the end code one bit wider. An end code of the old width
    // then reads as the same value from the zero filler bits, except when the data ends on a byte
    // boundary: the decoder runs out of bits. One-row pictures of every width up to a few hundred
    // pixels include such endings at 1 and 4 bits per pixel.
    struct Case {
        int bits;
        int maxWidth;
    };
    for (const Case c : {Case{1, 400}, Case{4, 400}, Case{8, 300}}) {
        const Picture run = test::RandomPicture(c.maxWidth, 1, c.bits, 1);
        for (int width = 1; width <= c.maxWidth; ++width) {
            Picture picture{width, 1, c.bits, {run.pixels.begin(), run.pixels.begin() + width}};
            TMemoryStream in;
            test::LoadStream(in, Encode(picture));
            std::vector<std::uint8_t> area(picture.ToDib().size(), 0);
            bool damaged = false;
            ASSERT_NO_THROW(LzwDecode(in, picture.Header(), {}, damaged, area, c.bits, false))
                << c.bits << " bits, width " << width;
            ASSERT_EQ(test::DibToPixels(area, width, 1, c.bits), picture.pixels)
                << c.bits << " bits, width " << width;
        }
    }
}

TEST(LzwEncode, ReportsProgressPerRow) {
    test::ProgressLog log;
    Encode(test::RandomPicture(10, 3, 8, 1), log.Callback());
    const std::vector<test::ProgressEvent> expected = {
        {ProgressStage::Starting, 0, ""}, {ProgressStage::Running, 33, ""},
        {ProgressStage::Running, 66, ""}, {ProgressStage::Running, 100, ""},
        {ProgressStage::Ending, 100, ""},
    };
    EXPECT_EQ(log.events, expected);
}

TEST(LzwEncode, AbortFromProgressEndsWithItsMessage) {
    test::ProgressLog log;
    log.throwAtRunning = 2;
    TMemoryStream stream;
    const Picture picture = test::RandomPicture(10, 4, 8, 1);
    const std::vector<std::uint8_t> dib = picture.ToDib();
    EXPECT_THROW(LzwEncode(stream, picture.Header(), dib, log.Callback()), EAbort);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), (test::ProgressEvent{ProgressStage::Ending, 0, "stop"}));
    EXPECT_EQ(log.events.size(), 4u);  // Starting, Running, Running (threw), Ending
}

TEST(LzwEncode, StreamFailureRaisesWithEndingOnlyOnceCodingBegan) {
    const Picture picture = test::RandomPicture(640, 480, 8, 5);
    const std::vector<std::uint8_t> dib = picture.ToDib();
    {
        // Fails on the very first byte, the minimum code size: no Starting, no Ending.
        test::FailingStream stream(0);
        test::ProgressLog log;
        EXPECT_ANY_THROW(LzwEncode(stream, picture.Header(), dib, log.Callback()));
        EXPECT_TRUE(log.events.empty());
    }
    {
        // Fails while the rows are coded.
        test::FailingStream stream(1000);
        test::ProgressLog log;
        EXPECT_ANY_THROW(LzwEncode(stream, picture.Header(), dib, log.Callback()));
        ASSERT_FALSE(log.events.empty());
        EXPECT_EQ(log.events.back().stage, ProgressStage::Ending);
        EXPECT_EQ(log.events.back().percent, 0);
        EXPECT_FALSE(log.events.back().message.empty());
    }
}

TEST(LzwEncode, RejectsPixelBufferShorterThanTheRows) {
    TMemoryStream stream;
    const Picture picture = test::RandomPicture(5, 5, 8, 1);
    std::vector<std::uint8_t> dib = picture.ToDib();
    dib.pop_back();
    EXPECT_THROW(LzwEncode(stream, picture.Header(), dib, {}), std::invalid_argument);
}

// Indexes one per byte at every code size giflib reads back exactly; random pixels reset the
// table many times, a flat run makes the longest strings.
TEST(LzwEncodeIndexes, EveryCodeSizeReadsBack) {
    std::mt19937 random(7);
    for (unsigned codeSize = 2; codeSize <= 8; ++codeSize) {
        for (const bool flat : {false, true}) {
            SCOPED_TRACE(std::to_string(codeSize) + (flat ? " flat" : " random"));
            const int width = 301, height = 97;
            std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height);
            for (auto& p : pixels)
                p = static_cast<std::uint8_t>(flat ? (1u << codeSize) - 1
                                                   : random() % (1u << codeSize));
            TMemoryStream stream;
            LzwEncodeIndexes(stream, pixels, width, height, codeSize);
            const std::vector<std::uint8_t> data(stream.Memory(), stream.Memory() + stream.Size());
            EXPECT_EQ(data[0], codeSize);
            const test::GiflibFrame giflib =
                test::GiflibDecode(data, width, height, static_cast<int>(codeSize));
            ASSERT_TRUE(giflib.ok);
            EXPECT_EQ(giflib.pixels, pixels);
        }
    }
    TMemoryStream stream;
    const std::vector<std::uint8_t> few(5);
    EXPECT_THROW(LzwEncodeIndexes(stream, few, 3, 2, 8), std::invalid_argument);
    EXPECT_THROW(LzwEncodeIndexes(stream, few, 1, 1, 9), std::invalid_argument);
}

// Keeping a full table is legal GIF that every reader follows (a deferred clear): a picture of
// one small tile, whose strings the first table already holds, codes smaller so; noise gets clear
// codes back once the full table codes it worse, and a picture that turns from one to the other
// switches on the way. Each reads back with giflib and with our decoder.
TEST(LzwEncodeIndexes, AFullTableKeptWhileItServesReadsBackEverywhere) {
    constexpr int kWidth = 800, kHeight = 600;
    std::mt19937 random(11);
    std::vector<std::uint8_t> tile(64 * 4);
    for (auto& p : tile) p = static_cast<std::uint8_t>(random() % 16);
    const auto tiled = [&](int x, int y) { return tile[static_cast<size_t>(y % 4 * 64 + x % 64)]; };
    struct Case {
        const char* name;
        std::function<std::uint8_t(int, int)> pixel;
        bool keptSmaller;
    };
    const Case cases[] = {
        {"tiled", tiled, true},
        {"noise", [&](int, int) { return static_cast<std::uint8_t>(random() % 16); }, false},
        {"tiled, then noise",
         [&](int x, int y) {
             return y < kHeight / 2 ? tiled(x, y) : static_cast<std::uint8_t>(random() % 16);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture{kWidth, kHeight, 8, {}};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) picture.pixels.push_back(c.pixel(x, y));
        const auto code = [&](LzwTablePolicy policy) {
            TMemoryStream stream;
            LzwEncodeIndexes(stream, picture.pixels, kWidth, kHeight, 4, policy);
            return test::StreamBytes(stream);
        };
        const std::vector<std::uint8_t> cleared = code(LzwTablePolicy::ClearWhenFull);
        const std::vector<std::uint8_t> kept = code(LzwTablePolicy::KeepWhileItServes);
        if (c.keptSmaller) {
            EXPECT_LT(kept.size(), cleared.size() * 9 / 10);
        } else {
            EXPECT_LT(kept.size(), cleared.size() * 11 / 10);
        }

        const test::GiflibFrame giflib = test::GiflibDecode(kept, kWidth, kHeight, 4);
        ASSERT_TRUE(giflib.ok);
        EXPECT_TRUE(giflib.pixels == picture.pixels) << "giflib";
        TMemoryStream in;
        in.WriteBuffer(kept.data(), static_cast<std::int64_t>(kept.size()));
        in.SetPosition(0);
        std::vector<std::uint8_t> area(picture.ToDib().size(), 0);
        bool damaged = true;
        LzwDecode(in, picture.Header(), {}, damaged, area, 4, false);
        EXPECT_FALSE(damaged);
        EXPECT_TRUE(test::DibToPixels(area, kWidth, kHeight, 8) == picture.pixels) << "LzwDecode";
    }
}

}  // namespace
}  // namespace fw
