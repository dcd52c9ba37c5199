// Our GIF against the tools users pick, side by side in one run, on the two 100-frame clips that
// ../shared/bench-clips/make-clips.sh builds (photo-like and cartoon, 425 x 318, 10 fps): wall
// time and CPU time (user and system, of the tool and its threads), each the median of N runs and
// as a ratio against `ffmpeg -i in.avi out.gif`, file size and PSNR of every frame against the
// clip's raw source (each GIF decoded by FFmpeg, which composes optimised frames). The tools take
// turns run after run, so a load that comes and goes weighs on all of them alike. gifsicle -O3 of
// our full-frame file is added where gifsicle is installed.
//
// Usage: gif_tools_bench [--runs N] [--clips DIR]   (clips are built into a temporary folder
// unless DIR already holds them)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 425, kHeight = 318;

struct Tool {
    QString name;
    QString program;
    QStringList args;  // {in} and {out} are replaced
};

struct Result {
    bool ok = false;
    double seconds = 0;  // wall
    double cpu = 0;      // user and system time of the tool
    qint64 bytes = 0;
    double psnr = 0;
};

// User and system time of the children waited for so far.
double ChildrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool Run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess process;
    process.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    process.start(program, args);
    if (!process.waitForStarted(-1)) return false;
    QByteArray bytes;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1000);
        if (out) bytes += process.readAllStandardOutput();
    }
    if (out) *out = bytes + process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList Fill(QStringList args, const QString& in, const QString& out) {
    for (QString& a : args) a.replace("{in}", in).replace("{out}", out);
    return args;
}

// PSNR over all frames and channels; an infinite value is reported as 99 (lossless).
double Psnr(const QString& gif, const QByteArray& truth) {
    QByteArray raw;
    if (!Run("ffmpeg",
             {"-v", "error", "-i", gif, "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt",
              "rgb24", "-"},
             &raw) ||
        raw.size() != truth.size())
        return -1;
    double sum = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const double d = double(uint8_t(raw[i])) - double(uint8_t(truth[i]));
        sum += d * d;
    }
    const double mse = sum / double(raw.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// One timed run of the tool; false when it fails.
bool TimeOnce(const Tool& tool, const QString& in, const QString& out, double& wall, double& cpu) {
    QFile::remove(out);
    const double cpuBefore = ChildrenCpu();
    QElapsedTimer clock;
    clock.start();
    if (!Run(tool.program, Fill(tool.args, in, out))) return false;
    wall = double(clock.nsecsElapsed()) / 1e9;
    cpu = ChildrenCpu() - cpuBefore;
    return true;
}

// Every tool run `runs` times, taking turns; medians of wall and CPU time, then size and PSNR.
std::vector<Result> MeasureAll(const std::vector<Tool>& tools, const QString& in,
                               const std::vector<QString>& outs, const QByteArray& truth,
                               int runs) {
    std::vector<Result> results(tools.size());
    std::vector<std::vector<double>> walls(tools.size()), cpus(tools.size());
    std::vector<bool> failed(tools.size(), false);
    for (int r = 0; r < runs; ++r) {
        for (size_t t = 0; t < tools.size(); ++t) {
            if (failed[t]) continue;
            double wall = 0, cpu = 0;
            if (!TimeOnce(tools[t], in, outs[t], wall, cpu)) {
                failed[t] = true;
                continue;
            }
            walls[t].push_back(wall);
            cpus[t].push_back(cpu);
        }
    }
    for (size_t t = 0; t < tools.size(); ++t) {
        if (failed[t]) continue;
        Result& result = results[t];
        result.ok = true;
        result.seconds = Median(walls[t]);
        result.cpu = Median(cpus[t]);
        result.bytes = QFileInfo(outs[t]).size();
        result.psnr = Psnr(outs[t], truth);
    }
    return results;
}

void PrintRow(const QString& name, const Result& r, const Result& reference) {
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("  %-52s %7.2fs %6.2f %7.2fs %6.2f %9.2fK %7.2f%s\n", qPrintable(name), r.seconds,
                ratio(r.seconds, reference.seconds), r.cpu, ratio(r.cpu, reference.cpu),
                double(r.bytes) / 1024.0, r.psnr, r.psnr >= 99 ? " (lossless)" : "");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    QTemporaryDir temp;
    QString clips = temp.path();
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--clips")
            clips = args[++i];
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QFileInfo::exists(clips + "/photo.avi") &&
        !Run("bash", {QStringLiteral(FRAMEWELD_SHARED) + "/bench-clips/make-clips.sh", clips})) {
        std::fprintf(stderr, "could not build the clips\n");
        return 1;
    }
    const QString convert = QStringLiteral(FRAMEWELD_CONVERT);
    const QStringList ours{"-q", "{in}", "{out}", "--delay", "100", "--transparent", "none"};
    std::vector<Tool> tools{
        {"ffmpeg -i in.avi out.gif", "ffmpeg", {"-v", "error", "-y", "-i", "{in}", "{out}"}},
        {"ffmpeg palettegen/paletteuse, a palette per frame",
         "ffmpeg",
         {"-v", "error", "-y", "-i", "{in}", "-lavfi",
          "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1", "{out}"}},
        {"frameweld classic (popularity, full frames)", convert,
         ours + QStringList{"--palette", "popularity", "--optimize", "off"}},
        {"frameweld popularity, optimised", convert, ours + QStringList{"--palette", "popularity"}},
        {"frameweld adaptive, optimised", convert, ours},
        {"frameweld adaptive, ordered dither, optimised", convert,
         ours + QStringList{"--dither", "ordered"}},
        {"frameweld adaptive, diffusion, optimised", convert,
         ours + QStringList{"--dither", "diffusion"}},
    };
    const bool gifsicle = !QStandardPaths::findExecutable("gifsicle").isEmpty();

    std::printf("median of %d runs, tools taking turns; ratios against `ffmpeg -i in.avi "
                "out.gif` in this run\n",
                runs);
    for (const char* clip : {"photo", "cartoon"}) {
        QFile source(clips + "/" + clip + ".rgb");
        if (!source.open(QIODevice::ReadOnly)) return 1;
        const QByteArray truth = source.readAll();
        const QString in = clips + "/" + clip + ".avi";
        std::printf("\n%s (%lld frames of %dx%d)\n", clip,
                    static_cast<long long>(truth.size() / (kWidth * kHeight * 3)), kWidth, kHeight);
        std::printf("  %-52s %8s %6s %8s %6s %10s %8s\n", "tool", "wall", "ratio", "CPU", "ratio",
                    "size", "PSNR");
        std::vector<QString> outs;
        for (size_t t = 0; t < tools.size(); ++t)
            outs.push_back(temp.filePath(QString("%1-%2.gif").arg(clip).arg(t)));
        const std::vector<Result> results = MeasureAll(tools, in, outs, truth, runs);
        const Result& reference = results[0];
        QString classicFile;
        for (size_t t = 0; t < tools.size(); ++t) {
            if (tools[t].name.startsWith("frameweld classic")) classicFile = outs[t];
            if (!results[t].ok) {
                std::printf("  %-52s failed\n", qPrintable(tools[t].name));
                continue;
            }
            PrintRow(tools[t].name, results[t], reference);
        }
        if (gifsicle && !classicFile.isEmpty()) {
            const Tool tool{"gifsicle -O3 of the classic file (its own time)",
                            "gifsicle",
                            {"-O3", "{in}", "-o", "{out}"}};
            const QString out = temp.filePath(QString("%1-gifsicle.gif").arg(clip));
            const std::vector<Result> r = MeasureAll({tool}, classicFile, {out}, truth, runs);
            if (r[0].ok) PrintRow(tool.name, r[0], reference);
        }
    }

    // Recorded movies: the optimised file against gifsicle -O3 of the full-frame file of the same
    // palette, sizes only (lossless both ways).
    const QDir movies(QStringLiteral(FRAMEWELD_SHARED) + "/swf-samples/real");
    if (!movies.exists()) return 0;
    std::printf("\nrecorded movies (100 ms, at most 5 s): bytes\n  %-28s %10s %10s %10s %10s\n",
                "movie", "classic", "gifsicle", "optimised", "adaptive");
    for (const QString& name : movies.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString swf = movies.filePath(name + "/test.swf");
        if (!QFileInfo::exists(swf)) continue;
        const QStringList common{"-q", swf, "", "--delay", "100", "--end", "5s"};
        const auto make = [&](const QString& out, const QStringList& extra) -> qint64 {
            QStringList a = common;
            a[2] = out;
            return Run(convert, a + extra) ? QFileInfo(out).size() : -1;
        };
        const QString classic = temp.filePath(name + "-classic.gif");
        const qint64 full = make(classic, {"--palette", "popularity", "--optimize", "off"});
        const qint64 optimized =
            make(temp.filePath(name + "-opt.gif"), {"--palette", "popularity"});
        const qint64 adaptive = make(temp.filePath(name + "-adaptive.gif"), {});
        qint64 squeezed = -1;
        const QString gs = temp.filePath(name + "-gifsicle.gif");
        if (gifsicle && full > 0 && Run("gifsicle", {"-O3", classic, "-o", gs}))
            squeezed = QFileInfo(gs).size();
        std::printf("  %-28s %10lld %10lld %10lld %10lld\n", qPrintable(name),
                    static_cast<long long>(full), static_cast<long long>(squeezed),
                    static_cast<long long>(optimized), static_cast<long long>(adaptive));
    }
    return 0;
}
