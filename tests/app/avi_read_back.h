#pragma once
// Reads an AVI file with ffprobe, independently of our writer.

#include <QString>
#include <QStringList>

namespace fw::test {

// One line per stream: codec_name,codec_type,width,height,r_frame_rate,nb_read_frames (audio
// streams leave the picture fields empty). On failure, a single line starting "ffprobe failed".
QStringList ProbeStreams(const QString& path);

}  // namespace fw::test
