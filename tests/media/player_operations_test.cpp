// Operations and modes of the player, driven by the outside clock so every step is exact.
#include "tests/media/video_fixtures.h"

#include "media/media_error.h"
#include "media/media_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw {
namespace {

using test::ClosestFrame;

// 10 pictures at 10 per second: picture k is due at k * 100 ms, the video lasts 1000 ms.
class PlayerOperations : public ::testing::Test, protected test::WithApplication {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // H.264 with B-frames and short key-frame intervals: pictures come out of the decoder
        // reordered and seeking has to decode forward from a key frame.
        const QStringList codec =
            test::FfmpegHasEncoder("libx264")
                ? QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "4", "-bf", "2"}
                : QStringList{"-c:v", "mpeg4", "-g", "4", "-bf", "2", "-q:v", "2"};
        path = test::MakeTestAvi(dir, "ops.avi", codec);
        ASSERT_FALSE(path.isEmpty());
        frames = test::FfmpegFrames(path);
        ASSERT_EQ(frames.size(), 10u);
        player.SetExternalClock(true);
        player.SetFileName(path);
    }

    int ShownFrame() const { return ClosestFrame(player.CurrentFrame(), frames); }

    QTemporaryDir dir;
    QString path;
    std::vector<QImage> frames;
    TMediaPlayer player;
};

TEST_F(PlayerOperations, NothingOpenIsNotReadyAndRefusesToPlay) {
    EXPECT_EQ(player.Mode(), PlayerMode::ModeNotReady);
    EXPECT_EQ(player.Length(), 0);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_TRUE(player.DisplayRect().isEmpty());
    EXPECT_TRUE(player.CurrentFrame().isNull());
    EXPECT_THROW(player.Play(), MediaError);
    EXPECT_THROW(player.Stop(), MediaError);
    EXPECT_THROW(player.Pause(), MediaError);
    EXPECT_THROW(player.SetPosition(100), MediaError);
    EXPECT_EQ(player.AdvanceBy(100), 0);
    EXPECT_EQ(player.Mode(), PlayerMode::ModeNotReady);
    // The mode values keep the classic order.
    EXPECT_EQ(static_cast<int>(PlayerMode::ModeNotReady), 0);
    EXPECT_EQ(static_cast<int>(PlayerMode::ModePaused), 5);
    EXPECT_EQ(static_cast<int>(PlayerMode::ModeOpen), 6);
}

TEST_F(PlayerOperations, OpenShowsFirstPictureAtOwnSizeStopped) {
    player.Open();
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Length(), 1000);
    EXPECT_EQ(player.FrameSize(), QSize(64, 48));
    EXPECT_DOUBLE_EQ(player.FrameRate(), 10.0);
    EXPECT_EQ(player.DisplayRect(), QRect(0, 0, 64, 48));
    EXPECT_EQ(ShownFrame(), 0);
    EXPECT_LT(test::MeanDifference(player.CurrentFrame(), frames[0]), 3.0);
    EXPECT_TRUE(player.AutoRewind());
}

TEST_F(PlayerOperations, OutsideClockPresentsExactlyThePicturesDue) {
    player.Open();
    player.Play();
    EXPECT_EQ(player.Mode(), PlayerMode::ModePlaying);

    struct Step {
        int advance;
        int presented;
        int position;
        int frame;
    };
    const Step steps[] = {
        {99, 0, 99, 0},    // picture 1 is due at 100
        {1, 1, 100, 1},    // exactly due
        {250, 2, 350, 3},  // 200 and 300 pass; the later one stays
        {0, 0, 350, 3},   {649, 6, 999, 9},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        EXPECT_EQ(player.AdvanceBy(s.advance), s.presented);
        EXPECT_EQ(player.Position(), s.position);
        EXPECT_EQ(ShownFrame(), s.frame);
        EXPECT_EQ(player.Mode(), PlayerMode::ModePlaying);
    }

    // The end of the video stops it at its length with the last picture shown.
    EXPECT_EQ(player.AdvanceBy(5000), 0);
    EXPECT_EQ(player.Position(), 1000);
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(ShownFrame(), 9);
    EXPECT_EQ(player.AdvanceBy(100), 0);

    // Play at the end starts over from the beginning.
    player.Play();
    EXPECT_EQ(player.Mode(), PlayerMode::ModePlaying);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(ShownFrame(), 0);
    EXPECT_EQ(player.AdvanceBy(1000), 9);
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
}

TEST_F(PlayerOperations, PicturesHandedOutStayAsTheyWere) {
    // The player reuses picture memory; a picture somebody still holds must never be written over.
    player.Open();
    std::vector<QImage> held{player.CurrentFrame()};
    player.Play();
    for (int k = 1; k < 10; ++k) {
        player.AdvanceBy(100);
        held.push_back(player.CurrentFrame());
    }
    player.SetPosition(0);
    player.Play();
    player.AdvanceBy(1000);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(test::MeanDifference(held[k], frames[k]), 3.0);
    }
}

TEST_F(PlayerOperations, WithoutAutoRewindPlayAtTheEndStaysStopped) {
    player.SetAutoRewind(false);
    player.Open();
    player.Play();
    player.AdvanceBy(2000);
    player.Play();
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(player.Position(), 1000);
    EXPECT_EQ(ShownFrame(), 9);
}

TEST_F(PlayerOperations, PauseAndStopKeepThePositionAndPlayGoesOnFromIt) {
    player.Open();
    player.Pause();  // only while playing
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);

    player.Play();
    player.AdvanceBy(420);
    player.Pause();
    EXPECT_EQ(player.Mode(), PlayerMode::ModePaused);
    EXPECT_EQ(player.AdvanceBy(300), 0);
    EXPECT_EQ(player.Position(), 420);
    EXPECT_EQ(ShownFrame(), 4);

    player.Play();
    EXPECT_EQ(player.Mode(), PlayerMode::ModePlaying);
    EXPECT_EQ(player.Position(), 420);
    EXPECT_EQ(player.AdvanceBy(80), 1);
    EXPECT_EQ(ShownFrame(), 5);

    player.Stop();
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(player.Position(), 500);
    EXPECT_EQ(player.AdvanceBy(300), 0);
    player.Play();
    EXPECT_EQ(player.Position(), 500);
    EXPECT_EQ(player.AdvanceBy(100), 1);
    EXPECT_EQ(ShownFrame(), 6);

    player.Play();  // playing already: nothing changes
    EXPECT_EQ(player.Position(), 600);
}

TEST_F(PlayerOperations, SetPositionShowsThePictureDueThere) {
    player.Open();
    struct Case {
        int requested;
        int position;
        int frame;
    };
    // Backwards and forwards, across key frames, and clamped at both ends.
    const Case cases[] = {{730, 730, 7},   {150, 150, 1}, {999, 999, 9},
                          {0, 0, 0},       {500, 500, 5}, {1000, 1000, 9},
                          {4000, 1000, 9}, {-20, 0, 0},   {299, 299, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        player.SetPosition(c.requested);
        EXPECT_EQ(player.Position(), c.position);
        EXPECT_EQ(ShownFrame(), c.frame);
        EXPECT_LT(test::MeanDifference(player.CurrentFrame(), frames[c.frame]), 3.0);
        EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    }

    // Seeking while playing keeps playing from the new place, as the track bar does it.
    player.Play();
    player.Pause();
    player.SetPosition(610);
    player.Play();
    EXPECT_EQ(player.Mode(), PlayerMode::ModePlaying);
    EXPECT_EQ(player.AdvanceBy(90), 1);
    EXPECT_EQ(ShownFrame(), 7);
    player.SetPosition(200);
    EXPECT_EQ(player.Mode(), PlayerMode::ModePlaying);
    EXPECT_EQ(player.AdvanceBy(100), 1);
    EXPECT_EQ(ShownFrame(), 3);
}

TEST_F(PlayerOperations, CloseReleasesAndOpenReplacesTheVideo) {
    player.Open();
    player.Play();
    player.AdvanceBy(300);
    player.Close();
    EXPECT_EQ(player.Mode(), PlayerMode::ModeNotReady);
    EXPECT_EQ(player.Length(), 0);
    EXPECT_TRUE(player.DisplayRect().isEmpty());
    EXPECT_TRUE(player.CurrentFrame().isNull());
    EXPECT_EQ(player.FileName(), path);  // the name stays; only the device goes
    EXPECT_THROW(player.Play(), MediaError);

    // Opening again, or opening another file over an open one, starts at the beginning.
    player.Open();
    player.Play();
    player.AdvanceBy(500);
    const QString other =
        test::MakeTestAvi(dir, "other.avi", {"-c:v", "mjpeg"}, QSize(32, 16), 5, 3);
    ASSERT_FALSE(other.isEmpty());
    player.SetFileName(other);
    player.Open();
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Length(), 600);
    EXPECT_EQ(player.DisplayRect(), QRect(0, 0, 32, 16));
}

TEST_F(PlayerOperations, ModeChangesAreSignalled) {
    std::vector<PlayerMode> seen;
    QObject::connect(&player, &TMediaPlayer::ModeChanged, [&](PlayerMode m) { seen.push_back(m); });
    player.Open();
    player.Play();
    player.Pause();
    player.Play();
    player.AdvanceBy(2000);
    player.Close();
    const std::vector<PlayerMode> expected{PlayerMode::ModeStopped, PlayerMode::ModePlaying,
                                           PlayerMode::ModePaused,  PlayerMode::ModePlaying,
                                           PlayerMode::ModeStopped, PlayerMode::ModeNotReady};
    EXPECT_EQ(seen, expected);
}

TEST_F(PlayerOperations, WallClockPlaysToTheEnd) {
    player.SetExternalClock(false);
    player.Open();
    player.Play();
    int last = 0;
    bool monotonic = true;
    QElapsedTimer guard;
    guard.start();
    // Generous bound only so that a fault cannot hang the run; the video lasts one second.
    while (player.Mode() == PlayerMode::ModePlaying && guard.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        monotonic = monotonic && player.Position() >= last;
        last = player.Position();
    }
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(player.Position(), 1000);
    EXPECT_EQ(ShownFrame(), 9);
}

}  // namespace
}  // namespace fw
