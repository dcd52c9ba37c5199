// The picture the player draws into its display widget, as a grab of that widget sees it.
#include "tests/media/video_fixtures.h"

#include "media/media_player.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace fw {
namespace {

// Distinct colour the panel fills itself with, so a grabbed pixel of exactly this colour is one
// the player did not paint.
const QColor kPanelColour(0x12, 0x34, 0x56);

class PlayerDisplay : public ::testing::Test, protected test::WithApplication {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = test::MakeTestAvi(dir, "display.avi", {"-c:v", "mjpeg", "-q:v", "2"}, QSize(80, 60),
                                 10, 10);
        ASSERT_FALSE(path.isEmpty());
        frames = test::FfmpegFrames(path);
        ASSERT_EQ(frames.size(), 10u);
        // The panel is larger than the 80×60 picture, which leaves area around the picture whose
        // colour the tests can check.
        panel.resize(200, 150);
        QPalette pal = panel.palette();
        pal.setColor(QPalette::Window, kPanelColour);
        panel.setPalette(pal);
        panel.setAutoFillBackground(true);
        panel.show();
        // With the outside clock, time moves only through AdvanceBy, so each step presents a known
        // picture.
        player.SetExternalClock(true);
        player.SetDisplay(&panel);
        player.SetFileName(path);
    }

    // Converts the grab to RGB32 so that crops and pixelColor compare in one fixed format.
    QImage Grabbed() { return panel.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir dir;
    QString path;
    std::vector<QImage> frames;
    QWidget panel;
    TMediaPlayer player;
};

TEST_F(PlayerDisplay, DrawsTheCurrentPictureAtItsOwnSize) {
    player.Open();
    EXPECT_EQ(player.Display(), &panel);
    QImage shot = Grabbed();
    // The picture sits at the top left at its own 80×60 size, so (120, 100) lies outside it and
    // must keep the panel colour.
    EXPECT_LT(test::MeanDifference(shot.copy(0, 0, 80, 60), frames[0]), 3.0);
    EXPECT_EQ(shot.pixelColor(120, 100), kPanelColour);

    // Every picture presented while playing reaches the widget.
    player.Play();
    for (int k = 1; k < 10; ++k) {
        SCOPED_TRACE(k);
        // Each 100 ms step is expected to bring exactly picture k into the next grab.
        player.AdvanceBy(100);
        EXPECT_LT(test::MeanDifference(Grabbed().copy(0, 0, 80, 60), frames[k]), 3.0);
    }
}

TEST_F(PlayerDisplay, StretchesIntoTheDisplayRectangle) {
    player.SetDisplayRect(QRect(0, 0, 50, 50));  // no video yet: ignored
    EXPECT_TRUE(player.DisplayRect().isEmpty());

    player.Open();
    player.SetPosition(300);
    const QRect rects[] = {QRect(10, 20, 100, 50), QRect(0, 0, 200, 150), QRect(150, 100, 40, 30)};
    for (const QRect& r : rects) {
        SCOPED_TRACE(r.x());
        player.SetDisplayRect(r);
        EXPECT_EQ(player.DisplayRect(), r);
        const QImage shot = Grabbed();
        const QImage expected =
            frames[3].scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The bound is looser than 3.0 because the player's stretch and Qt's smooth scaling need
        // not match pixel for pixel.
        EXPECT_LT(test::MeanDifference(shot.copy(r), expected), 6.0);
        // Outside the rectangle the panel shows its own colour.
        const QPoint outside =
            r.x() > 0 ? QPoint(r.x() - 1, r.y()) : QPoint(r.right() + 1, r.bottom());
        // The probe lies just left of the rectangle, or past its bottom right when x is 0; for
        // QRect(0, 0, 200, 150) that is (200, 149), which is outside the panel, so that case
        // checks nothing.
        if (panel.rect().contains(outside)) {
            EXPECT_EQ(shot.pixelColor(outside), kPanelColour);
        }
    }
}

TEST_F(PlayerDisplay, ClosingTakesThePictureAway) {
    player.Open();
    // The rectangle covers the whole panel, so panel colour at both corners shows the picture was
    // taken away after Close.
    player.SetDisplayRect(panel.rect());
    player.Close();
    const QImage shot = Grabbed();
    EXPECT_EQ(shot.pixelColor(0, 0), kPanelColour);
    EXPECT_EQ(shot.pixelColor(199, 149), kPanelColour);
}

TEST_F(PlayerDisplay, DisplayCanChangeAndOutliveNothing) {
    player.Open();
    QWidget other;
    other.resize(100, 100);
    player.SetDisplay(&other);
    EXPECT_LT(test::MeanDifference(other.grab().toImage().copy(0, 0, 80, 60), frames[0]), 3.0);
    // The old panel no longer shows the video.
    EXPECT_EQ(Grabbed().pixelColor(10, 10), kPanelColour);
    {
        // A display destroyed under the player leaves it playing into nothing.
        auto gone = std::make_unique<QWidget>();
        player.SetDisplay(gone.get());
    }
    player.Play();
    // From position 0, a 1000 ms advance presents pictures 1 to 9, so 9 comes back even with no
    // widget.
    EXPECT_EQ(player.AdvanceBy(1000), 9);
    EXPECT_EQ(player.Display(), nullptr);
}

}  // namespace
}  // namespace fw
