// The two SWF pages with real movies: opening, the output size, play, stop, replay, the track bar,
// the start and the end of a recording, and the GIF saved from the "SWF to GIF" page.
#include "flash/shockwave_flash.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "tests/app/gif_read_back.h"
#include "tests/app/swf_page_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

namespace fw::test {
namespace {

const QString kCaption = "Shockwave Flash (SWF) Preview";

TEST_F(SwfPageTest, OpeningShowsTheMovieAndTheControlsSizeWithTheHintOncePerRun) {
    const SwfPageControls avi = Page(2);
    const SwfPageControls gif = Page(1);

    // Cancelling changes nothing.
    avi.open->click();
    EXPECT_TRUE(avi.flash->Movie().isEmpty());
    EXPECT_EQ(avi.group->title(), kCaption);
    EXPECT_TRUE(dialogs->messages.empty());

    const QString movie = MakeMovie(10);
    OpenMovie(avi, movie);
    EXPECT_EQ(avi.flash->Movie(), movie);
    EXPECT_EQ(avi.group->title(), kCaption + " - movie.swf");
    EXPECT_EQ(avi.trackBar->maximum(), 10);
    // The fields show the control's size, not the movie's (200 x 150), and centre the control.
    EXPECT_EQ(avi.width->Text(), "423");
    EXPECT_EQ(avi.height->Text(), "316");
    EXPECT_EQ(avi.flash->geometry(), QRect(0, 1, 423, 316));
    EXPECT_FALSE(avi.flash->Playing()) << "the movie waits on its first frame";
    EXPECT_EQ(avi.flash->CurrentFrame(), 0);
    EXPECT_EQ(Warnings(), QStringList{avi.hint});

    // The hint belongs to the run, not to the page; another movie keeps the size set meanwhile.
    avi.width->SetValue(300);
    OpenMovie(gif, movie);
    OpenMovie(avi, MakeMovie(3, "short.swf"));
    EXPECT_EQ(Warnings(), QStringList{avi.hint});
    EXPECT_EQ(avi.group->title(), kCaption + " - short.swf");
    EXPECT_EQ(avi.trackBar->maximum(), 3);
    EXPECT_EQ(avi.width->Text(), "300");
    EXPECT_EQ(avi.flash->width(), 300);
    EXPECT_EQ(gif.flash->Movie(), movie);
}

TEST_F(SwfPageTest, TheGifPagesHintAndAMovieThatCannotBePlayed) {
    const SwfPageControls gif = Page(1);
    OpenMovie(gif, MakeMovie(4));
    EXPECT_EQ(Warnings(), QStringList{gif.hint});
    dialogs->messages.clear();

    const QString broken = dir.filePath("broken.swf");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("FWS\x0a not a movie at all");
    file.close();
    OpenMovie(gif, broken);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith("Cannot open Flash file \"" + broken + "\": "))
        << dialogs->messages[0].text.toStdString();
    EXPECT_TRUE(gif.flash->Movie().isEmpty());
    EXPECT_EQ(gif.group->title(), kCaption) << "the caption names no movie that is gone";

    // Without a movie the movie buttons do nothing, and a start only warns.
    dialogs->messages.clear();
    gif.play->click();
    gif.replay->click();
    gif.stop->click();
    EXPECT_FALSE(gif.flash->Playing());
    EXPECT_TRUE(dialogs->messages.empty());
    gif.start->click();
    EXPECT_EQ(Warnings(), QStringList{"Open Shockwave Flash file file at first!"});
    EXPECT_TRUE(gif.stopRecording->isHidden());
    EXPECT_FALSE(gif.captureTimer->Enabled());
}

TEST_F(SwfPageTest, TheSizeFieldsResizeAndCentreTheControlAlongTheirOwnAxis) {
    struct Case {
        bool width;
        const char* text;
        QRect geometry;  // from a control at (1, 1, 423, 316) in the 425 x 318 panel
    };
    const Case cases[] = {
        {true, "423", {0, 1, 423, 316}},
        {true, "800", {-188, 1, 800, 316}},
        {true, "100", {162, 1, 100, 316}},
        {true, "9999", {-188, 1, 800, 316}},  // held to the field's range
        {false, "316", {1, 1, 423, 316}},
        {false, "600", {1, -141, 423, 600}},
        {false, "77", {1, 121, 423, 77}},
    };
    for (const int p : {1, 2}) {
        const SwfPageControls page = Page(p);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(page.name) + " " + (c.width ? "width " : "height ") + c.text);
            page.flash->setGeometry(1, 1, 423, 316);
            (c.width ? page.width : page.height)->SetText(c.text);
            EXPECT_EQ(page.flash->geometry(), c.geometry);
        }
    }
}

TEST_F(SwfPageTest, PlayStopReplayAndTheTrackBar) {
    const QString movie = MakeMovie(10);
    for (const int p : {1, 2}) {
        const SwfPageControls page = Page(p);
        SCOPED_TRACE(page.name);
        OpenMovie(page, movie);

        page.play->click();
        Advance(page, 300);
        EXPECT_TRUE(page.flash->Playing());
        EXPECT_EQ(page.flash->CurrentFrame(), 3);
        EXPECT_EQ(page.trackBar->value(), 3) << "the thumb follows the movie";
        page.stop->click();
        Advance(page, 300);
        EXPECT_FALSE(page.flash->Playing());
        EXPECT_EQ(page.flash->CurrentFrame(), 3);

        // Dragging while halted moves only the thumb.
        (form.*page.trackDown)();
        EXPECT_FALSE(page.positionTimer->Enabled());
        page.trackBar->setValue(7);
        (form.*page.trackUp)();
        EXPECT_TRUE(page.positionTimer->Enabled());
        EXPECT_EQ(page.flash->CurrentFrame(), 3);
        EXPECT_FALSE(page.flash->Playing());

        // Releasing while playing jumps there and plays on.
        page.play->click();
        (form.*page.trackDown)();
        page.trackBar->setValue(6);
        (form.*page.trackUp)();
        EXPECT_EQ(page.flash->CurrentFrame(), 6);
        EXPECT_TRUE(page.flash->Playing());

        page.replay->click();
        EXPECT_EQ(page.flash->CurrentFrame(), 0);
        EXPECT_TRUE(page.flash->Playing());
        // The position timer keeps looping off: the movie halts on its last frame.
        Advance(page, 2000);
        EXPECT_FALSE(page.flash->Playing());
        EXPECT_EQ(page.flash->CurrentFrame(), 9);
        EXPECT_EQ(page.trackBar->value(), 9);

        page.close->click();
        EXPECT_TRUE(page.flash->Movie().isEmpty());
        EXPECT_EQ(page.group->title(), kCaption);
        EXPECT_EQ(page.trackBar->maximum(), 10) << "the track bar keeps its range and value";
        EXPECT_EQ(page.trackBar->value(), 9);
    }
}

TEST_F(SwfPageTest, AStartWhileHaltedRecordsFromTheFirstFrameToTheLast) {
    for (const int p : {1, 2}) {
        const SwfPageControls page = Page(p);
        SCOPED_TRACE(page.name);
        OpenMovie(page, MakeMovie(10));
        page.play->click();
        Advance(page, 400);
        page.stop->click();
        ASSERT_EQ(page.flash->CurrentFrame(), 4);

        const int frames = RecordToTheEnd(page);
        EXPECT_FALSE(page.captureTimer->Enabled());
        EXPECT_FALSE(page.flash->Playing());
        EXPECT_EQ(page.flash->CurrentFrame(), 9);
        // One frame per movie frame at a delay of 100 ms, from the first, the last one once; the
        // recording ends when the position timer sees the movie halt on its last frame.
        ASSERT_EQ(frames, 10);
        for (int i = 0; i < frames; ++i)
            EXPECT_EQ(MovieFrameOf(FrameCentre(i)), i) << "frame " << i;
        EXPECT_EQ(form.GifImage->FrameAt(0)->FrameBitmap()->Width(), 423);
        EXPECT_EQ(form.GifImage->FrameAt(0)->FrameBitmap()->Height(), 316);
    }
}

TEST_F(SwfPageTest, AOneFrameMovieIsRecordedUntilTheUserStops) {
    // The colours play in a looping sprite; the main timeline has one frame and stops itself.
    const SwfPageControls page = Page(1);
    OpenMovie(page, MakeSpriteMovie(4));
    ASSERT_EQ(page.trackBar->maximum(), 1);
    page.start->click();
    for (int i = 0; i < 10; ++i) {
        form.Timer1xTimer();
        form.Timer2xTimer();
    }
    EXPECT_FALSE(page.stopRecording->isHidden())
        << "the movie has no last frame to end the recording";
    ASSERT_EQ(form.GifImage->FrameCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(MovieFrameOf(FrameCentre(i)), i % 4) << "frame " << i;
    page.stopRecording->click();
    EXPECT_FALSE(page.flash->Playing());
    EXPECT_FALSE(page.captureTimer->Enabled());
}

TEST_F(SwfPageTest, AStartWhilePlayingRecordsFromTheCurrentFrame) {
    const SwfPageControls page = Page(1);
    OpenMovie(page, MakeMovie(10));
    page.play->click();
    Advance(page, 300);
    page.start->click();
    form.Timer1xTimer();
    EXPECT_EQ(MovieFrameOf(FrameCentre(0)), 3);
    EXPECT_FALSE(page.stopRecording->isHidden());
    EXPECT_TRUE(page.captureTimer->Enabled());
}

TEST_F(SwfPageTest, StopCloseAndAStartElsewhereEndTheRecording) {
    const SwfPageControls gif = Page(1);
    const SwfPageControls avi = Page(2);
    const QString movie = MakeMovie(10);
    OpenMovie(gif, movie);
    OpenMovie(avi, movie);

    // The stop button halts the movie.
    gif.start->click();
    form.Timer1xTimer();
    gif.stopRecording->click();
    EXPECT_TRUE(gif.stopRecording->isHidden());
    EXPECT_FALSE(gif.captureTimer->Enabled());
    EXPECT_FALSE(gif.flash->Playing());
    EXPECT_EQ(form.GifImage->FrameCount(), 1);

    // Close unloads the movie; the next position tick ends the recording.
    avi.start->click();
    form.Timer1yTimer();
    form.Timer1yTimer();
    avi.close->click();
    EXPECT_FALSE(avi.stopRecording->isHidden());
    form.Timer2yTimer();
    EXPECT_TRUE(avi.stopRecording->isHidden());
    EXPECT_FALSE(avi.captureTimer->Enabled());
    EXPECT_EQ(form.GifImage->FrameCount(), 2);
    EXPECT_EQ(form.AviWriter1.FrameCount(), 2u);

    // A start without a movie is refused and keeps the unsaved frames and video alike.
    dialogs->messages.clear();
    avi.start->click();
    EXPECT_EQ(Warnings(), QStringList{"Open Shockwave Flash file file at first!"});
    EXPECT_EQ(form.GifImage->FrameCount(), 2);
    EXPECT_EQ(form.AviWriter1.FrameCount(), 2u);
    EXPECT_TRUE(avi.stopRecording->isHidden());
}

// A start that cannot record (no movie, a frame delay of 0) says why and keeps what was recorded.
TEST_F(SwfPageTest, ARefusedStartKeepsTheRecording) {
    const QString movie = MakeMovie(10);
    for (const int number : {1, 2}) {
        const SwfPageControls page = Page(number);
        SCOPED_TRACE(page.name);
        OpenMovie(page, movie);
        page.start->click();
        (form.*page.captureTick)();
        (form.*page.captureTick)();
        page.stopRecording->click();
        const std::size_t video = form.AviWriter1.FrameCount();

        struct Refusal {
            const char* delay;
            bool closed;
            QString warning;
        };
        const Refusal refusals[] = {
            {"0", false,
             "Frame delay must be at least 1 ms. Please enter a positive frame delay, then start "
             "the recording."},
            {"-5", false,
             "Frame delay must be at least 1 ms. Please enter a positive frame delay, then start "
             "the recording."},
            {"100", true, "Open Shockwave Flash file file at first!"},
        };
        for (const Refusal& refusal : refusals) {
            SCOPED_TRACE(refusal.delay);
            page.delay->SetText(refusal.delay);
            if (refusal.closed) page.close->click();
            dialogs->messages.clear();
            page.start->click();
            EXPECT_EQ(Warnings(), QStringList{refusal.warning});
            EXPECT_EQ(form.GifImage->FrameCount(), 2);
            EXPECT_EQ(form.AviWriter1.FrameCount(), video);
            EXPECT_TRUE(page.stopRecording->isHidden());
            EXPECT_FALSE(page.captureTimer->Enabled());
        }
    }
}

TEST_F(SwfPageTest, OnRealTimersARecordingFollowsTheMovieToItsEnd) {
    // The movie plays on the control's own timer and the page's timers tick on their own: no
    // test code moves anything while the event loop runs.
    const SwfPageControls gif = Page(1);
    gif.flash->SetExternalClock(false);
    OpenMovie(gif, MakeMovie(10));
    gif.play->click();
    QElapsedTimer waited;
    waited.start();
    while (gif.flash->CurrentFrame() < 5 && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    gif.stop->click();
    ASSERT_GE(gif.flash->CurrentFrame(), 5);
    gif.start->click();
    EXPECT_EQ(gif.flash->CurrentFrame(), 0) << "a halted movie starts over";
    EXPECT_TRUE(gif.flash->Playing());
    // A busy machine: now and then the event loop is held up for longer than a frame delay.
    QTimer load;
    QObject::connect(&load, &QTimer::timeout, [] {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 130) {}
    });
    load.start(170);
    waited.start();
    while (!gif.stopRecording->isHidden() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    load.stop();
    ASSERT_TRUE(gif.stopRecording->isHidden()) << "the recording did not end within 30 s";
    EXPECT_FALSE(gif.flash->Playing());
    EXPECT_EQ(gif.flash->CurrentFrame(), 9);
    EXPECT_FALSE(gif.flash->ExternalClock()) << "the movie has its own clock back";
    // However the load spaced the ticks, frame i is the movie i delays after the start: every
    // movie frame once, none skipped, as the converter records it.
    ASSERT_EQ(form.GifImage->FrameCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(MovieFrameOf(FrameCentre(i)), i) << "frame " << i;
}

TEST_F(SwfPageTest, TheSavedGifHoldsTheMoviesFrames) {
    const SwfPageControls gif = Page(1);
    OpenMovie(gif, MakeMovie(6));
    gif.width->SetValue(200);
    gif.height->SetValue(150);
    const int ticks = RecordToTheEnd(gif);
    ASSERT_GE(ticks, 5);
    dialogs->messages.clear();

    dialogs->fileAnswers.push_back(dir.filePath("movie"));
    form.bsSkinButton4x->click();
    const QString saved = dir.filePath("movie.gif");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "GIF was successfully saved to " + saved);

    const GifFileInfo file = ReadBackGif(saved);
    ASSERT_TRUE(file.ok) << file.error.toStdString();
    EXPECT_EQ(file.screenWidth, 200);
    EXPECT_EQ(file.screenHeight, 150);
    ASSERT_EQ(static_cast<int>(file.frames.size()), ticks);
    ASSERT_TRUE(file.loopCount.has_value());
    for (int i = 0; i < ticks; ++i) {
        SCOPED_TRACE(i);
        const GifFrameInfo& frame = file.frames[static_cast<size_t>(i)];
        EXPECT_EQ(frame.delayCs, 10);
        EXPECT_EQ(MovieFrameOf(QColor(frame.picture.pixel(100, 75))), i);
        EXPECT_EQ(MovieFrameOf(QColor(frame.picture.pixel(5, 5))), i)
            << "the stage fills the control";
    }
}

}  // namespace
}  // namespace fw::test
