/*
 * Tests object copying, file saving and loading, change and progress notifications, and exception
 * messages. A local non-bitmap graphic and a bare persistent class give CopyFrom source and target
 * types that it must reject or convert. The file test saves a bitmap to a temporary file, reads it
 * back, then tries a missing file and a missing directory. The notification test records OnChange
 * and OnProgress calls in the order they arrive. Each test builds its own objects, so none depends
 * on another's state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/platform/test_bitmaps.h"

namespace fw {
namespace {

// A graphic that is not a bitmap: a 3 x 2 picture, left column red, the rest blue.
class TwoColourGraphic : public TGraphic {
public:
    // The expected error messages quote this class name, so "TTwoColour" must match the
    // assignment-error string in the cases below.
    std::string ClassName() const override { return "TTwoColour"; }
    bool IsEmpty() const override { return false; }
    int32_t Width() const override { return 3; }
    int32_t Height() const override { return 2; }
    void SetWidth(int32_t) override {}
    void SetHeight(int32_t) override {}
    // The whole rect is filled blue first, then only the leftmost one-pixel column is repainted
    // red; in the other order the picture would be all blue. For a 3 x 2 rect the row-major pixels
    // come out red, blue, blue, red, blue, blue.
    void Draw(TCanvas& canvas, const TRect& rect) const override {
        canvas.Brush.Color = clBlue;
        canvas.FillRect(rect);
        canvas.Brush.Color = clRed;
        canvas.FillRect(Rect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom));
    }
    void SaveToStream(TStream&) const override {}
};

// Plain overrides only ClassName and has no copy support of its own, so the tests use it to
// provoke conversion errors in both directions.
class Plain : public TPersistent {
public:
    std::string ClassName() const override { return "TPlain"; }
};

TEST(Persistence, AssignmentErrors) {
    Plain plain;
    TBitmap bitmap;
    TwoColourGraphic graphic;
    struct Case {
        std::function<void()> copy;
        const char* message;
    };
    // Each case pairs a CopyFrom call with the exact EConvertError text it must raise: a null
    // source is reported as "nil", and the message names the source class first and the target
    // second.
    const Case cases[] = {
        {[&] { plain.CopyFrom(nullptr); }, "Cannot assign a nil to a TPlain"},
        {[&] { plain.CopyFrom(&bitmap); }, "Cannot assign a TBitmap to a TPlain"},
        {[&] { bitmap.CopyFrom(&plain); }, "Cannot assign a TPlain to a TBitmap"},
        {[&] { graphic.CopyFrom(&bitmap); }, "Cannot assign a TBitmap to a TTwoColour"},
    };
    // A case that returns normally records a failure; only EConvertError is caught, so any other
    // exception escapes and fails the test.
    for (const auto& c : cases) {
        try {
            c.copy();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(Persistence, BitmapCopiesAnyGraphicByDrawing) {
    TwoColourGraphic graphic;
    TBitmap bitmap(10, 10, PixelDepth::Bits8);
    // The bitmap is expected to drop its 10 x 10 size for the graphic's 3 x 2 and to get its
    // pixels from the graphic's Draw.
    bitmap.CopyFrom(&graphic);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(test::PixelsOf(bitmap),
              (std::vector<TColor>{clRed, clBlue, clBlue, clRed, clBlue, clBlue}));

    // Null empties; copying itself changes nothing.
    bitmap.CopyFrom(&bitmap);
    EXPECT_EQ(bitmap.Width(), 3);
    bitmap.CopyFrom(nullptr);
    EXPECT_TRUE(bitmap.IsEmpty());
}

TEST(Persistence, SaveAndLoadFiles) {
    auto bitmap = test::PatternBitmap(11, 6);
    bitmap->SetPixelDepth(PixelDepth::Bits8);
    const std::string path = test::TempPath("save.bmp");
    // The saved 8-bit file is reloaded into a fresh bitmap and compared pixel by pixel, so the
    // pattern's colours must survive the depth set just before saving.
    bitmap->SaveToFile(path);
    TBitmap loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(test::PixelsOf(loaded), test::PixelsOf(*bitmap));
    // Once the file is removed, the second load reads a missing path; the expected message has the
    // quoted path followed by the system error text.
    std::filesystem::remove(path);

    try {
        loaded.LoadFromFile(path);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + path + "\". No such file or directory");
    }
    // TempPath never creates anything, so the "missing" directory does not exist and saving inside
    // it must raise EFCreateError.
    const std::string badDir = test::TempPath("missing") + "/x.bmp";
    try {
        bitmap->SaveToFile(badDir);
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + badDir + "\". No such file or directory");
    }
}

TEST(Persistence, ChangeAndProgressNotifications) {
    TBitmap bitmap;
    std::vector<std::string> events;
    bitmap.OnChange = [&](TGraphic&) { events.push_back("change"); };
    bitmap.OnProgress = [&](TGraphic&, ProgressStage stage, uint8_t percent, bool, const TRect&,
                            const std::string& msg) {
        events.push_back("progress " + std::to_string(static_cast<int>(stage)) + " " +
                         std::to_string(percent) + " " + msg);
    };
    // SetSize is expected to fire OnChange exactly once, and Progress passes its stage, percent
    // and message on to OnProgress, with Ending printed as 2. SetModified(false) must add no
    // event, so the list ends with exactly two entries.
    bitmap.SetSize(2, 2);
    bitmap.Progress(ProgressStage::Ending, 100, false, TRect{}, "");
    bitmap.SetModified(false);
    EXPECT_FALSE(bitmap.Modified());
    EXPECT_EQ(events, (std::vector<std::string>{"change", "progress 2 100 "}));
}

TEST(Exceptions, Messages) {
    EXPECT_STREQ(EReadError().what(), "Stream read error");
    EXPECT_STREQ(EWriteError().what(), "Stream write error");
    EXPECT_STREQ(EListError(5).what(), "List index out of bounds (5)");
    EXPECT_STREQ(EFCreateError("a.gif", "Permission denied").what(),
                 "Cannot create file \"a.gif\". Permission denied");
    // Besides the messages, EReadError must derive from EStreamError; the dynamic_cast would give
    // null otherwise.
    const EReadError read;
    EXPECT_NE(dynamic_cast<const EStreamError*>(&read), nullptr);
}

}  // namespace
}  // namespace fw
