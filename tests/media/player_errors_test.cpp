// Files the player cannot play: clear errors naming the file, and never a crash or a hang.
#include "tests/media/rle_avi.h"
#include "tests/media/video_fixtures.h"

#include "media/media_error.h"
#include "media/media_player.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace fw {
namespace {

class PlayerErrors : public ::testing::Test, protected test::WithApplication {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The outside clock lets the AdvanceBy loops in ExpectSurvives run without waiting on real
        // time.
        player.SetExternalClock(true);
    }

    // Opens `path`, expecting failure; returns the error text.
    std::string OpenError(const QString& path) {
        player.SetFileName(path);
        // If Open returns without throwing, the test is marked failed and an empty text comes
        // back, which also fails the caller's checks for the path and the reason.
        try {
            player.Open();
        } catch (const MediaError& e) {
            return e.what();
        }
        ADD_FAILURE() << "opened " << path.toStdString();
        return {};
    }

    QTemporaryDir dir;
    TMediaPlayer player;
};

TEST_F(PlayerErrors, MessagesNameTheFileAndTheReason) {
    const QString text = dir.filePath("notes.avi");
    test::WriteFile(text, "These are not the pictures you are looking for.\n");
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(test::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", wav}));

    struct Case {
        QString path;
        const char* reason;
    };
    // A path that does not exist, text that is not media, and sound without a picture: each must
    // give its own reason along with the full path.
    const Case cases[] = {
        {dir.filePath("missing.avi"), "No such file or directory"},
        {text, "Invalid data found when processing input"},
        {wav, "no video stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::string message = OpenError(c.path);
        EXPECT_NE(message.find(c.path.toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(player.Mode(), PlayerMode::ModeNotReady);
        EXPECT_EQ(player.FileName(), c.path);
    }
}

TEST_F(PlayerErrors, AFailedOpenLeavesTheOldVideoClosed) {
    const QString good = test::MakeTestAvi(dir, "good.avi", {"-c:v", "mjpeg"});
    ASSERT_FALSE(good.isEmpty());
    player.SetFileName(good);
    player.Open();
    // Opening a missing file over an open video must close that video: the player is not ready,
    // has no display rectangle and refuses Play.
    OpenError(dir.filePath("missing.avi"));
    EXPECT_EQ(player.Mode(), PlayerMode::ModeNotReady);
    EXPECT_TRUE(player.DisplayRect().isEmpty());
    EXPECT_THROW(player.Play(), MediaError);
}

// Whatever a damaged file gives, the player either refuses it with an error naming it, or plays it to
// the end and stops there.
void ExpectSurvives(TMediaPlayer& player, const QString& path, bool mustOpen) {
    player.SetFileName(path);
    try {
        player.Open();
    } catch (const MediaError& e) {
        // A refusal is allowed only where mustOpen is false, and it must still name the file.
        EXPECT_FALSE(mustOpen) << e.what();
        EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        EXPECT_EQ(player.Mode(), PlayerMode::ModeNotReady);
        return;
    }
    EXPECT_FALSE(player.CurrentFrame().isNull());
    EXPECT_GE(player.Length(), 0);
    player.SetPosition(player.Length() / 2);
    player.SetPosition(player.Length());
    player.Play();
    // Play at the end rewinds by default, so playback starts again from 0 after the seeks to the
    // middle and the end.
    EXPECT_EQ(player.Position(), 0);
    // Damaged timing may legitimately spread a few pictures over hours: the steps follow the length.
    const int step = std::max(100, player.Length() / 50);
    for (int i = 0; i < 1000 && player.Mode() == PlayerMode::ModePlaying; ++i)
        player.AdvanceBy(step);
    EXPECT_EQ(player.Mode(), PlayerMode::ModeStopped);
    EXPECT_EQ(player.Position(), player.Length());
    EXPECT_FALSE(player.CurrentFrame().isNull());
}

QByteArray OverwriteMiddle(QByteArray bytes) {
    // The fixed seed gives the same damage on every run: about one byte in four of the middle
    // third is replaced. For 3000 bytes that is indices 1000 to 1999.
    QRandomGenerator random(7);
    for (qsizetype i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i)
        if (random.bounded(4) == 0) bytes[i] = static_cast<char>(random.bounded(256));
    return bytes;
}

// Sets the picture size in the BITMAPINFOHEADER of the first stream.
QByteArray WithPictureSize(QByteArray bytes, qint32 width, qint32 height) {
    // The width sits 12 bytes after the 'strf' id, past the id, the chunk size and the header's
    // own size field, and the height follows it. Only the first 'strf' found is changed.
    const qsizetype strf = bytes.indexOf("strf");
    if (strf < 0) return bytes;
    for (int i = 0; i < 4; ++i) {
        // Written least significant byte first, so -40 becomes d8 ff ff ff.
        bytes[strf + 12 + i] = static_cast<char>((width >> (8 * i)) & 0xff);
        bytes[strf + 16 + i] = static_cast<char>((height >> (8 * i)) & 0xff);
    }
    return bytes;
}

TEST_F(PlayerErrors, DamagedFilesAreRefusedOrPlayedToTheEnd) {
    const QString mjpeg = test::MakeTestAvi(dir, "m.avi", {"-c:v", "mjpeg"}, QSize(64, 48), 10, 10);
    const QString mpeg4 =
        test::MakeTestAvi(dir, "p.avi", {"-c:v", "mpeg4", "-g", "3"}, QSize(64, 48), 10, 10);
    ASSERT_FALSE(mjpeg.isEmpty());
    ASSERT_FALSE(mpeg4.isEmpty());
    const QByteArray m = test::ReadFile(mjpeg);
    const QByteArray p = test::ReadFile(mpeg4);
    const QByteArray rle = test::MakeRleAvi(QSize(40, 30), 10, 4);
    QRandomGenerator random(11);
    QByteArray noise(5000, '\0');
    for (char& b : noise) b = static_cast<char>(random.bounded(256));

    struct Case {
        const char* name;
        QByteArray bytes;
        bool mustOpen;
    };
    // Cases marked mustOpen keep their headers whole and must still open; the others may be
    // refused or played to the end.
    const Case cases[] = {
        {"mjpeg cut in half", m.left(m.size() / 2), true},
        {"mpeg4 cut in half", p.left(p.size() / 2), true},
        {"mjpeg middle overwritten", OverwriteMiddle(m), true},
        {"mpeg4 middle overwritten", OverwriteMiddle(p), true},
        {"headers only", m.left(400), false},
        {"empty", QByteArray(), false},
        {"noise", noise, false},
        {"riff header then noise",
         QByteArray("RIFF\x10\x00\x00\x00"
                    "AVI LIST",
                    16) +
             noise,
         false},
        {"rle picture size huge", WithPictureSize(rle, 0x7fffffff, 0x7fffffff), false},
        {"rle picture size negative", WithPictureSize(rle, -40, -30), false},
        {"rle cut inside a frame", rle.left(rle.size() - 300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file named after it, so a refusal message shows which damage
        // caused it.
        const QString path = dir.filePath(QString(c.name).replace(' ', '_') + ".avi");
        test::WriteFile(path, c.bytes);
        ExpectSurvives(player, path, c.mustOpen);
    }
}

TEST_F(PlayerErrors, RandomlyDamagedFilesNeverCrashOrHang) {
    // Mutants of small valid files, with the damage aimed at the headers as often as at the data.
    const QString mjpeg = test::MakeTestAvi(dir, "m.avi", {"-c:v", "mjpeg"}, QSize(32, 24), 10, 5);
    const QString mpeg4 =
        test::MakeTestAvi(dir, "p.avi", {"-c:v", "mpeg4", "-g", "2"}, QSize(32, 24), 10, 5);
    ASSERT_FALSE(mjpeg.isEmpty());
    ASSERT_FALSE(mpeg4.isEmpty());
    const QByteArray bases[] = {test::ReadFile(mjpeg), test::ReadFile(mpeg4),
                                test::MakeRleAvi(QSize(20, 10), 10, 3)};
    QRandomGenerator random(2024);
    const QString path = dir.filePath("mutant.avi");
    int opened = 0;
    for (const QByteArray& base : bases) {
        for (int i = 0; i < 120; ++i) {
            QByteArray bytes = base;
            // Even runs change only the first 600 bytes, where the headers are; odd runs may
            // change any byte.
            const int span = i % 2 == 0 ? std::min<int>(600, static_cast<int>(bytes.size()))
                                        : static_cast<int>(bytes.size());
            // Each mutant gets one to eight replaced bytes, and every fifth mutant is also cut to
            // a random shorter length.
            const int flips = 1 + static_cast<int>(random.bounded(8));
            for (int f = 0; f < flips; ++f)
                bytes[random.bounded(span)] = static_cast<char>(random.bounded(256));
            if (i % 5 == 0) bytes.truncate(random.bounded(static_cast<int>(bytes.size())));
            test::WriteFile(path, bytes);
            SCOPED_TRACE(i);
            ExpectSurvives(player, path, false);
            opened += player.Mode() != PlayerMode::ModeNotReady;
        }
    }
    // Most mutants still hold a playable video; the run must have exercised playback, not just refusals.
    EXPECT_GT(opened, 100);
}

}  // namespace
}  // namespace fw
