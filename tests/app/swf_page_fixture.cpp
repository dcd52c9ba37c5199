/*
 * Builds small SWF movies from the colour table, writes them into the fixture's temporary folder
 * and drives the window's pages with them. Page() gathers one page's controls and handler pointers
 * so a test runs the same steps on either page. OpenMovie, Advance and RecordToTheEnd then call
 * those handlers by hand, because the constructor puts both Flash controls on external clocks.
 * FrameCentre and MovieFrameOf turn a recorded frame back into the movie frame it came from.
 */
#include "tests/app/swf_page_fixture.h"

#include "flash/shockwave_flash.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "tests/flash/support/swf_writer.h"

#include <QFile>
#include <QPushButton>

namespace fw::test {

const std::vector<QColor>& MovieFrameColours() {
    // Ten colours, so MakeMovie and MakeSpriteMovie cap a movie at ten frames.
    static const std::vector<QColor> colours = {
        {0, 0, 255},     {0, 255, 0}, {255, 255, 0}, {0, 255, 255},  {255, 0, 255},
        {255, 255, 255}, {0, 0, 102}, {102, 0, 204}, {153, 204, 51}, {51, 102, 153},
    };
    return colours;
}

int MovieFrameOf(QColor colour) {
    const auto& colours = MovieFrameColours();
    // rgb() compares red, green and blue only, so (0, 255, 0) gives 1 whatever its alpha, and a
    // colour one step off gives -1.
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].rgb() == colour.rgb()) return static_cast<int>(i);
    return -1;
}

// TMPDIR is read before qputenv overwrites it; had_ tells an unset variable from an empty one.
ScopedTmpdir::ScopedTmpdir(const QTemporaryDir& dir)
    : old_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR")) {
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
}

ScopedTmpdir::~ScopedTmpdir() {
    // An unset TMPDIR is unset again rather than left empty.
    if (had_)
        qputenv("TMPDIR", old_);
    else
        qunsetenv("TMPDIR");
}

SwfPageTest::SwfPageTest() {
    // With external clocks the movies stay put until Advance or a capture tick moves them, so
    // frame numbers in the tests are exact.
    form.Panel1x->SetExternalClock(true);
    form.Panel1y->SetExternalClock(true);
}

SwfPageControls SwfPageTest::Page(int page) {
    // The page object's controls; the handlers the timers and the track bar call, as the window
    // connects them.
    const ConversionPage& controls = form.PageAt(page);
    // The x handlers are filled in here and replaced below for page 2.
    SwfPageControls result{page == 1 ? "SWF to GIF" : "SWF to AVI",
                           controls.flash,
                           controls.stage,
                           controls.previewGroup,
                           controls.trackBar,
                           controls.captureTimer,
                           controls.positionTimer,
                           controls.open,
                           controls.close,
                           controls.play,
                           controls.stop,
                           controls.replay,
                           controls.startRecording,
                           controls.stopRecording,
                           controls.delay,
                           controls.width,
                           controls.height,
                           &TForm1::Timer1xTimer,
                           &TForm1::Timer2xTimer,
                           &TForm1::bsSkinTrackBar1xMouseDown,
                           &TForm1::bsSkinTrackBar1xMouseUp,
                           controls.parameters->settingsHint};
    if (page == 2) {
        result.captureTick = &TForm1::Timer1yTimer;
        result.positionTick = &TForm1::Timer2yTimer;
        result.trackDown = &TForm1::bsSkinTrackBar1yMouseDown;
        result.trackUp = &TForm1::bsSkinTrackBar1yMouseUp;
    }
    return result;
}

namespace {
// SWF rectangles are xmin, xmax, ymin, ymax in twips: 4000 x 3000 twips is 200 x 150 px at 20
// twips per pixel.
const swf::Rect kStage{0, 4000, 0, 3000};

// A writer with the stage, the rate and one full-stage shape per frame colour (ids 1..frames).
swftest::SwfWriter MovieWriter(int frames) {
    swftest::SwfWriter writer(10, kStage, 10.0);
    // Black is not in the colour table, so any uncovered stage reads back as -1.
    writer.BackgroundColor({0, 0, 0, 255});
    for (int f = 0; f < frames; ++f) {
        const QColor c = MovieFrameColours()[static_cast<size_t>(f)];
        // Shape ids start at 1, so frame f's shape is f + 1.
        writer.DefineShape(swftest::RectangleShape(
            static_cast<std::uint16_t>(f + 1), kStage,
            swftest::SolidFill({static_cast<std::uint8_t>(c.red()),
                                static_cast<std::uint8_t>(c.green()),
                                static_cast<std::uint8_t>(c.blue()), 255})));
    }
    return writer;
}

// Frame f shows shape f + 1.
void ShowColours(swftest::TimelineWriter& timeline, int frames) {
    for (int f = 0; f < frames; ++f) {
        // Each frame swaps the shape on depth 1, removing the previous one before placing the
        // next.
        if (f > 0) timeline.Remove(1);
        timeline.PlaceNew(1, static_cast<std::uint16_t>(f + 1));
        timeline.ShowFrame();
    }
}
}  // namespace

QString SwfPageTest::MakeMovie(int frames, const QString& name) {
    frames = std::min(frames, static_cast<int>(MovieFrameColours().size()));
    swftest::SwfWriter writer = MovieWriter(frames);
    ShowColours(writer, frames);
    return WriteMovie(writer, name);
}

QString SwfPageTest::MakeSpriteMovie(int frames, const QString& name) {
    frames = std::min(frames, static_cast<int>(MovieFrameColours().size()));
    swftest::SwfWriter writer = MovieWriter(frames);
    swftest::TimelineWriter sprite;
    ShowColours(sprite, frames);
    // The sprite id follows the last shape id: 4 frames give shapes 1 to 4 and sprite 5.
    const auto spriteId = static_cast<std::uint16_t>(frames + 1);
    writer.DefineSprite(spriteId, sprite);
    writer.PlaceNew(1, spriteId);
    // Stop holds the main timeline on its single frame while the sprite keeps looping.
    writer.DoAction({swftest::act::Stop()});
    writer.ShowFrame();
    return WriteMovie(writer, name);
}

QString SwfPageTest::WriteMovie(const swftest::SwfWriter& writer, const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    const swftest::Bytes bytes = writer.FileBytes();
    // A short write also fails the test; the path is still returned, so later checks on the file
    // fail too.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

void SwfPageTest::OpenMovie(const SwfPageControls& page, const QString& path) {
    // The answer is queued first because the open handler takes it from fileAnswers.
    dialogs->fileAnswers.push_back(path);
    page.open->click();
}

void SwfPageTest::Advance(const SwfPageControls& page, int ms) {
    // Steps of 10 ms, rounded up: 25 ms runs three steps (30 ms), with a position tick before each
    // step and one more after the last.
    for (int done = 0; done < ms; done += 10) {
        (form.*page.positionTick)();
        page.flash->AdvanceBy(10);
    }
    (form.*page.positionTick)();
}

int SwfPageTest::RecordToTheEnd(const SwfPageControls& page) {
    // Each round runs the capture tick, then the position tick, which ends the recording once the
    // movie halts on its last frame.
    page.start->click();
    int ticks = 0;
    // A bound, so a recording that never ends fails instead of hanging.
    while (!page.stopRecording->isHidden() && ticks < 1000) {
        (form.*page.captureTick)();
        ++ticks;
        (form.*page.positionTick)();
    }
    EXPECT_TRUE(page.stopRecording->isHidden()) << "the recording did not end";
    // ticks only bounds the loop; the result is GifImage's frame count.
    return form.GifImage->FrameCount();
}

QColor SwfPageTest::FrameCentre(int i) {
    const TBitmap& bitmap = *form.GifImage->FrameAt(i)->FrameBitmap();
    // The middle pixel, e.g. (211, 158) of a 423 x 316 frame.
    const TColor c = bitmap.GetPixel(bitmap.Width() / 2, bitmap.Height() / 2);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QStringList SwfPageTest::Warnings() {
    // Only warnings, in the order shown.
    QStringList texts;
    for (const auto& m : dialogs->messages)
        if (m.kind == MessageKind::Warning) texts << m.text;
    return texts;
}

}  // namespace fw::test
