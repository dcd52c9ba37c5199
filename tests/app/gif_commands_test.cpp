// Recording a real video on the AVI page and saving it: the file is read back with giflib.
#include "app/preview_link.h"
#include "gif/gif_image.h"
#include "preview/form2.h"
#include "preview/gif_animator.h"
#include "tests/app/avi_page_fixture.h"
#include "tests/app/gif_read_back.h"

#include <signal.h>
#include <sys/resource.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <numeric>

namespace fw::test {
namespace {

class GifCommandsTest : public AviPageTest {
protected:
    // Records the whole 2-second clip at the page's delay: each tick of the capture timer's
    // handler moves the video on by the delay, and the position timer sees where it ended.
    // Returns the number of ticks.
    int RecordWholeClip(const QString& clip) {
        OpenVideo(clip);
        form.bsSkinButton3->click();
        int ticks = 0;
        while (!form.bsSkinButton9->isHidden() && ticks < 1000) {
            form.Timer1Timer();
            ++ticks;
            form.Timer2Timer();
        }
        return ticks;
    }

    // Answers the save dialog with `path` and clicks "Save GIF to File...".
    void Save(const QString& path) {
        dialogs->fileAnswers.push_back(path);
        form.bsSkinButton4->click();
    }
};

TEST_F(GifCommandsTest, SavedGifHoldsTheVideosFrames) {
    const QString clip = MakeClip();
    ASSERT_FALSE(clip.isEmpty());
    const int ticks = RecordWholeClip(clip);
    EXPECT_NEAR(ticks, 2000 / 150, 2);
    ASSERT_EQ(form.GifImage->FrameCount(), ticks);
    dialogs->messages.clear();

    Save(dir.filePath("recorded"));
    const QString saved = dir.filePath("recorded.gif");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Plain);
    EXPECT_EQ(dialogs->messages[0].text, "GIF was successfully saved to " + saved);
    EXPECT_EQ(dialogs->fileRequests.back().title, "Save GIF");
    EXPECT_TRUE(dialogs->fileRequests.back().fileName.isEmpty())
        << "the dialog starts without a name";

    const GifFileInfo gif = ReadBackGif(saved);
    ASSERT_TRUE(gif.ok) << gif.error.toStdString();
    EXPECT_EQ(gif.screenWidth, 320);
    EXPECT_EQ(gif.screenHeight, 240);
    ASSERT_EQ(static_cast<int>(gif.frames.size()), ticks);
    ASSERT_TRUE(gif.loopCount.has_value()) << "the loop box is checked";
    EXPECT_EQ(*gif.loopCount, 0);

    const std::vector<QImage> video = FfmpegFrames(clip);
    ASSERT_EQ(video.size(), 20u);
    int previous = -1;
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        SCOPED_TRACE(i);
        const GifFrameInfo& frame = gif.frames[i];
        EXPECT_EQ(QRect(frame.left, frame.top, frame.width, frame.height), QRect(0, 0, 320, 240));
        EXPECT_EQ(frame.delayCs, 15);
        // Each frame is the video's picture of its moment: the closest reference moves forward
        // and differs little (colours are reduced to 256 and red is transparent).
        const int closest = ClosestFrame(frame.picture, video);
        EXPECT_GE(closest, previous);
        EXPECT_LT(MeanDifference(frame.picture, video[static_cast<size_t>(closest)]), 12.0);
        previous = closest;
    }
    EXPECT_GE(previous, 17) << "the recording reaches the end of the video";
}

// The adaptive entry keeps the frames as captured and saves them with a palette made for them,
// each frame storing only what changed: composed as a viewer does, every frame is the video's
// picture of its moment, at least as close as the popularity reduction of the same frames.
TEST_F(GifCommandsTest, AdaptivePaletteSavesCloserOptimisedFrames) {
    const QString clip = MakeClip();
    ASSERT_FALSE(clip.isEmpty());
    form.bsSkinComboBox1->setCurrentText("Adaptive (256 colors)");
    ASSERT_EQ(form.bsSkinComboBox1->currentIndex(), 5);
    const int ticks = RecordWholeClip(clip);
    Save(dir.filePath("adaptive.gif"));
    form.bsSkinComboBox1->setCurrentText("As in source file");
    Save(dir.filePath("popularity.gif"));

    const std::vector<QImage> video = FfmpegFrames(clip);
    ASSERT_EQ(video.size(), 20u);
    // The difference from the video at every tick of the recording (a frame that changes
    // nothing is merged into the one before, which then shows for more ticks).
    const auto differences = [&](const QString& path) {
        const GifFileInfo gif = ReadBackGif(path);
        EXPECT_TRUE(gif.ok) << gif.error.toStdString();
        std::vector<double> out;
        QImage composed(gif.screenWidth, gif.screenHeight, QImage::Format_RGB32);
        composed.fill(Qt::black);
        for (const GifFrameInfo& frame : gif.frames) {
            EXPECT_EQ(frame.delayCs % 15, 0);
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x)
                    if (const QRgb c = frame.picture.pixel(x, y); c != qRgb(255, 0, 255))
                        composed.setPixel(frame.left + x, frame.top + y, c);
            const double d = MeanDifference(composed, video[size_t(ClosestFrame(composed, video))]);
            out.insert(out.end(), static_cast<size_t>(frame.delayCs / 15), d);
        }
        EXPECT_EQ(static_cast<int>(out.size()), ticks);
        return out;
    };
    const std::vector<double> adaptive = differences(dir.filePath("adaptive.gif"));
    const std::vector<double> popularity = differences(dir.filePath("popularity.gif"));
    ASSERT_EQ(adaptive.size(), popularity.size());
    for (size_t i = 0; i < adaptive.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(adaptive[i], 12.0);
        EXPECT_LE(adaptive[i], popularity[i] + 0.5);
    }
    // Not the popularity way under another name: closer over the whole recording.
    EXPECT_LT(std::accumulate(adaptive.begin(), adaptive.end(), 0.0),
              std::accumulate(popularity.begin(), popularity.end(), 0.0) * 0.9);
}

TEST_F(GifCommandsTest, LoopBoxGrayChoiceAndExtensionRule) {
    RecordWholeClip(MakeClip("short.avi", QSize(64, 48), 5));
    ASSERT_GT(form.GifImage->FrameCount(), 1);

    // The loop box unchecked writes no looping extension; a name ending in ".avi" is kept.
    form.bsSkinCheckRadioBox1->setChecked(false);
    Save(dir.filePath("movie.avi"));
    GifFileInfo gif = ReadBackGif(dir.filePath("movie.avi"));
    ASSERT_TRUE(gif.ok) << gif.error.toStdString();
    EXPECT_FALSE(gif.loopCount.has_value());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("movie.avi.gif")));

    // GrayScale leaves the frames in colour while recording and turns them gray at the save.
    form.bsSkinComboBox1->setCurrentIndex(3);
    Save(dir.filePath("clip.jpeg"));
    gif = ReadBackGif(dir.filePath("clip.jpeg.gif"));
    ASSERT_TRUE(gif.ok) << gif.error.toStdString();
    for (const auto& frame : gif.frames)
        for (QRgb c : frame.palette) ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
    bool anyColour = false;
    for (const auto& frame : ReadBackGif(dir.filePath("movie.avi")).frames)
        for (QRgb c : frame.palette) anyColour = anyColour || qRed(c) != qBlue(c);
    EXPECT_TRUE(anyColour) << "the earlier save was in colour";

    // The image stays gray: a later save with another depth writes gray too.
    form.bsSkinComboBox1->setCurrentIndex(4);
    Save(dir.filePath("again.gif"));
    for (const auto& frame : ReadBackGif(dir.filePath("again.gif")).frames)
        for (QRgb c : frame.palette) ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
}

TEST_F(GifCommandsTest, WarningsWhenNothingIsRecorded) {
    form.bsSkinButton4->click();
    form.bsSkinButton4x->click();
    form.bsSkinButton2->click();
    form.bsSkinButton11->click();
    EXPECT_EQ(
        Warnings(),
        (QStringList{
            "GIF is empty. Please open video file, then click \"Start GIF Recording\"\r\nto create "
            "animated GIF.",
            "GIF is empty. Please open Flash file (SWF), then click \"Start GIF Recording\"\r\nto "
            "create animated GIF.",
            "Cannot preview: there is no GIF recorded",
            "Cannot preview: there is no GIF recorded",
        }));
    EXPECT_TRUE(dialogs->fileRequests.empty()) << "no save dialog";
}

TEST_F(GifCommandsTest, SaveDuringARecordingStopsItAndCancelWritesNothing) {
    OpenVideo(MakeClip());
    form.bsSkinButton3->click();
    form.Timer1Timer();
    Advance(300);
    form.Timer1Timer();

    // Preview during a recording does nothing at all.
    dialogs->messages.clear();
    int previews = 0;
    form.ShowPreview = [&](const QString&, bool, const TGIFImage&) { ++previews; };
    form.bsSkinButton2->click();
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(dialogs->messages.empty());

    form.bsSkinButton4->click();  // cancelled
    EXPECT_FALSE(form.Timer1->Enabled()) << "the save stops the capture at once";
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeStopped);
    EXPECT_FALSE(form.bsSkinButton9->isHidden()) << "the stop button is left to the position timer";
    form.Timer2Timer();
    EXPECT_TRUE(form.bsSkinButton9->isHidden());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(form.GifImage->FrameCount(), 2) << "the frames stay";

    // Now the preview hands the image over with the page's caption and loop box.
    form.bsSkinCheckRadioBox1->setChecked(false);
    QString caption;
    bool loop = true;
    int frames = 0;
    form.ShowPreview = [&](const QString& c, bool l, const TGIFImage& image) {
        caption = c;
        loop = l;
        frames = image.FrameCount();
    };
    form.bsSkinButton2->click();
    EXPECT_EQ(caption, "Preview Animated GIF");
    EXPECT_FALSE(loop);
    EXPECT_EQ(frames, 2);
}

TEST_F(GifCommandsTest, PreviewShowsTheRecordingInThePreviewWindow) {
    RecordWholeClip(MakeClip("short.avi", QSize(64, 48), 5));
    const int frames = form.GifImage->FrameCount();
    ASSERT_GE(frames, 2);
    TForm2 form2;
    ConnectPreview(form, form2);
    form.bsSkinCheckRadioBox1->setChecked(false);

    // The window is modal: look at it once it shows, then close it with its own button.
    bool shown = false;
    QString title;
    int index = -1, copied = 0;
    bool loop = true, animating = true;
    QTimer::singleShot(0, [&] {
        shown = form2.isVisible();
        title = form2.windowTitle();
        index = form2.GIFAnimator1->FrameIndex();
        copied = form2.GIFAnimator1->Image().FrameCount();
        loop = form2.GIFAnimator1->Loop();
        animating = form2.GIFAnimator1->Animate();
        form2.bsSkinButton5y->click();
    });
    form.bsSkinButton2->click();

    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "Preview Animated GIF");
    EXPECT_EQ(index, 0) << "every preview opens on the first frame";
    EXPECT_FALSE(animating) << "and paused";
    EXPECT_FALSE(loop);
    EXPECT_EQ(copied, frames);
    EXPECT_FALSE(form2.isVisible());
    EXPECT_EQ(form2.GIFAnimator1->Image().FrameCount(), 0) << "Close empties the animator's copy";
    EXPECT_EQ(form.GifImage->FrameCount(), frames) << "the recording itself stays";
}

TEST_F(GifCommandsTest, AFailedWriteIsShownAndTheFramesStay) {
    RecordWholeClip(MakeClip("short.avi", QSize(64, 48), 5));
    const int frames = form.GifImage->FrameCount();
    dialogs->messages.clear();
    Save(dir.filePath("no/such/folder/out.gif"));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs->messages[0].text.contains("out.gif"))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(form.GifImage->FrameCount(), frames);

    Save(dir.filePath("out.gif"));
    EXPECT_TRUE(ReadBackGif(dir.filePath("out.gif")).ok);
}

// The disk fills up during the save (the kernel's file size limit stands in for it): the user's
// older file of that name stays as it was and nothing else is left beside it.
TEST_F(GifCommandsTest, AFailedSaveKeepsTheOlderFileAtTheTarget) {
    RecordWholeClip(MakeClip("short.avi", QSize(64, 48), 5));
    const QString target = dir.filePath("older.gif");
    const QByteArray older = "GIF89a an older animation the user keeps";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    dialogs->messages.clear();

    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Save(target);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs->messages[0].text.contains("older.gif") &&
                dialogs->messages[0].text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << dialogs->messages[0].text.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), older);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
}

}  // namespace
}  // namespace fw::test
