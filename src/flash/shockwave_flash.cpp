#include "flash/shockwave_flash.h"

#include <QPaintEvent>
#include <QPainter>

namespace fw {

TShockwaveFlash::TShockwaveFlash(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every step, jump, load and unload may change the picture: draw it again when next painted.
    playback_.SetChangeObserver([this] {
        cacheValid_ = false;
        update();
    });
}

TShockwaveFlash::~TShockwaveFlash() = default;

void TShockwaveFlash::paintEvent(QPaintEvent*) {
    // Drawn at the screen's own pixels: on a 200 % screen the movie stays as sharp as its vectors.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!cacheValid_ || cache_.size() != pixels) {
        cache_ = RenderFrame(pixels);
        cache_.setDevicePixelRatio(ratio);
        cacheValid_ = true;
    }
    QPainter painter(this);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), cache_);
}

}  // namespace fw
