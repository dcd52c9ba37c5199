// The "AVI to GIF" page with real video files: open, close, play, stop, replay, seeking, output
// size and the start and end of a recording.
#include "gif/gif_image.h"
#include "tests/app/avi_page_fixture.h"

#include <QFile>
#include <QGroupBox>
#include <QPushButton>

namespace fw::test {
namespace {

const QString kHint = "Please change output settings BEFORE gif recording";
const QString kSizeWarning = "Video size may be too big for convertion\r\nIt is strongly "
                             "recommended to decrease GIF output width, height "
                             "and color depth\r\nin the settings.";

TEST_F(AviPageTest, OpeningAVideoFillsTheFieldsPlacesThePanelAndHintsOnce) {
    const QString clip = MakeClip();
    ASSERT_FALSE(clip.isEmpty());
    OpenVideo(clip);

    EXPECT_EQ(page.previewGroup->title(), "Video (AVI) Preview - clip.avi");
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(page.trackBar->maximum(), page.player->Length());
    EXPECT_EQ(page.player->Length(), 2000);
    EXPECT_EQ(page.width->Text(), "320");
    EXPECT_EQ(page.height->Text(), "240");
    EXPECT_EQ(page.videoPanel->geometry(), QRect(52, 39, 320, 240));
    EXPECT_EQ(page.player->DisplayRect(), QRect(0, 0, 320, 240)) << "fitted to the panel";
    EXPECT_EQ(Warnings(), QStringList{kHint});
    EXPECT_TRUE(form.SettingsHintShown);

    // Opening again: the hint is not repeated.
    OpenVideo(MakeClip("second.avi", QSize(160, 120)));
    EXPECT_EQ(page.previewGroup->title(), "Video (AVI) Preview - second.avi");
    EXPECT_EQ(page.videoPanel->geometry(), QRect(132, 99, 160, 120));
    EXPECT_EQ(Warnings(), QStringList{kHint});
}

TEST_F(AviPageTest, LargeVideosGetTheSizeWarningAndClampedFields) {
    struct Case {
        QSize size;
        QStringList codec;
        bool warned;
        QRect panel;
    };
    const QStringList mjpeg444 = {"-c:v", "mjpeg", "-pix_fmt", "yuvj444p"};
    const Case cases[] = {
        {{640, 480}, {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, true, {0, 0, 425, 318}},
        {{425, 100}, mjpeg444, true, {0, 109, 425, 100}},  // exactly as wide: "at least"
        {{200, 318}, mjpeg444, true, {112, 0, 200, 318}},
        {{424, 317}, mjpeg444, false, {0, 1, 424, 317}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        dialogs->messages.clear();
        const QString clip = MakeClip(QString("big%1.avi").arg(n++), c.size, 5, c.codec);
        ASSERT_FALSE(clip.isEmpty());
        OpenVideo(clip);
        EXPECT_EQ(Warnings().contains(kSizeWarning), c.warned);
        EXPECT_EQ(page.videoPanel->geometry(), c.panel);
        EXPECT_EQ(page.player->DisplayRect(), QRect(QPoint(0, 0), c.panel.size()));
    }
}

TEST_F(AviPageTest, CancelAndUnreadableFiles) {
    page.open->click();  // nothing queued: cancelled
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(page.previewGroup->title(), "Video (AVI) Preview");
    EXPECT_TRUE(page.player->FileName().isEmpty());

    // Not a video: the player's error names the file; the page keeps its caption and fields.
    const QString notes = dir.filePath("notes.avi");
    WriteFile(notes, "these are not moving pictures\n");
    OpenVideo(notes);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs->messages[0].text.contains("notes.avi"))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(page.previewGroup->title(), "Video (AVI) Preview");
    EXPECT_EQ(page.width->Text(), "0");
    EXPECT_FALSE(form.SettingsHintShown);

    // The path stays set, so Play fails the same way, and Start fails at its play step without
    // showing the stop button.
    page.play->click();
    EXPECT_EQ(dialogs->messages.size(), 2u);
    page.startRecording->click();
    EXPECT_EQ(dialogs->messages.size(), 3u);
    EXPECT_TRUE(page.stopRecording->isHidden());
    EXPECT_FALSE(page.captureTimer->Enabled());

    // The program goes on: a real video opens.
    OpenVideo(MakeClip());
    EXPECT_EQ(page.previewGroup->title(), "Video (AVI) Preview - clip.avi");
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModeStopped);
}

TEST_F(AviPageTest, PlayStopReplayAndThePositionTimer) {
    // Without a video the buttons do nothing.
    page.play->click();
    page.stop->click();
    page.replay->click();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModeNotReady);

    OpenVideo(MakeClip());
    page.play->click();
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModePlaying);
    Advance(500);
    EXPECT_EQ(page.trackBar->value(), 500);

    page.stop->click();
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(page.player->Position(), 500) << "Stop halts where it is";
    Advance(100);
    EXPECT_EQ(page.trackBar->value(), 500) << "the thumb moves only while playing";

    // Replay, like Play, starts over from the beginning.
    page.play->click();
    Advance(300);
    page.replay->click();
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModePlaying);
    EXPECT_EQ(page.player->Position(), 0);
}

TEST_F(AviPageTest, TrackBarSeeksOnlyWhilePlaying) {
    OpenVideo(MakeClip());
    TrackBarDown();
    EXPECT_FALSE(page.positionTimer->Enabled());
    page.trackBar->setValue(1200);
    TrackBarUp();
    EXPECT_TRUE(page.positionTimer->Enabled());
    EXPECT_EQ(page.player->Position(), 0) << "a stopped video is not moved";

    page.play->click();
    Advance(200);
    TrackBarDown();
    page.trackBar->setValue(1500);
    TrackBarUp();
    EXPECT_EQ(page.player->Position(), 1500);
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModePlaying);
    Advance(100);
    EXPECT_EQ(page.trackBar->value(), 1600);
}

TEST_F(AviPageTest, OutputSizeResizesAndCentresThePanel) {
    // Before a video is opened both fields show 0, below their range: the other dimension gets
    // the range's least size.
    page.width->SetText("300");
    EXPECT_EQ(page.videoPanel->geometry(), QRect(62, 158, 300, 2));
    page.height->SetText("123");
    EXPECT_EQ(page.videoPanel->geometry(), QRect(62, 97, 300, 123));  // round(61.5) = 62

    OpenVideo(MakeClip());
    page.play->click();
    page.width->SetValue(123);
    page.height->SetValue(100);
    EXPECT_EQ(page.videoPanel->geometry(), QRect(150, 109, 123, 100));
    EXPECT_EQ(page.player->DisplayRect(), QRect(0, 0, 320, 240)) << "the video keeps its rectangle";
    page.replay->click();
    EXPECT_EQ(page.player->DisplayRect(), QRect(0, 0, 123, 100)) << "until the next play";

    // Whatever is typed, the panel keeps to the field's range.
    const std::pair<const char*, int> typed[] = {
        {"99999", 425}, {"0", 2}, {"1", 2}, {"-7", 2}, {"3", 3}};
    for (const auto& [text, width] : typed) {
        SCOPED_TRACE(text);
        page.width->SetText(text);
        EXPECT_EQ(page.videoPanel->width(), width);
    }
}

// A start that cannot record (no video, a frame delay of 0) says why and keeps what was recorded.
TEST_F(AviPageTest, ARefusedStartKeepsTheRecording) {
    OpenVideo(MakeClip());
    page.startRecording->click();
    CaptureTick();
    CaptureTick();
    page.stopRecording->click();
    ASSERT_EQ(form.GifImage->FrameCount(), 2);

    const QString zeroDelay = "Frame delay must be at least 1 ms. Please enter a positive frame "
                              "delay, then start the recording.";
    dialogs->messages.clear();
    page.delay->SetText("0");
    page.startRecording->click();
    EXPECT_EQ(Warnings(), QStringList{zeroDelay});
    EXPECT_EQ(form.GifImage->FrameCount(), 2);
    EXPECT_TRUE(page.stopRecording->isHidden());
    EXPECT_FALSE(page.captureTimer->Enabled());

    page.delay->SetText("150");
    page.close->click();
    page.startRecording->click();
    EXPECT_EQ(Warnings(), (QStringList{zeroDelay, "Open video file at first!"}));
    EXPECT_EQ(form.GifImage->FrameCount(), 2);
    EXPECT_TRUE(page.stopRecording->isHidden());
}

TEST_F(AviPageTest, StartRecordingAndItsEnds) {
    // Without a video: the warning, and no recording.
    page.startRecording->click();
    EXPECT_EQ(Warnings(), QStringList{"Open video file at first!"});
    EXPECT_TRUE(page.stopRecording->isHidden());
    EXPECT_FALSE(page.captureTimer->Enabled());

    OpenVideo(MakeClip());
    page.startRecording->click();
    EXPECT_FALSE(page.stopRecording->isHidden());
    EXPECT_TRUE(page.captureTimer->Enabled());
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModePlaying);
    EXPECT_EQ(form.Image1->size(), QSize(320, 240));
    EXPECT_EQ(form.CaptureSource, page.videoPanel);

    // Stop GIF Recording stops the video and the capture.
    Advance(300);
    page.stopRecording->click();
    EXPECT_TRUE(page.stopRecording->isHidden());
    EXPECT_FALSE(page.captureTimer->Enabled());
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModeStopped);

    // Start on a stopped video starts it over; on a playing one it goes on from where it is.
    page.startRecording->click();
    EXPECT_EQ(page.player->Position(), 0);
    Advance(400);
    page.startRecording->click();
    EXPECT_EQ(page.player->Position(), 400);

    // The end of the video ends the recording within one position tick.
    Advance(1600);
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModeStopped);
    EXPECT_TRUE(page.stopRecording->isHidden());
    EXPECT_FALSE(page.captureTimer->Enabled());
}

TEST_F(AviPageTest, CloseForgetsTheVideo) {
    OpenVideo(MakeClip());
    page.play->click();
    page.close->click();
    EXPECT_EQ(page.previewGroup->title(), "Video (AVI) Preview");
    EXPECT_TRUE(page.player->FileName().isEmpty());
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModeNotReady) << "a playing video is closed";

    // A stopped video is forgotten but its device stays open with its last picture.
    OpenVideo(MakeClip());
    page.close->click();
    EXPECT_TRUE(page.player->FileName().isEmpty());
    EXPECT_EQ(page.player->Mode(), PlayerMode::ModeStopped);
    dialogs->messages.clear();
    page.startRecording->click();
    EXPECT_EQ(Warnings(), QStringList{"Open video file at first!"});
}

}  // namespace
}  // namespace fw::test
