#pragma once

#include <QImage>
#include <QWidget>

namespace fw {

// The child widget that shows the video inside the player's display widget, placed at the display
// rectangle. It paints the whole picture in paintEvent, so rendering or grabbing the display widget
// captures the video as it is shown.
class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

}  // namespace fw
