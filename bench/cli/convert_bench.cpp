// Converts a 10-second 640x480 AVI and a sample SWF to GIF with frameweld-convert and with
// `ffmpeg -i input output.gif`, in the same run, and prints wall time, CPU time (user and system
// of the program and its threads) and output size of each as ratios against ffmpeg: medians of N
// runs, the two programs taking turns so that a load that comes and goes weighs on both alike.
// Usage: bench_cli [--runs N] [--swf MOVIE.swf]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Holds one command's result across all rounds. ok stays false if any round failed, and then the
// other fields stay zero.
struct Timing {
    bool ok = false;
    double seconds = 0;  // wall
    double cpu = 0;
    qint64 bytes = 0;
};

// output is the file the command writes. Measure deletes it before each run and reads its size
// once the rounds are over.
struct Command {
    QString program;
    QStringList args;
    QString output;
};

// User and system time of the children waited for so far.
double ChildrenCpu() {
    // RUSAGE_CHILDREN counts only children already waited for. That is why Measure reads it before
    // start and again after waitForFinished, and takes the difference.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Sorts a copy of the values. An even count averages the two middle values: 1, 2, 4, 9 gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the commands in turn, `runs` rounds; the median wall and CPU time of each and the size of
// its output.
std::vector<Timing> Measure(const std::vector<Command>& commands, int runs) {
    std::vector<Timing> timings(commands.size());
    std::vector<std::vector<double>> walls(commands.size()), cpus(commands.size());
    std::vector<bool> failed(commands.size(), false);
    // The outer loop is the round and the inner loop is the command. With three commands and runs
    // = 3 the order is A B C A B C A B C, so a passing load falls on all of them.
    for (int i = 0; i < runs; ++i) {
        for (size_t c = 0; c < commands.size(); ++c) {
            // A command that fails once is skipped for the remaining rounds and reported as
            // failed, even if earlier rounds succeeded.
            if (failed[c]) continue;
            // Removing the old output makes the size read after the rounds come from this
            // command's own last run, not from a leftover file.
            QFile::remove(commands[c].output);
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const double cpuBefore = ChildrenCpu();
            QElapsedTimer clock;
            clock.start();
            process.start(commands[c].program, commands[c].args);
            if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
                process.exitCode() != 0) {
                failed[c] = true;
                continue;
            }
            // Wall time runs from start to the wait's return, so it includes process start-up and
            // shutdown.
            walls[c].push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            cpus[c].push_back(ChildrenCpu() - cpuBefore);
        }
    }
    for (size_t c = 0; c < commands.size(); ++c) {
        if (failed[c]) continue;
        timings[c].ok = true;
        timings[c].seconds = Median(walls[c]);
        timings[c].cpu = Median(cpus[c]);
        timings[c].bytes = QFileInfo(commands[c].output).size();
    }
    return timings;
}

// Untimed runs for setup steps. The child's error channel is not forwarded here.
bool Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void Report(const char* input, const Timing& ours, const Timing& reference,
            const char* referenceName) {
    if (!ours.ok) {
        std::printf("%-34s frameweld-convert failed\n", input);
        return;
    }
    // Our figures are still printed without ratios, since there is no reference to divide by.
    if (!reference.ok) {
        std::printf("%-34s frameweld-convert %.2f s wall, %.2f s CPU, %lld bytes; %s failed on "
                    "this input\n",
                    input, ours.seconds, ours.cpu, static_cast<long long>(ours.bytes),
                    referenceName);
        return;
    }
    // A ratio above 1 means frameweld-convert took longer or wrote more. For example, 2.0 s of
    // wall time against 1.0 s prints a wall ratio of 2.00.
    std::printf("%-34s frameweld-convert %.2f s wall, %.2f s CPU, %lld bytes | %s %.2f s wall, "
                "%.2f s CPU, %lld bytes | wall ratio %.2f, CPU ratio %.2f, size ratio %.2f\n",
                input, ours.seconds, ours.cpu, static_cast<long long>(ours.bytes), referenceName,
                reference.seconds, reference.cpu, static_cast<long long>(reference.bytes),
                ours.seconds / reference.seconds, ours.cpu / reference.cpu,
                static_cast<double>(ours.bytes) / static_cast<double>(reference.bytes));
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    QString swf =
        QStringLiteral(FRAMEWELD_SHARED) + "/swf-samples/real/glitch-rainbow-goodjob/test.swf";
    const QStringList args = app.arguments();
    // --runs and --swf each take the next argument and step past it. Any other argument is
    // ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--swf")
            swf = args[++i];
    }
    // This is set before any child starts, so every QProcess started after it inherits the
    // offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString avi = dir.filePath("testsrc-640x480-10s.avi");
    // Makes a 250-frame MJPEG input from ffmpeg's test source. Without it nothing can be measured,
    // so the program exits with 1.
    if (!Run("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25",
                        "-t", "10", "-c:v", "mjpeg", "-q:v", "3", avi})) {
        std::fprintf(stderr, "ffmpeg could not make the test video\n");
        return 1;
    }
    const QString convert = QStringLiteral(FRAMEWELD_CONVERT);
    std::printf("median of %d runs, taking turns; ratios are frameweld-convert / reference\n",
                runs);

    const QString oursAvi = dir.filePath("ours-avi.gif"),
                  oursAvi40 = dir.filePath("ours-avi40.gif"), ffAvi = dir.filePath("ff-avi.gif");
    // The three commands share one Measure call so that they take turns. Both frameweld-convert
    // rows are compared against the same ffmpeg timing, aviTimes[1].
    const std::vector<Timing> aviTimes =
        Measure({{convert, {"-q", avi, oursAvi}, oursAvi},
                 {"ffmpeg", {"-loglevel", "error", "-y", "-i", avi, ffAvi}, ffAvi},
                 {convert, {"-q", avi, oursAvi40, "--delay", "40"}, oursAvi40}},
                runs);
    Report("AVI 640x480 10 s (defaults)", aviTimes[0], aviTimes[1], "ffmpeg -i in.avi out.gif");
    Report("AVI 640x480 10 s (--delay 40)", aviTimes[2], aviTimes[1], "ffmpeg -i in.avi out.gif");

    if (QFileInfo::exists(swf)) {
        const QString oursSwf = dir.filePath("ours-swf.gif"), ffSwf = dir.filePath("ff-swf.gif");
        const Timing ours = Measure({{convert, {"-q", swf, oursSwf}, oursSwf}}, runs)[0];
        // The ffmpeg attempt on the SWF gets one run only. Its failure is what selects the PNG
        // reference below.
        const Timing ff =
            Measure({{"ffmpeg", {"-loglevel", "quiet", "-y", "-i", swf, ffSwf}, ffSwf}}, 1)[0];
        Report(qPrintable("SWF " + QFileInfo(swf).dir().dirName()), ours, ff,
               "ffmpeg -i in.swf out.gif");
        if (!ff.ok) {
            // ffmpeg reads no vector SWF; as a reference, it encodes the same frames from PNGs.
            const QString frames = dir.filePath("frames");
            // The PNG pattern used below expects this run to leave numbered frame files in the
            // frames folder. If the run fails, no PNG line is printed.
            if (Run(convert, {"-q", swf, frames, "--depth", "source"})) {
                const QString ffPng = dir.filePath("ff-png.gif");
                const Timing png = Measure({{"ffmpeg",
                                             {"-loglevel", "error", "-y", "-framerate", "10", "-i",
                                              frames + "/frame%05d.png", ffPng},
                                             ffPng}},
                                           runs)[0];
                // ours is the SWF-to-GIF timing from above. The PNG export done just before is not
                // part of it.
                Report("  same frames from PNG", ours, png, "ffmpeg -i frame%05d.png out.gif");
            }
        }
    } else {
        std::printf("SWF sample %s not found\n", qPrintable(swf));
    }
    return 0;
}
