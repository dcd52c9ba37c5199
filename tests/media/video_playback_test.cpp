// VideoPlayback without any widget, in a plain QCoreApplication as the converter runs a video: what
// it tells its observers, the pictures it presents, and its own clock in that event loop.
#include "tests/media/video_fixtures.h"

#include "media/video_playback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace fw {
namespace {

void EnsureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "video_playback_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

// 10 MJPEG pictures at 10 per second: picture k is due at k * 100 ms, the video lasts 1000 ms.
class VideoPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        path = test::MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg", "-q:v", "2"});
        ASSERT_FALSE(path.isEmpty());
        frames = test::FfmpegFrames(path);
        ASSERT_EQ(frames.size(), 10u);
        playback.SetModeObserver([this](PlayerMode mode) { modes.push_back(mode); });
        playback.SetPictureObserver([this](int ms) {
            pictures.push_back(ms);
            shown.push_back(test::ClosestFrame(playback.CurrentFrame(), frames));
        });
    }

    QTemporaryDir dir;
    QString path;
    std::vector<QImage> frames;
    VideoPlayback playback;
    std::vector<PlayerMode> modes;
    std::vector<int> pictures;  // the position at each picture presented
    std::vector<int> shown;     // which of ffmpeg's pictures it was
};

TEST_F(VideoPlaybackTest, TellsItsObserversOfModesAndPicturesInOrder) {
    using enum PlayerMode;
    playback.SetExternalClock(true);
    playback.Open(path.toStdString());
    EXPECT_EQ(modes, std::vector{ModeStopped});
    EXPECT_EQ(test::ClosestFrame(playback.CurrentFrame(), frames), 0);
    EXPECT_EQ(playback.Length(), 1000);

    playback.Play();
    EXPECT_EQ(playback.AdvanceBy(50), 0);
    // To 250 ms: pictures 1 and 2 are presented, the observer hears once, of the newest.
    EXPECT_EQ(playback.AdvanceBy(200), 2);
    EXPECT_EQ(pictures, std::vector{250});
    EXPECT_EQ(shown, std::vector{2});
    pictures.clear();
    shown.clear();
    playback.SetPosition(700);  // a seek presents the picture due there
    EXPECT_EQ(pictures, std::vector{700});
    EXPECT_EQ(shown, std::vector{7});
    EXPECT_EQ(playback.AdvanceBy(5000), 2);  // the rest, then the end halts it
    EXPECT_EQ(pictures, (std::vector{700, 1000}));
    EXPECT_EQ(shown, (std::vector{7, 9}));
    EXPECT_EQ(playback.Position(), 1000);
    EXPECT_EQ(modes, (std::vector{ModeStopped, ModePlaying, ModeStopped}));

    modes.clear();
    playback.Open(path.toStdString());  // opening again closes first
    playback.Close();
    EXPECT_EQ(modes, (std::vector{ModeNotReady, ModeStopped, ModeNotReady}));
    EXPECT_TRUE(playback.CurrentFrame().isNull());
}

TEST_F(VideoPlaybackTest, OwnClockPlaysToTheEndInTheApplicationsEventLoop) {
    playback.Open(path.toStdString());
    playback.Play();
    QElapsedTimer timer;
    timer.start();
    // Generous deadline: this checks that the clock plays the video through, not how fast.
    while (playback.Mode() == PlayerMode::ModePlaying && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(playback.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(playback.Position(), playback.Length());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 9);
}

}  // namespace
}  // namespace fw
