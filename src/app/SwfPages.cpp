// The two SWF pages. Their source, the Flash control, takes the place made here; the movie's
// handlers come with it. Until then the place is an empty white surface.
#include "app/Form1.h"

#include <QPainter>

namespace fw {

namespace {
class FlashPlace : public QWidget {
public:
    explicit FlashPlace(QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
};
}  // namespace

QWidget* MakeFlashPlace(QWidget* parent)
{
    return new FlashPlace(parent);
}

// Until the Flash control takes its place no movie is ever set, so there is nothing to stop.
void TForm1::stopMovieIfPlaying(int /*page*/) {}

void TForm1::Timer2xTimer() {}

void TForm1::Timer2yTimer() {}

}  // namespace fw
