// A file given on the command line (or by the desktop's "Open with") opens on its page, told by its
// contents before its name; a file that cannot be opened is reported by name and changes nothing.
#include "app/file_drop.h"
#include "app/form1.h"
#include "app/given_file.h"
#include "flash/shockwave_flash.h"
#include "media/media_player.h"
#include "tests/app/swf_page_fixture.h"
#include "tests/media/video_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// Adds helpers over SwfPageTest that put files into the fixture's dir and pick the error messages
// out of the scripted dialogs.
class GivenFileTest : public SwfPageTest {
protected:
    // A failed copy is recorded as a test failure, but the target path is still returned so the
    // case goes on.
    QString Copy(const QString& from, const QString& name) {
        const QString to = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        WriteFile(path, bytes);
        return path;
    }
    // Keeps only Error-kind messages, so informational ones do not count against a case.
    std::vector<ShownMessage> Errors() {
        std::vector<ShownMessage> errors;
        for (const ShownMessage& m : dialogs->messages)
            if (m.kind == MessageKind::Error) errors.push_back(m);
        return errors;
    }
};

TEST_F(GivenFileTest, OpensOnThePageOfWhatTheFileHolds) {
    const QString video = MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"});
    ASSERT_FALSE(video.isEmpty());
    const QString movie = MakeMovie(3);
    struct Case {
        QString path;
        GivenFileKind kind;
        int page;
    };
    // Video opens on page 0 and a movie on page 1; the last two cases copy those files under the
    // wrong extension or none.
    const Case cases[] = {
        {video, GivenFileKind::Video, 0},
        {movie, GivenFileKind::Movie, 1},
        // Contents win over a misleading or missing extension.
        {Copy(movie, "movie.avi"), GivenFileKind::Movie, 1},
        {Copy(video, "CLIP"), GivenFileKind::Video, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(KindOfGivenFile(c.path), c.kind);
        // A fresh window for each case, first put on page 3, so a change to page 0 or 1 can only
        // come from OpenGivenFile.
        TForm1 window;
        window.MediaPlayer1->SetExternalClock(true);
        window.bsSkinPageControl1->setCurrentIndex(3);
        // Cleared so Errors() sees only this case's open.
        dialogs->messages.clear();
        OpenGivenFile(window, c.path);

        // The streamed text is built only when the expectation fails, that is when Errors() is
        // non-empty, so front() is valid there.
        EXPECT_TRUE(Errors().empty()) << Errors().front().text.toStdString();
        EXPECT_EQ(window.bsSkinPageControl1->currentIndex(), c.page);
        if (c.kind == GivenFileKind::Video) {
            EXPECT_EQ(window.MediaPlayer1->FileName(), c.path);
            EXPECT_TRUE(window.Panel1x->Movie().isEmpty());
        } else {
            EXPECT_EQ(window.Panel1x->Movie(), c.path);
            EXPECT_TRUE(window.MediaPlayer1->FileName().isEmpty());
        }
        // The user was never asked, and the next open dialog is the user's again.
        EXPECT_TRUE(dialogs->fileRequests.empty());
    }
    // The scripted answer of none cancels the dialog; the click must still issue exactly one file
    // request, so the given files did not take over the open dialog.
    dialogs->fileAnswers.push_back(std::nullopt);
    form.bsSkinButton1xClick();
    EXPECT_EQ(dialogs->fileRequests.size(), 1u);
}

TEST_F(GivenFileTest, ADroppedFileOpensOnItsPageAndOtherDropsAreRefused) {
    const QString movie = MakeMovie(3);
    TForm1 window;
    window.bsSkinPageControl1->setCurrentIndex(3);
    // The opener lives for the whole test, while the drags and drops are sent to the window.
    const FileDropOpener opener(window);
    // Offers `data` to the window as a drag over it, then drops it; true when it was taken.
    auto drop = [&](const QMimeData& data) {
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        // As in Qt, a drop is sent only after its drag-enter was accepted.
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dropped);
        // Lets work posted to the event queue by the drop run before the page and movie are
        // checked.
        QCoreApplication::processEvents();
        return dropped.isAccepted();
    };
    QMimeData text;
    text.setText("some words");
    QMimeData web;
    web.setUrls({QUrl("https://example.org/movie.swf")});
    // Plain text and a remote URL are both refused, and the page stays at 3.
    EXPECT_FALSE(drop(text));
    EXPECT_FALSE(drop(web));
    EXPECT_EQ(window.bsSkinPageControl1->currentIndex(), 3);

    QMimeData files;
    // A remote URL first, the local movie second and a file that does not exist third; only the
    // local movie is opened, and no error is shown.
    files.setUrls({QUrl("https://example.org/first.swf"), QUrl::fromLocalFile(movie),
                   QUrl::fromLocalFile(dir.filePath("second.avi"))});
    EXPECT_TRUE(drop(files));
    EXPECT_EQ(window.bsSkinPageControl1->currentIndex(), 1);
    EXPECT_EQ(window.Panel1x->Movie(), movie);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GivenFileTest, AFileThatCannotBeOpenedIsNamedInAnError) {
    const QString text = Write("notes.txt", "just some words\n");
    const QString missing = dir.filePath("gone.swf");
    // Starts with the SWF signature but ends after six bytes, so it is known as a movie yet fails
    // to load; that is why its case expects page 1.
    const QString broken = Write("broken.swf", QByteArray("FWS\x0a\xff\xff", 6));
    struct Case {
        QString path;
        QString message;
        int page;  // the page shown after: unchanged unless the file's kind was known
    };
    // Messages are compared as prefixes because the reason after the broken movie's colon is not
    // fixed.
    const Case cases[] = {
        {text, "Cannot open \"" + text + "\": neither an AVI video nor a Flash (SWF) movie", 3},
        {missing, "Cannot open \"" + missing + "\": no such file", 3},
        {dir.path(), "Cannot open \"" + dir.path() + "\": not a file", 3},
        {broken, "Cannot open Flash file \"" + broken + "\": ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        form.bsSkinPageControl1->setCurrentIndex(3);
        dialogs->messages.clear();
        OpenGivenFile(form, c.path);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_TRUE(Errors()[0].text.startsWith(c.message)) << Errors()[0].text.toStdString();
        EXPECT_EQ(form.bsSkinPageControl1->currentIndex(), c.page);
        // After every failed open, neither player holds a file.
        EXPECT_TRUE(form.Panel1x->Movie().isEmpty());
        EXPECT_TRUE(form.MediaPlayer1->FileName().isEmpty());
    }
    // A missing file and a text file both count as Unknown.
    EXPECT_EQ(KindOfGivenFile(missing), GivenFileKind::Unknown);
    EXPECT_EQ(KindOfGivenFile(text), GivenFileKind::Unknown);
}

}  // namespace
}  // namespace fw::test
