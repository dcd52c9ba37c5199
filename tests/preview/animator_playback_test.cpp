// Playback driven tick by tick: the tests call Tick() where the timer would fire, and read the
// interval the timer was given instead of waiting for it.

#include "tests/preview/preview_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace fw::test {
namespace {

// Six distinct solid colours, so the centre pixel alone tells which frame is shown; ShownFrame
// depends on no two being equal.
const std::vector<TColor> kSix = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia};

class Playback : public ::testing::Test {
protected:
    // Each call replaces the form, so a test can reopen inside a loop; animator points into the
    // form and is valid only while that form lives.
    void Open(const TGIFImage& image, bool loop) {
        form = MakeForm();
        OpenPreview(*form, image, loop);
        animator = form->GIFAnimator1;
    }
    // The frame the window shows, told by its colour; -1 for anything else.
    int ShownFrame() {
        // The centre pixel is compared with each entry of kSix in turn, so this works only for
        // images built from those colours in that order.
        const QRgb centre = CentreColor(*form);
        for (size_t i = 0; i < kSix.size(); ++i) {
            if (centre == Rgb(kSix[i])) return static_cast<int>(i);
        }
        return -1;
    }
    std::unique_ptr<TForm2> form;
    TGIFAnimator* animator = nullptr;
};

TEST_F(Playback, OneFrameImageShowsItAndPlayStartsNothing) {
    const auto image = SolidAnimation({clLime});
    Open(*image, true);
    EXPECT_EQ(CentreColor(*form), Rgb(clLime));

    // Clicking bsSkinButton20 turns Animate on, but with a single frame the test expects no
    // running timer and a zero delay, and ticks stay on frame 0.
    form->bsSkinButton20->click();
    EXPECT_TRUE(animator->Animate());
    EXPECT_FALSE(animator->TimerActive());
    EXPECT_EQ(animator->FrameDelay(0), 0);
    animator->Tick();
    animator->Tick();
    EXPECT_EQ(animator->FrameIndex(), 0);
    EXPECT_EQ(CentreColor(*form), Rgb(clLime));
}

TEST_F(Playback, WithoutLoopPlaysEachFrameOnceAndStopsOnTheFirst) {
    const auto image = SolidAnimation({clRed, clLime, clBlue});
    Open(*image, false);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(ShownFrame(), 0);
        form->bsSkinButton20->click();
        EXPECT_TRUE(animator->TimerActive());
        std::vector<int> seen;
        // The loop stops as soon as Animate turns off, and at most after five ticks. One unlooped
        // run shows frames 1 and 2, then returns to 0 and stops there. The second run checks that
        // play can start again after stopping.
        for (int tick = 0; tick < 5 && animator->Animate(); ++tick) {
            animator->Tick();
            seen.push_back(ShownFrame());
        }
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
        EXPECT_FALSE(animator->Animate());
        EXPECT_FALSE(animator->TimerActive());
        animator->Tick();
        EXPECT_EQ(ShownFrame(), 0);
    }
}

TEST_F(Playback, WithLoopRepeatsUntilStopped) {
    const auto image = SolidAnimation({clRed, clLime, clBlue});
    Open(*image, true);
    form->bsSkinButton20->click();
    std::vector<int> seen;
    for (int tick = 0; tick < 8; ++tick) {
        animator->Tick();
        seen.push_back(ShownFrame());
    }
    // With loop on, ticks cycle 1, 2, 0 with no end; after bsSkinButton19 the timer is off, and a
    // further tick leaves frame 2 on screen.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_TRUE(animator->Animate());
    EXPECT_TRUE(animator->TimerActive());

    form->bsSkinButton19->click();
    EXPECT_FALSE(animator->TimerActive());
    animator->Tick();
    EXPECT_EQ(ShownFrame(), 2);
}

TEST_F(Playback, DelaysArePlayedWithinFiftyAndTenThousandMilliseconds) {
    struct Case {
        uint16_t recorded;
        int played;
    };
    // Recorded delays are played clamped to 50..10000 ms: 0, 10 and 49 become 50, 120 stays 120,
    // and 10001 up to 65535 become 10000.
    const Case cases[] = {{0, 50},        {10, 50},       {49, 50},       {50, 50},      {120, 120},
                          {10000, 10000}, {10001, 10000}, {20000, 10000}, {65535, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        TGIFImage image;
        AddFrame(image, FrameSpec{.color = clRed, .delayMs = 300});
        AddFrame(image, FrameSpec{.color = clLime, .delayMs = c.recorded});
        Open(image, true);
        EXPECT_EQ(animator->FrameDelay(1), c.played);
        form->bsSkinButton20->click();
        // Just after the click the interval is frame 0's 300 ms; only once the tick moves to frame
        // 1 does the timer take frame 1's clamped delay.
        EXPECT_EQ(animator->TimerInterval(), 300);  // frame 0 waits its own delay
        animator->Tick();
        EXPECT_EQ(animator->FrameIndex(), 1);
        EXPECT_EQ(animator->TimerInterval(), c.played);
        EXPECT_TRUE(animator->TimerActive());
    }
}

TEST_F(Playback, ReplayRestartsFromTheFirstFramePlayingOrPaused) {
    const auto image = SolidAnimation(kSix);
    // Frame 0 gets a distinct 700 ms delay, so the interval after bsSkinButton18 shows that the
    // timer was restarted on frame 0.
    image->FrameAt(0)->SetDelayMs(700);
    // Both paths, still playing and first paused with bsSkinButton19, must end up playing again
    // from frame 0.
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing);
        Open(*image, true);
        form->bsSkinButton20->click();
        for (int tick = 0; tick < 5; ++tick) animator->Tick();
        ASSERT_EQ(ShownFrame(), 5);
        if (!playing) form->bsSkinButton19->click();

        form->bsSkinButton18->click();
        EXPECT_EQ(ShownFrame(), 0);
        EXPECT_TRUE(animator->Animate());
        EXPECT_TRUE(animator->TimerActive());
        EXPECT_EQ(animator->TimerInterval(), 700);
        animator->Tick();
        EXPECT_EQ(ShownFrame(), 1);
    }
}

TEST_F(Playback, StopKeepsTheFrameAndPlayContinuesWithTheNext) {
    const auto image = SolidAnimation(kSix);
    Open(*image, true);
    form->bsSkinButton20->click();
    animator->Tick();
    animator->Tick();
    // Stopping keeps frame 2 on screen; starting again does not rewind, so the next tick shows
    // frame 3.
    form->bsSkinButton19->click();
    EXPECT_FALSE(animator->Animate());
    EXPECT_EQ(ShownFrame(), 2);

    form->bsSkinButton20->click();
    EXPECT_EQ(ShownFrame(), 2);
    animator->Tick();
    EXPECT_EQ(ShownFrame(), 3);
}

TEST_F(Playback, FrameIndexIgnoresTheCurrentAndOutOfRangeValues) {
    const auto image = SolidAnimation({clRed, clLime, clBlue});
    image->FrameAt(2)->SetDelayMs(900);
    Open(*image, true);
    // For three frames, -1, 3 and 100 are out of range and 0 is already current, so none of them
    // changes the index. Setting 2 then shows that frame and loads its 900 ms interval without
    // starting the timer.
    for (int index : {-1, 3, 100, 0}) {
        animator->SetFrameIndex(index);
        EXPECT_EQ(animator->FrameIndex(), 0) << index;
    }
    animator->SetFrameIndex(2);
    EXPECT_EQ(ShownFrame(), 2);
    EXPECT_EQ(animator->TimerInterval(), 900);
    EXPECT_FALSE(animator->TimerActive());
}

TEST_F(Playback, TicksNeedAParentWindow) {
    EnsureApplication();
    const auto image = SolidAnimation({clRed, clLime});
    // An animator with no parent window ignores ticks even with Animate on, so its index stays 0.
    // EnsureApplication is called first because no form is made here.
    TGIFAnimator loose;
    loose.SetImage(image.get());
    loose.SetFrameIndex(0);
    loose.SetAnimate(true);
    loose.Tick();
    EXPECT_EQ(loose.FrameIndex(), 0);
}

}  // namespace
}  // namespace fw::test
