#include "tests/preview/preview_fixtures.h"

#include "platform/streams.h"

#include <gtest/gtest.h>

namespace fw::test {
namespace {

constexpr int kAreaWidth = 429;
constexpr int kAreaHeight = 320;

TEST(Drawing, PictureIsCentredAndCutEquallyWhenLarger) {
    struct Case {
        int width, height;
        int left, top;  // where the picture's corner lands in the 429 x 320 area
    };
    const Case cases[] = {
        {40, 30, 194, 145},  // smaller: sits in the middle
        {429, 320, 0, 0},    // exactly the area
        {430, 321, 0, 0},    // one more: -1 / 2 rounds toward zero
        {431, 322, -1, -1},
        {500, 100, -35, 110},  // wider only: cut 35 on the left, 36 on the right
        {100, 451, 164, -65},  // taller only
        {640, 480, -105, -80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const auto form = MakeForm();
        TGIFImage image;
        AddFrame(image, *PositionBitmap(c.width, c.height));
        OpenPreview(*form, image, true);
        EXPECT_EQ(form->GIFAnimator1->size(), QSize(kAreaWidth, kAreaHeight));
        EXPECT_EQ(form->GIFAnimator1->PictureOrigin(QSize(c.width, c.height)),
                  QPoint(c.left, c.top));

        const QImage shown = Shown(*form);
        // The first and last visible pixel of each dimension show the picture point that lies there.
        const int x0 = std::max(c.left, 0), y0 = std::max(c.top, 0);
        const int x1 = std::min(c.left + c.width, kAreaWidth) - 1;
        const int y1 = std::min(c.top + c.height, kAreaHeight) - 1;
        EXPECT_EQ(shown.pixel(x0, y0), PositionColor(x0 - c.left, y0 - c.top));
        EXPECT_EQ(shown.pixel(x1, y1), PositionColor(x1 - c.left, y1 - c.top));
        // Around a smaller picture the panel shows.
        if (c.left > 0) {
            EXPECT_EQ(shown.pixel(c.left - 1, y0), kPanelColor);
        }
        if (c.top > 0) {
            EXPECT_EQ(shown.pixel(x0, c.top - 1), kPanelColor);
        }
        if (x1 + 1 < kAreaWidth) {
            EXPECT_EQ(shown.pixel(x1 + 1, y1), kPanelColor);
        }
        if (y1 + 1 < kAreaHeight) {
            EXPECT_EQ(shown.pixel(x1, y1 + 1), kPanelColor);
        }
    }
}

// Three frames on a 20 x 20 screen: blue background frame, a red 5 x 5 square at (2, 2) with the
// disposal method under test, then a green 5 x 5 square at (10, 10).
std::unique_ptr<TGIFImage> DisposalAnimation(uint8_t disposal) {
    auto image = std::make_unique<TGIFImage>();
    AddFrame(*image, FrameSpec{.color = clBlue, .width = 20, .height = 20});
    AddFrame(
        *image,
        FrameSpec{.color = clRed, .width = 5, .height = 5, .disposal = disposal, .origin = {2, 2}});
    AddFrame(*image, FrameSpec{.color = clLime, .width = 5, .height = 5, .origin = {10, 10}});
    return image;
}

TEST(Drawing, FramesAreComposedByTheirDisposalMethod) {
    struct Case {
        uint8_t disposal;
        QRgb underRed;  // what the red square's place shows once the third frame is drawn
    };
    const Case cases[] = {
        {0, Rgb(clRed)},  {1, Rgb(clRed)},  // left in place
        {2, kPanelColor},                   // background: transparent, the panel shows
        {3, Rgb(clBlue)},                   // what was there before it
        {4, Rgb(clRed)},  {7, Rgb(clRed)},  // undefined methods leave it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.disposal));
        const auto image = DisposalAnimation(c.disposal);
        const auto form = MakeForm();
        OpenPreview(*form, *image, true);
        TGIFAnimator& animator = *form->GIFAnimator1;
        const QPoint corner = animator.PictureOrigin(QSize(20, 20));
        auto at = [&](int x, int y) { return Shown(*form).pixel(corner.x() + x, corner.y() + y); };

        form->bsSkinButton20->click();
        animator.Tick();
        EXPECT_EQ(at(3, 3), Rgb(clRed));
        EXPECT_EQ(at(15, 15), Rgb(clBlue));
        animator.Tick();
        EXPECT_EQ(at(3, 3), c.underRed);
        EXPECT_EQ(at(11, 11), Rgb(clLime));
        EXPECT_EQ(at(15, 15), Rgb(clBlue));

        // Wrapping to the first frame starts the picture afresh.
        animator.Tick();
        EXPECT_EQ(at(3, 3), Rgb(clBlue));
        EXPECT_EQ(at(11, 11), Rgb(clBlue));

        // Jumping straight to the last frame composes the same picture as stepping to it.
        form->bsSkinButton19->click();
        animator.SetFrameIndex(2);
        EXPECT_EQ(at(3, 3), c.underRed);
        EXPECT_EQ(at(11, 11), Rgb(clLime));
    }
}

TEST(Drawing, KeyColourShowsWhatLiesBehind) {
    // Frame 0: white with a fuchsia (key) stripe; frame 1: a smaller yellow frame whose key-coloured
    // half lets frame 0 show through.
    TGIFImage image;
    auto first = SolidBitmap(30, 20, clWhite);
    first->FillRect({0, 0, 10, 20}, clFuchsia);
    AddFrame(image, *first);
    image.FrameAt(0)->SetKeyColor(clFuchsia);
    auto second = SolidBitmap(20, 20, clYellow);
    second->FillRect({10, 0, 20, 20}, clAqua);
    AddFrame(image, *second);
    image.FrameAt(1)->SetKeyColor(clAqua);

    const auto form = MakeForm();
    OpenPreview(*form, image, true);
    TGIFAnimator& animator = *form->GIFAnimator1;
    const QPoint corner = animator.PictureOrigin(QSize(30, 20));
    auto at = [&](int x, int y) { return Shown(*form).pixel(corner.x() + x, corner.y() + y); };

    EXPECT_EQ(at(5, 5), kPanelColor);
    EXPECT_EQ(at(15, 5), Rgb(clWhite));
    animator.SetFrameIndex(1);
    EXPECT_EQ(at(5, 5), Rgb(clYellow));
    EXPECT_EQ(at(15, 5), Rgb(clWhite));  // key of frame 1 over frame 0's white
    EXPECT_EQ(at(25, 5), Rgb(clWhite));  // outside frame 1

    // Without transparent drawing the key colours are drawn like any other.
    animator.SetTransparent(false);
    EXPECT_EQ(at(15, 5), Rgb(clAqua));
    animator.SetFrameIndex(0);
    EXPECT_EQ(at(5, 5), Rgb(clFuchsia));
}

TEST(Drawing, FrameWithoutKeyColourIsOpaque) {
    TGIFImage image;
    AddFrame(image, FrameSpec{.color = clFuchsia});
    const auto form = MakeForm();
    OpenPreview(*form, image, true);
    EXPECT_EQ(CentreColor(*form), Rgb(clFuchsia));
}

TEST(Drawing, StretchFillsTheArea) {
    TGIFImage image;
    auto bitmap = SolidBitmap(2, 2, clRed);
    bitmap->FillRect({1, 1, 2, 2}, clLime);
    AddFrame(image, *bitmap);
    const auto form = MakeForm();
    OpenPreview(*form, image, true);
    form->GIFAnimator1->SetStretch(true);
    const QImage shown = Shown(*form);
    EXPECT_EQ(shown.pixel(0, 0), Rgb(clRed));
    EXPECT_EQ(shown.pixel(kAreaWidth - 1, kAreaHeight - 1), Rgb(clLime));
}

TEST(Drawing, EncodedFramesAreDecodedAndAnUndecodableOneDrawsNothing) {
    const auto image = SolidAnimation({clRed, clLime, clBlue});
    TMemoryStream file;
    image->SaveToStream(file);  // encodes every frame

    const auto form = MakeForm();
    OpenPreview(*form, *image, true);
    TGIFImage& copy = form->GIFAnimator1->Image();
    for (int32_t i = 0; i < copy.FrameCount(); ++i)
        copy.FrameAt(i)->SetCachedBitmap(nullptr);  // only the encoded data is left
    copy.FrameAt(1)->Item().TableBits = 0;          // this one cannot be decoded any more
    copy.NotifyChanged();

    EXPECT_EQ(CentreColor(*form), Rgb(clRed));
    form->bsSkinButton20->click();
    form->GIFAnimator1->Tick();
    EXPECT_EQ(form->GIFAnimator1->FrameIndex(), 1);
    EXPECT_EQ(CentreColor(*form), Rgb(clRed));  // frame 0 stays under the missing frame
    form->GIFAnimator1->Tick();
    EXPECT_EQ(CentreColor(*form), Rgb(clBlue));
}

}  // namespace
}  // namespace fw::test
