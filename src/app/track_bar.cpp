#include "app/track_bar.h"

#include <QMouseEvent>
#include <QStyle>

namespace fw {

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 100);
    setValue(0);
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown();
    if (event->button() == Qt::LeftButton) {
        // A click on the groove moves the thumb there, as a drag would.
        const int span = std::max(1, width());
        const int position = QStyle::sliderValueFromPosition(minimum(), maximum(),
                                                             event->position().toPoint().x(), span);
        setValue(position);
    }
    QSlider::mousePressEvent(event);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (OnMouseUp) OnMouseUp();
}

}  // namespace fw
