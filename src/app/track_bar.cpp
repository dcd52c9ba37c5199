#include "app/track_bar.h"

#include <QMouseEvent>
#include <QProxyStyle>

namespace fw {

namespace {
// A left click on the groove puts the thumb's centre under the pointer and starts a drag there,
// wherever it lands, ends included; it never starts Qt's repeating page steps, which would go on
// moving the thumb while the button is held.
class ClickToPositionStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        if (hint == SH_Slider_PageSetButtons) return Qt::NoButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    auto* style = new ClickToPositionStyle;
    style->setParent(this);
    setStyle(style);
    setRange(0, 100);
    setValue(0);
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown();
    QSlider::mousePressEvent(event);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (OnMouseUp) OnMouseUp();
}

}  // namespace fw
