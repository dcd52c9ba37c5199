// Many inputs in one run: every good input converted though one in the middle is broken, outputs
// of inputs sharing a name kept apart, shards run side by side covering the list once, --json read
// back as JSON, a wrong command line refused before anything is written, and a signal stopping the
// whole batch without leaving temporaries.
#include "tests/cli/cli_runner.h"
#include "tests/cli/support/long_movie.h"
#include "tests/media/video_fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// codec,width,height,frames read of the first video stream, as ffprobe reads the file.
QString Probe(const QString& path) {
    // Decoding with -count_frames gives the real frame count, and the chosen fields come back as
    // one bare CSV line such as "gif,64,48,10", so a caller compares a single string.
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", path});
    // A timeout or a non-zero exit returns the text "ffprobe failed", which matches no expected
    // value, so the comparison fails and shows it.
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0) return "ffprobe failed";
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// Splits stdout into one JSON object per non-empty line. A line that does not parse is recorded as
// a test failure but is still pushed as an empty object, so the count stays one object per line.
std::vector<QJsonObject> JsonLines(const QString& out) {
    std::vector<QJsonObject> objects;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        objects.push_back(doc.object());
    }
    return objects;
}

// Small real inputs: a 64x48 video of ten frames at 10 per second, copied under several names.
class Batch : public ::testing::Test {
protected:
    // Each test gets a fresh folder holding the clip, "out" and "sub". "sub" must exist before
    // Copy("sub/...") runs, because copying a file does not create its folder.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        clip_ = MakeTestAvi(dir_, "clip.avi", {"-c:v", "mjpeg"}, QSize(64, 48), 10, 10);
        ASSERT_FALSE(clip_.isEmpty());
        ASSERT_TRUE(QDir(dir_.path()).mkpath("out"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("sub"));
    }
    // Copies the clip to a name relative to the fixture folder and returns the path. A failed copy
    // is recorded, but the path is still returned, so the run goes on and fails on that input.
    QString Copy(const QString& name) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(QFile::copy(clip_, path));
        return path;
    }
    QString Out() const { return dir_.filePath("out"); }
    QString LongMovie(const QString& name) { return WriteLongMovie(dir_.filePath(name)); }

    QTemporaryDir dir_;
    QString clip_;
};

TEST_F(Batch, ABrokenInputInTheMiddleStopsNothingElse) {
    // The broken input is third of four, so good inputs run both before and after it.
    const QString broken = dir_.filePath("broken.avi");
    WriteFile(broken, QByteArray("RIFF\x10\0\0\0AVI LIST", 16));
    // "one.avi" and "sub/one.avi" share a name, so one of their outputs has to be renamed.
    const QStringList inputs{Copy("one.avi"), Copy("sub/one.avi"), broken, Copy("two.avi")};
    // Two jobs run at once. The batch exits 1 because one input failed, even though three succeed.
    const CliResult result = RunConvert(inputs + QStringList{"-o", Out(), "-j", "2", "--json"});
    // The expected listing puts one-2.gif before one.gif because FolderEntries sorts by name and
    // '-' comes before '.'.
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();

    // Nothing of the broken one, no temporaries; the second "one" did not overwrite the first.
    EXPECT_EQ(FolderEntries(Out()), (QStringList{"one-2.gif", "one.gif", "two.gif"}));
    const auto objects = JsonLines(result.out);
    // There is one JSON line per input, and the failed input has one too.
    ASSERT_EQ(objects.size(), 4u) << result.out.toStdString();
    int failed = 0;
    for (const QJsonObject& o : objects) {
        const QString input = o["input"].toString();
        SCOPED_TRACE(input.toStdString());
        if (input == broken) {
            ++failed;
            EXPECT_EQ(o["status"].toString(), "failed");
            EXPECT_FALSE(o["error"].toString().isEmpty());
            continue;
        }
        EXPECT_EQ(o["status"].toString(), "ok");
        EXPECT_TRUE(o["error"].isNull());
        const QString output = o["output"].toString();
        // "bytes" must equal the size of the written file and "frames" the count ffprobe decodes,
        // so the report describes the file actually on disk.
        EXPECT_EQ(o["bytes"].toInteger(), QFileInfo(output).size());
        EXPECT_EQ(o["size"].toString(), "64x48");
        EXPECT_EQ(Probe(output), QString("gif,64,48,%1").arg(o["frames"].toInteger()));
    }
    EXPECT_EQ(failed, 1);
    // The closing summary names the broken input and why.
    EXPECT_TRUE(result.err.contains("4 inputs: 3 converted, 1 failed")) << result.err.toStdString();
    // section keeps everything after the first "4 inputs:". The check below therefore looks for
    // the broken input only in the closing summary, not in earlier per-file lines.
    const QString summary = result.err.section("4 inputs:", 1);
    // A closing quote followed by ": " means the path is quoted and followed by its reason.
    EXPECT_TRUE(summary.contains("broken.avi\": ")) << summary.toStdString();
}

// Without --json, each file gets one plain line. AVI output probes as raw video with all ten
// frames, and PNG output becomes one folder per input with one image per frame.
TEST_F(Batch, PlainLinesAndFormatsOtherThanGif) {
    const QStringList inputs{Copy("one.avi"), Copy("two.avi")};
    struct Case {
        QString format;
        QStringList entries;
        QString probed;  // of one's output
    };
    const Case cases[] = {
        {"avi", {"one.avi", "two.avi"}, "rawvideo,64,48,10"},
        {"png", {"one", "two"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        // A fresh output folder per format keeps one case's entries out of the next case.
        QTemporaryDir out;
        const CliResult result = RunConvert(
            inputs + QStringList{"-o", out.path(), "--format", c.format, "--delay", "100"});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(FolderEntries(out.path()), c.entries);
        // Not a terminal: one plain line per file and the closing line, no progress.
        const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
        // Two file lines plus the closing summary are allowed; any more lines would be progress
        // output.
        ASSERT_EQ(lines.size(), 3) << result.out.toStdString();
        EXPECT_TRUE(lines[2].contains("2 inputs: 2 converted, 0 failed")) << lines[2].toStdString();
        // No carriage return on stderr means no progress line is rewritten in place.
        EXPECT_FALSE(result.err.contains('\r'));
        if (!c.probed.isEmpty())
            EXPECT_EQ(Probe(out.filePath(c.entries[0])), c.probed);
        else
            EXPECT_EQ(FolderEntries(out.filePath("one")).size(), 10);
    }
}

// Seven copies c0 to c6, plus sub/c1.avi inserted at position 3, make eight inputs. c1.avi sits at
// position 1, so the two c1 inputs can fall into different shards.
TEST_F(Batch, ShardsSideBySideCoverTheListOnce) {
    QStringList list;
    for (int i = 0; i < 7; ++i) list << Copy(QString("c%1.avi").arg(i));
    list.insert(3, Copy("sub/c1.avi"));  // a shared name across shards
    WriteFile(dir_.filePath("list.txt"), (list.join('\n') + "\n").toUtf8());
    // Three processes run at the same time on the same list and the same output folder, each with
    // --shard k/3 and one job.
    QProcess shards[3];
    for (int k = 0; k < 3; ++k)
        StartConvert(shards[k], {"--list", dir_.filePath("list.txt"), "-o", Out(), "--shard",
                                 QString("%1/3").arg(k + 1), "--json", "-j", "1"});
    QStringList outputs;
    QStringList inputs;
    for (QProcess& shard : shards) {
        ASSERT_TRUE(shard.waitForFinished(300000));
        EXPECT_EQ(shard.exitCode(), 0) << shard.readAllStandardError().toStdString();
        for (const QJsonObject& o : JsonLines(QString::fromUtf8(shard.readAllStandardOutput()))) {
            EXPECT_EQ(o["status"].toString(), "ok");
            inputs << o["input"].toString();
            outputs << QFileInfo(o["output"].toString()).fileName();
        }
    }
    // Sorting both sides makes the comparison ignore order: every listed path must be reported
    // once across the shards, and none twice.
    inputs.sort();
    list.sort();
    EXPECT_EQ(inputs, list);
    outputs.sort();
    // The reported outputs must be exactly what the folder holds, with no temporaries or extra
    // files.
    EXPECT_EQ(outputs, FolderEntries(Out()));
    EXPECT_EQ(outputs.size(), 8);
    // The second c1 must be named c1-2.gif, whichever shard handles it.
    EXPECT_TRUE(outputs.contains("c1-2.gif"));
}

// One input with -o must behave like the two-argument form: the same bytes, and a stdout line
// starting with the output path and ": ".
TEST_F(Batch, OneInputWithAnOutputOptionWritesAsBefore) {
    const CliResult plain = RunConvert({clip_, dir_.filePath("a.gif")});
    const CliResult option = RunConvert({clip_, "-o", dir_.filePath("b.gif")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    ASSERT_EQ(option.exitCode, 0) << option.err.toStdString();
    EXPECT_EQ(ReadFile(dir_.filePath("a.gif")), ReadFile(dir_.filePath("b.gif")));
    EXPECT_TRUE(option.out.startsWith(dir_.filePath("b.gif") + ": ")) << option.out.toStdString();
    // --json names the same file and says the same.
    const CliResult json = RunConvert({clip_, "-o", dir_.filePath("c.gif"), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const auto objects = JsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["output"].toString(), dir_.filePath("c.gif"));
    EXPECT_EQ(objects[0]["status"].toString(), "ok");
    EXPECT_EQ(ReadFile(dir_.filePath("a.gif")), ReadFile(dir_.filePath("c.gif")));
}

// Every case must end with status 2 and a message naming the problem, while "out" stays empty. The
// last two cases show that an option refused by every input is refused once, up front.
TEST_F(Batch, AWrongCommandLineWritesNothing) {
    const QString a = Copy("a.avi");
    const QString b = Copy("b.avi");
    // An empty list file, for the "no inputs" case.
    WriteFile(dir_.filePath("empty.txt"), "");
    struct Case {
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {{a, b, dir_.filePath("c.avi")}, "-o DIR"},
        {{a, b, "-o", dir_.filePath("none")}, "does not exist"},
        {{a, b, "-o", Out(), "-j", "0"}, "-j"},
        {{a, b, "-o", Out(), "--shard", "4/3"}, "--shard"},
        {{a, b, "-o", Out(), "--format", "bmp"}, "--format"},
        {{"--list", dir_.filePath("missing.txt"), "-o", Out()}, "--list"},
        {{"--list", dir_.filePath("empty.txt"), "-o", Out()}, "no inputs"},
        // An option every input refuses is refused once, before anything runs.
        {{a, b, "-o", Out(), "--wav", a}, "--wav applies to AVI"},
        {{a, b, "-o", Out(), "--delay", "0"}, "--delay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult result = RunConvert(c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        // This is checked after every case, so a file one case leaves behind also fails every
        // later case.
        EXPECT_TRUE(FolderEntries(Out()).isEmpty());
    }
}

// Four long movies with two jobs: the signal arrives while two temporaries are being written and
// two inputs have not started.
TEST_F(Batch, ASignalStopsTheBatchAndLeavesNoTemporaries) {
    QStringList inputs;
    for (int i = 0; i < 4; ++i) inputs << LongMovie(QString("long%1.swf").arg(i));
    QProcess process;
    StartConvert(process, inputs + QStringList{"-o", Out(), "-j", "2"});
    // Waits until both jobs have their temporaries open, so the signal lands in the middle of
    // writing.
    WaitForTemporaries(Out(), 2);
    ASSERT_EQ(Temporaries(Out()).size(), 2) << FolderEntries(Out()).join(' ').toStdString();
    // A short pause lets both jobs get further into writing before the signal.
    QThread::msleep(500);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    // The process must end by the signal itself, which QProcess reports as CrashExit, yet must
    // have removed its temporaries and printed the summary first.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(FolderEntries(Out()).isEmpty()) << FolderEntries(Out()).join(' ').toStdString();
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains("4 inputs: 0 converted, 0 failed, 4 not done (interrupted)"))
        << err.toStdString();
}

// A long movie and a short clip run side by side. Killing only the long movie's job must fail that
// one input while the clip still finishes.
TEST_F(Batch, AJobThatDiesFailsAloneAndLeavesNothing) {
    const QString doomed = LongMovie("doomed.swf");
    const QString clip = Copy("clip2.avi");
    QProcess process;
    StartConvert(process, {doomed, clip, "-o", Out(), "-j", "2", "--json"});
    // Waits for the temporary of doomed.gif specifically, not just any temporary.
    WaitForTemporaries(Out(), 1, "doomed.gif");
    const QStringList work = Temporaries(Out(), "doomed.gif");
    ASSERT_EQ(work.size(), 1);
    // The job's process is named in its temporary; killed as a crash would end it.
    const auto job = static_cast<pid_t>(TemporaryMaker(work[0]));
    ASSERT_GT(job, 0);
    QThread::msleep(300);
    // SIGKILL cannot be caught, so the job cannot remove its own temporary. The folder check below
    // relies on the parent removing it.
    ASSERT_EQ(::kill(job, SIGKILL), 0);
    ASSERT_TRUE(process.waitForFinished(120000));
    // The parent itself exits normally, with status 1 because one input failed.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(FolderEntries(Out()), QStringList{"clip2.gif"});
    const auto objects = JsonLines(QString::fromUtf8(process.readAllStandardOutput()));
    ASSERT_EQ(objects.size(), 2u);
    for (const QJsonObject& o : objects) {
        if (o["input"].toString() == doomed) {
            EXPECT_EQ(o["status"].toString(), "failed");
            // The failure reason must name the number of the signal that ended the job.
            EXPECT_TRUE(o["error"].toString().contains("signal 9"))
                << o["error"].toString().toStdString();
        } else {
            EXPECT_EQ(o["status"].toString(), "ok");
        }
    }
}

}  // namespace
}  // namespace fw::test
