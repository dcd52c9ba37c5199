#pragma once
// The position track bar: a horizontal slider that reports the press and the release of the
// mouse anywhere on it (the pages stop following the source between the two).

#include <QSlider>

#include <functional>

namespace fw {

class TTrackBar : public QSlider {
public:
    explicit TTrackBar(QWidget* parent);

    std::function<void()> OnMouseDown;
    std::function<void()> OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace fw
