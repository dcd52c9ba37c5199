// The frame recorder: what a capture tick copies and the settings each new frame gets.
#include "app/form1.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "recording/page_settings.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/media/video_fixtures.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::test {
namespace {

// A child of the source panel that paints four coloured quarters.
class Quarters : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, QColor(0, 0, 255));
        p.fillRect(w, 0, width() - w, h, QColor(0, 255, 0));
        p.fillRect(0, h, w, height() - h, QColor(255, 255, 0));
        p.fillRect(w, h, width() - w, height() - h, QColor(0, 0, 0));
    }
};

class RecorderTest : public ::testing::Test {
protected:
    RecorderTest() {
        form.MediaPlayer1->SetExternalClock(true);
        form.bsSkinSpinEdit2->SetValue(40);
        form.bsSkinSpinEdit3->SetValue(30);
        quarters = new Quarters(form.Panel1);
        quarters->setGeometry(0, 0, 40, 30);
    }

    // Starts a recording on the AVI page and stops it at once: the preparation has run, and the
    // test drives the capture timer's handler itself, with the source on no recording clock.
    void Prepare() {
        if (!opened) {
            opened = true;
            dialogs->fileAnswers.push_back(
                MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"}, QSize(320, 240), 10, 20));
            form.bsSkinButton1->click();
            // Opening sets the output size to the video's; the tests record a 40 x 30 panel.
            form.bsSkinSpinEdit2->SetValue(40);
            form.bsSkinSpinEdit3->SetValue(30);
        }
        form.bsSkinButton3Click();
        form.bsSkinButton9Click();
        quarters->raise();  // above the video's picture
        dialogs->messages.clear();
    }

    TGIFFrame& Frame(int i) { return *form.GifImage->FrameAt(i); }

    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
    TForm1 form;
    Quarters* quarters = nullptr;  // owned by the panel
    bool opened = false;
};

TEST_F(RecorderTest, ATickCopiesTheControlsOwnPicture) {
    // Something covering the panel inside the window is not part of the panel's picture.
    auto* cover = new QWidget(form.PanelB);
    cover->setGeometry(form.Panel1->geometry());
    cover->setAutoFillBackground(true);
    cover->setPalette(QPalette(Qt::red));
    cover->raise();

    Prepare();
    form.Timer1Timer();
    ASSERT_EQ(form.GifImage->FrameCount(), 1);
    EXPECT_EQ(form.GifImage->ActiveFrame(), 0);
    TBitmap* bitmap = Frame(0).FrameBitmap();
    ASSERT_EQ(bitmap->Width(), 40);
    ASSERT_EQ(bitmap->Height(), 30);
    EXPECT_EQ(bitmap->GetPixelDepth(), PixelDepth::Device) << "\"As in source file\"";
    EXPECT_EQ(bitmap->GetPixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(bitmap->GetPixel(35, 5), RGB(0, 255, 0));
    EXPECT_EQ(bitmap->GetPixel(5, 25), RGB(255, 255, 0));
    EXPECT_EQ(bitmap->GetPixel(35, 25), RGB(0, 0, 0));
    EXPECT_EQ(Frame(0).DelayMs(), 150);
    EXPECT_EQ(Frame(0).KeyColor(), clRed);

    form.Timer1Timer();
    EXPECT_EQ(form.GifImage->FrameCount(), 2);
    EXPECT_EQ(form.GifImage->ActiveFrame(), 1);
    EXPECT_FALSE(Frame(0).FrameBitmap()->SharesPixelsWith(*Frame(1).FrameBitmap()))
        << "each frame keeps its own picture once the staging bitmap is drawn again";
}

TEST_F(RecorderTest, DepthTableOfBothKindsOfPages) {
    struct Case {
        int index;
        PixelDepth gifPage;
        PixelDepth aviPage;
    };
    const Case cases[] = {
        {0, PixelDepth::Bits8, PixelDepth::Bits24},
        {1, PixelDepth::Bits4, PixelDepth::Bits8},
        {2, PixelDepth::Bits1, PixelDepth::Bits4},
        {3, PixelDepth::Device, PixelDepth::Bits1},  // GrayScale: unchanged
        {4, PixelDepth::Device, PixelDepth::Device},
        {-1, PixelDepth::Device, PixelDepth::Device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Prepare();
        form.bsSkinComboBox1->setCurrentIndex(c.index);
        form.Timer1Timer();
        EXPECT_EQ(Frame(0).FrameBitmap()->GetPixelDepth(), c.gifPage);

        form.bsSkinComboBox1y->setCurrentIndex(c.index);
        form.Timer1yTimer();
        EXPECT_EQ(Frame(1).FrameBitmap()->GetPixelDepth(), c.aviPage);
        EXPECT_EQ(Frame(1).KeyColor(), clNone) << "the AVI page sets no transparent colour";
        EXPECT_EQ(Frame(1).DelayMs(), 100);
    }
}

// The pages' lists are written out where the pages are built; the recorder and the converter read
// the shared table by index, so each list must show that table's captions in its order.
TEST_F(RecorderTest, DepthListsShowTheSharedTablesCaptions) {
    const struct {
        const char* page;
        const QComboBox* list;
        std::span<const DepthItem> items;
    } pages[] = {
        {"AVI to GIF", form.bsSkinComboBox1, GifDepthItems()},
        {"SWF to GIF", form.bsSkinComboBox1x, GifDepthItems()},
        {"SWF to AVI", form.bsSkinComboBox1y, AviDepthItems()},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        std::vector<std::string> shown;
        for (int i = 0; i < page.list->count(); ++i)
            shown.push_back(page.list->itemText(i).toStdString());
        std::vector<std::string> table;
        for (const DepthItem& item : page.items) table.emplace_back(item.caption);
        EXPECT_EQ(shown, table);
    }
}

TEST_F(RecorderTest, DelayAndColourAreReadAtEveryTick) {
    Prepare();
    form.Timer1Timer();
    form.bsSkinSpinEdit1->SetValue(70);
    EXPECT_EQ(form.Timer1->Interval(), 70) << "the period follows the field at once";
    form.bsSkinColorComboBox1->SelectColor(clBtnFace);
    form.Timer1Timer();

    struct Case {
        const char* text;
        uint16_t delay;
        int interval;
    };
    const Case cases[] = {
        {"70000", 70000 & 0xFFFF, 70000},  // the frame keeps 16 bits; the timer takes the value
        {"0", 0, 0},
        {"-", 0, 0},  // not an integer: the period stays, and the frame gets it
        {"40", 40, 40},
    };
    for (const auto& c : cases) {
        form.bsSkinSpinEdit1->SetText(c.text);
        form.Timer1Timer();
        EXPECT_EQ(Frame(form.GifImage->ActiveFrame()).DelayMs(), c.delay) << c.text;
        EXPECT_EQ(form.Timer1->Interval(), c.interval) << c.text;
    }
    EXPECT_EQ(Frame(0).DelayMs(), 150) << "recorded frames keep their settings";
    EXPECT_EQ(Frame(0).KeyColor(), clRed);
    EXPECT_EQ(Frame(1).DelayMs(), 70);
    EXPECT_EQ(Frame(1).KeyColor(), clBtnFace) << "a system colour is handed on as its code";
}

TEST_F(RecorderTest, ZeroDelayRecordsNothingUntilChanged) {
    form.bsSkinSpinEdit1->SetValue(0);
    form.Timer1->SetEnabled(true);  // as Start does once a video is set
    EXPECT_FALSE(form.Timer1->Running());
    form.bsSkinSpinEdit1->SetValue(25);
    EXPECT_TRUE(form.Timer1->Running());
}

TEST_F(RecorderTest, StagingBitmapKeepsTheSizeOfTheStart) {
    Prepare();
    form.Timer1Timer();
    ASSERT_NE(form.Image1->Bitmap(), nullptr);

    // Larger during the recording: clipped to the size of the start.
    form.bsSkinSpinEdit2->SetValue(60);
    form.bsSkinSpinEdit3->SetValue(50);
    form.Timer1Timer();
    EXPECT_EQ(Frame(1).FrameBitmap()->Width(), 40);
    EXPECT_EQ(Frame(1).FrameBitmap()->Height(), 30);

    // A new start takes the new size.
    Prepare();
    form.Timer1Timer();
    EXPECT_EQ(form.GifImage->FrameCount(), 1) << "a start discards the previous recording";
    EXPECT_EQ(Frame(0).FrameBitmap()->Width(), 60);

    // Smaller during the recording: the rest of the staging bitmap stays as it was.
    form.bsSkinSpinEdit2->SetValue(20);
    form.Timer1Timer();
    EXPECT_EQ(Frame(1).FrameBitmap()->Width(), 60);
    EXPECT_EQ(Frame(1).FrameBitmap()->GetPixel(50, 5), Frame(0).FrameBitmap()->GetPixel(50, 5));
}

TEST_F(RecorderTest, AStartOnAnyPageReplacesTheRecording) {
    Prepare();
    form.Timer1Timer();
    const TGIFImage* before = form.GifImage.get();
    form.bsSkinButton3Click();
    EXPECT_NE(form.GifImage.get(), before);
    EXPECT_TRUE(form.GifImage->IsEmpty());
}

}  // namespace
}  // namespace fw::test
