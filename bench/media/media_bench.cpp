// Decoding speed of the video player, driven by the outside clock as fast as it goes, against the
// video's own rate (real time) and against ffmpeg decoding the same file in the same run.
//
//   bench_media [seconds=10]
//
// Makes a 640x480, 25 fps H.264 and MJPEG AVI with ffmpeg in a temporary folder, then for each file
// reports the best of three runs as ratios.
#include "media/media_player.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

double BestSeconds(int runs, const std::function<bool()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!work()) return -1;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// ffmpeg's own time for decoding `path` (its -benchmark "rtime", which leaves out the start of the
// process), best of `runs`; `extra` goes before the null output.
double FfmpegDecodeSeconds(const QString& path, const QStringList& extra, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start("ffmpeg", QStringList{"-hide_banner", "-benchmark", "-i", path} + extra +
                              QStringList{"-f", "null", "-"});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) return -1;
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        const qsizetype at = out.lastIndexOf("rtime=");
        if (at < 0) return -1;
        best = std::min(best, out.mid(at + 6).section('s', 0, 0).toDouble());
    }
    return best;
}

// Plays the whole file by the outside clock, one frame period per step; returns pictures presented.
int PlayThrough(const QString& path) {
    fw::TMediaPlayer player;
    player.SetExternalClock(true);
    player.SetFileName(path);
    player.Open();
    const int step = std::max(1, static_cast<int>(1000 / player.FrameRate()));
    int presented = 1;  // the first picture, shown by Open
    player.Play();
    while (player.Mode() == fw::PlayerMode::ModePlaying) presented += player.AdvanceBy(step);
    return presented;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;

    struct Input {
        const char* name;
        QStringList codec;
    };
    const Input inputs[] = {
        {"h264", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"mjpeg", {"-c:v", "mjpeg", "-q:v", "4"}},
    };
    std::printf("%d s of 640x480 at 25 fps (testsrc2); best of 5 runs\n", seconds);
    std::printf("%-6s %7s %10s %12s %14s %16s\n", "codec", "frames", "player s", "x real time",
                "player/ffmpeg", "player/ffmpeg+rgb");
    for (const Input& in : inputs) {
        const QString path = dir.filePath(QString(in.name) + ".avi");
        const QString source = QString("testsrc2=size=640x480:rate=25:duration=%1").arg(seconds);
        if (!Ffmpeg(QStringList{"-f", "lavfi", "-i", source} + in.codec + QStringList{path})) {
            std::printf("%-6s could not be made by the local ffmpeg: skipped\n", in.name);
            continue;
        }
        int frames = 0;
        const double player = BestSeconds(5, [&] {
            frames = PlayThrough(path);
            return true;
        });
        // References: decoding only, and decoding with the conversion to 32-bit RGB that the player does.
        const double decodeOnly = FfmpegDecodeSeconds(path, {}, 5);
        const double decodeRgb = FfmpegDecodeSeconds(path, {"-pix_fmt", "bgra"}, 5);
        std::printf("%-6s %7d %10.3f %12.1f %14.2f %16.2f\n", in.name, frames, player,
                    seconds / player, player / decodeOnly, player / decodeRgb);
    }
    return 0;
}
