// Start-up: the application object with its exception guard, the title, the main window (centred
// on the screen), the hidden preview window and the message loop until the main window closes.
#include "app/form1.h"
#include "app/guard.h"
#include "app/preview_link.h"
#include "preview/form2.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    fw::GuardedApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setApplicationName("Frameweld");

    fw::TForm1 form1;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = form1.frameGeometry();
        form1.move(screen->availableGeometry().center() -
                   QPoint(frame.width() / 2, frame.height() / 2));
    }
    form1.show();
    // The preview window is made once and stays hidden until a Preview command shows it.
    fw::TForm2 form2;
    fw::ConnectPreview(form1, form2);
    return app.exec();
}
