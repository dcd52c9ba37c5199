#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace fw::test {

// The local ffmpeg may have no MS RLE encoder, so the tests build such files themselves: an AVI with
// one BI_RLE8 video stream whose every frame is a key frame. rlePicture gives the exact picture of
// frame `index` that a decoder must show.
QByteArray MakeRleAvi(QSize size, int rate, int frames);
QImage RlePicture(QSize size, int index);

}  // namespace fw::test
