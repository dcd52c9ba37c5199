// The window holds a recording as the converter does: every frame but the newest deflated at its
// recorded depth, the video's frames as the file will hold them; the saved GIF or AVI is byte for
// byte the one whole frames give; at the memory budget the recording ends with a warning and what
// it holds stays saveable.
#include "app/form1.h"
#include "avi/avi_writer.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "recording/recording.h"
#include "tests/app/gif_read_back.h"
#include "tests/app/swf_page_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include <memory>

namespace fw::test {
namespace {

class RecordingMemoryTest : public SwfPageTest {
protected:
    // Records a movie of ten frames on the page at `depthIndex` of its list.
    int Record(int pageIndex, int depthIndex) {
        const SwfPageControls page = Page(pageIndex);
        OpenMovie(page, MakeMovie(10));
        form.PageAt(pageIndex).depth->setCurrentIndex(depthIndex);
        const int frames = RecordToTheEnd(page);
        dialogs->messages.clear();
        return frames;
    }

    void Save(QPushButton* button, const QString& path) {
        dialogs->fileAnswers.push_back(path);
        button->click();
    }

    // The recording as whole frames: the same pictures (inflated), delays and colours.
    std::unique_ptr<TGIFImage> WholeCopy() {
        auto whole = std::make_unique<TGIFImage>();
        for (int i = 0; i < form.GifImage->FrameCount(); ++i) {
            const TGIFFrame& recorded = *form.GifImage->FrameAt(i);
            TBitmap picture;
            picture.CopyFrom(recorded.FrameBitmap());
            whole->AppendFrame(picture);
            TGIFFrame& frame = *whole->FrameAt(whole->FrameCount() - 1);
            frame.SetDelayMs(recorded.DelayMs());
            frame.SetKeyColor(recorded.KeyColor());
            recorded.ReleaseInflated();
        }
        return whole;
    }

    // Raw bytes the recorded pictures would hold whole.
    std::uint64_t WholeBytes() {
        std::uint64_t bytes = 0;
        for (int i = 0; i < form.GifImage->FrameCount(); ++i) {
            const TBitmap& picture = *form.GifImage->FrameAt(i)->FrameBitmap();
            bytes += std::uint64_t{picture.RowBytes()} * std::uint64_t(picture.Height());
            form.GifImage->FrameAt(i)->ReleaseInflated();
        }
        return bytes;
    }

    void ExpectPacked(bool video) {
        const int count = form.GifImage->FrameCount();
        for (int i = 0; i + 1 < count; ++i)
            EXPECT_TRUE(form.GifImage->FrameAt(i)->BitmapPacked()) << "frame " << i;
        EXPECT_FALSE(form.GifImage->FrameAt(count - 1)->BitmapPacked()) << "the newest is whole";
        const std::uint64_t held =
            Recording(*form.GifImage, video ? AviDepthItems() : GifDepthItems(),
                      video ? &form.AviWriter1 : nullptr)
                .HeldBytes();
        const std::uint64_t whole = WholeBytes();
        // Flat frames shrink to a few percent; the newest stays whole.
        EXPECT_LT(held, whole / 3) << held << " of " << whole;
    }
};

TEST_F(RecordingMemoryTest, AGifSavedFromPackedFramesIsTheOneWholeFramesGive) {
    const struct {
        const char* item;
        int depthIndex;
    } cases[] = {{"8 bit", 0}, {"gray", 3}, {"as in source", 4}, {"adaptive", 5}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const int frames = Record(1, c.depthIndex);
        ASSERT_EQ(frames, 10);
        ExpectPacked(false);
        const std::unique_ptr<TGIFImage> whole = WholeCopy();

        const QString saved = dir.filePath(QString("packed%1.gif").arg(n++));
        Save(form.swfToGif.save, saved);
        ASSERT_TRUE(QFile::exists(saved)) << dialogs->messages.size();
        TMemoryStream expected;
        Recording(*whole, GifDepthItems())
            .FinishGif(GifFinishFor(GifDepthItems(), c.depthIndex, form.swfToGif.loop->isChecked()),
                       expected);
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(expected.Bytes().data()),
                                    static_cast<qsizetype>(expected.Bytes().size())));
        EXPECT_EQ(ReadBackGif(saved).frames.size(), 10u);
        // The save let go of what it inflated.
        ExpectPacked(false);
    }
}

TEST_F(RecordingMemoryTest, AnAviSavedFromPackedFramesIsTheOneWholeFramesGive) {
    const int frames = Record(2, 1);  // 8 bits
    ASSERT_EQ(frames, 10);
    EXPECT_EQ(form.AviWriter1.PackedFrameCount(), 10u);
    EXPECT_TRUE(form.AviWriter1.Bitmaps().empty());
    ExpectPacked(true);
    Save(form.swfToAvi.save, dir.filePath("packed.avi"));
    EXPECT_EQ(form.AviWriter1.FrameCount(), 0u) << "a saved video is let go";

    // The same frames on the writer's list, drawn at the save.
    TAviWriter whole(0, 0);
    whole.Width = form.AviWriter1.Width;
    whole.Height = form.AviWriter1.Height;
    whole.FrameTime = form.AviWriter1.FrameTime;
    for (int i = 0; i < frames; ++i) {
        auto picture = std::make_shared<TBitmap>();
        picture->CopyFrom(form.GifImage->FrameAt(i)->FrameBitmap());
        whole.Bitmaps().push_back(std::move(picture));
    }
    whole.FileName = dir.filePath("whole.avi").toStdString();
    whole.WriteAvi();
    QFile packed(dir.filePath("packed.avi"));
    QFile expected(dir.filePath("whole.avi"));
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(packed.readAll(), expected.readAll());
}

TEST_F(RecordingMemoryTest, TheBudgetEndsARecordingThatStaysSaveable) {
    ASSERT_EQ(Record(1, 0), 10);  // 8 bits
    const TBitmap& picture = *form.GifImage->FrameAt(9)->FrameBitmap();
    const std::uint64_t frameBytes = std::uint64_t{picture.RowBytes()} * picture.Height();

    // Room for three whole frames: packed, all ten fit.
    form.RecordingBudget = 3 * frameBytes;
    EXPECT_EQ(Record(1, 0), 10);

    // Room for less than one: the first frame is kept, the recording ends and says why.
    form.RecordingBudget = frameBytes / 2;
    const SwfPageControls page = Page(1);
    page.start->click();
    (form.*page.captureTick)();
    EXPECT_TRUE(page.stopRecording->isHidden());
    EXPECT_FALSE(page.captureTimer->Enabled());
    ASSERT_EQ(form.GifImage->FrameCount(), 1);
    const QStringList warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("The recording ended after 1 frame"))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("where the memory budget of 1 MiB was reached"))
        << warnings[0].toStdString();

    Save(form.swfToGif.save, dir.filePath("cut.gif"));
    EXPECT_EQ(ReadBackGif(dir.filePath("cut.gif")).frames.size(), 1u);
}

}  // namespace
}  // namespace fw::test
