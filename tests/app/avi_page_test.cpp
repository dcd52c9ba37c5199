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

    EXPECT_EQ(form.GroupBox1->title(), "Video (AVI) Preview - clip.avi");
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(form.bsSkinTrackBar1->maximum(), form.MediaPlayer1->Length());
    EXPECT_EQ(form.MediaPlayer1->Length(), 2000);
    EXPECT_EQ(form.bsSkinSpinEdit2->Text(), "320");
    EXPECT_EQ(form.bsSkinSpinEdit3->Text(), "240");
    EXPECT_EQ(form.Panel1->geometry(), QRect(52, 39, 320, 240));
    EXPECT_EQ(form.MediaPlayer1->DisplayRect(), QRect(0, 0, 320, 240)) << "fitted to the panel";
    EXPECT_EQ(Warnings(), QStringList{kHint});
    EXPECT_TRUE(form.SettingsHintShown);

    // Opening again: the hint is not repeated.
    OpenVideo(MakeClip("second.avi", QSize(160, 120)));
    EXPECT_EQ(form.GroupBox1->title(), "Video (AVI) Preview - second.avi");
    EXPECT_EQ(form.Panel1->geometry(), QRect(132, 99, 160, 120));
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
        EXPECT_EQ(form.Panel1->geometry(), c.panel);
        EXPECT_EQ(form.MediaPlayer1->DisplayRect(), QRect(QPoint(0, 0), c.panel.size()));
    }
}

TEST_F(AviPageTest, CancelAndUnreadableFiles) {
    form.bsSkinButton1->click();  // nothing queued: cancelled
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(form.GroupBox1->title(), "Video (AVI) Preview");
    EXPECT_TRUE(form.MediaPlayer1->FileName().isEmpty());

    // Not a video: the player's error names the file; the page keeps its caption and fields.
    const QString notes = dir.filePath("notes.avi");
    WriteFile(notes, "these are not moving pictures\n");
    OpenVideo(notes);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs->messages[0].text.contains("notes.avi"))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(form.GroupBox1->title(), "Video (AVI) Preview");
    EXPECT_EQ(form.bsSkinSpinEdit2->Text(), "0");
    EXPECT_FALSE(form.SettingsHintShown);

    // The path stays set, so Play fails the same way, and Start fails at its play step without
    // showing the stop button.
    form.bsSkinButton6->click();
    EXPECT_EQ(dialogs->messages.size(), 2u);
    form.bsSkinButton3->click();
    EXPECT_EQ(dialogs->messages.size(), 3u);
    EXPECT_TRUE(form.bsSkinButton9->isHidden());
    EXPECT_FALSE(form.Timer1->Enabled());

    // The program goes on: a real video opens.
    OpenVideo(MakeClip());
    EXPECT_EQ(form.GroupBox1->title(), "Video (AVI) Preview - clip.avi");
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeStopped);
}

TEST_F(AviPageTest, PlayStopReplayAndThePositionTimer) {
    // Without a video the buttons do nothing.
    form.bsSkinButton6->click();
    form.bsSkinButton7->click();
    form.bsSkinButton8->click();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeNotReady);

    OpenVideo(MakeClip());
    form.bsSkinButton6->click();
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModePlaying);
    Advance(500);
    EXPECT_EQ(form.bsSkinTrackBar1->value(), 500);

    form.bsSkinButton7->click();
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(form.MediaPlayer1->Position(), 500) << "Stop halts where it is";
    Advance(100);
    EXPECT_EQ(form.bsSkinTrackBar1->value(), 500) << "the thumb moves only while playing";

    // Replay, like Play, starts over from the beginning.
    form.bsSkinButton6->click();
    Advance(300);
    form.bsSkinButton8->click();
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModePlaying);
    EXPECT_EQ(form.MediaPlayer1->Position(), 0);
}

TEST_F(AviPageTest, TrackBarSeeksOnlyWhilePlaying) {
    OpenVideo(MakeClip());
    form.bsSkinTrackBar1MouseDown();
    EXPECT_FALSE(form.Timer2->Enabled());
    form.bsSkinTrackBar1->setValue(1200);
    form.bsSkinTrackBar1MouseUp();
    EXPECT_TRUE(form.Timer2->Enabled());
    EXPECT_EQ(form.MediaPlayer1->Position(), 0) << "a stopped video is not moved";

    form.bsSkinButton6->click();
    Advance(200);
    form.bsSkinTrackBar1MouseDown();
    form.bsSkinTrackBar1->setValue(1500);
    form.bsSkinTrackBar1MouseUp();
    EXPECT_EQ(form.MediaPlayer1->Position(), 1500);
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModePlaying);
    Advance(100);
    EXPECT_EQ(form.bsSkinTrackBar1->value(), 1600);
}

TEST_F(AviPageTest, OutputSizeResizesAndCentresThePanel) {
    // Before a video is opened both fields show 0, below their range: the other dimension gets
    // the range's least size.
    form.bsSkinSpinEdit2->SetText("300");
    EXPECT_EQ(form.Panel1->geometry(), QRect(62, 158, 300, 2));
    form.bsSkinSpinEdit3->SetText("123");
    EXPECT_EQ(form.Panel1->geometry(), QRect(62, 97, 300, 123));  // round(61.5) = 62

    OpenVideo(MakeClip());
    form.bsSkinButton6->click();
    form.bsSkinSpinEdit2->SetValue(123);
    form.bsSkinSpinEdit3->SetValue(100);
    EXPECT_EQ(form.Panel1->geometry(), QRect(150, 109, 123, 100));
    EXPECT_EQ(form.MediaPlayer1->DisplayRect(), QRect(0, 0, 320, 240))
        << "the video keeps its rectangle";
    form.bsSkinButton8->click();
    EXPECT_EQ(form.MediaPlayer1->DisplayRect(), QRect(0, 0, 123, 100)) << "until the next play";

    // Whatever is typed, the panel keeps to the field's range.
    const std::pair<const char*, int> typed[] = {
        {"99999", 425}, {"0", 2}, {"1", 2}, {"-7", 2}, {"3", 3}};
    for (const auto& [text, width] : typed) {
        SCOPED_TRACE(text);
        form.bsSkinSpinEdit2->SetText(text);
        EXPECT_EQ(form.Panel1->width(), width);
    }
}

// A start that cannot record (no video, a frame delay of 0) says why and keeps what was recorded.
TEST_F(AviPageTest, ARefusedStartKeepsTheRecording) {
    OpenVideo(MakeClip());
    form.bsSkinButton3->click();
    form.Timer1Timer();
    form.Timer1Timer();
    form.bsSkinButton9->click();
    ASSERT_EQ(form.GifImage->FrameCount(), 2);

    const QString zeroDelay = "Frame delay must be at least 1 ms. Please enter a positive frame "
                              "delay, then start the recording.";
    dialogs->messages.clear();
    form.bsSkinSpinEdit1->SetText("0");
    form.bsSkinButton3->click();
    EXPECT_EQ(Warnings(), QStringList{zeroDelay});
    EXPECT_EQ(form.GifImage->FrameCount(), 2);
    EXPECT_TRUE(form.bsSkinButton9->isHidden());
    EXPECT_FALSE(form.Timer1->Enabled());

    form.bsSkinSpinEdit1->SetText("150");
    form.bsSkinButton5->click();
    form.bsSkinButton3->click();
    EXPECT_EQ(Warnings(), (QStringList{zeroDelay, "Open video file at first!"}));
    EXPECT_EQ(form.GifImage->FrameCount(), 2);
    EXPECT_TRUE(form.bsSkinButton9->isHidden());
}

TEST_F(AviPageTest, StartRecordingAndItsEnds) {
    // Without a video: the warning, and no recording.
    form.bsSkinButton3->click();
    EXPECT_EQ(Warnings(), QStringList{"Open video file at first!"});
    EXPECT_TRUE(form.bsSkinButton9->isHidden());
    EXPECT_FALSE(form.Timer1->Enabled());

    OpenVideo(MakeClip());
    form.bsSkinButton3->click();
    EXPECT_FALSE(form.bsSkinButton9->isHidden());
    EXPECT_TRUE(form.Timer1->Enabled());
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModePlaying);
    EXPECT_EQ(form.Image1->size(), QSize(320, 240));
    EXPECT_EQ(form.CaptureSource, form.Panel1);

    // Stop GIF Recording stops the video and the capture.
    Advance(300);
    form.bsSkinButton9->click();
    EXPECT_TRUE(form.bsSkinButton9->isHidden());
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeStopped);

    // Start on a stopped video starts it over; on a playing one it goes on from where it is.
    form.bsSkinButton3->click();
    EXPECT_EQ(form.MediaPlayer1->Position(), 0);
    Advance(400);
    form.bsSkinButton3->click();
    EXPECT_EQ(form.MediaPlayer1->Position(), 400);

    // The end of the video ends the recording within one position tick.
    Advance(1600);
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeStopped);
    EXPECT_TRUE(form.bsSkinButton9->isHidden());
    EXPECT_FALSE(form.Timer1->Enabled());
}

TEST_F(AviPageTest, CloseForgetsTheVideo) {
    OpenVideo(MakeClip());
    form.bsSkinButton6->click();
    form.bsSkinButton5->click();
    EXPECT_EQ(form.GroupBox1->title(), "Video (AVI) Preview");
    EXPECT_TRUE(form.MediaPlayer1->FileName().isEmpty());
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeNotReady) << "a playing video is closed";

    // A stopped video is forgotten but its device stays open with its last picture.
    OpenVideo(MakeClip());
    form.bsSkinButton5->click();
    EXPECT_TRUE(form.MediaPlayer1->FileName().isEmpty());
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeStopped);
    dialogs->messages.clear();
    form.bsSkinButton3->click();
    EXPECT_EQ(Warnings(), QStringList{"Open video file at first!"});
}

}  // namespace
}  // namespace fw::test
