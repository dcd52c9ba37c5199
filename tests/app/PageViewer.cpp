// Shows the main window on one page (0..3) for a screenshot: docs/screenshots.sh runs it under Xvfb.
#include "app/Form1.h"
#include "app/Guard.h"

#include <QStyleFactory>
#include <QTabWidget>

int main(int argc, char* argv[])
{
    fw::GuardedApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setApplicationName("Frameweld");
    fw::TForm1 form1;
    form1.move(0, 0);
    form1.bsSkinPageControl1->setCurrentIndex(argc > 1 ? QString(argv[1]).toInt() : 0);
    form1.show();
    return app.exec();
}
