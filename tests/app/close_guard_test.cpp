// Closing the window asks first when it would lose a recording: while one runs, and while the last
// one is not saved. Save writes it and closes (or keeps the window when the save did not happen),
// Discard closes, Cancel keeps the window and the recording.
#include "gif/gif_image.h"
#include "tests/app/gif_read_back.h"
#include "tests/app/swf_page_fixture.h"

#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

class CloseGuardTest : public SwfPageTest {
protected:
    // Records part of a movie on `page`; `finish` lets the recording end by itself.
    void Record(int pageIndex, bool finish) {
        const SwfPageControls page = Page(pageIndex);
        OpenMovie(page, MakeMovie(8));
        if (finish) {
            ASSERT_GT(RecordToTheEnd(page), 0);
        } else {
            page.start->click();
            (form.*page.captureTick)();
            (form.*page.captureTick)();
            ASSERT_FALSE(page.stopRecording->isHidden());
        }
        dialogs->messages.clear();
    }

    // Closes the window as its title bar's button does; true when it closed.
    bool Close() {
        form.show();
        return form.close();
    }
};

TEST_F(CloseGuardTest, NothingRecordedClosesWithoutAsking) {
    EXPECT_TRUE(Close());
    EXPECT_TRUE(dialogs->closeQuestions.empty());
}

TEST_F(CloseGuardTest, CancelKeepsTheWindowAndTheRecording) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "finished");
        Record(1, !running);
        const int frames = form.GifImage->FrameCount();
        dialogs->closeQuestions.clear();
        dialogs->closeAnswers = {CloseAnswer::Cancel};
        EXPECT_FALSE(Close());
        ASSERT_EQ(dialogs->closeQuestions.size(), 1u);
        EXPECT_EQ(dialogs->closeQuestions[0].contains("running"), running);
        EXPECT_EQ(form.GifImage->FrameCount(), frames);
        EXPECT_EQ(!form.bsSkinButton9x->isHidden(), running) << "a running recording goes on";
        if (running) form.bsSkinButton9xClick();
    }
}

TEST_F(CloseGuardTest, DiscardCloses) {
    Record(2, false);
    dialogs->closeAnswers = {CloseAnswer::Discard};
    EXPECT_TRUE(Close());
    EXPECT_EQ(dialogs->closeQuestions.size(), 1u);
}

TEST_F(CloseGuardTest, SaveWritesTheRecordingOfItsPageThenCloses) {
    struct Case {
        int page;
        bool running;
        const char* file;
    };
    for (const Case c : {Case{1, true, "running.gif"}, Case{1, false, "finished.gif"},
                         Case{2, false, "finished.avi"}}) {
        SCOPED_TRACE(c.file);
        Record(c.page, !c.running);
        dialogs->closeAnswers = {CloseAnswer::Save};
        dialogs->fileAnswers.push_back(dir.filePath(c.file));
        EXPECT_TRUE(Close());
        EXPECT_TRUE(QFileInfo(dir.filePath(c.file)).size() > 0);
        EXPECT_TRUE(form.bsSkinButton9x->isHidden() && form.bsSkinButton9y->isHidden())
            << "the recording was stopped";
        // Saved, nothing is at risk any more: closing again asks nothing.
        dialogs->closeQuestions.clear();
        EXPECT_TRUE(Close());
        EXPECT_TRUE(dialogs->closeQuestions.empty());
    }
    const GifFileInfo gif = ReadBackGif(dir.filePath("finished.gif"));
    ASSERT_TRUE(gif.ok) << gif.error.toStdString();
}

TEST_F(CloseGuardTest, SaveThatDidNotHappenKeepsTheWindow) {
    Record(1, true);
    dialogs->closeAnswers = {CloseAnswer::Save};  // and the save dialog is cancelled
    EXPECT_FALSE(Close());
    EXPECT_GT(form.GifImage->FrameCount(), 0);
    // Saved to a folder that does not exist: the error is shown and the window stays.
    dialogs->closeAnswers = {CloseAnswer::Save};
    dialogs->fileAnswers.push_back(dir.filePath("missing/out.gif"));
    EXPECT_FALSE(Close());
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages.back().kind, MessageKind::Error);
}

}  // namespace
}  // namespace fw::test
