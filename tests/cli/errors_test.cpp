// Wrong command lines and unreadable inputs end with a message and a non-zero status, and leave
// nothing behind at the output (no file, no temporary, no folder).
#include "tests/cli/cli_runner.h"
#include "tests/media/video_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// Every case runs against the same folder, which must look exactly as before after each run.
// Status 2 marks a bad command line; status 1 marks an input that cannot be read or recorded.
TEST(ConvertErrors, NothingIsWrittenAndTheStatusSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString avi = MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"}, QSize(64, 48), 10, 10);
    ASSERT_FALSE(avi.isEmpty());
    WriteFile(dir.filePath("garbage.avi"),
              QByteArray("RIFF\x10\0\0\0AVI LIST junk that is no video", 38));
    WriteFile(dir.filePath("garbage.swf"), QByteArray("FWS\x0a\xff\xff\xff\x7f not a movie"));
    WriteFile(dir.filePath("movie.mp4"), QByteArray("x"));
    QDir(dir.path()).mkdir("full");
    // "full" holds a file, so writing frames into it is refused, and keep.txt must survive every
    // case.
    WriteFile(dir.filePath("full/keep.txt"), QByteArray("mine"));
    // The snapshot is taken after all fixtures are written, so any file, temporary or folder a run
    // leaves shows as a difference.
    const QStringList before = FolderEntries(dir.path());

    struct Case {
        QStringList args;
        int status;
        QString message;
    };
    const Case cases[] = {
        {{"missing.avi", "out.gif"}, 1, "does not exist"},
        {{"movie.mp4", "out.gif"}, 2, "unknown extension"},
        {{"clip.avi", "out.webp"}, 2, "unknown extension"},
        {{"clip.avi", "out.gif", "--delay", "fast"}, 2, "--delay"},
        {{"clip.avi", "frames", "--width", "9000"}, 2, "from 1 to 8192"},
        {{"clip.avi", "out.gif", "--depth", "12"}, 2, "colour depth"},
        {{"garbage.avi", "frames"}, 1, "garbage.avi"},
        {{"garbage.swf", "frames"}, 1, ""},
        {{"clip.avi", "frames", "--start", "5s"}, 1, "nothing to record"},
        {{"clip.avi", "full"}, 1, "not an empty folder"},
        {{"clip.avi", "no/such/folder/out.gif"}, 1, "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QStringList args;
        for (const QString& a : c.args)
            args << (a.startsWith('-') || a[0].isDigit() || a == "fast" ? a : dir.filePath(a));
        const CliResult result = RunConvert(args);
        EXPECT_EQ(result.exitCode, c.status) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        // Stdout must stay empty on failure, so nothing printed there can be read as a result.
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_EQ(FolderEntries(dir.path()), before);
        EXPECT_EQ(FolderEntries(dir.filePath("full")), QStringList{"keep.txt"});
    }
}

// Help exits 0 and writes to stdout, which must mention each listed option and the usage line.
TEST(ConvertErrors, HelpDescribesEveryOption) {
    const CliResult result = RunConvert({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* option : {"--delay", "--depth", "--width", "--height", "--loop",
                               "--transparent", "--wav", "--start", "--end", "--palette",
                               "--dither", "--optimize", "Usage: frameweld-convert INPUT OUTPUT"})
        EXPECT_TRUE(result.out.contains(option)) << option;
}

}  // namespace
}  // namespace fw::test
