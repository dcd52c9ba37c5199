/*
 * Exercises the in-memory GIF model. It covers how appending frames sets the revision, active
 * frame and logical screen, and when OnChange fires. It also covers how copies share the header
 * and per-frame items by reference count, how frames decode their encoded data on demand, and how
 * colour tables map colours to indices. Several tests call SaveToBytes first so that frames carry
 * colour tables and encoded data for later assertions. Table-driven cases stream their label on
 * failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif/color_tables.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/gif/gif_fixtures.h"
#include "tests/gif/gif_reader.h"

namespace fw {
namespace {

using test::SolidBitmap;

// Expected exception texts are compared verbatim with what(), so these must match the library's
// messages exactly.
const std::string kCannotResize = "Невозможно изменить размер изображения GIF";
const std::string kBadColorCount = "Неверное число цветов; должно быть степенью числа 2";

// Returns what() of an E thrown by action; exceptions of other types propagate. A normal return
// gives "<no exception>", so a comparison against an expected message fails with a readable value.
template <class E, class F>
std::string MessageOf(F&& action) {
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception>";
}

// Writes the red, green and blue of each colour into the entry at Count and then increments Count,
// so the colours land in list order.
RgbTable TableOf(std::initializer_list<TColor> colors) {
    RgbTable table;
    for (TColor c : colors) {
        table.Entries[table.Count][0] = GetRValue(c);
        table.Entries[table.Count][1] = GetGValue(c);
        table.Entries[table.Count][2] = GetBValue(c);
        ++table.Count;
    }
    return table;
}

// Transparent() reports a setting that starts true, while HasTransparency() is false because no
// frame supplies a key colour. LoopCount is 1 even with looping off, and the header starts with
// one reference, held by this image.
TEST(GifImageModel, NewImageIsEmptyWithDefaults) {
    TGIFImage image;
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.FrameCount(), 0);
    EXPECT_EQ(image.ActiveFrame(), -1);
    EXPECT_EQ(image.ScreenWidth(), 0);
    EXPECT_EQ(image.ScreenHeight(), 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_FALSE(image.LoopEnabled());
    EXPECT_EQ(image.LoopCount(), 1);
    EXPECT_EQ(image.Revision(), GifRevision::RevisionNone);
    EXPECT_EQ(image.BackdropColor(), clNone);
    EXPECT_TRUE(image.Transparent());
    EXPECT_FALSE(image.HasTransparency());
    EXPECT_EQ(image.PaletteHandle(), nullptr);
    EXPECT_EQ(image.Header().RefCount(), 1);
}

// The screen keeps the largest width and height seen so far: 320x240 followed by 200x300 gives
// 320x300. Width and Height follow the active frame, which is the last one appended. A second
// frame raises the revision from 87a to 89a.
TEST(GifImageModel, AppendedFramesSetRevisionActiveFrameAndScreen) {
    TGIFImage image;
    EXPECT_EQ(image.AppendFrame(*SolidBitmap(320, 240, clRed)), 0);
    EXPECT_EQ(image.Revision(), GifRevision::Revision87a);
    EXPECT_EQ(image.ScreenWidth(), 320);
    EXPECT_EQ(image.ScreenHeight(), 240);
    EXPECT_FALSE(image.IsEmpty());

    EXPECT_EQ(image.AppendFrame(*SolidBitmap(200, 300, clBlue)), 1);
    EXPECT_EQ(image.ActiveFrame(), 1);
    EXPECT_EQ(image.Revision(), GifRevision::Revision89a);
    EXPECT_EQ(image.ScreenWidth(), 320);
    EXPECT_EQ(image.ScreenHeight(), 300);
    EXPECT_EQ(image.Width(), 200);
    EXPECT_EQ(image.Height(), 300);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(image.FrameAt(i)->Origin(), (TPoint{0, 0}));
        EXPECT_EQ(image.FrameAt(i)->KeyColor(), clNone);
        EXPECT_EQ(image.FrameAt(i)->DelayMs(), 0);
    }
    EXPECT_EQ(image.FrameAt(0)->FrameWidth(), 320);
}

// AppendFrame stores its own bitmap, so repainting the caller's staging bitmap afterwards leaves
// the frame lime.
TEST(GifImageModel, AppendedBitmapIsACopyThatSharesPixelsUntilWritten) {
    TGIFImage image;
    TBitmap staging(4, 4);
    staging.FillRect(Rect(0, 0, 4, 4), clLime);
    image.AppendFrame(staging);
    TBitmap* frameBitmap = image.FrameAt(0)->FrameBitmap();
    EXPECT_NE(frameBitmap, &staging);
    staging.FillRect(Rect(0, 0, 4, 4), clRed);  // the recorder reuses its staging bitmap
    EXPECT_EQ(frameBitmap->GetPixel(1, 1), clLime);
}

// An empty bitmap still adds a frame, but that frame has no cached bitmap and no encoded data. The
// image therefore still counts as empty and the screen stays at zero width.
TEST(GifImageModel, EmptyBitmapAddsAFrameWithoutPicture) {
    TGIFImage image;
    TBitmap empty;
    EXPECT_EQ(image.AppendFrame(empty), 0);
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.FrameAt(0)->CachedBitmap(), nullptr);
    EXPECT_FALSE(image.FrameAt(0)->Item().Encoded);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.FrameAt(0)->FrameWidth(), 0);
    EXPECT_EQ(image.ScreenWidth(), 0);
}

// Appending a frame fires no OnChange. Each setter fires once when the new value differs and not
// at all when it equals the current one, including the defaults (loop count 1, delay 0, no key
// colour). Clear notifies once here because there is a frame to drop.
TEST(GifImageModel, ChangeNotificationsOnlyWhenAValueChanges) {
    TGIFImage image;
    int changes = 0;
    image.OnChange = [&](TGraphic&) { ++changes; };
    image.AppendFrame(*SolidBitmap(2, 2, clRed));
    EXPECT_EQ(changes, 0);
    TGIFFrame& frame = *image.FrameAt(0);

    struct Step {
        const char* what;
        std::function<void()> action;
        int expectedChanges;
    };
    const std::vector<Step> steps = {
        {"loop on", [&] { image.SetLoopEnabled(true); }, 1},
        {"loop on again", [&] { image.SetLoopEnabled(true); }, 0},
        {"loop count 1 (default)", [&] { image.SetLoopCount(1); }, 0},
        {"loop count 5", [&] { image.SetLoopCount(5); }, 1},
        {"delay 0 on a fresh frame", [&] { frame.SetDelayMs(0); }, 0},
        {"delay 100", [&] { frame.SetDelayMs(100); }, 1},
        {"delay 100 again", [&] { frame.SetDelayMs(100); }, 0},
        {"key colour clNone (unchanged)", [&] { frame.SetKeyColor(clNone); }, 0},
        {"key colour red", [&] { frame.SetKeyColor(clRed); }, 1},
        {"clear", [&] { image.Clear(); }, 1},
    };
    for (const Step& step : steps) {
        // The counter is reset before each step, so expectedChanges counts only that step's
        // notifications.
        changes = 0;
        step.action();
        EXPECT_EQ(changes, step.expectedChanges) << step.what;
    }
}

// Counts above the limit are clamped to 30000, and 0 is kept as given.
TEST(GifImageModel, LoopCountIsLimited) {
    TGIFImage image;
    image.SetLoopCount(40000);
    EXPECT_EQ(image.LoopCount(), 30000);
    image.SetLoopCount(0);
    EXPECT_EQ(image.LoopCount(), 0);
}

// With one frame the revision stays 87a unless a nonzero delay or a key colour is set; setting the
// default values does not raise it. Each case builds a fresh image so that earlier changes cannot
// carry over.
TEST(GifImageModel, RevisionRisesWithDelayAndKeyColourOnly) {
    struct Case {
        const char* what;
        std::function<void(TGIFFrame&)> change;
        GifRevision expected;
    };
    const std::vector<Case> cases = {
        {"delay 0", [](TGIFFrame& f) { f.SetDelayMs(0); }, GifRevision::Revision87a},
        {"delay 100", [](TGIFFrame& f) { f.SetDelayMs(100); }, GifRevision::Revision89a},
        {"key colour clNone", [](TGIFFrame& f) { f.SetKeyColor(clNone); },
         GifRevision::Revision87a},
        {"key colour white", [](TGIFFrame& f) { f.SetKeyColor(clWhite); },
         GifRevision::Revision89a},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        image.AppendFrame(*SolidBitmap(2, 2, clRed));
        c.change(*image.FrameAt(0));
        EXPECT_EQ(image.Revision(), c.expected) << c.what;
    }
}

// Besides dropping the frames and resetting the loop settings, Clear replaces the header object,
// so the old header's address no longer matches.
TEST(GifImageModel, ClearStartsAFreshImage) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(8, 8, clRed));
    image.AppendFrame(*SolidBitmap(8, 8, clRed));
    image.SetLoopEnabled(true);
    image.SetLoopCount(0);
    TGIFData* oldHeader = &image.Header();
    image.Clear();
    EXPECT_EQ(image.FrameCount(), 0);
    EXPECT_EQ(image.ActiveFrame(), -1);
    EXPECT_FALSE(image.LoopEnabled());
    EXPECT_EQ(image.LoopCount(), 1);
    EXPECT_EQ(image.Revision(), GifRevision::RevisionNone);
    EXPECT_EQ(image.ScreenWidth(), 0);
    EXPECT_NE(&image.Header(), oldHeader);
}

TEST(GifImageModel, FindColorIndex) {
    // Entry 2 holds the value that SystemColorValue(15) resolves to, and clBtnFace is expected to
    // match it. Red appears twice, at entries 1 and 3.
    const RgbTable table = TableOf({clBlack, clRed, SystemColorValue(15), clRed});
    struct Case {
        TColor color;
        int32_t expected;
    };
    const Case cases[] = {
        {clRed, 1},      // first of two equal entries
        {clNone, -1},    // no colour
        {clBtnFace, 2},  // a system colour matches its resolved value
        {clLime, -1},    // absent
        {clBlack, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindColorIndex(table, c.color), c.expected) << std::hex << c.color;
    // With Count cut to 1, red at entries 1 and 3 lies outside the searched range, so the lookup
    // fails.
    RgbTable shorter = table;
    shorter.Count = 1;
    EXPECT_EQ(FindColorIndex(shorter, clRed), -1) << "entries beyond Count are never read";
    EXPECT_EQ(EntryColor(table, 1), clRed);
}

// Power-of-two counts from 2 to 256 give their bit width. 0x10000 + 8 is expected to give 3, the
// same as 8. Zero, one, non-powers of two and 512 all raise the colour-count message.
TEST(GifImageModel, BitsForCount) {
    const std::pair<int32_t, uint8_t> good[] = {
        {2, 1}, {4, 2}, {16, 4}, {256, 8}, {0x10000 + 8, 3}};
    for (auto [count, bits] : good) EXPECT_EQ(BitsForCount(count), bits) << count;
    for (int32_t bad : {0, 1, 3, 255, 512}) {
        EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { BitsForCount(bad); }), kBadColorCount)
            << bad;
    }
}

// A GIF image's size comes from its frames, so both setters raise. FrameAt rejects index
// FrameCount and index -1 with EListError.
TEST(GifImageModel, SizeCannotBeSetAndFramesOutsideTheListAreRefused) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(4, 4, clRed));
    EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { image.SetWidth(10); }), kCannotResize);
    EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { image.SetHeight(10); }), kCannotResize);
    EXPECT_THROW(image.FrameAt(image.FrameCount()), EListError);
    EXPECT_THROW(image.FrameAt(-1), EListError);
}

TEST(GifImageModel, CopyOfAnImageSharesHeaderAndItems) {
    TGIFImage source;
    source.AppendFrame(*SolidBitmap(6, 4, clRed));
    source.AppendFrame(*SolidBitmap(5, 7, clBlue));
    source.FrameAt(0)->SetDelayMs(120);
    source.FrameAt(1)->SetKeyColor(clBlue);
    source.FrameAt(1)->SetDisposal(2);
    source.SetLoopEnabled(true);
    source.SetLoopCount(3);
    // The source is encoded before copying so that its frames have tables and encoded items for
    // the copy to share.
    test::SaveToBytes(source);  // encodes: frame 0 gives the global table, frame 1 has its own

    TGIFImage copy;
    int changes = 0;
    copy.OnChange = [&](TGraphic&) { ++changes; };
    // CopyFrom shares the header and each frame's item by reference rather than duplicating them.
    // The header RefCount therefore becomes 2, and only one notification fires. The screen of 6x7
    // is the maximum of 6x4 and 5x7.
    copy.CopyFrom(&source);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(copy.SharesDataWith(source));
    EXPECT_TRUE(source.SharesDataWith(copy));
    EXPECT_EQ(source.Header().RefCount(), 2);
    ASSERT_EQ(copy.FrameCount(), 2);
    EXPECT_EQ(copy.ActiveFrame(), 1);
    EXPECT_EQ(copy.ScreenWidth(), 6);
    EXPECT_EQ(copy.ScreenHeight(), 7);
    EXPECT_EQ(copy.Revision(), GifRevision::Revision89a);
    EXPECT_TRUE(copy.LoopEnabled());
    EXPECT_EQ(copy.LoopCount(), 3);
    for (int i = 0; i < 2; ++i) {
        const TGIFFrame& a = *source.FrameAt(i);
        const TGIFFrame& b = *copy.FrameAt(i);
        EXPECT_TRUE(b.SharesItemWith(a));
        EXPECT_EQ(b.OwnTable(), a.OwnTable());
        EXPECT_EQ(b.DelayMs(), a.DelayMs());
        EXPECT_EQ(b.KeyColor(), a.KeyColor());
        EXPECT_EQ(b.Disposal(), a.Disposal());
        EXPECT_EQ(&b.Host(), &copy);
        ASSERT_TRUE(b.CachedBitmap());
        // Each frame of the copy has its own bitmap object, but that bitmap shares pixel storage
        // with the source frame's bitmap.
        EXPECT_NE(b.CachedBitmap().get(), a.CachedBitmap().get());
        EXPECT_TRUE(b.CachedBitmap()->SharesPixelsWith(*a.CachedBitmap()));
    }
    // Frame 0 uses the global table and frame 1 has its own, as in the source, so both images
    // encode to identical bytes.
    EXPECT_FALSE(copy.FrameAt(0)->OwnTable());
    EXPECT_TRUE(copy.FrameAt(1)->OwnTable());
    EXPECT_EQ(test::SaveToBytes(copy), test::SaveToBytes(source));

    // Clearing the copy releases its references, bringing the header and item counts back to 1
    // while the source keeps its encoded data.
    copy.Clear();  // the preview window clears its copy when it closes
    EXPECT_EQ(source.Header().RefCount(), 1);
    EXPECT_EQ(source.FrameAt(0)->Item().RefCount(), 1);
    EXPECT_TRUE(source.FrameAt(0)->Item().HasEncodedData());
    EXPECT_FALSE(copy.SharesDataWith(source));

    // A plain bitmap has no GIF data, so SharesDataWith is false.
    TBitmap bitmap;
    EXPECT_FALSE(source.SharesDataWith(bitmap));
}

TEST(GifImageModel, CopyingAnImageOntoItselfChangesNothing) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(3, 3, clRed));
    int changes = 0;
    image.OnChange = [&](TGraphic&) { ++changes; };
    // Copying an image onto itself is detected and leaves the frames and listeners untouched.
    image.CopyFrom(&image);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(image.FrameCount(), 1);
}

TEST(GifImageModel, ImageFromASingleFrame) {
    TGIFImage source;
    source.AppendFrame(*SolidBitmap(4, 4, clRed));
    source.AppendFrame(*SolidBitmap(3, 5, clGreen));
    source.FrameAt(1)->SetDelayMs(50);
    test::SaveToBytes(source);

    // Copying a frame from another image builds a one-frame image with its own header. Looping is
    // reset and the revision is 87a. The frame gets its own table because the source's global
    // table belongs to the other header, yet it still shares the source frame's item.
    TGIFImage single;
    single.SetLoopEnabled(true);
    single.CopyFrom(source.FrameAt(1));
    ASSERT_EQ(single.FrameCount(), 1);
    EXPECT_FALSE(single.LoopEnabled());
    EXPECT_FALSE(single.SharesDataWith(source));
    EXPECT_EQ(single.Header().Colors.Count, source.Header().Colors.Count);
    EXPECT_EQ(single.ActiveFrame(), 0);
    EXPECT_EQ(single.Revision(), GifRevision::Revision87a);
    EXPECT_TRUE(single.FrameAt(0)->OwnTable())
        << "another image's global table is not this image's";
    EXPECT_TRUE(single.FrameAt(0)->SharesItemWith(*source.FrameAt(1)));
    EXPECT_EQ(single.FrameAt(0)->DelayMs(), 50);
    const test::ReadGif read = test::ReadWithGiflib(test::SaveToBytes(single));
    ASSERT_EQ(read.frames.size(), 1u);
    // Fifteen pixels are the 3x5 green frame as read back by giflib from the saved bytes.
    EXPECT_EQ(read.frames[0].colors, std::vector<TColor>(15, clGreen));
}

TEST(GifImageModel, ImageFromOneOfItsOwnFrames) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(4, 4, clRed));
    image.AppendFrame(*SolidBitmap(3, 5, clGreen));
    image.FrameAt(1)->SetDelayMs(70);
    // The frame passed in belongs to the image being replaced, yet the result keeps its delay, its
    // pixels and its 3-pixel screen width.
    image.CopyFrom(image.FrameAt(1));
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.FrameAt(0)->DelayMs(), 70);
    EXPECT_EQ(image.FrameAt(0)->FrameBitmap()->GetPixel(2, 4), clGreen);
    EXPECT_EQ(image.ScreenWidth(), 3);
}

TEST(GifImageModel, ImageFromABitmapAndToABitmap) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(2, 2, clRed));
    image.AppendFrame(*SolidBitmap(2, 2, clRed));
    // Copying from a bitmap replaces every frame with a single 87a frame sized like the bitmap.
    image.CopyFrom(SolidBitmap(5, 6, clYellow).get());
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.Revision(), GifRevision::Revision87a);
    EXPECT_EQ(image.ScreenWidth(), 5);

    // Copying the image into a bitmap carries the frame's key colour over as the bitmap's
    // transparent colour.
    image.FrameAt(0)->SetKeyColor(clYellow);
    TBitmap out;
    out.CopyFrom(&image);
    EXPECT_EQ(out.Width(), 5);
    EXPECT_EQ(out.Height(), 6);
    EXPECT_EQ(out.GetPixel(4, 5), clYellow);
    EXPECT_TRUE(out.Transparent());
    EXPECT_EQ(out.TransparentColor(), clYellow);

    TGIFImage empty;
    // An empty image empties the target bitmap, and CopyFrom(nullptr) clears the image itself.
    out.CopyFrom(&empty);
    EXPECT_TRUE(out.IsEmpty());

    image.CopyFrom(nullptr);
    EXPECT_EQ(image.FrameCount(), 0);
}

// Each direction of copying between GIF types and a bare TExtension raises EConvertError.
TEST(GifImageModel, UnsupportedCopiesRaiseTheAssignmentError) {
    TGIFImage image;
    TExtension extension;
    EXPECT_THROW(image.CopyFrom(&extension), EConvertError);
    image.AppendFrame(*SolidBitmap(2, 2, clRed));
    EXPECT_THROW(image.FrameAt(0)->CopyFrom(&extension), EConvertError);
    EXPECT_THROW(image.FrameAt(0)->CopyTo(extension), EConvertError);
    EXPECT_THROW(image.CopyTo(extension), EConvertError);
    EXPECT_THROW(extension.CopyFrom(&image), EConvertError);
}

TEST(GifFrameModel, CopyFromNullOrAnEmptyImageResetsTheFrame) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(4, 4, clRed));
    TGIFFrame& frame = *image.FrameAt(0);
    frame.SetDelayMs(100);
    frame.SetKeyColor(clRed);
    frame.SetOrigin(TPoint{3, 2});
    test::SaveToBytes(image);
    const TSharedRef<TGIFItem> before(&frame.Item());  // keeps the old record alive to compare

    TGIFImage emptyImage;
    // Both a null source and an empty image reset the frame to a fresh item with no data, zero
    // delay, no key colour, origin (0,0) and a zero screen.
    for (const TPersistent* source :
         {static_cast<const TPersistent*>(nullptr), static_cast<const TPersistent*>(&emptyImage)}) {
        frame.CopyFrom(source);
        EXPECT_EQ(frame.CachedBitmap(), nullptr);
        EXPECT_NE(&frame.Item(), before.Get());
        EXPECT_FALSE(frame.Item().Encoded);
        EXPECT_EQ(frame.DelayMs(), 0);
        EXPECT_EQ(frame.KeyColor(), clNone);
        EXPECT_EQ(frame.Origin(), (TPoint{0, 0}));
        EXPECT_EQ(image.ScreenWidth(), 0);
        // The origin is moved again so that the second pass shows the reset happening once more.
        frame.SetOrigin(TPoint{1, 1});
    }
}

// A bitmap marked transparent gives its transparent colour to the frame as the key colour. Turning
// transparency off on the image makes HasTransparency false.
TEST(GifFrameModel, TransparentBitmapGivesTheKeyColour) {
    TGIFImage image;
    auto bitmap = SolidBitmap(3, 3, clAqua);
    bitmap->SetTransparentColor(clAqua);
    bitmap->SetTransparent(true);
    image.AppendFrame(*bitmap);
    EXPECT_EQ(image.FrameAt(0)->KeyColor(), clAqua);
    EXPECT_TRUE(image.HasTransparency());
    image.SetTransparent(false);
    EXPECT_FALSE(image.HasTransparency());
}

// A graphic that cannot copy itself into a bitmap and draws only its left half.
class LeftHalfGraphic : public TGraphic {
public:
    bool IsEmpty() const override { return false; }
    int32_t Width() const override { return 4; }
    int32_t Height() const override { return 2; }
    void SetWidth(int32_t) override {}
    void SetHeight(int32_t) override {}
    void Draw(TCanvas& canvas, const TRect& rect) const override {
        canvas.Target().FillRect(Rect(rect.Left, rect.Top, rect.Left + 2, rect.Bottom), clNavy);
    }
    void SaveToStream(TStream&) const override {}
    // Refusing the copy makes AppendFrame fall back to drawing the graphic.
    void CopyTo(TPersistent&) const override { throw EInvalidGraphic("no copy"); }
};

// When the copy fails, the frame draws the graphic onto a fuchsia bitmap of the graphic's size.
// The undrawn right half stays fuchsia.
TEST(GifFrameModel, GraphicThatCannotBeCopiedIsDrawnOnFuchsia) {
    TGIFImage image;
    LeftHalfGraphic graphic;
    graphic.SetTransparent(true);
    image.AppendFrame(graphic);
    const TBitmap& bitmap = *image.FrameAt(0)->FrameBitmap();
    ASSERT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.GetPixel(0, 0), clNavy);
    EXPECT_EQ(bitmap.GetPixel(3, 1), clFuchsia);
    EXPECT_EQ(image.FrameAt(0)->KeyColor(), clFuchsia)
        << "a transparent graphic keys out the background";
}

// Frame-to-frame copying shares the item and takes the timing, key, disposal, origin and comment
// lines, but not other extension blocks.
TEST(GifFrameModel, FrameToFrameCopyTakesItemSettingsAndCommentOnly) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(4, 4, clRed));
    image.AppendFrame(*SolidBitmap(2, 2, clBlue));
    TGIFFrame& source = *image.FrameAt(0);
    source.SetDelayMs(30);
    source.SetKeyColor(clRed);
    source.SetDisposal(3);
    source.SetOrigin(TPoint{1, 2});
    source.RemarkLines(true)->push_back("hello");
    auto app = std::make_unique<TExtension>(ExtensionKind::AppBlock);
    source.Blocks().push_back(std::move(app));
    test::SaveToBytes(image);  // gives the source a control block too

    TGIFFrame& target = *image.FrameAt(1);
    target.CopyFrom(&source);
    EXPECT_TRUE(target.SharesItemWith(source));
    EXPECT_EQ(source.Item().RefCount(), 2);
    EXPECT_EQ(target.OwnTable(), source.OwnTable()) << "same host: the global table is the same";
    EXPECT_EQ(target.DelayMs(), 30);
    EXPECT_EQ(target.KeyColor(), clRed);
    EXPECT_EQ(target.Disposal(), 3);
    EXPECT_EQ(target.Origin(), (TPoint{1, 2}));
    ASSERT_NE(target.RemarkLines(), nullptr);
    EXPECT_EQ(*target.RemarkLines(), std::vector<std::string>{"hello"});
    ASSERT_EQ(target.Blocks().size(), 1u) << "only the comment block is copied";
    // The target now sits at origin (1,2) with a 4x4 picture, so the screen grows to 5x6.
    EXPECT_EQ(image.ScreenWidth(), 5);
    EXPECT_EQ(image.ScreenHeight(), 6);

    // Copying a frame onto itself leaves the item's reference count at 2.
    target.CopyFrom(&target);
    EXPECT_EQ(source.Item().RefCount(), 2);
}

TEST(GifFrameModel, RemarkLinesAreMadeOnlyOnRequest) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(2, 2, clRed));
    TGIFFrame& frame = *image.FrameAt(0);
    // RemarkLines(false) only looks for existing lines and never adds a block.
    EXPECT_EQ(frame.RemarkLines(false), nullptr);
    EXPECT_TRUE(frame.Blocks().empty());
    // RemarkLines(true) adds one NoteBlock with empty lines, and later calls return that same
    // vector.
    std::vector<std::string>* lines = frame.RemarkLines(true);
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->empty());
    ASSERT_EQ(frame.Blocks().size(), 1u);
    EXPECT_EQ(frame.Blocks()[0]->Kind, ExtensionKind::NoteBlock);
    EXPECT_EQ(frame.RemarkLines(true), lines);

    // With the block's Lines reset, the block remains but RemarkLines(false) finds no lines.
    frame.Blocks()[0]->Lines.reset();
    EXPECT_EQ(frame.RemarkLines(false), nullptr);
}

TEST(GifFrameModel, ExtensionCopyKeepsOwnLinesWhenTheSourceHasNone) {
    TExtension source(ExtensionKind::AppBlock);
    source.Fixed[0] = 11;
    TExtension target(ExtensionKind::NoteBlock);
    target.Lines = std::vector<std::string>{"kept"};
    // Kind and fixed fields are always copied, but the target's lines are replaced only when the
    // source has lines.
    target.CopyFrom(&source);
    EXPECT_EQ(target.Kind, ExtensionKind::AppBlock);
    EXPECT_EQ(target.Fixed[0], 11);
    EXPECT_EQ(*target.Lines, std::vector<std::string>{"kept"});
    source.Lines = std::vector<std::string>{"a", "b"};
    target.CopyFrom(&source);
    EXPECT_EQ(*target.Lines, (std::vector<std::string>{"a", "b"}));
}

TEST(GifFrameModel, EncodedFrameDecodesItsBitmapOnDemand) {
    struct Case {
        const char* what;
        PixelDepth depth;
        PixelDepth decodedDepth;
    };
    const Case cases[] = {
        {"black and white", PixelDepth::Bits1, PixelDepth::Bits1},
        {"16 colours", PixelDepth::Bits4, PixelDepth::Device},
        {"256 colours", PixelDepth::Bits8, PixelDepth::Device},
        {"device", PixelDepth::Device, PixelDepth::Device},
    };
    // Each case encodes the image, drops the cached bitmap, then lets FrameBitmap decode it again.
    // A 1-bit source decodes at 1 bit and the other depths decode at device depth. The
    // three-colour pattern must come back pixel for pixel.
    for (const Case& c : cases) {
        auto bitmap = test::PaintedBitmap(13, 7, [](int x, int y) {
            return (x + y) % 3 == 0 ? clWhite : ((x * y) % 4 == 0 ? clBlack : clRed);
        });
        bitmap->SetPixelDepth(c.depth);
        TGIFImage image;
        image.AppendFrame(*bitmap);
        test::SaveToBytes(image);
        TGIFFrame& frame = *image.FrameAt(0);
        frame.SetCachedBitmap(nullptr);
        EXPECT_EQ(frame.FrameWidth(), 13) << c.what;
        const TBitmap& decoded = *frame.FrameBitmap();
        EXPECT_EQ(decoded.GetPixelDepth(), c.decodedDepth) << c.what;
        EXPECT_EQ(test::PixelColors(decoded), test::PixelColors(*bitmap)) << c.what;
        EXPECT_FALSE(frame.Damaged());
    }
}

TEST(GifFrameModel, DecodingNeedsAValidTableSize) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(3, 3, clRed));
    test::SaveToBytes(image);
    TGIFFrame& frame = *image.FrameAt(0);
    frame.SetCachedBitmap(nullptr);
    // Nine table bits mean 512 colours, which raises the same message as BitsForCount(512).
    frame.Item().TableBits = 9;
    EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { frame.FrameBitmap(); }), kBadColorCount);
    EXPECT_TRUE(frame.CachedBitmap()->IsEmpty()) << "a failed decode leaves an empty bitmap";
    // A failed decode leaves an empty cached bitmap. Restoring 8 bits lets the next FrameBitmap
    // decode successfully.
    frame.Item().TableBits = 8;
    EXPECT_EQ(frame.FrameBitmap()->GetPixel(2, 2), clRed) << "the next call tries again";
}

TEST(GifFrameModel, DamagedDataIsDecodedAsFarAsItGoes) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(3, 3, clRed));
    test::SaveToBytes(image);
    TGIFFrame& frame = *image.FrameAt(0);
    frame.SetCachedBitmap(nullptr);
    frame.Item().Encoded->Memory()[0] = 12;  // minimum code size out of range
    // Corrupt data does not throw: the frame is flagged Damaged and still reports its 3-pixel
    // width.
    EXPECT_NO_THROW(frame.FrameBitmap());
    EXPECT_TRUE(frame.Damaged());
    EXPECT_EQ(frame.FrameBitmap()->Width(), 3);
}

TEST(GifFrameModel, SharedBitmapOutlivesItsReplacement) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(4, 4, clRed));
    // FrameBitmapShared hands out the frame's own bitmap. Replacing the picture and clearing the
    // image leave the kept bitmap alive with its red pixels.
    std::shared_ptr<TBitmap> kept = image.FrameAt(0)->FrameBitmapShared();
    EXPECT_EQ(kept.get(), image.FrameAt(0)->FrameBitmap());
    image.FrameAt(0)->CopyFrom(SolidBitmap(4, 4, clBlue).get());
    image.Clear();
    EXPECT_EQ(kept->GetPixel(0, 0), clRed);
}

TEST(GifFrameModel, DrawingLeavesOutTheKeyColourOnlyWhenAsked) {
    TGIFImage image;
    image.AppendFrame(
        *test::PaintedBitmap(2, 1, [](int x, int) { return x == 0 ? clRed : clBlue; }));
    image.FrameAt(0)->SetKeyColor(clRed);
    for (bool useKey : {true, false}) {
        TBitmap target(4, 2);
        target.FillRect(Rect(0, 0, 4, 2), clWhite);
        // The 2x1 frame is stretched over 4x2. With useKey the red left half is skipped so the
        // white shows through, while the blue right half is drawn in both cases.
        image.FrameAt(0)->DrawFrame(target.Canvas(), Rect(0, 0, 4, 2), useKey);
        EXPECT_EQ(target.GetPixel(0, 0), useKey ? clWhite : clRed);
        EXPECT_EQ(target.GetPixel(3, 1), clBlue);
    }
    TBitmap target(2, 1);
    target.FillRect(Rect(0, 0, 2, 1), clWhite);
    target.Canvas().Draw(0, 0, image);  // the image draws transparently: it has a key colour
    EXPECT_EQ(target.GetPixel(0, 0), clWhite);
    EXPECT_EQ(target.GetPixel(1, 0), clBlue);
}

// PaletteHandle follows the current bitmap: a 4-bit frame gives 16 entries, and after a
// device-depth frame is appended there is none.
TEST(GifImageModel, PaletteIsTheCurrentBitmaps) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(2, 2, clRed, PixelDepth::Bits4));
    ASSERT_NE(image.PaletteHandle(), nullptr);
    EXPECT_EQ(image.PaletteHandle()->size(), 16u);
    image.AppendFrame(*SolidBitmap(2, 2, clRed));
    EXPECT_EQ(image.PaletteHandle(), nullptr) << "a device-depth frame has no palette";
}

// Saving reports progress with the image as sender, no immediate redraw and an empty rectangle.
// The first stage is Starting and the last is Ending.
TEST(GifImageModel, ProgressOfTheCodersReachesTheImage) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(4, 3, clRed));
    std::vector<ProgressStage> stages;
    image.OnProgress = [&](TGraphic& sender, ProgressStage stage, uint8_t, bool redrawNow,
                           const TRect& rect, const std::string&) {
        EXPECT_EQ(&sender, &image);
        EXPECT_FALSE(redrawNow);
        EXPECT_TRUE(rect.IsEmpty());
        stages.push_back(stage);
    };
    test::SaveToBytes(image);
    ASSERT_GE(stages.size(), 2u);
    EXPECT_EQ(stages.front(), ProgressStage::Starting);
    EXPECT_EQ(stages.back(), ProgressStage::Ending);
}

}  // namespace
}  // namespace fw
