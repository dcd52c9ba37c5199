/*
 * A widget that shows one still picture: SetPicture stores it and schedules a repaint, and
 * paintEvent stretches it over the whole widget, or fills black while none is set.
 */
#include "media/video_surface.h"

#include <QPainter>

namespace fw {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VideoSurface::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (picture_.size() != size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
}

}  // namespace fw
