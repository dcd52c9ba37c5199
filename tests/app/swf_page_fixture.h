#pragma once
// A main window with scripted dialogs and real SWF movies built by the test SWF writer in a
// temporary folder. Both Flash controls run on their outside clocks, so a test moves the movies on
// with Advance(), which also runs the page's position timer every 10 ms as the real timer would.

#include "app/form1.h"
#include "tests/app/scripted_dialogs.h"

#include <QByteArray>
#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace fw::swftest {
class SwfWriter;
}  // namespace fw::swftest

namespace fw::test {

// The colours that fill the stage of frame 0, 1, ... of a test movie. All lie on the 8-bit halftone
// palette, so they survive the recorder's depth change unchanged; none is red, the GIF pages'
// transparent colour.
const std::vector<QColor>& MovieFrameColours();
// The frame whose colour `colour` is (exactly), or -1.
int MovieFrameOf(QColor colour);

// One SWF page's controls and handlers, so a test runs the same steps on either page.
struct SwfPageControls {
    const char* name;
    TShockwaveFlash* flash;
    QWidget* panel;
    QGroupBox* group;
    TTrackBar* trackBar;
    TTimer* captureTimer;
    TTimer* positionTimer;
    QPushButton* open;
    QPushButton* close;
    QPushButton* play;
    QPushButton* stop;
    QPushButton* replay;
    QPushButton* start;
    QPushButton* stopRecording;
    TSpinEdit* delay;
    TSpinEdit* width;
    TSpinEdit* height;
    void (TForm1::*captureTick)();
    void (TForm1::*positionTick)();
    void (TForm1::*trackDown)();
    void (TForm1::*trackUp)();
    const char* hint;
};

// Points TMPDIR into `dir` for the object's life, so whatever a test's save puts in the temporary
// folder is its own even while other tests write videos at the same time.
class ScopedTmpdir {
public:
    explicit ScopedTmpdir(const QTemporaryDir& dir);
    ~ScopedTmpdir();

private:
    QByteArray old_;
    bool had_;
};

class SwfPageTest : public ::testing::Test {
protected:
    SwfPageTest();

    // The page "SWF to GIF" (1) or "SWF to AVI" (2).
    SwfPageControls Page(int page);

    // A movie of a 200 x 150 px stage at 10 frames per second whose frame f is filled with
    // MovieFrameColours()[f]; at most that many frames.
    QString MakeMovie(int frames, const QString& name = "movie.swf");
    // The same pictures played by a sprite, looping, in a main timeline of one frame that stops
    // itself.
    QString MakeSpriteMovie(int frames, const QString& name = "sprite.swf");

    // Answers the open dialog with `path` and clicks "Open Flash...".
    void OpenMovie(const SwfPageControls& page, const QString& path);
    // Moves the movie on by `ms`, running the position timer's handler after every 10 ms.
    void Advance(const SwfPageControls& page, int ms);
    // Starts a recording and runs the capture timer's handler (which moves the movie on by the
    // delay), then the position timer's, until the recording ends by itself. Returns the number
    // of frames recorded.
    int RecordToTheEnd(const SwfPageControls& page);
    // The colour at the centre of the recorded frame i.
    QColor FrameCentre(int i);
    QStringList Warnings();

    QTemporaryDir dir;
    ScopedTmpdir tmpdir{dir};

    QString WriteMovie(const swftest::SwfWriter& writer, const QString& name);

    ScopedScriptedDialogs dialogs;
    TForm1 form;
};

}  // namespace fw::test
