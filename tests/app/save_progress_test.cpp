// Long saves show their progress in the window and can be cancelled: Save GIF (classic and
// adaptive colours) and Save AVI, each with a real recording. A cancelled save leaves the older
// file as it was and no temporary beside it; the recording stays and saves afterwards.
#include "gif/gif_image.h"
#include "tests/app/gif_read_back.h"
#include "tests/app/swf_page_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace fw::test {
namespace {

struct SaveCase {
    const char* name;
    int page;   // 1: SWF to GIF, 2: SWF to AVI
    int depth;  // item of the page's colour-depth list
    const char* extension;
};

const SaveCase kCases[] = {
    {"classic GIF", 1, 0, ".gif"},
    {"adaptive GIF", 1, 5, ".gif"},
    {"AVI", 2, 1, ".avi"},
};

// What the window showed while a save ran, looked at every time the save let the window work.
struct Watched {
    std::vector<int> values;
    bool pagesEnabled = false;
    bool cancelled = false;
};

class SaveProgressTest : public SwfPageTest {
protected:
    void Record(const SaveCase& c) {
        const SwfPageControls page = Page(c.page);
        form.bsSkinPageControl1->setCurrentIndex(c.page);
        (c.page == 1 ? form.bsSkinComboBox1x : form.bsSkinComboBox1y)->setCurrentIndex(c.depth);
        OpenMovie(page, MakeMovie(12));
        page.width->SetValue(320);
        page.height->SetValue(240);
        ASSERT_GE(RecordToTheEnd(page), 10);
        dialogs->messages.clear();
    }

    // Saves to `path`; `cancelAt`, when not negative, clicks Cancel once the bar shows at least
    // that much.
    Watched Save(const SaveCase& c, const QString& path, int cancelAt = -1) {
        Watched watched;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            const auto* bar = form.findChild<QProgressBar*>();
            if (!bar || !bar->isVisibleTo(&form)) return;
            if (watched.values.empty() || watched.values.back() != bar->value())
                watched.values.push_back(bar->value());
            watched.pagesEnabled = watched.pagesEnabled || form.bsSkinPageControl1->isEnabled();
            if (cancelAt >= 0 && bar->value() >= cancelAt && !watched.cancelled) {
                auto* cancel = form.findChild<QWidget*>("saveProgress")->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                cancel->click();
                watched.cancelled = true;
            }
        });
        watcher.start();
        dialogs->fileAnswers.push_back(path);
        (c.page == 1 ? form.bsSkinButton4x : form.bsSkinButton4y)->click();
        watcher.stop();
        return watched;
    }

    QStringList FilesInDir() {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

TEST_F(SaveProgressTest, TheBarFollowsTheCodersAndTheWindowWorksMeanwhile) {
    for (const SaveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Record(c);
        const QString path = dir.filePath(QString("saved%1%2").arg(c.depth).arg(c.extension));
        const Watched watched = Save(c, path);

        ASSERT_GE(watched.values.size(), 3u) << "the bar moved while the save ran";
        EXPECT_TRUE(std::is_sorted(watched.values.begin(), watched.values.end()));
        EXPECT_EQ(watched.values.back(), 100);
        EXPECT_FALSE(watched.pagesEnabled) << "the pages take no clicks while saving";
        EXPECT_EQ(form.findChild<QProgressBar*>(), nullptr) << "the bar is gone after";
        EXPECT_TRUE(form.bsSkinPageControl1->isEnabled());
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_TRUE(dialogs->messages[0].text.contains("successfully saved"));
        if (QString(c.extension) == ".gif") {
            const GifFileInfo gif = ReadBackGif(path);
            ASSERT_TRUE(gif.ok) << gif.error.toStdString();
            EXPECT_EQ(static_cast<int>(gif.frames.size()), form.GifImage->FrameCount());
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.read(12).startsWith("RIFF"));
        }
    }
}

TEST_F(SaveProgressTest, ACancelledSaveLeavesTheOlderFileAndTheRecording) {
    for (const SaveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Record(c);
        const QString path = dir.filePath(QString("older%1%2").arg(c.depth).arg(c.extension));
        const QByteArray older = "the older file, which a cancelled save must not touch";
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(older);
        }
        const QStringList before = FilesInDir();
        const int frames = form.GifImage->FrameCount();

        const Watched watched = Save(c, path, 1);
        ASSERT_TRUE(watched.cancelled);
        EXPECT_TRUE(dialogs->messages.empty()) << "a cancelled save ends silently";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), older);
        file.close();
        EXPECT_EQ(FilesInDir(), before) << "no temporary is left";
        EXPECT_EQ(form.findChild<QProgressBar*>(), nullptr);
        EXPECT_TRUE(form.bsSkinPageControl1->isEnabled());

        // The recording is still there and saves over the older file.
        EXPECT_EQ(form.GifImage->FrameCount(), frames);
        Save(c, path);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_TRUE(dialogs->messages[0].text.contains("successfully saved"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(file.readAll(), older);
        dialogs->messages.clear();
    }
}

}  // namespace
}  // namespace fw::test
