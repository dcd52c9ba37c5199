/*
 * Test helpers that drive the external ffmpeg and ffprobe programs through QProcess and compare
 * pictures. MakeTestAvi writes a testsrc AVI with the given codec arguments through RunFfmpeg.
 * FfmpegFrames decodes a file back into opaque RGB32 images that serve as references.
 * MeanDifference and ClosestFrame then tell which reference a picture from the code under test
 * matches. Failures go through gtest's ADD_FAILURE, so the calling test is marked failed but keeps
 * running. EnsureApplication creates one QApplication for widget tests, offscreen unless
 * QT_QPA_PLATFORM is already set.
 */
#include "tests/media/video_fixtures.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace fw::test {

void EnsureApplication() {
    if (QApplication::instance()) return;
    // The variable is set only when empty, so a platform chosen by the caller wins; it must be set
    // before the QApplication is built, because the platform plugin is picked at construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps referring to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "media_tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: widgets of every test belong to it.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

bool FfmpegHasEncoder(const QString& encoder) {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-encoders"});
    // A timeout counts as "encoder absent" rather than as a test failure.
    if (!p.waitForFinished(60000)) return false;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    for (const QString& line : lines) {
        // Each encoder line holds a flags column and then the name; simplified() collapses the
        // column padding, so words[1] is the name (" V....D mjpeg  ..." gives "mjpeg").
        const QStringList words = line.simplified().split(' ');
        if (words.size() >= 2 && words[1] == encoder) return true;
    }
    return false;
}

bool RunFfmpeg(const QStringList& args) {
    QProcess p;
    // -y overwrites an existing output without asking, and -loglevel error keeps stderr to real
    // errors, which the failure message quotes.
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    // A timeout, a crash or a nonzero exit code all count as failure.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg " << args.join(' ').toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

QString MakeTestAvi(const QTemporaryDir& dir, const QString& name, const QStringList& codecArgs,
                    QSize size, int rate, int frames) {
    const QString path = dir.filePath(name);
    const QString source =
        QString("testsrc=size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(rate);
    // The codec arguments and the path come after the input, so ffmpeg applies them to the output
    // file.
    QStringList args{"-f", "lavfi", "-i", source, "-frames:v", QString::number(frames)};
    args += codecArgs;
    args += path;
    return RunFfmpeg(args) ? path : QString();
}

std::vector<QImage> FfmpegFrames(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height", "-of", "csv=p=0", path});
    // The wait result is not checked; if ffprobe fails, its output does not split into two fields
    // and the check below reports it.
    probe.waitForFinished(60000);
    // csv=p=0 prints just "width,height", e.g. "64,48".
    const QStringList wh = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(',');
    if (wh.size() != 2) {
        ADD_FAILURE() << "ffprobe gave no size for " << path.toStdString();
        return {};
    }
    const int w = wh[0].toInt();
    const int h = wh[1].toInt();

    QProcess p;
    // passthrough hands on each decoded frame as it is, without duplicating or dropping frames to
    // fit a rate, so the list has one entry per stored picture.
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", path, "-fps_mode", "passthrough",
                       "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    p.waitForFinished(120000);
    const QByteArray data = p.readAllStandardOutput();
    // For 64x48 this is 12288 bytes; a trailing partial frame is dropped, and a zero size stops
    // the loop at once.
    const qsizetype frameBytes = qsizetype{w} * h * 4;
    std::vector<QImage> frames;
    for (qsizetype at = 0; frameBytes > 0 && at + frameBytes <= data.size(); at += frameBytes) {
        // This QImage only wraps the buffer of `data`; copy() gives each stored frame its own
        // pixels.
        QImage image(reinterpret_cast<const uchar*>(data.constData() + at), w, h, w * 4,
                     QImage::Format_RGB32);
        QImage copy = image.copy();
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
            // The alpha byte is forced to 0xff so every frame is opaque whatever ffmpeg wrote
            // there.
            for (int x = 0; x < w; ++x) line[x] |= 0xff000000u;
        }
        frames.push_back(copy);
    }
    return frames;
}

double MeanDifference(const QImage& a, const QImage& b) {
    // A null first image or a size mismatch gives the largest possible difference.
    if (a.size() != b.size() || a.isNull()) return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // The divisor counts every channel of every pixel: a 2x1 pair differing by 30 in a single
    // channel of one pixel gives 30 / 6 = 5.
    return sum / (3.0 * x.width() * x.height());
}

int ClosestFrame(const QImage& image, const std::vector<QImage>& references) {
    // Returns -1 when there are no references; on a tie the strict < keeps the lower index.
    int best = -1;
    double bestDiff = 1e9;
    for (size_t i = 0; i < references.size(); ++i) {
        const double d = MeanDifference(image, references[i]);
        if (d < bestDiff) {
            bestDiff = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // An unopenable file gives the same empty array as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

}  // namespace fw::test
