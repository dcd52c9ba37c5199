#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace fw::test {

// Makes sure a QApplication exists (offscreen) for widget tests.
void EnsureApplication();

// A base of test fixtures whose members are widgets: bases are built before members.
struct WithApplication {
    WithApplication() { EnsureApplication(); }
};

// True when the local ffmpeg has the named encoder.
bool FfmpegHasEncoder(const QString& encoder);

// Runs ffmpeg with `args`; fails the calling test (ADD_FAILURE) and returns false if it does not succeed.
bool RunFfmpeg(const QStringList& args);

// Writes an AVI of the testsrc pattern: `frames` pictures of `size` at `rate` per second, encoded with
// `codecArgs` (e.g. {"-c:v", "mjpeg"}). Returns the path, or an empty string when ffmpeg failed.
QString MakeTestAvi(const QTemporaryDir& dir, const QString& name, const QStringList& codecArgs,
                    QSize size = QSize(64, 48), int rate = 10, int frames = 10);

// Every picture of the file as ffmpeg itself decodes it, in display order, as opaque RGB32 images.
std::vector<QImage> FfmpegFrames(const QString& path);

// Mean absolute difference per colour channel (0..255); a size mismatch gives 255.
double MeanDifference(const QImage& a, const QImage& b);

// Index of the reference picture closest to `image`.
int ClosestFrame(const QImage& image, const std::vector<QImage>& references);

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace fw::test
