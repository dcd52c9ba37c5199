// The "SWF to AVI" page's recording handed to the AVI writer: Save AVI with and without a
// soundtrack (read back by ffprobe and ffmpeg), its failures, Preview AVI, and the recorded video
// surviving gray conversion of the shared frames on a GIF page.
#include "app/file_edit.h"
#include "app/preview_link.h"
#include "flash/shockwave_flash.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "preview/form2.h"
#include "preview/gif_animator.h"
#include "tests/app/avi_read_back.h"
#include "tests/app/gif_read_back.h"
#include "tests/app/swf_page_fixture.h"
#include "tests/flash/support/swf_writer.h"
#include "tests/media/video_fixtures.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fw::test {
namespace {

const QString kEmptyAvi = "AVI is empty. Please open Flash file (SWF), then click \"Start AVI "
                          "Recording\"\r\nto create AVI.";

class AviCommandsTest : public SwfPageTest {
protected:
    // Opens a movie of `frames` frames on the AVI page, sets the output size and records it to its
    // end. Returns the number of frames recorded.
    int RecordMovie(int frames = 6, QSize size = QSize(160, 120)) {
        const SwfPageControls page = Page(2);
        OpenMovie(page, MakeMovie(frames, QString("movie%1.swf").arg(frames)));
        page.width->SetValue(size.width());
        page.height->SetValue(size.height());
        const int ticks = RecordToTheEnd(page);
        dialogs->messages.clear();
        return ticks;
    }

    // Answers the save dialog with `path` and clicks "Save AVI to File...".
    void Save(const QString& path) {
        dialogs->fileAnswers.push_back(path);
        form.swfToAvi.save->click();
    }

    // Chooses `path` with the soundtrack field's browse button.
    void ChooseWav(const QString& path) {
        dialogs->fileAnswers.push_back(path);
        form.swfToAvi.soundtrack->Browse();
    }

    QString MakeTone() {
        const QString wav = dir.filePath("tone.wav");
        EXPECT_TRUE(RunFfmpeg(
            {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "pcm_s16le", wav}));
        return wav;
    }
};

TEST_F(AviCommandsTest, TheSavedVideoHasEveryFrameAtTheDelayShownAtSaveTime) {
    const SwfPageControls page = Page(2);
    OpenMovie(page, MakeMovie(8));
    page.width->SetValue(160);
    page.height->SetValue(120);
    page.start->click();
    EXPECT_EQ(form.AviWriter1.Width, 160);
    EXPECT_EQ(form.AviWriter1.Height, 120);
    form.Timer1yTimer();
    // Resizing during the recording changes the control at once, not the video's frame size.
    page.width->SetValue(100);
    EXPECT_EQ(form.swfToAvi.flash->width(), 100);
    for (int tick = 1; !page.stopRecording->isHidden() && tick < 100; ++tick) {
        form.Timer2yTimer();
        if (page.stopRecording->isHidden()) break;
        form.Timer1yTimer();
    }
    // One frame per movie frame, the last one once.
    const int ticks = form.GifImage->FrameCount();
    ASSERT_EQ(ticks, 8);
    // The video holds each frame as the file will, packed, beside the GIF frames.
    ASSERT_EQ(form.AviWriter1.PackedFrameCount(), static_cast<size_t>(ticks));

    // The video takes the delay of save time; each GIF frame keeps the delay of its tick.
    page.delay->SetValue(200);
    dialogs->messages.clear();
    Save(dir.filePath("video"));
    const QString saved = dir.filePath("video.avi");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Plain);
    EXPECT_EQ(dialogs->messages[0].text, "AVI was successfully saved to " + saved);
    EXPECT_EQ(dialogs->fileRequests.back().title, "Save file");
    EXPECT_TRUE(dialogs->fileRequests.back().fileName.isEmpty());
    EXPECT_EQ(form.AviWriter1.FrameTime, 200);
    EXPECT_EQ(form.GifImage->FrameAt(0)->DelayMs(), 100);

    const QStringList streams = ProbeStreams(saved);
    EXPECT_EQ(streams, QStringList{QString("rawvideo,video,160,120,5/1,%1").arg(ticks)});
    // Each picture is the movie's frame of its tick (8-bit colours that lie on the palette).
    const std::vector<QImage> pictures = FfmpegFrames(saved);
    ASSERT_EQ(pictures.size(), static_cast<size_t>(ticks));
    for (int i = 0; i < ticks; ++i)
        EXPECT_EQ(MovieFrameOf(QColor(pictures[static_cast<size_t>(i)].pixel(40, 60))), i)
            << "picture " << i;

    // After a successful save the video is gone for this page, though GifImage keeps the frames.
    EXPECT_EQ(form.AviWriter1.FrameCount(), 0u);
    EXPECT_EQ(form.GifImage->FrameCount(), ticks);
    dialogs->messages.clear();
    const size_t requests = dialogs->fileRequests.size();
    int previews = 0;
    form.ShowPreview = [&](const QString&, bool, const TGIFImage&) { ++previews; };
    form.swfToAvi.save->click();
    form.swfToAvi.preview->click();
    EXPECT_EQ(Warnings(), (QStringList{kEmptyAvi, "Cannot preview: there is no AVI recorded"}));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(dialogs->fileRequests.size(), requests) << "no save dialog for an empty video";
}

TEST_F(AviCommandsTest, AWavChosenOnceIsTheSoundtrackOfEverySave) {
    ChooseWav(MakeTone());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const int ticks = RecordMovie(5, QSize(64, 48));
        const QString saved = dir.filePath(QString("sound%1.avi").arg(run));
        Save(saved);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, "AVI was successfully saved to " + saved);
        const QStringList streams = ProbeStreams(saved);
        ASSERT_EQ(streams.size(), 2) << streams.join(" | ").toStdString();
        EXPECT_EQ(streams[0], QString("rawvideo,video,64,48,10/1,%1").arg(ticks));
        EXPECT_TRUE(streams[1].startsWith("pcm_s16le,audio")) << streams[1].toStdString();
    }
}

TEST_F(AviCommandsTest, WithoutAWavTheMoviesOwnSoundIsTheSoundtrack) {
    // 6 frames at 10 fps; a click (a few loud samples) starts at frame 3.
    swftest::SwfWriter w(8, {0, 2000, 0, 2000}, 10.0);
    swf::Sound click;
    click.id = 1;
    click.format = {static_cast<std::uint8_t>(swf::SoundFormat::PcmLittleEndian), 3, true, false};
    click.sampleCount = 400;
    click.data.assign(800, 0);
    for (int i = 0; i < 10; ++i) {
        click.data[2 * i] = 0x20;
        click.data[2 * i + 1] = 0x4E;  // 20000
    }
    w.DefineSound(click);
    for (int f = 0; f < 6; ++f) {
        if (f == 3) w.StartSound(1);
        w.ShowFrame();
    }
    const SwfPageControls page = Page(2);
    OpenMovie(page, WriteMovie(w, "click.swf"));
    page.width->SetValue(40);
    page.height->SetValue(30);
    const int frames = RecordToTheEnd(page);
    ASSERT_EQ(frames, 6);
    dialogs->messages.clear();

    const QString saved = dir.filePath("click.avi");
    Save(saved);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "AVI was successfully saved to " + saved);
    const QStringList streams = ProbeStreams(saved);
    ASSERT_EQ(streams.size(), 2) << streams.join(" | ").toStdString();
    EXPECT_TRUE(streams[1].startsWith("pcm_s16le,audio")) << streams[1].toStdString();

    // As ffmpeg decodes it: as long as the video, the click at the time of frame 3.
    const QString raw = dir.filePath("click.raw");
    ASSERT_TRUE(RunFfmpeg({"-i", saved, "-map", "0:a", "-ac", "2", "-ar", "44100", "-f", "s16le",
                           "-c:a", "pcm_s16le", raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    EXPECT_NEAR(static_cast<double>(samples.size() / 2) / 44100.0, 0.6, 0.001);
    const auto loud = std::find_if(samples.begin(), samples.end(),
                                   [](std::int16_t v) { return std::abs(v) > 10000; });
    ASSERT_NE(loud, samples.end());
    EXPECT_NEAR(static_cast<double>((loud - samples.begin()) / 2) / 44100.0, 0.3, 0.001);
}

TEST_F(AviCommandsTest, AFailedSaveKeepsTheRecordingForTheNextTry) {
    const QString notWav = dir.filePath("noise.wav");
    WriteFile(notWav, "this is not a sound file");
    struct Case {
        const char* cause;
        std::function<void()> spoil;
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"a soundtrack that is not a WAV file", [&] { ChooseWav(notWav); },
         [&] { ChooseWav(MakeTone()); }},
        {"a frame delay of 0", [&] { form.swfToAvi.delay->SetValue(0); },
         [&] { form.swfToAvi.delay->SetValue(100); }},
        {"a folder that does not exist", [] {}, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        const int ticks = RecordMovie(4, QSize(32, 24));
        c.spoil();
        const bool badFolder = std::string(c.cause).find("folder") != std::string::npos;
        const QString target =
            badFolder ? dir.filePath("no/such/folder/out.avi") : dir.filePath("out.avi");
        Save(target);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Error)
            << dialogs->messages[0].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(form.AviWriter1.FrameCount(), static_cast<size_t>(ticks))
            << "the recording stays";

        c.mend();
        dialogs->messages.clear();
        const QString good = dir.filePath("good.avi");
        QFile::remove(good);
        Save(good);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Plain)
            << dialogs->messages[0].text.toStdString();
        const QStringList streams = ProbeStreams(good);
        ASSERT_FALSE(streams.isEmpty());
        EXPECT_EQ(streams[0], QString("rawvideo,video,32,24,10/1,%1").arg(ticks));
    }
}

TEST_F(AviCommandsTest, GrayOnAGifPageDoesNotReachTheRecordedVideo) {
    const int ticks = RecordMovie(5, QSize(40, 30));
    ASSERT_GE(ticks, 4);

    // The SWF-to-GIF page works on the same frames: its gray preview and save replace the frames'
    // bitmaps with gray ones while the video still refers to the recorded ones.
    form.swfToGif.depth->setCurrentIndex(3);  // "GrayScale"
    form.ShowPreview = [](const QString&, bool, const TGIFImage&) {};
    form.swfToGif.preview->click();
    dialogs->fileAnswers.push_back(dir.filePath("gray.gif"));
    form.swfToGif.save->click();
    const GifFileInfo gif = ReadBackGif(dir.filePath("gray.gif"));
    ASSERT_TRUE(gif.ok) << gif.error.toStdString();
    ASSERT_EQ(static_cast<int>(gif.frames.size()), ticks);
    const QColor grayFirst(gif.frames[0].picture.pixel(20, 15));
    EXPECT_EQ(grayFirst.red(), grayFirst.green());
    EXPECT_EQ(grayFirst.green(), grayFirst.blue());

    dialogs->messages.clear();
    Save(dir.filePath("colour.avi"));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Plain)
        << dialogs->messages[0].text.toStdString();
    const std::vector<QImage> pictures = FfmpegFrames(dir.filePath("colour.avi"));
    ASSERT_EQ(pictures.size(), static_cast<size_t>(ticks));
    for (int i = 0; i < ticks; ++i)
        EXPECT_EQ(MovieFrameOf(QColor(pictures[static_cast<size_t>(i)].pixel(20, 15))), i)
            << "picture " << i;
}

TEST_F(AviCommandsTest, PreviewPlaysTheRecordedFramesOnceWithoutLooping) {
    const SwfPageControls page = Page(2);
    OpenMovie(page, MakeMovie(5));
    page.start->click();
    form.Timer1yTimer();
    // During a recording the preview does nothing at all.
    dialogs->messages.clear();
    int previews = 0;
    form.ShowPreview = [&](const QString&, bool, const TGIFImage&) { ++previews; };
    form.swfToAvi.preview->click();
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(dialogs->messages.empty());
    while (!page.stopRecording->isHidden()) {
        form.Timer2yTimer();
        if (!page.stopRecording->isHidden()) form.Timer1yTimer();
    }
    const int frames = form.GifImage->FrameCount();
    ASSERT_GE(frames, 4);

    TForm2 form2;
    ConnectPreview(form, form2);
    QString title;
    bool loop = true;
    int copied = 0;
    std::vector<int> shown;
    bool stoppedAtTheEnd = false;
    QTimer::singleShot(0, [&] {
        title = form2.windowTitle();
        loop = form2.GIFAnimator1->Loop();
        copied = form2.GIFAnimator1->Image().FrameCount();
        form2.bsSkinButton20->click();  // Play
        for (int i = 0; i < frames && form2.GIFAnimator1->Animate(); ++i) {
            form2.GIFAnimator1->Tick();
            shown.push_back(form2.GIFAnimator1->FrameIndex());
        }
        stoppedAtTheEnd = !form2.GIFAnimator1->Animate() && form2.GIFAnimator1->FrameIndex() == 0;
        form2.bsSkinButton5y->click();
    });
    form.swfToAvi.preview->click();

    EXPECT_EQ(title, "Preview Video (AVI)");
    EXPECT_FALSE(loop);
    EXPECT_EQ(copied, frames);
    std::vector<int> expected;
    for (int i = 1; i < frames; ++i) expected.push_back(i);
    expected.push_back(0);
    EXPECT_EQ(shown, expected) << "every frame once, back to the first";
    EXPECT_TRUE(stoppedAtTheEnd);
    EXPECT_FALSE(form2.isVisible());
}

}  // namespace
}  // namespace fw::test
