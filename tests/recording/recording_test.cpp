// The recording the window and the converter share: frames made from captured pictures with the
// settings of their tick, and GIF files finished as the depth item asks, read back with giflib.
#include "recording/recording.h"

#include "avi/avi_writer.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "platform/streams.h"
#include "tests/gif/gif_fixtures.h"
#include "tests/gif/gif_reader.h"

#include <gtest/gtest.h>

namespace fw::test {
namespace {

int IndexOf(std::span<const DepthItem> items, std::string_view key) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].key == key) return static_cast<int>(i);
    ADD_FAILURE() << "no item " << key;
    return -1;
}

// Two pictures: a red square moving over white.
std::shared_ptr<TBitmap> Picture(int step) {
    return PaintedBitmap(16, 12, [step](int x, int y) {
        return x >= 2 + step * 4 && x < 6 + step * 4 && y >= 2 && y < 6 ? clRed : clWhite;
    });
}

TEST(RecordingTest, FramesTakeTheSettingsOfTheirTick) {
    struct Case {
        const char* key;
        bool video;
        std::optional<PixelDepth> depth;  // none: as captured
    } cases[] = {
        {"8", false, PixelDepth::Bits8},  {"bw", false, PixelDepth::Bits1},
        {"gray", false, std::nullopt},    {"adaptive", false, PixelDepth::Device},
        {"24", true, PixelDepth::Bits24}, {"4", true, PixelDepth::Bits4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TGIFImage frames;
        TAviWriter writer;
        const auto depths = DepthItems(c.video);
        Recording recording(frames, depths, c.video ? &writer : nullptr);
        // The frame keeps the low 16 bits of the delay.
        const FrameSettings settings{
            .delayMs = 70000, .keyColor = clRed, .depthIndex = IndexOf(depths, c.key)};
        recording.Append(*Picture(0), settings);
        recording.Append(*Picture(1), settings);

        ASSERT_EQ(frames.FrameCount(), 2);
        const TGIFFrame& frame = *frames.FrameAt(1);
        EXPECT_EQ(frame.DelayMs(), 70000 & 0xFFFF);
        EXPECT_EQ(frame.FrameBitmap()->GetPixelDepth(), c.depth.value_or(PixelDepth::Device));
        // A video has no transparent colour; it holds each frame packed, as the file will.
        EXPECT_EQ(frame.KeyColor(), c.video ? clNone : clRed);
        EXPECT_TRUE(writer.Bitmaps().empty());
        EXPECT_EQ(writer.PackedFrameCount(), c.video ? 2u : 0u);
        // The frame before the newest is kept deflated at its depth.
        EXPECT_TRUE(frames.FrameAt(0)->BitmapPacked());
        EXPECT_FALSE(frame.BitmapPacked());
        EXPECT_EQ(frames.FrameAt(0)->FrameBitmap()->GetPixelDepth(),
                  c.depth.value_or(PixelDepth::Device));
    }
}

// The converter's video keeps no GIF frames: each picture goes to the writer as the file will hold
// it, at the size of the first.
TEST(RecordingTest, AVideoAloneIsGivenToTheWriterFrameByFrame) {
    TAviWriter writer;
    Recording recording(writer, AviDepthItems());
    recording.Append(*Picture(0), {.depthIndex = IndexOf(AviDepthItems(), "8")});
    recording.Append(*SolidBitmap(40, 30, clBlue), {.depthIndex = IndexOf(AviDepthItems(), "8")});
    EXPECT_EQ(writer.PackedFrameCount(), 2u);
    EXPECT_TRUE(writer.Bitmaps().empty());
    EXPECT_EQ(writer.Width, 16);
    EXPECT_EQ(writer.Height, 12);
}

TEST(RecordingTest, AGifIsFinishedAsItsDepthItemAsks) {
    struct Case {
        const char* key;
        bool loop;
    } cases[] = {
        {"8", true}, {"8", false}, {"gray", true}, {"adaptive", true}, {"adaptive", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.loop ? " looping" : " once"));
        TGIFImage frames;
        Recording recording(frames, GifDepthItems());
        const int index = IndexOf(GifDepthItems(), c.key);
        // The picture does not move between the last two frames.
        for (const int step : {0, 1, 1})
            recording.Append(*Picture(step), {.delayMs = 100, .depthIndex = index});
        const GifFinish how = GifFinishFor(GifDepthItems(), index, c.loop);
        TMemoryStream out;
        recording.FinishGif(how, out);

        const ReadGif gif = ReadWithGiflib(out.Bytes());
        ASSERT_TRUE(gif.decoded);
        EXPECT_EQ(gif.loopCount, c.loop ? 0 : -1);
        // Either way the file shows the two pictures for as long as they were recorded.
        const auto shown = ComposeTimeline(gif);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].delayCs, 10);
        EXPECT_EQ(shown[1].delayCs, 20);
        const uint32_t red = shown[1].picture[3 * 16 + 7];
        const bool gray =
            (red & 0xFF) == ((red >> 8) & 0xFF) && (red & 0xFF) == ((red >> 16) & 0xFF);
        EXPECT_EQ(gray, how.grayscale) << std::hex << red;
        // Adaptive: only what changed is stored (the still frame joins the one before); otherwise
        // every frame is whole.
        if (how.adaptive) {
            ASSERT_EQ(gif.frames.size(), 2u);
            EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, 8 * 4);
        } else {
            ASSERT_EQ(gif.frames.size(), 3u);
            for (const ReadFrame& frame : gif.frames)
                EXPECT_EQ(frame.width * frame.height, 16 * 12);
        }
    }
}

// Each page's table row must be one its fields can show: the items it starts on lie in its list and
// the source's starting size lies within the size fields' range.
TEST(RecordingTest, EveryPageStartsWithinItsOwnRanges) {
    for (const PageKind kind : {PageKind::AviToGif, PageKind::SwfToGif, PageKind::SwfToAvi}) {
        const PageSettings& page = SettingsOf(kind);
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(page.kind, kind);
        EXPECT_EQ(page.depths.data(), DepthItems(page.aviOutput).data());
        EXPECT_NE(ItemAt(page.depths, page.depthIndex), nullptr);
        EXPECT_NE(ItemAt(page.depths, page.converterDepthIndex), nullptr);
        EXPECT_GE(page.delayMs, kMinDelayMs);
        EXPECT_LE(page.delayMs, kMaxDelayMs);
        EXPECT_LE(page.minSide, page.stage.width);
        EXPECT_LE(page.stage.width, page.maxSize.width);
        EXPECT_LE(page.minSide, page.stage.height);
        EXPECT_LE(page.stage.height, page.maxSize.height);
    }
}

}  // namespace
}  // namespace fw::test
