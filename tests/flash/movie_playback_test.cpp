// MoviePlayback without any widget, in a QGuiApplication as the converter runs it: what it tells
// its observers, and its own clock in that application's event loop.
#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <vector>

#include "flash/movie_playback.h"
#include "tests/flash/support/swf_writer.h"

namespace fw {
namespace {

using swftest::SwfWriter;

void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "movie_playback_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

class MoviePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(dir_.isValid());
    }

    // 200x100 px stage at 10 fps: a red 20x20 px square at x = 40 px * frame on blue.
    QString MovingSquare(int frames) {
        SwfWriter writer(10, {0, 4000, 0, 2000}, 10.0);
        writer.BackgroundColor({0, 0, 255, 255});
        writer.DefineShape(
            swftest::RectangleShape(1, {0, 400, 0, 400}, swftest::SolidFill({255, 0, 0, 255})));
        for (int f = 0; f < frames; ++f) {
            if (f == 0)
                writer.PlaceNew(1, 1, swftest::Translation(0, 800));
            else
                writer.Move(1, swftest::Translation(800.0 * f, 800));
            writer.ShowFrame();
        }
        const QString path = dir_.filePath(QString("moving%1.swf").arg(frames));
        const std::vector<std::uint8_t> bytes = writer.FileBytes();
        std::ofstream out(path.toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(MoviePlaybackTest, TellsItsObserversOfEveryChangeAndEveryStep) {
    MoviePlayback playback;
    int changes = 0;
    std::vector<std::uint64_t> steps;
    playback.SetChangeObserver([&] { ++changes; });
    playback.SetStepObserver([&](std::uint64_t ticks) { steps.push_back(ticks); });
    playback.SetExternalClock(true);
    const QString movie = MovingSquare(4);

    struct Case {
        const char* what;
        std::function<void()> action;
        bool changed;
        std::vector<std::uint64_t> steps;  // the tick counts the step observer heard
        int frame;
    };
    const Case cases[] = {
        {"load", [&] { playback.SetMovie(movie); }, true, {}, 0},
        {"less than a tick", [&] { playback.AdvanceBy(60); }, false, {}, 0},
        {"the rest of the tick", [&] { playback.AdvanceBy(40); }, true, {1}, 1},
        {"two ticks and a half", [&] { playback.AdvanceBy(250); }, true, {2, 3}, 3},
        {"stop", [&] { playback.Stop(); }, false, {}, 3},
        {"ticks while stopped", [&] { playback.AdvanceBy(50); }, true, {4}, 3},
        {"jump", [&] { playback.GotoFrame(1); }, true, {4}, 1},
        {"unload", [&] { playback.SetMovie(QString()); }, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changes = 0;
        steps.clear();
        c.action();
        EXPECT_EQ(changes > 0, c.changed);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(playback.CurrentFrame(), c.frame);
        if (playback.Movie().isEmpty()) continue;
        // The picture drawn is the current frame's: the square at 40 px per frame.
        const QImage picture = playback.RenderFrame(QSize(200, 100));
        EXPECT_EQ(picture.pixelColor(40 * c.frame + 10, 50), QColor(Qt::red));
        EXPECT_EQ(picture.pixelColor(40 * c.frame + 30, 50), QColor(Qt::blue));
    }
}

TEST_F(MoviePlaybackTest, OwnClockPlaysInTheApplicationsEventLoop) {
    MoviePlayback playback;
    playback.SetMovie(MovingSquare(50));
    QElapsedTimer timer;
    timer.start();
    // Generous deadline: this checks that the timer plays the movie, not how fast.
    while (playback.CurrentFrame() == 0 && timer.elapsed() < 10000)
        QGuiApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GT(playback.CurrentFrame(), 0);
}

}  // namespace
}  // namespace fw
