// Start-up of the converter window. Until the main window lands this shows a placeholder.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Frameweld");
    QLabel placeholder("Frameweld\n\nThe main window is being built.");
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.setWindowTitle("Frameweld");
    placeholder.resize(460, 240);
    placeholder.show();
    return app.exec();
}
