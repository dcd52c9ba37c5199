/*
 * Runs ffprobe on a file and returns its per-stream CSV lines, or a single error line built from
 * ffprobe's stderr.
 */
#include "tests/app/avi_read_back.h"

#include <QProcess>

namespace fw::test {

QStringList ProbeStreams(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_name,codec_type,width,height,r_frame_rate,nb_read_frames",
                            "-of", "csv=p=0", path});
    // A timeout, a crash or a nonzero exit all count as failure; -count_frames decodes every
    // frame, hence the long wait.
    if (!probe.waitForFinished(120000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        return {"ffprobe failed: " + QString::fromUtf8(probe.readAllStandardError())};
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace fw::test
