// Converts a 10-second 640x480 AVI and a sample SWF to GIF with frameweld-convert and with
// `ffmpeg -i input output.gif`, in the same run, and prints wall time and output size of each as
// ratios against ffmpeg. Usage: bench_cli [--runs N] [--swf MOVIE.swf]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Timing {
    bool ok = false;
    double seconds = 0;
    qint64 bytes = 0;
};

// Runs a program; returns the best wall time of `runs` runs and the size of `output`.
Timing Measure(const QString& program, const QStringList& args, const QString& output, int runs) {
    Timing timing;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(output);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        process.start(program, args);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return timing;
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    timing.ok = true;
    timing.seconds = *std::min_element(times.begin(), times.end());
    timing.bytes = QFileInfo(output).size();
    return timing;
}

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
    if (!reference.ok) {
        std::printf("%-34s frameweld-convert %.2f s, %lld bytes; %s failed on this input\n", input,
                    ours.seconds, static_cast<long long>(ours.bytes), referenceName);
        return;
    }
    std::printf("%-34s frameweld-convert %.2f s, %lld bytes | %s %.2f s, %lld bytes | time ratio "
                "%.2f, size ratio %.2f\n",
                input, ours.seconds, static_cast<long long>(ours.bytes), referenceName,
                reference.seconds, static_cast<long long>(reference.bytes),
                ours.seconds / reference.seconds,
                static_cast<double>(ours.bytes) / static_cast<double>(reference.bytes));
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    QString swf =
        QStringLiteral(FRAMEWELD_SHARED) + "/swf-samples/real/glitch-rainbow-goodjob/test.swf";
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--swf")
            swf = args[++i];
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString avi = dir.filePath("testsrc-640x480-10s.avi");
    if (!Run("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25",
                        "-t", "10", "-c:v", "mjpeg", "-q:v", "3", avi})) {
        std::fprintf(stderr, "ffmpeg could not make the test video\n");
        return 1;
    }
    const QString convert = QStringLiteral(FRAMEWELD_CONVERT);
    std::printf("best of %d runs; ratios are frameweld-convert / reference\n", runs);

    const Timing oursAvi = Measure(convert, {"-q", avi, dir.filePath("ours-avi.gif")},
                                   dir.filePath("ours-avi.gif"), runs);
    const Timing ffAvi =
        Measure("ffmpeg", {"-loglevel", "error", "-y", "-i", avi, dir.filePath("ff-avi.gif")},
                dir.filePath("ff-avi.gif"), runs);
    Report("AVI 640x480 10 s (defaults)", oursAvi, ffAvi, "ffmpeg -i in.avi out.gif");

    const Timing oursAviFull =
        Measure(convert, {"-q", avi, dir.filePath("ours-avi40.gif"), "--delay", "40"},
                dir.filePath("ours-avi40.gif"), runs);
    Report("AVI 640x480 10 s (--delay 40)", oursAviFull, ffAvi, "ffmpeg -i in.avi out.gif");

    if (QFileInfo::exists(swf)) {
        const Timing oursSwf = Measure(convert, {"-q", swf, dir.filePath("ours-swf.gif")},
                                       dir.filePath("ours-swf.gif"), runs);
        const Timing ffSwf =
            Measure("ffmpeg", {"-loglevel", "quiet", "-y", "-i", swf, dir.filePath("ff-swf.gif")},
                    dir.filePath("ff-swf.gif"), 1);
        Report(qPrintable("SWF " + QFileInfo(swf).dir().dirName()), oursSwf, ffSwf,
               "ffmpeg -i in.swf out.gif");
        if (!ffSwf.ok) {
            // ffmpeg reads no vector SWF; as a reference, it encodes the same frames from PNGs.
            const QString frames = dir.filePath("frames");
            if (Run(convert, {"-q", swf, frames, "--depth", "source"})) {
                const Timing ffPng =
                    Measure("ffmpeg",
                            {"-loglevel", "error", "-y", "-framerate", "10", "-i",
                             frames + "/frame%05d.png", dir.filePath("ff-png.gif")},
                            dir.filePath("ff-png.gif"), runs);
                Report("  same frames from PNG", oursSwf, ffPng, "ffmpeg -i frame%05d.png out.gif");
            }
        }
    } else {
        std::printf("SWF sample %s not found\n", qPrintable(swf));
    }
    return 0;
}
