/*
 * Widget tests of the preview window: its fixed layout, and how the animator inside it takes an
 * assigned animation, starts when the window is shown, and is emptied or kept depending on how the
 * window closes. Each test builds a fresh window with MakeForm and an animation of solid frames.
 * It drives playback by clicking the buttons and calling Tick directly instead of waiting on the
 * timer. It reads the result as the colour at the animator's centre, which is either a frame
 * colour through Rgb or kPanelColor when nothing is drawn.
 */
#include "tests/preview/preview_fixtures.h"

#include <QApplication>
#include <QFrame>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

TEST(PreviewWindow, LayoutAndStartingState) {
    const auto form = MakeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Preview"));
    EXPECT_EQ(form->size(), QSize(433, 365));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, 433, 324));
    EXPECT_EQ(form->Panel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(form->Panel2->geometry(), QRect(0, 324, 433, 41));
    EXPECT_EQ(form->GIFAnimator1->parentWidget(), form->Panel1);
    // The animator leaves a 2-pixel border inside Panel1 on each side: 433 - 2*2 = 429 wide, 324 -
    // 2*2 = 320 high.
    EXPECT_EQ(form->GIFAnimator1->geometry(), QRect(2, 2, 429, 320));

    const TGIFAnimator& animator = *form->GIFAnimator1;
    EXPECT_TRUE(animator.Center());
    EXPECT_FALSE(animator.Animate());
    EXPECT_TRUE(animator.Loop());
    EXPECT_FALSE(animator.Stretch());
    EXPECT_TRUE(animator.Transparent());
    // No frame is active (-1) before an image is assigned.
    EXPECT_EQ(animator.FrameIndex(), -1);

    struct Button {
        QPushButton* button;
        const char* caption;
        QRect place;
    };
    // The table pairs each button with its expected caption and place; SCOPED_TRACE labels any
    // failure with that caption.
    const Button buttons[] = {
        {form->bsSkinButton20, "Play", {5, 5, 73, 31}},
        {form->bsSkinButton19, "Stop", {85, 5, 73, 31}},
        {form->bsSkinButton18, "Replay", {165, 5, 90, 31}},
        {form->bsSkinButton5y, "Close", {330, 5, 95, 31}},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->text(), QString::fromLatin1(b.caption));
        EXPECT_EQ(b.button->parentWidget(), form->Panel2);
        EXPECT_EQ(b.button->geometry(), b.place);
        EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(b.button->icon().isNull());
    }
}

TEST(PreviewWindow, AssignedImageIsACopyShownOnItsActiveFrameUntilTheWindowOpens) {
    const auto form = MakeForm();
    const auto image = SolidAnimation({clRed, clLime, clBlue});
    form->GIFAnimator1->SetImage(image.get());
    // Assignment stands on the last of the three frames, so the centre is blue, while sharing data
    // with the recording.
    EXPECT_EQ(form->GIFAnimator1->FrameIndex(), 2);  // the last recorded frame
    EXPECT_EQ(CentreColor(*form), Rgb(clBlue));
    EXPECT_TRUE(form->GIFAnimator1->Image().SharesDataWith(*image));

    // Changes to the recording after the assignment do not reach the preview.
    AddFrame(*image, FrameSpec{.color = clYellow});
    image->FrameAt(0)->SetDelayMs(20000);
    // The frame added and the delay changed after SetImage must not show: the count stays 3, frame
    // 0 keeps 100 ms, and showing rewinds to frame 0, paused.
    form->show();
    EXPECT_EQ(form->GIFAnimator1->FrameIndex(), 0);
    EXPECT_FALSE(form->GIFAnimator1->Animate());
    EXPECT_EQ(CentreColor(*form), Rgb(clRed));
    EXPECT_EQ(form->GIFAnimator1->Image().FrameCount(), 3);
    EXPECT_EQ(form->GIFAnimator1->FrameDelay(0), 100);
}

TEST(PreviewWindow, CloseEmptiesThePreviewAndTheNextOneStartsPausedOnItsFirstFrame) {
    const auto form = MakeForm();
    const auto first = SolidAnimation({clRed, clLime, clBlue});
    OpenPreview(*form, *first, true);
    form->bsSkinButton20->click();
    // Tick advances exactly one frame without the timer, so red becomes lime.
    form->GIFAnimator1->Tick();
    EXPECT_EQ(CentreColor(*form), Rgb(clLime));

    // Close hides the window, stops the timer and empties the animator, so only the panel colour
    // is grabbed, while the recording keeps its 3 frames.
    form->bsSkinButton5y->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->GIFAnimator1->Animate());
    EXPECT_FALSE(form->GIFAnimator1->TimerActive());
    EXPECT_EQ(form->GIFAnimator1->Image().FrameCount(), 0);
    EXPECT_EQ(first->FrameCount(), 3);  // the recording itself is untouched
    EXPECT_EQ(CentreColor(*form), kPanelColor);

    const auto second = SolidAnimation({clYellow, clAqua, clFuchsia, clWhite});
    // The second preview, opened without looping, still starts paused on its first frame, and one
    // Tick after Play reaches its second colour.
    OpenPreview(*form, *second, false);
    EXPECT_EQ(form->GIFAnimator1->FrameIndex(), 0);
    EXPECT_FALSE(form->GIFAnimator1->Animate());
    EXPECT_EQ(CentreColor(*form), Rgb(clYellow));
    form->bsSkinButton20->click();
    form->GIFAnimator1->Tick();
    EXPECT_EQ(CentreColor(*form), Rgb(clAqua));
}

TEST(PreviewWindow, ModalShowEndsWithClose) {
    const auto form = MakeForm();
    const auto image = SolidAnimation({clRed, clLime});
    form->setWindowTitle(QStringLiteral("Preview Video (AVI)"));
    form->GIFAnimator1->SetLoop(false);
    form->GIFAnimator1->SetImage(image.get());
    bool sawFirstFrame = false;
    // ShowModal blocks, so this zero-delay timer runs inside its loop once the window is up; it
    // records what the first frame showed, then clicks Play and Close, and Close ends the modal
    // loop.
    QTimer::singleShot(0, form.get(), [&] {
        sawFirstFrame = form->isVisible() && form->GIFAnimator1->FrameIndex() == 0 &&
                        CentreColor(*form) == Rgb(clRed);
        form->bsSkinButton20->click();
        form->bsSkinButton5y->click();
    });
    form->ShowModal();
    EXPECT_TRUE(sawFirstFrame);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->GIFAnimator1->Animate());
    EXPECT_EQ(form->GIFAnimator1->Image().FrameCount(), 0);
}

TEST(PreviewWindow, ClosedOtherwiseKeepsPlayingFromTheFirstFrameWhenShownAgain) {
    const auto form = MakeForm();
    const auto image = SolidAnimation({clRed, clLime, clBlue});
    OpenPreview(*form, *image, true);
    form->bsSkinButton20->click();
    form->GIFAnimator1->Tick();
    form->GIFAnimator1->Tick();

    // Closing this way keeps the image and the animation running, and the next show restarts from
    // frame 0 with the timer active.
    form->reject();  // Escape or the window frame, not the Close button
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->GIFAnimator1->Animate());
    EXPECT_EQ(form->GIFAnimator1->Image().FrameCount(), 3);

    form->show();
    EXPECT_EQ(CentreColor(*form), Rgb(clRed));
    EXPECT_TRUE(form->GIFAnimator1->TimerActive());
    form->GIFAnimator1->Tick();
    EXPECT_EQ(CentreColor(*form), Rgb(clLime));
}

TEST(PreviewWindow, RestoringAMinimisedWindowGoesOnWhereItWas) {
    const auto form = MakeForm();
    const auto image = SolidAnimation({clRed, clLime, clBlue});
    OpenPreview(*form, *image, true);
    form->bsSkinButton20->click();
    form->GIFAnimator1->Tick();
    // Two ticks from red reach blue, frame 2.
    form->GIFAnimator1->Tick();
    ASSERT_EQ(form->GIFAnimator1->FrameIndex(), 2);

    // The window system hides and shows the window again: spontaneous events, not a new showing.
    QHideEvent hide;
    QShowEvent show;
    // Marking both events spontaneous is what makes them a restore from minimising rather than a
    // new showing, which the test expects to keep frame 2 and the running timer.
    QSpontaneKeyEvent::setSpontaneous(&hide);
    QSpontaneKeyEvent::setSpontaneous(&show);
    // notify, as QTest does: sendEvent would clear the spontaneous flag.
    QApplication::instance()->notify(form.get(), &hide);
    QApplication::instance()->notify(form.get(), &show);

    EXPECT_EQ(form->GIFAnimator1->FrameIndex(), 2);
    EXPECT_EQ(CentreColor(*form), Rgb(clBlue));
    EXPECT_TRUE(form->GIFAnimator1->TimerActive());
}

}  // namespace
}  // namespace fw::test
