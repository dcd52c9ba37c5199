#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "codec/lzw_decoder.h"
#include "codec/lzw_encoder.h"
#include "tests/codec/dib_fixture.h"
#include "tests/codec/stream_fixture.h"

namespace fw {
namespace {

using test::Picture;

struct Code {
    int value;
    int width;
};

// Hand-made image data: the size byte, the codes packed least significant bit first into
// sub-blocks of at most 255 bytes, and the terminator.
std::vector<std::uint8_t> PackCodes(std::uint8_t minCodeSize, const std::vector<Code>& codes) {
    std::vector<std::uint8_t> packed;
    std::uint32_t bits = 0;
    int count = 0;
    for (const Code& c : codes) {
        bits |= static_cast<std::uint32_t>(c.value) << count;
        count += c.width;
        while (count >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) {
        packed.push_back(static_cast<std::uint8_t>(bits));
    }
    std::vector<std::uint8_t> data = {minCodeSize};
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        data.push_back(static_cast<std::uint8_t>(n));
        data.insert(data.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                    packed.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    data.push_back(0);
    return data;
}

struct Decoded {
    std::vector<std::uint8_t> pixels;  // top-down values
    bool damaged = false;
};

Decoded Decode(const std::vector<std::uint8_t>& data, int width, int height, int bits,
               int tableBits, bool acceptDamaged, const ProgressCallback& progress = {}) {
    TMemoryStream stream;
    test::LoadStream(stream, data);
    const Picture shape{width, height, bits, {}};
    std::vector<std::uint8_t> area(static_cast<std::size_t>((width * bits + 31) / 32 * 4) * height,
                                   0);
    Decoded out;
    out.damaged = true;  // must be cleared by the decoder
    try {
        LzwDecode(stream, shape.Header(), progress, out.damaged, area, tableBits, acceptDamaged);
    } catch (...) {
        out.pixels = test::DibToPixels(area, width, height, bits);
        throw;
    }
    out.pixels = test::DibToPixels(area, width, height, bits);
    return out;
}

std::vector<std::uint8_t> EncodeBytes(const Picture& picture) {
    TMemoryStream stream;
    LzwEncode(stream, picture.Header(), picture.ToDib(), {});
    return test::StreamBytes(stream);
}

template <typename E>
std::string MessageOfThrow(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST(LzwDecode, DecodesSmallStreams) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        int width, height, bits, tableBits;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"1x1 at 8 bits", {0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00}, 1, 1, 8, 8, {5}},
        {"1x1 at 1 bit", {0x02, 0x02, 0x4C, 0x01, 0x00}, 1, 1, 1, 1, {1}},
        // A first code that is not a clear code adds an entry (prefix 0) of its own: code 6 is (0, 2).
        {"no leading clear",
         PackCodes(2, {{2, 3}, {3, 3}, {6, 4}, {5, 4}}),
         4,
         1,
         8,
         2,
         {2, 3, 0, 2}},
        // A code above the next free one expands as the next free one would: (2, 2).
        {"code beyond the table",
         PackCodes(2, {{4, 3}, {2, 3}, {7, 3}, {5, 3}}),
         3,
         1,
         8,
         2,
         {2, 2, 2}},
        // Decoding stops at the last pixel: the clear code after it and the missing end code are
        // never read.
        {"stops at the last pixel", PackCodes(8, {{256, 9}, {5, 9}, {256, 9}}), 1, 1, 8, 8, {5}},
        // With fewer table bits than the code size, a code above the pixel mask is a table code even
        // when it is below the clear code: unassigned, it expands to (0 0).
        {"table bits below code size",
         PackCodes(8, {{256, 9}, {0xFE, 9}, {0x13, 9}, {257, 9}}),
         3,
         1,
         8,
         2,
         {2, 0, 0}},
        {"4 bits, odd width",
         PackCodes(4, {{16, 5}, {9, 5}, {10, 5}, {11, 5}, {17, 5}}),
         3,
         1,
         4,
         4,
         {9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(c.data, c.width, c.height, c.bits, c.tableBits, false);
        EXPECT_EQ(d.pixels, c.expected);
        EXPECT_FALSE(d.damaged);
    }
}

TEST(LzwDecode, TableBitsBoundEveryPixel) {
    const Picture picture = test::RandomPicture(97, 13, 8, 3);
    const Decoded d = Decode(EncodeBytes(picture), 97, 13, 8, 2, false);
    EXPECT_FALSE(d.damaged);
    for (std::size_t i = 0; i < d.pixels.size(); ++i) {
        ASSERT_LE(d.pixels[i], 3) << i;
    }
}

// A self-referencing table entry: the second code 259 arrives while 259 is the next free code,
// so entry 259 gets itself as prefix; the third code 259 then expands forever.
const std::vector<Code> kLoopingChain = {{256, 9}, {2, 9}, {259, 9}, {259, 9}, {259, 9}, {257, 9}};

TEST(LzwDecode, ToleratedDamageSetsTheFlagAndKeepsEarlierPixels) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        // The first code expands to (2 2), the second to (0 0 2); the third never ends.
        {"looping prefix chain", PackCodes(8, kLoopingChain), {2, 2, 2, 0, 0, 2, 0, 0}},
        // Size 1 is read as 2; only the pixel after the clear code comes out, the next code stops.
        {"code size 1", PackCodes(1, {{4, 3}, {3, 3}, {1, 3}, {5, 3}}), {3, 0, 0, 0, 0, 0, 0, 0}},
        {"code size 0",
         PackCodes(0, {{4, 3}, {1, 3}, {4, 3}, {2, 3}, {5, 3}}),
         {1, 2, 0, 0, 0, 0, 0, 0}},
        // Size 12 is read as 9 (clear 512, 10-bit codes).
        {"code size 12",
         PackCodes(12, {{512, 10}, {200, 10}, {7, 10}, {513, 10}}),
         {200, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(c.data, 8, 1, 8, 8, true);
        EXPECT_TRUE(d.damaged);
        EXPECT_EQ(d.pixels, c.expected);
    }
}

TEST(LzwDecode, UntoleratedDamageRaisesItsMessage) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        std::string message;
    };
    const Case cases[] = {
        {"looping prefix chain", PackCodes(8, kLoopingChain), "Неверные данные в формате GIF"},
        {"code size 1", PackCodes(1, {{4, 3}, {3, 3}, {5, 3}}),
         "Размер кода GIF не принадлежит диапазону от 2 до 9"},
        {"code size 10", PackCodes(10, {{1024, 11}, {3, 11}, {1025, 11}}),
         "Размер кода GIF не принадлежит диапазону от 2 до 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            MessageOfThrow<EInvalidGraphicOperation>([&] { Decode(c.data, 8, 1, 8, 8, false); }),
            c.message);
    }
}

TEST(LzwDecode, DataEndingEarlyRaisesStreamReadErrorAndKeepsDecodedRows) {
    const Picture picture = test::RandomPicture(64, 64, 8, 11);
    const std::vector<std::uint8_t> full = EncodeBytes(picture);
    ASSERT_GT(full.size(), 1 + 256 * 3u);
    const std::size_t twoBlocks = 1 + 2 * 256;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
    };
    const Case cases[] = {
        {"cut after a whole sub-block", {full.begin(), full.begin() + twoBlocks}},
        {"cut after a whole sub-block and a terminator",
         [&] {
             std::vector<std::uint8_t> d(full.begin(), full.begin() + twoBlocks);
             d.push_back(0);
             return d;
         }()},
        {"length byte promises more than is there", {full.begin(), full.begin() + twoBlocks + 100}},
        {"only the size byte", {full.begin(), full.begin() + 1}},
        {"nothing at all", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d;
        try {
            d = Decode(c.data, 64, 64, 8, 8, true);
            ADD_FAILURE() << "no exception";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    }

    // The rows decoded before the cut stay in the area.
    TMemoryStream stream;
    test::LoadStream(stream, {full.begin(), full.begin() + twoBlocks});
    std::vector<std::uint8_t> area(picture.ToDib().size(), 0);
    bool damaged = false;
    EXPECT_THROW(LzwDecode(stream, picture.Header(), {}, damaged, area, 8, true), EReadError);
    const std::vector<std::uint8_t> pixels = test::DibToPixels(area, 64, 64, 8);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 64 * 4, picture.pixels.begin()))
        << "the first rows are decoded";
}

TEST(LzwDecode, ReportsProgressAndEndsWithTheErrorMessage) {
    const Picture picture = test::RandomPicture(200, 100, 8, 4);
    const std::vector<std::uint8_t> full = EncodeBytes(picture);

    test::ProgressLog ok;
    Decode(full, 200, 100, 8, 8, false, ok.Callback());
    ASSERT_GE(ok.events.size(), 3u);
    EXPECT_EQ(ok.events.front(), (test::ProgressEvent{ProgressStage::Starting, 0, ""}));
    EXPECT_EQ(ok.events.back(), (test::ProgressEvent{ProgressStage::Ending, 100, ""}));
    int last = 0;
    for (std::size_t i = 1; i + 1 < ok.events.size(); ++i) {
        ASSERT_EQ(ok.events[i].stage, ProgressStage::Running);
        ASSERT_GE(ok.events[i].percent, last);
        ASSERT_LE(ok.events[i].percent, 100);
        last = ok.events[i].percent;
    }
    EXPECT_GE(last, 99);

    test::ProgressLog failed;
    EXPECT_THROW(
        Decode({full.begin(), full.begin() + 600}, 200, 100, 8, 8, true, failed.Callback()),
        EReadError);
    EXPECT_EQ(failed.events.back(),
              (test::ProgressEvent{ProgressStage::Ending, 0, "Stream read error"}));

    test::ProgressLog aborted;
    aborted.throwAtRunning = 5;
    EXPECT_THROW(Decode(full, 200, 100, 8, 8, true, aborted.Callback()), EAbort);
    EXPECT_EQ(aborted.events.back(), (test::ProgressEvent{ProgressStage::Ending, 0, "stop"}));
}

}  // namespace
}  // namespace fw
