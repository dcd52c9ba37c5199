// TShockwaveFlash: loading and unloading, the playback methods and properties, stepping by an
// outside clock, and painting the current frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fstream>

#include "flash/shockwave_flash.h"
#include "flash/swf/error.h"
#include "tests/flash/support/swf_writer.h"

namespace fw {
namespace {

using swftest::SwfWriter;

// The application is a function-local static, so it is built on the first call and then lives for
// the whole process. argc and argv are static as well, because the application keeps using them
// after construction.
QApplication& App() {
    static int argc = 1;
    static char name[] = "shockwave_flash_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class ShockwaveFlashTest : public ::testing::Test {
protected:
    // Every test makes widgets, so the application must exist before any TShockwaveFlash is built.
    void SetUp() override {
        App();
        ASSERT_TRUE(dir_.isValid());
    }

    // Writes the bytes as binary into the temporary directory and returns the path. The file goes
    // away with the fixture's directory.
    QString Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const QString path = dir_.filePath(QString::fromStdString(name));
        std::ofstream out(path.toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // 200x100 px stage at 10 fps: a red 20x20 px square that moves 40 px right each frame, over
    // `frames` frames; `actions` run in the given frame (0-based).
    QString MovingSquare(int frames, std::map<int, swf::ActionList> actions = {}) {
        // The stage is 4000x2000 twips, which is 200x100 px at 20 twips per px. The 400-twip
        // square is 20 px, and a step of 800 twips is 40 px, so in frame f the square's left edge
        // is at 40*f px and its top at 40 px.
        SwfWriter writer(10, {0, 4000, 0, 2000}, 10.0);
        writer.BackgroundColor({0, 0, 255, 255});
        writer.DefineShape(
            swftest::RectangleShape(1, {0, 400, 0, 400}, swftest::SolidFill({255, 0, 0, 255})));
        for (int f = 0; f < frames; ++f) {
            if (f == 0)
                writer.PlaceNew(1, 1, swftest::Translation(0, 800));
            else
                writer.Move(1, swftest::Translation(800.0 * f, 800));
            // count is checked first so that operator[] never adds an empty action list for a
            // frame that has none.
            if (actions.count(f)) writer.DoAction(actions[f]);
            writer.ShowFrame();
        }
        // The frame count goes into the file name, so movies of different lengths in one test do
        // not overwrite each other.
        return Write("moving" + std::to_string(frames) + ".swf", writer.FileBytes());
    }

    QTemporaryDir dir_;
};

// With no movie, every method must be harmless, and RenderFrame must still return a real image.
TEST_F(ShockwaveFlashTest, WithoutAMovieEverythingIsEmptyAndMethodsDoNothing) {
    TShockwaveFlash flash;
    EXPECT_EQ(flash.Movie(), QString());
    EXPECT_EQ(flash.TotalFrames(), 0);
    EXPECT_FALSE(flash.Playing());
    flash.Play();
    flash.GotoFrame(3);
    flash.Rewind();
    flash.AdvanceBy(1000);
    EXPECT_FALSE(flash.Playing());
    EXPECT_EQ(flash.CurrentFrame(), 0);
    EXPECT_FALSE(flash.RenderFrame(QSize(10, 10)).isNull());
}

TEST_F(ShockwaveFlashTest, LoadingAndUnloading) {
    TShockwaveFlash flash;
    const QString path = MovingSquare(4);
    flash.SetMovie(path);
    EXPECT_EQ(flash.Movie(), path);
    EXPECT_EQ(flash.TotalFrames(), 4);
    EXPECT_TRUE(flash.Playing());
    EXPECT_EQ(flash.CurrentFrame(), 0);
    flash.SetMovie(QString());
    EXPECT_EQ(flash.Movie(), QString());
    EXPECT_EQ(flash.TotalFrames(), 0);
    EXPECT_FALSE(flash.Playing());
}

// Three bad inputs: a GIF header, an SWF header whose length field promises 100 bytes in an 8-byte
// file, and a path that does not exist. A good movie is loaded first, so the checks show that a
// failed load also unloads the movie that was there before.
TEST_F(ShockwaveFlashTest, UnplayableFileRaisesAndLeavesNoMovie) {
    const QString good = MovingSquare(2);
    const std::vector<std::uint8_t> notSwf = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    const std::vector<std::uint8_t> truncated = {'F', 'W', 'S', 10, 100, 0, 0, 0};
    const QString cases[] = {Write("not.swf", notSwf), Write("short.swf", truncated),
                             dir_.filePath("missing.swf")};
    for (const QString& bad : cases) {
        SCOPED_TRACE(bad.toStdString());
        TShockwaveFlash flash;
        flash.SetMovie(good);
        EXPECT_THROW(flash.SetMovie(bad), swf::SwfError);
        EXPECT_EQ(flash.Movie(), QString());
        EXPECT_EQ(flash.TotalFrames(), 0);
        EXPECT_FALSE(flash.Playing());
    }
}

// The steps add up as follows. 99 ms gives no tick and 1 more ms gives tick 1. 250 ms brings the
// total to 350, which is tick 3 with 50 carried; 40 ms makes 90, still tick 3. 10 ms makes tick 4,
// which wraps to frame 0. 0 ms and -50 ms change nothing. 1000 ms gives 10 ticks, and 10 mod 4
// puts the movie on frame 2, which holds only if the -50 did not eat into the carry.
TEST_F(ShockwaveFlashTest, OutsideClockRunsTheTicksTheTimeHolds) {
    TShockwaveFlash flash;
    flash.SetExternalClock(true);
    flash.SetMovie(MovingSquare(4));
    EXPECT_DOUBLE_EQ(flash.TickIntervalMs(), 100.0);
    struct Step {
        int ms;
        int frame;
    };
    // 10 fps: a tick per 100 ms, remainders carried; the main timeline loops after its 4th frame.
    const Step steps[] = {{99, 0}, {1, 1}, {250, 3}, {40, 3}, {10, 0}, {0, 0}, {-50, 0}, {1000, 2}};
    for (const Step& s : steps) {
        flash.AdvanceBy(s.ms);
        EXPECT_EQ(flash.CurrentFrame(), s.frame) << "after " << s.ms << " ms";
    }
}

// 200 ms reaches the last frame (2) while the movie still plays. Only a later tick that finds no
// next frame turns Playing off.
TEST_F(ShockwaveFlashTest, WithoutLoopPlaybackHaltsOnTheLastFrame) {
    TShockwaveFlash flash;
    flash.SetExternalClock(true);
    flash.SetMovie(MovingSquare(3));
    flash.SetLoop(false);
    flash.AdvanceBy(200);
    EXPECT_EQ(flash.CurrentFrame(), 2);
    EXPECT_TRUE(flash.Playing());
    flash.AdvanceBy(500);
    EXPECT_EQ(flash.CurrentFrame(), 2);
    EXPECT_FALSE(flash.Playing());
    // Replay: rewind, then play from the first frame.
    flash.Rewind();
    flash.Play();
    EXPECT_EQ(flash.CurrentFrame(), 0);
    flash.AdvanceBy(100);
    EXPECT_EQ(flash.CurrentFrame(), 1);
}

// GotoFrame moves the frame but leaves the play state as it is. Out-of-range frames are clamped to
// 0..TotalFrames-1: here 99 becomes 4 and -5 becomes 0.
TEST_F(ShockwaveFlashTest, PlaybackMethods) {
    TShockwaveFlash flash;
    flash.SetExternalClock(true);
    flash.SetMovie(MovingSquare(5));
    flash.Stop();
    EXPECT_FALSE(flash.Playing());
    flash.AdvanceBy(300);
    EXPECT_EQ(flash.CurrentFrame(), 0);  // halted
    flash.GotoFrame(3);
    EXPECT_EQ(flash.CurrentFrame(), 3);
    EXPECT_FALSE(flash.Playing());
    flash.Play();
    flash.AdvanceBy(100);
    EXPECT_EQ(flash.CurrentFrame(), 4);
    flash.StopPlay();
    EXPECT_FALSE(flash.Playing());
    flash.GotoFrame(99);  // clamped
    EXPECT_EQ(flash.CurrentFrame(), 4);
    flash.GotoFrame(-5);
    EXPECT_EQ(flash.CurrentFrame(), 0);
    flash.GotoFrame(2);
    flash.Rewind();
    EXPECT_EQ(flash.CurrentFrame(), 0);
}

// The Stop action sits in frame 2 (0-based). 1000 ms would give 10 ticks, but playback stops
// there.
TEST_F(ShockwaveFlashTest, FrameActionStopHaltsThePlayback) {
    TShockwaveFlash flash;
    flash.SetExternalClock(true);
    flash.SetMovie(MovingSquare(4, {{2, {swftest::act::Stop()}}}));
    flash.AdvanceBy(1000);
    EXPECT_EQ(flash.CurrentFrame(), 2);
    EXPECT_FALSE(flash.Playing());
}

// Stopping is left to the host: the one frame's own stop() and the movie's end must not turn
// Playing off while the sprite inside keeps moving. Only Stop, StopPlay or unloading the movie
// turn Playing off.
TEST_F(ShockwaveFlashTest, AOneFrameMovieAnimatesInItsSpritesUntilTheHostStopsIt) {
    // The main timeline has one frame, which holds a sprite moving a red square over 5 frames and
    // stops itself; the motion is all in the sprite.
    SwfWriter writer(10, {0, 4000, 0, 2000}, 10.0);
    writer.BackgroundColor({0, 0, 255, 255});
    writer.DefineShape(
        swftest::RectangleShape(1, {0, 400, 0, 400}, swftest::SolidFill({255, 0, 0, 255})));
    swftest::TimelineWriter sprite;
    for (int f = 0; f < 5; ++f) {
        if (f == 0)
            sprite.PlaceNew(1, 1, swftest::Translation(0, 800));
        else
            sprite.Move(1, swftest::Translation(800.0 * f, 800));
        sprite.ShowFrame();
    }
    writer.DefineSprite(2, sprite);
    writer.PlaceNew(1, 2);
    writer.DoAction({swftest::act::Stop()});
    writer.ShowFrame();

    TShockwaveFlash flash;
    flash.SetExternalClock(true);
    flash.SetMovie(Write("sprite.swf", writer.FileBytes()));
    flash.SetLoop(false);
    ASSERT_EQ(flash.TotalFrames(), 1);
    EXPECT_TRUE(flash.Playing()) << "a loaded movie plays";
    const QImage before = flash.RenderFrame(QSize(200, 100));
    flash.AdvanceBy(200);
    EXPECT_TRUE(flash.Playing()) << "neither the end of the one frame nor its stop() halts it";
    EXPECT_NE(flash.RenderFrame(QSize(200, 100)), before) << "the sprite moves";
    flash.Stop();
    EXPECT_FALSE(flash.Playing());
    flash.Play();
    EXPECT_TRUE(flash.Playing());
    flash.StopPlay();
    EXPECT_FALSE(flash.Playing());
    flash.SetMovie(QString());
    EXPECT_FALSE(flash.Playing());
}

// The scale is min(400/200, 400/100) = 2, so the stage is drawn at 400x200 from y=100. Widget
// point (20,200) is stage (10,50), inside the square at x 0..20 and y 40..60. Widget point
// (100,200) is stage (50,50), which is blue until one tick moves the square to x 40..60.
TEST_F(ShockwaveFlashTest, PaintingShowsTheCurrentFrameFittedIntoTheWidget) {
    TShockwaveFlash flash;
    flash.SetExternalClock(true);
    flash.SetMovie(MovingSquare(3));
    // 400x400 widget: the 200x100 stage doubles to 400x200, with 100 px bands above and below.
    flash.resize(400, 400);
    QImage picture = flash.grab().toImage();
    ASSERT_EQ(picture.size(), QSize(400, 400));
    EXPECT_EQ(picture.pixelColor(20, 200),
              QColor(Qt::red));  // square at (0, 40) px, 20 px -> 40 px
    EXPECT_EQ(picture.pixelColor(100, 200), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(200, 20), QColor(Qt::blue));  // the band shows the background
    flash.AdvanceBy(100);
    picture = flash.grab().toImage();
    EXPECT_EQ(picture.pixelColor(20, 200), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(100, 200), QColor(Qt::red));  // moved 40 px -> 80 px right
    // The off-widget entry point draws the same frame at any size.
    const QImage small = flash.RenderFrame(QSize(200, 100));
    EXPECT_EQ(small.pixelColor(50, 50), QColor(Qt::red));
}

// With no outside clock, only the widget's own timer can advance the frame. After
// SetExternalClock(true) that timer must stop driving playback, so 300 ms of event processing
// leaves the frame as it was.
TEST_F(ShockwaveFlashTest, InternalTimerDrivesPlaybackUntilTheOutsideClockTakesOver) {
    TShockwaveFlash flash;
    flash.SetMovie(MovingSquare(50));
    QElapsedTimer timer;
    timer.start();
    // Generous deadline: this checks that the timer plays the movie, not how fast.
    while (flash.CurrentFrame() == 0 && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GT(flash.CurrentFrame(), 0);
    flash.SetExternalClock(true);
    const int frame = flash.CurrentFrame();
    timer.restart();
    while (timer.elapsed() < 300) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(flash.CurrentFrame(), frame);
}

}  // namespace
}  // namespace fw
