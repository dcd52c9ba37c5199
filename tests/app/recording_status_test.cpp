// The status line of each conversion page's recording, on the real window with real movies and
// videos: the frames recorded and the source time they cover while it runs, how it ended (by the
// user, or by itself at the source's end), in English and in Russian, never in the frames.
#include "app/language.h"
#include "app/recording_status.h"
#include "flash/shockwave_flash.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "tests/app/avi_page_fixture.h"
#include "tests/app/swf_page_fixture.h"

#include <QRegularExpression>

namespace fw::test {
namespace {

// The line as the user sees it on its page: shown, or not.
QString Shown(TForm1& form, int page) {
    form.bsSkinPageControl1->setCurrentIndex(page);
    const RecordingStatus* status = form.PageAt(page).status;
    return status->isVisibleTo(&form) ? status->text() : QString();
}

// The sum of the recorded frames' delays, as the line gives it.
QString CoveredSeconds(const TGIFImage& image) {
    long long ms = 0;
    for (int i = 0; i < image.FrameCount(); ++i) ms += image.FrameAt(i)->DelayMs();
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1);
}

class SwfRecordingStatusTest : public SwfPageTest {
protected:
    InstalledLanguage language = InstallLanguage(QLocale::c());
};

TEST_F(SwfRecordingStatusTest, CountsWhileRecordingAndSaysTheMovieEndedIt) {
    for (const int p : {1, 2}) {
        const SwfPageControls page = Page(p);
        SCOPED_TRACE(page.name);
        EXPECT_EQ(Shown(form, p), "");
        OpenMovie(page, MakeMovie(10));
        EXPECT_EQ(Shown(form, p), "") << "nothing is recorded yet";

        page.start->click();
        EXPECT_EQ(Shown(form, p), "Recording: 0 frames, 0.0 s of the source");
        (form.*page.captureTick)();
        EXPECT_EQ(Shown(form, p), "Recording: 1 frame, 0.1 s of the source");
        (form.*page.captureTick)();
        (form.*page.positionTick)();
        EXPECT_EQ(Shown(form, p), "Recording: 2 frames, 0.2 s of the source");

        while (!page.stopRecording->isHidden()) {
            (form.*page.captureTick)();
            (form.*page.positionTick)();
        }
        ASSERT_EQ(form.GifImage->FrameCount(), 10);
        EXPECT_EQ(Shown(form, p),
                  "Recording ended at the movie's last frame: 10 frames, 1.0 s of the source");
        // The position timer goes on seeing the halted movie: the line stays as it is.
        (form.*page.positionTick)();
        EXPECT_EQ(Shown(form, p),
                  "Recording ended at the movie's last frame: 10 frames, 1.0 s of the source");

        // The line lies over the picture on the screen, not in the recorded frames: their bottom
        // rows hold the movie's colours.
        for (int i = 0; i < 10; ++i) {
            const TBitmap& bitmap = *form.GifImage->FrameAt(i)->FrameBitmap();
            const TColor c = bitmap.GetPixel(bitmap.Width() / 2, bitmap.Height() - 4);
            EXPECT_EQ(MovieFrameOf(QColor(GetRValue(c), GetGValue(c), GetBValue(c))), i);
        }
    }
}

TEST_F(SwfRecordingStatusTest, StoppedByTheUserAndDiscardedByAnotherStart) {
    const SwfPageControls gif = Page(1);
    const SwfPageControls avi = Page(2);
    const QString movie = MakeMovie(10);
    OpenMovie(gif, movie);
    OpenMovie(avi, movie);

    struct Case {
        const char* how;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"stop recording", [&] { gif.stopRecording->click(); }},
        {"stop the movie", [&] { gif.stop->click(); }},
        {"close the movie", [&] { gif.close->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OpenMovie(gif, movie);
        gif.start->click();
        for (int i = 0; i < 3; ++i) form.Timer1xTimer();
        c.end();
        form.Timer2xTimer();
        EXPECT_TRUE(gif.stopRecording->isHidden());
        EXPECT_EQ(Shown(form, 1), "Recorded: 3 frames, 0.3 s of the source");
    }

    // A start on the other page discards this recording, and its line with it.
    avi.start->click();
    EXPECT_EQ(Shown(form, 1), "");
    EXPECT_EQ(Shown(form, 2), "Recording: 0 frames, 0.0 s of the source");
}

TEST_F(SwfRecordingStatusTest, RussianCountsTakeTheirPluralForms) {
    language = InstallLanguage(QLocale(QLocale::Russian, QLocale::Russia));
    const SwfPageControls page = Page(1);
    OpenMovie(page, MakeMovie(10));
    page.start->click();
    EXPECT_EQ(Shown(form, 1), QString::fromUtf8("Запись: 0 кадров, 0.0 с источника"));
    const char* const expected[] = {
        "Запись: 1 кадр, 0.1 с источника",   "Запись: 2 кадра, 0.2 с источника",
        "Запись: 3 кадра, 0.3 с источника",  "Запись: 4 кадра, 0.4 с источника",
        "Запись: 5 кадров, 0.5 с источника",
    };
    for (const char* text : expected) {
        form.Timer1xTimer();
        EXPECT_EQ(Shown(form, 1), QString::fromUtf8(text));
    }
    while (!page.stopRecording->isHidden()) {
        form.Timer1xTimer();
        form.Timer2xTimer();
    }
    EXPECT_EQ(Shown(form, 1),
              QString::fromUtf8(
                  "Запись закончилась на последнем кадре ролика: 10 кадров, 1.0 с источника"));
    // A line too long for the panel wraps upwards from the panel's bottom, whole.
    const RecordingStatus& status = *form.swfToGif.status;
    EXPECT_GE(status.height(), status.heightForWidth(status.width()));
    EXPECT_GT(status.height(), status.fontMetrics().height() * 2);
    EXPECT_EQ(status.geometry().bottom(), form.swfToGif.stage->height() - 1);
    EXPECT_EQ(status.width(), form.swfToGif.stage->width());
}

class AviRecordingStatusTest : public AviPageTest {
protected:
    InstalledLanguage language = InstallLanguage(QLocale::c());
};

TEST_F(AviRecordingStatusTest, TheVideosEndAndTheUsersStop) {
    OpenVideo(MakeClip());
    form.bsSkinButton3->click();
    EXPECT_EQ(Shown(form, 0), "Recording: 0 frames, 0.0 s of the source");
    for (int i = 0; i < 4; ++i) form.Timer1Timer();
    EXPECT_EQ(Shown(form, 0), "Recording: 4 frames, 0.6 s of the source");  // 150 ms each
    form.bsSkinButton9->click();
    EXPECT_EQ(Shown(form, 0), "Recorded: 4 frames, 0.6 s of the source");

    // Recorded to the end of the two-second video.
    form.bsSkinButton3->click();
    for (int ticks = 0; !form.bsSkinButton9->isHidden() && ticks < 100; ++ticks) {
        form.Timer1Timer();
        form.Timer2Timer();
    }
    ASSERT_TRUE(form.bsSkinButton9->isHidden());
    const QRegularExpression ended(
        "^Recording ended at the end of the video: (\\d+) frames, ([0-9.]+) s of the source$");
    const QRegularExpressionMatch match = ended.match(Shown(form, 0));
    ASSERT_TRUE(match.hasMatch()) << Shown(form, 0).toStdString();
    EXPECT_EQ(match.captured(1).toInt(), form.GifImage->FrameCount());
    EXPECT_EQ(match.captured(2), CoveredSeconds(*form.GifImage));
    EXPECT_GE(match.captured(2).toDouble(), 2.0);
}

}  // namespace
}  // namespace fw::test
