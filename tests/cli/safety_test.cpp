// Nothing lost: the converter never writes over its own input, never writes into a folder named
// like a file, says why a place cannot be written before it records, and a signal (or a kill)
// leaves nothing behind that the next run does not clear.
#include "tests/cli/cli_runner.h"
#include "tests/cli/support/long_movie.h"
#include "tests/media/video_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// Waits until a temporary of the run shows in the folder and the recording has begun.
bool WaitForTemporary(const QString& folder) {
    // The helper's defaults wait for one temporary of any target, for up to a minute. The extra
    // 1.5 s lets recording get under way, so the signal or kill lands mid-conversion rather than
    // during setup. A false return makes the callers' ASSERT stop the test before a signal goes to
    // a run that never started.
    if (!WaitForTemporaries(folder)) return false;
    QThread::msleep(1500);
    return true;
}

TEST(Safety, TheInputIsNeverTheOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"}, QSize(64, 48), 10, 10);
    ASSERT_FALSE(clip.isEmpty());
    // POSIX link makes hard.avi a second name for the same file. The hard.avi case therefore
    // expects "is the input" even though its path differs from clip.avi.
    ASSERT_EQ(::link(qPrintable(clip), qPrintable(dir.filePath("hard.avi"))), 0);
    // soft.avi is a symbolic link to clip.avi. It serves both as an output that resolves to the
    // input and as an input whose target is the output clip.avi.
    ASSERT_TRUE(QFile::link(clip, dir.filePath("soft.avi")));
    // Folders named with output extensions. The cases expect "is a folder" for these, not a write
    // into them or a frames folder inside them.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.gif"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.avi"));
    // Both snapshots are taken once, before any case runs. A case that writes anything shows up in
    // its own checks and in every later one.
    const QByteArray original = ReadFile(clip);
    const QStringList before = FolderEntries(dir.path());
    struct Case {
        QString input;
        QString output;
        QString message;
    };
    const Case cases[] = {
        {"clip.avi", "clip.avi", "is the input"},  {"clip.avi", "hard.avi", "is the input"},
        {"clip.avi", "soft.avi", "is the input"},  {"soft.avi", "clip.avi", "is the input"},
        {"clip.avi", "folder.gif", "is a folder"}, {"clip.avi", "folder.avi", "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.input + " " + c.output).toStdString());
        const CliResult result = RunConvert({dir.filePath(c.input), dir.filePath(c.output)});
        EXPECT_EQ(result.exitCode, 1);
        // The message quotes the output path as given, not a resolved link target, followed by the
        // reason. For example, the hard link case needs `…/hard.avi" is the input`.
        EXPECT_TRUE(result.err.contains(dir.filePath(c.output) + "\" " + c.message))
            << result.err.toStdString();
        EXPECT_EQ(FolderEntries(dir.path()), before);
        EXPECT_EQ(ReadFile(clip), original);
        // For the two folder cases, this checks that nothing was written inside folder.gif or
        // folder.avi.
        EXPECT_TRUE(FolderEntries(dir.filePath(c.output)).isEmpty());
    }
}

TEST(Safety, WhatCannotBeWrittenOrReadIsSaidBeforeRecording) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = MakeTestAvi(dir, "clip.avi", {"-c:v", "mjpeg"}, QSize(64, 48), 10, 10);
    ASSERT_FALSE(clip.isEmpty());
    // The content starts like a WAV header: RIFF, four bytes, then WAVE at offset 8. Nothing valid
    // follows, so this is the "not a WAV file" case rather than a missing file.
    WriteFile(dir.filePath("noise.wav"), QByteArray("RIFF....WAVEjunk"));
    const QStringList before = FolderEntries(dir.path());
    struct Case {
        QStringList args;
        QString message;
    };
    // sysfs refuses new files to everyone, root included.
    const Case cases[] = {
        {{clip, "/sys/out.gif"}, "Cannot write \"/sys/out.gif\": Permission denied"},
        {{clip, "/sys/out.avi"}, "Cannot write \"/sys/out.avi\": Permission denied"},
        {{clip, "/sys/frames"}, "Cannot write \"/sys/frames\": Operation not permitted"},
        {{clip, dir.filePath("out.avi"), "--wav", dir.filePath("missing.wav")},
         "soundtrack \"" + dir.filePath("missing.wav") + "\": No such file or directory"},
        {{clip, dir.filePath("out.avi"), "--wav", dir.filePath("noise.wav")},
         "soundtrack \"" + dir.filePath("noise.wav") + "\": not a WAV file"},
        {{clip, dir.filePath("out.avi"), "--wav", dir.path()},
         "soundtrack \"" + dir.path() + "\": not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult result = RunConvert(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        // The snapshot includes noise.wav. So each refusal must leave no out.avi, temporary or
        // partial soundtrack behind in the folder.
        EXPECT_EQ(FolderEntries(dir.path()), before);
    }
}

TEST(Safety, ASignalEndsAConversionAndRemovesItsTemporaries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = WriteLongMovie(dir.filePath("long.swf"));
    const QStringList before = FolderEntries(dir.path());
    struct Case {
        QString output;
        int signal;
    };
    const Case cases[] = {
        {"out.gif", SIGTERM}, {"out.avi", SIGINT}, {"frames", SIGTERM}, {"out.mp4", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        QProcess process;
        StartConvert(process,
                     {movie, dir.filePath(c.output), "--width", "1200", "--memory", "1024"});
        ASSERT_TRUE(WaitForTemporary(dir.path()));
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        // QProcess reports CrashExit when the process ends through the signal rather than by
        // returning. The test still requires it to print "interrupted" and remove its temporaries
        // before going.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("interrupted"));
        EXPECT_EQ(FolderEntries(dir.path()), before);
    }
}

TEST(Safety, AKilledRunsTemporaryIsClearedByTheNextRunToItsTarget) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = WriteLongMovie(dir.filePath("long.swf"));
    QProcess process;
    StartConvert(process, {movie, dir.filePath("out.gif"), "--width", "1200", "--memory", "1024"});
    ASSERT_TRUE(WaitForTemporary(dir.path()));
    // QProcess::kill sends SIGKILL, which cannot be caught. So the temporary stays behind, and the
    // assertion below expects exactly one for out.gif.
    process.kill();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QStringList left = Temporaries(dir.path(), "out.gif");
    ASSERT_EQ(left.size(), 1);

    // Another target leaves it alone; the same target clears it.
    const CliResult other = RunConvert({movie, dir.filePath("other.gif"), "--end", "1f"});
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    // Temporaries without a target lists all of them. It must still equal the one left for
    // out.gif, so a run to other.gif does not touch it.
    EXPECT_EQ(Temporaries(dir.path()), left);
    const CliResult same = RunConvert({movie, dir.filePath("out.gif"), "--end", "1f"});
    ASSERT_EQ(same.exitCode, 0) << same.err.toStdString();
    // The run to the same target names the stale temporary it removed.
    EXPECT_TRUE(same.err.contains(left[0] + "\", left by a run that did not finish"))
        << same.err.toStdString();
    // Afterwards, only the movie and the two finished outputs remain, with no .part file.
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{"long.swf", "other.gif", "out.gif"}));
}

}  // namespace
}  // namespace fw::test
