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
    if (!cacheValid_ || cache_.size() != size()) {
        cache_ = RenderFrame(size());
        cacheValid_ = true;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, cache_);
}

}  // namespace fw
