/*
 * Tests the GIF writer of TGIFImage. Each case saves an image to bytes, checks chosen bytes at
 * known offsets against the GIF layout, and usually reads the result back with the giflib-based
 * ReadWithGiflib so an independent decoder confirms it. The offsets follow from the 13-byte header
 * and screen descriptor followed by the global table, so offset 19 lies just after a 2-entry
 * table. The cases cover header and table sizes, the graphic control extension (transparency,
 * delay, disposal), the looping extension, comment and text blocks, and reuse of each frame's
 * cached encoding between saves. Failure paths are checked to throw the expected exception and
 * leave the target stream empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "gif/gif_image.h"
#include "gif/gif_writer.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/gif/gif_fixtures.h"
#include "tests/gif/gif_reader.h"

namespace fw {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Find;
using test::SaveToBytes;
using test::Slice;
using test::SolidBitmap;

// The writer's exception messages, compared verbatim with what(), so a change to the writer's
// wording must be repeated here.
const std::string kNoData = "Нет данных для записи в формате GIF";
const std::string kEncodeError = "Ошибка кодировки данных в формат GIF";
const std::string kBadColorCount = "Неверное число цветов; должно быть степенью числа 2";

// Returns the message of the framework Exception the save throws, or a text no message matches.
// The EXPECT_EQ output then shows whether it threw at all.
std::string WriteError(TGIFImage& image, TStream& target) {
    try {
        image.SaveToStream(target);
    } catch (const Exception& e) {
        return e.what();
    }
    return "<no exception>";
}

Bytes Ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Position of the first image descriptor of a frame at the origin.
size_t DescriptorAt(const Bytes& file, size_t from = 13) {
    // The search starts past the header and screen descriptor, at offset 13, looking for separator
    // 0x2C followed by left = top = 0. Any frame at the origin matches, so callers pass a later
    // start to find later frames.
    return Find(file, {0x2C, 0x00, 0x00, 0x00, 0x00}, from);
}

TEST(GifWriter, TwoByTwoBlackAndWhiteImage) {
    TGIFImage image;
    image.AppendFrame(*test::Checker2x2());
    const Bytes file = SaveToBytes(image);
    // 0x80 in the screen descriptor means a global table with a size field of 0, that is 2
    // entries. GIF87a is used because no extension block is needed.
    const Bytes head = {'G',  'I', 'F', '8', '7', 'a', 2, 0, 2, 0, 0x80, 0, 0,  // header and screen
                        0,    0,   0,   255, 255, 255,                          // global table
                        0x2C, 0,   0,   0,   0,   2,   0, 2, 0, 0,              // image descriptor
                        0x02};                                                  // minimum code size
    EXPECT_EQ(Slice(file, 0, head.size()), head);
    const TGIFItem& item = image.FrameAt(0)->Item();
    // Encoded starts with the minimum-code-size byte, so the file is the head without that byte,
    // then the encoding, then the one-byte trailer.
    EXPECT_EQ(file.size(), head.size() - 1 + static_cast<size_t>(item.Encoded->Size()) + 1);
    EXPECT_EQ(file.back(), 0x3B);
    EXPECT_EQ(item.Extent, (TGIFExtent{2, 2}));
    EXPECT_EQ(item.TableBits, 1);
    EXPECT_FALSE(image.FrameAt(0)->OwnTable());
    EXPECT_TRUE(image.FrameAt(0)->Blocks().empty());

    const test::ReadGif read = test::ReadWithGiflib(file);
    ASSERT_EQ(read.frames.size(), 1u);
    // The 2×2 checker read back row by row: black, white on top and white, black below.
    EXPECT_EQ(read.frames[0].colors, (std::vector<TColor>{clBlack, clWhite, clWhite, clBlack}));
    EXPECT_EQ(read.frames[0].delayCs, -1);
    EXPECT_EQ(read.loopCount, -1);
}

TEST(GifWriter, KeyColourInAndOutOfThePalette) {
    struct Case {
        TColor key;
        Bytes control;
    };
    // White is entry 1 of the table, so the transparency flag is set with index 1. Red is absent,
    // so the control extension is still written but with flag and index 0.
    const Case cases[] = {
        {clWhite, {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00}},
        {clRed, {0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        image.AppendFrame(*test::Checker2x2());
        image.FrameAt(0)->SetKeyColor(c.key);
        const Bytes file = SaveToBytes(image);
        EXPECT_EQ(Slice(file, 0, 6), Ascii("GIF89a"));
        // 19 = 13 header bytes + 2 table entries × 3.
        EXPECT_EQ(Slice(file, 19, 8), c.control) << std::hex << c.key;
        EXPECT_EQ(file[27], 0x2C);
        const test::ReadGif read = test::ReadWithGiflib(file);
        ASSERT_EQ(read.frames.size(), 1u);
        EXPECT_EQ(read.frames[0].transparentIndex, c.key == clWhite ? 1 : -1);
    }
}

TEST(GifWriter, DelaysInHundredths) {
    // Milliseconds become hundredths by truncating division: 155 gives 15, 5 gives 0, and 65535
    // gives 6553.
    const std::pair<uint16_t, uint16_t> cases[] = {{100, 10}, {155, 15}, {5, 0}, {65535, 6553}};
    for (auto [ms, cs] : cases) {
        TGIFImage image;
        image.AppendFrame(*test::Checker2x2());
        image.FrameAt(0)->SetDelayMs(ms);
        const Bytes file = SaveToBytes(image);
        const Bytes control = {
            0x21, 0xF9, 0x04, 0x00, static_cast<uint8_t>(cs), static_cast<uint8_t>(cs >> 8),
            0x00, 0x00};
        // The delay sits low byte first at bytes 4 and 5 of the extension. 6553 is 0x1999, so the
        // bytes are 0x99, 0x19.
        EXPECT_EQ(Slice(file, 19, 8), control) << ms;
        EXPECT_EQ(test::ReadWithGiflib(file).frames.at(0).delayCs, cs) << ms;
    }
}

TEST(GifWriter, LoopingExtension) {
    struct Case {
        const char* what;
        int frames;
        bool loop;
        std::function<void(TGIFImage&)> setup;
        int expectedLoopCount;  // -1: no extension
    };
    // A single frame gets no loop extension even with looping on. With no count set, the count
    // defaults to 1. Looping off drops the extension whatever the count.
    const Case cases[] = {
        {"one frame", 1, true, [](TGIFImage& i) { i.SetLoopCount(0); }, -1},
        {"three frames, endless", 3, true, [](TGIFImage& i) { i.SetLoopCount(0); }, 0},
        {"three frames, default count", 3, true, [](TGIFImage&) {}, 1},
        {"three frames, 300 repeats", 3, true, [](TGIFImage& i) { i.SetLoopCount(300); }, 300},
        {"three frames, looping off", 3, false, [](TGIFImage& i) { i.SetLoopCount(0); }, -1},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        for (int i = 0; i < c.frames; ++i) image.AppendFrame(*test::Checker2x2());
        image.SetLoopEnabled(c.loop);
        c.setup(image);
        const Bytes file = SaveToBytes(image);
        const size_t netscape = Find(file, Ascii("NETSCAPE2.0"));
        if (c.expectedLoopCount < 0) {
            EXPECT_EQ(netscape, std::string::npos) << c.what;
        } else {
            Bytes expected = {0x21, 0xFF, 0x0B};
            for (char ch : std::string("NETSCAPE2.0")) expected.push_back(static_cast<uint8_t>(ch));
            const uint16_t count = static_cast<uint16_t>(c.expectedLoopCount);
            for (uint8_t b : {uint8_t{3}, uint8_t{1}, static_cast<uint8_t>(count),
                              static_cast<uint8_t>(count >> 8), uint8_t{0}}) {
                expected.push_back(b);
            }
            // Directly behind the 2-entry global table.
            EXPECT_EQ(Slice(file, 19, 19), expected) << c.what;
        }
        EXPECT_EQ(test::ReadWithGiflib(file).loopCount, c.expectedLoopCount) << c.what;
    }
}

TEST(GifWriter, LaterFramesCarryTheirOwnTableEvenWhenEqual) {
    TGIFImage image;
    auto first = SolidBitmap(4, 4, clRed, PixelDepth::Bits8);
    image.AppendFrame(*first);
    image.AppendFrame(*first);
    image.AppendFrame(*SolidBitmap(4, 4, clBlue, PixelDepth::Bits8));
    const Bytes file = SaveToBytes(image);
    // 0xF7 sets the table flag, colour resolution 7 and size field 7, so 2^(7+1) = 256 entries,
    // which is the 768 bytes skipped below.
    EXPECT_EQ(file[10], 0xF7);
    EXPECT_FALSE(image.FrameAt(0)->OwnTable());
    for (int i = 1; i < 3; ++i) EXPECT_TRUE(image.FrameAt(i)->OwnTable()) << i;

    // Frame 1: its descriptor follows frame 0's data.
    const size_t second = DescriptorAt(
        file, 13 + 768 + 10 + static_cast<size_t>(image.FrameAt(0)->Item().Encoded->Size()));
    ASSERT_NE(second, std::string::npos);
    // 0x87 in the image descriptor is a local table flag with size field 7, so 256 entries. Frame
    // 1 carries it even though it holds the same colours as the global table.
    EXPECT_EQ(file[second + 9], 0x87);
    EXPECT_EQ(Slice(file, second + 10, 768), Slice(file, 13, 768))
        << "the local table equals the global one";

    const test::ReadGif read = test::ReadWithGiflib(file);
    ASSERT_EQ(read.frames.size(), 3u);
    EXPECT_FALSE(read.frames[0].localTable);
    EXPECT_TRUE(read.frames[1].localTable);
    EXPECT_EQ(read.frames[2].colors, std::vector<TColor>(16, clBlue));
}

TEST(GifWriter, ScreenCoversFramesOfDifferentSizes) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(320, 240, clRed, PixelDepth::Bits4));
    image.AppendFrame(*SolidBitmap(200, 300, clLime, PixelDepth::Bits4));
    const Bytes file = SaveToBytes(image);
    // 320 is 0x0140 and 300 is 0x012C. The screen takes the largest width and the largest height,
    // which no single frame has.
    EXPECT_EQ(Slice(file, 6, 4), (Bytes{0x40, 0x01, 0x2C, 0x01}));
    const test::ReadGif read = test::ReadWithGiflib(file);
    EXPECT_EQ(read.screenWidth, 320);
    EXPECT_EQ(read.screenHeight, 300);
    ASSERT_EQ(read.frames.size(), 2u);
    const int sizes[2][2] = {{320, 240}, {200, 300}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.frames[i].left, 0);
        EXPECT_EQ(read.frames[i].top, 0);
        EXPECT_EQ(read.frames[i].width, sizes[i][0]);
        EXPECT_EQ(read.frames[i].height, sizes[i][1]);
    }
    EXPECT_EQ(read.frames[1].colors, std::vector<TColor>(200 * 300, clLime));
}

TEST(GifWriter, TableSizeFollowsTheFrameDepth) {
    struct Case {
        const char* what;
        PixelDepth depth;
        uint8_t screenPacked;
        int tableSize;
    };
    const Case cases[] = {
        {"device depth, reduced to 256 colours", PixelDepth::Device, 0xF7, 256},
        {"8 bits", PixelDepth::Bits8, 0xF7, 256},
        {"4 bits", PixelDepth::Bits4, 0xB3, 16},
        {"1 bit", PixelDepth::Bits1, 0x80, 2},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        auto bitmap =
            test::PaintedBitmap(9, 5, [](int x, int y) { return (x + y) % 2 ? clWhite : clBlack; });
        bitmap->SetPixelDepth(c.depth);
        image.AppendFrame(*bitmap);
        const Bytes file = SaveToBytes(image);
        EXPECT_EQ(file[10], c.screenPacked) << c.what;
        const test::ReadGif read = test::ReadWithGiflib(file);
        EXPECT_EQ(read.globalTableSize, c.tableSize) << c.what;
        ASSERT_EQ(read.frames.size(), 1u);
        EXPECT_EQ(read.frames[0].colors, test::PixelColors(*bitmap)) << c.what;
    }
}

TEST(GifWriter, FileComment) {
    TGIFImage image;
    image.AppendFrame(*test::Checker2x2());
    // The empty remark line is not written, so only "abc" comes back.
    image.Header().Remarks = {"abc", ""};
    Bytes file = SaveToBytes(image);
    EXPECT_EQ(Slice(file, 0, 6), Ascii("GIF89a"));
    EXPECT_EQ(Slice(file, file.size() - 8, 8),
              (Bytes{0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00, 0x3B}));
    EXPECT_EQ(test::ReadWithGiflib(file).comments, std::vector<std::string>{"abc"});

    image.Header().Remarks = {std::string(300, 'x')};
    file = SaveToBytes(image);
    // A 300-character line is written as a single 255-byte sub-block. The expected slice starts at
    // the extension introducer, so the other 45 characters are not in the file.
    Bytes expected = {0x21, 0xFE, 0xFF};
    expected.insert(expected.end(), 255, 'x');
    expected.push_back(0x00);
    expected.push_back(0x3B);
    EXPECT_EQ(Slice(file, file.size() - expected.size(), expected.size()), expected);
}

TEST(GifWriter, FrameBlocksAreWrittenAndEmptyCommentsRemoved) {
    TGIFImage image;
    image.AppendFrame(*test::Checker2x2());
    TGIFFrame& frame = *image.FrameAt(0);
    frame.RemarkLines(true);  // a comment block without lines
    auto text = std::make_unique<TExtension>(ExtensionKind::TextBlock);
    // Fixed[0] is written straight after the label: here the block size 12, followed by the zero
    // fixed bytes and then the text sub-block.
    text->Fixed[0] = 12;
    text->Lines = std::vector<std::string>{"hi"};
    frame.Blocks().push_back(std::move(text));
    frame.Blocks().push_back(std::make_unique<TExtension>(ExtensionKind::NoteBlock));
    // Written as a comment extension. "note" becomes a 4-byte sub-block, the empty line
    // disappears, and the 256-character line is cut to one 255-byte sub-block.
    frame.Blocks().back()->Lines = std::vector<std::string>{"note", "", std::string(256, 'n')};

    const Bytes file = SaveToBytes(image);
    ASSERT_EQ(frame.Blocks().size(), 2u) << "the comment block without lines is gone";
    EXPECT_EQ(Slice(file, 0, 6), Ascii("GIF89a"));
    Bytes expected = {0x21, 0x01, 12,  0,   0, 0,    0,    0, 0,   0,   0,   0,   0,  0,
                      0,    2,    'h', 'i', 0, 0x21, 0xFE, 4, 'n', 'o', 't', 'e', 255};
    expected.insert(expected.end(), 255, 'n');
    expected.push_back(0);
    expected.push_back(0x2C);
    // Both blocks sit right after the 2-entry table and before the descriptor. Frame blocks
    // precede the image, and no control extension is made because the frame has no delay, key or
    // disposal.
    EXPECT_EQ(Slice(file, 19, expected.size()), expected);
    EXPECT_EQ(test::ReadWithGiflib(file).frames.size(), 1u);
}

TEST(GifWriter, ControlBlockKeepsForeignBitsAndCarriesTheDisposal) {
    TGIFImage image;
    image.AppendFrame(*test::Checker2x2());
    TGIFFrame& frame = *image.FrameAt(0);
    auto control = std::make_unique<TExtension>(ExtensionKind::ControlBlock);
    // All bits of the packed byte are set (0xFF). The written byte keeps the user-input and
    // reserved bits of 0xE2, replaces the disposal field with 2, and clears the transparency flag,
    // giving 0xEA.
    control->Fixed = {4, 0xE2 | 0x1C | 0x01, 0, 0, 7,
                      0};  // user input, reserved bits, disposal 7, transparent 7
    frame.Blocks().push_back(std::move(control));
    frame.SetDisposal(2);
    const Bytes file = SaveToBytes(image);
    EXPECT_EQ(Slice(file, 19, 8), (Bytes{0x21, 0xF9, 0x04, 0xE2 | (2 << 2), 0, 0, 7, 0}))
        << "no key colour: flag cleared, index kept";
    EXPECT_EQ(test::ReadWithGiflib(file).frames.at(0).disposal, 2);

    TGIFImage plain;
    plain.AppendFrame(*test::Checker2x2());
    plain.FrameAt(0)->SetDisposal(1);
    // Setting only disposal 1 is enough to produce a control extension, with the packed byte 1 <<
    // 2 = 4.
    EXPECT_EQ(Slice(SaveToBytes(plain), 19, 8), (Bytes{0x21, 0xF9, 0x04, 1 << 2, 0, 0, 0, 0}));
}

TEST(GifWriter, SecondWriteReusesTheEncodingAndShowsNewSettings) {
    TGIFImage image;
    for (TColor c : {clRed, clLime, clBlue}) image.AppendFrame(*SolidBitmap(16, 8, c));
    const Bytes first = SaveToBytes(image);
    // The stream's address is kept so the test can prove the second save reused the same encoding
    // object rather than encoding again.
    const TMemoryStream* encoded = image.FrameAt(1)->Item().Encoded.get();
    // A change to the bitmap no longer reaches the file once the frame is encoded.
    image.FrameAt(1)->FrameBitmap()->SetPixelDepth(PixelDepth::Bits1);
    EXPECT_EQ(SaveToBytes(image), first);
    EXPECT_EQ(image.FrameAt(1)->Item().Encoded.get(), encoded);

    image.FrameAt(1)->SetDelayMs(250);
    // Blue is entry 0 of the solid blue frame's table, hence transparentIndex 0 below. Delay, key
    // and loop changes do reach the file even though the pixels are cached.
    image.FrameAt(2)->SetKeyColor(clBlue);
    image.SetLoopEnabled(true);
    image.SetLoopCount(0);
    const test::ReadGif read = test::ReadWithGiflib(SaveToBytes(image));
    ASSERT_EQ(read.frames.size(), 3u);
    EXPECT_EQ(read.frames[1].delayCs, 25);
    EXPECT_EQ(read.frames[2].transparentIndex, 0);
    EXPECT_EQ(read.loopCount, 0);
    // 16 × 8 = 128 pixels, still lime: the 1-bit depth set after encoding had no effect.
    EXPECT_EQ(read.frames[1].colors, std::vector<TColor>(128, clLime));
}

TEST(GifWriter, ImageWithoutFramesWritesNothing) {
    TGIFImage image;
    TMemoryStream target;
    EXPECT_EQ(WriteError(image, target), kNoData);
    EXPECT_EQ(target.Size(), 0);
}

TEST(GifWriter, FrameWithoutPictureIsRefusedBeforeAnythingIsWritten) {
    TGIFImage image;
    image.AppendFrame(*test::Checker2x2());
    TBitmap empty;
    image.AppendFrame(empty);
    TMemoryStream target;
    EXPECT_EQ(WriteError(image, target), kNoData);
    EXPECT_EQ(target.Size(), 0);
    // The empty bitmap is refused before any byte reaches the target, but frame 0 was encoded
    // first and keeps that encoding.
    EXPECT_TRUE(image.FrameAt(0)->Item().HasEncodedData())
        << "frames encoded before the failure stay encoded";
}

TEST(GifWriter, BadGlobalTableSizeIsRefused) {
    TGIFImage image;
    image.AppendFrame(*test::Checker2x2());
    // The first save fills Header().Colors. A count of 3 is not a power of two and is refused
    // before writing.
    SaveToBytes(image);
    image.Header().Colors.Count = 3;
    TMemoryStream target;
    EXPECT_EQ(WriteError(image, target), kBadColorCount);
    EXPECT_EQ(target.Size(), 0);
}

TEST(GifWriter, StoreDibAcceptsOnlyPalettisedImages) {
    TGIFImage image;
    image.AppendFrame(*test::Checker2x2());
    TGIFFrame& frame = *image.FrameAt(0);

    TMemoryStream deep;
    // Three inputs StoreDib must refuse with the same message: a 24-bit bitmap, a bitmap missing
    // its last 4 bytes, and 20 bytes with no valid bitmap.
    SolidBitmap(4, 4, clRed, PixelDepth::Bits24)->SaveToStream(deep);
    TMemoryStream truncated;
    test::Checker2x2()->SaveToStream(truncated);
    truncated.SetSize(truncated.Size() - 4);
    TMemoryStream tiny;
    tiny.SetSize(20);
    for (TMemoryStream* bmp : {&deep, &truncated, &tiny}) {
        try {
            StoreDib(frame, *bmp);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(std::string(e.what()), kEncodeError);
        }
    }
}

// A target that takes only part of what it is given, as a full disk does.
class ShortStream : public TMemoryStream {
public:
    int64_t Write(const void* buffer, int64_t count) override {
        // Writes over 10 bytes lose their last 10, and the shorter count is returned. The writer
        // must compare the counts and throw EWriteError.
        return TMemoryStream::Write(buffer, count > 10 ? count - 10 : count);
    }
};

TEST(GifWriter, ShortWriteIsAnError) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(8, 8, clRed));
    ShortStream target;
    EXPECT_THROW(image.SaveToStream(target), EWriteError);
}

TEST(GifWriter, FileOnDisk) {
    TGIFImage image;
    image.AppendFrame(*test::Checker2x2());
    const std::string path =
        ::testing::TempDir() + "gif_writer_file_" + std::to_string(getpid()) + ".gif";
    image.SaveToFile(path);
    TMemoryStream written;
    written.LoadFromFile(path);
    // The file matches an in-memory save byte for byte.
    EXPECT_EQ(written.Bytes(), SaveToBytes(image));

    TGIFImage empty;
    EXPECT_THROW(empty.SaveToFile(path), EInvalidGraphicOperation);
    written.LoadFromFile(path);
    // The file is created before the empty image is refused, so it exists with length 0.
    EXPECT_EQ(written.Size(), 0) << "the file made before the failure stays, empty";
    std::remove(path.c_str());
}

TEST(GifWriter, AbortDuringEncodingDropsThePartialDataButKeepsTheFrame) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(8, 8, clRed));
    image.AppendFrame(*SolidBitmap(8, 8, clBlue));
    image.FrameAt(1)->SetDelayMs(300);
    image.FrameAt(1)->SetKeyColor(clBlue);
    int encodedFrames = 0;
    image.OnProgress = [&](TGraphic&, ProgressStage stage, uint8_t, bool, const TRect&,
                           const std::string&) {
        // Throws on the first Running stage after one Ending stage, that is, while frame 1 is
        // encoding.
        if (stage == ProgressStage::Running && encodedFrames == 1) throw EAbort();
        if (stage == ProgressStage::Ending) ++encodedFrames;
    };
    TMemoryStream target;
    EXPECT_THROW(image.SaveToStream(target), EAbort);
    EXPECT_EQ(target.Size(), 0);
    EXPECT_TRUE(image.FrameAt(0)->Item().HasEncodedData());
    const TGIFFrame& aborted = *image.FrameAt(1);
    // Frame 1's partial encoding is dropped, yet its delay and key colour stay, so the next save
    // re-encodes it with the same settings.
    EXPECT_FALSE(aborted.Item().Encoded);
    EXPECT_EQ(aborted.DelayMs(), 300);
    EXPECT_EQ(aborted.KeyColor(), clBlue);

    image.OnProgress = nullptr;
    const test::ReadGif read = test::ReadWithGiflib(SaveToBytes(image));
    ASSERT_EQ(read.frames.size(), 2u);
    EXPECT_EQ(read.frames[1].colors, std::vector<TColor>(64, clBlue));
    EXPECT_EQ(read.frames[1].delayCs, 30);
    // Solid blue has blue as entry 0, hence index 0. 300 ms is stored as 30 hundredths.
    EXPECT_EQ(read.frames[1].transparentIndex, 0);
}

TEST(GifWriter, FailedEncodingIsRetriedAtTheNextWrite) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(8, 8, clRed));
    bool fail = true;
    image.OnProgress = [&](TGraphic&, ProgressStage stage, uint8_t, bool, const TRect&,
                           const std::string&) {
        // Fails every Running stage until fail is cleared. The next save then encodes again from
        // the bitmap, since no partial data was kept.
        if (fail && stage == ProgressStage::Running) throw EInvalidGraphic("disk trouble");
    };
    EXPECT_THROW(SaveToBytes(image), EInvalidGraphic);
    EXPECT_FALSE(image.FrameAt(0)->Item().HasEncodedData())
        << "no partial data is kept as the frame's encoding";
    fail = false;
    EXPECT_EQ(test::ReadWithGiflib(SaveToBytes(image)).frames.at(0).colors,
              std::vector<TColor>(64, clRed));
}

TEST(GifWriter, RecordedAnimationReadsBackExactly) {
    // Frames as the recorder makes them: device depth, a delay and a key colour each, up to 256
    // colours, so the reduction keeps every colour.
    TGIFImage image;
    std::vector<std::shared_ptr<TBitmap>> sources;
    for (int f = 0; f < 5; ++f) {
        sources.push_back(test::PaintedBitmap(37, 23, [f](int x, int y) {
            // Masking with 0xF0 leaves 16 levels per channel. Blue is fixed per frame, so each
            // frame stays within 256 colours.
            return RGB(static_cast<uint8_t>((x * 7 + f * 40) & 0xF0),
                       static_cast<uint8_t>((y * 11) & 0xF0), static_cast<uint8_t>(f * 50));
        }));
        image.AppendFrame(*sources.back());
        image.FrameAt(f)->SetDelayMs(static_cast<uint16_t>(40 * (f + 1)));
        // The key is pixel (3, 2), which is entry 2 × 37 + 3 = 77 of the row-major indexes checked
        // below.
        image.FrameAt(f)->SetKeyColor(sources.back()->GetPixel(3, 2));
    }
    image.SetLoopEnabled(true);
    image.SetLoopCount(0);
    const test::ReadGif read = test::ReadWithGiflib(SaveToBytes(image));
    EXPECT_EQ(read.loopCount, 0);
    ASSERT_EQ(read.frames.size(), 5u);
    for (int f = 0; f < 5; ++f) {
        const test::ReadFrame& frame = read.frames[static_cast<size_t>(f)];
        EXPECT_EQ(frame.delayCs, 4 * (f + 1));
        // Frame 0 uses the global table and every later frame its own, as in the equal-table test
        // above.
        EXPECT_EQ(frame.localTable, f > 0);
        EXPECT_EQ(frame.colors, test::PixelColors(*sources[static_cast<size_t>(f)])) << f;
        const size_t keyPixel = 2 * 37 + 3;
        // The transparent index must be the index giflib reads at the key pixel, so the key names
        // the right table entry.
        EXPECT_EQ(frame.transparentIndex, frame.indexes[keyPixel]) << f;
    }
}

}  // namespace
}  // namespace fw
