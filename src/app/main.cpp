// Start-up: the application object with its exception guard, the title, the command line, the main
// window (centred on the screen, taking dropped files), the hidden preview window and the message
// loop until the main window closes.
#include "app/file_drop.h"
#include "app/form1.h"
#include "app/given_file.h"
#include "app/guard.h"
#include "app/language.h"
#include "app/preview_link.h"
#include "app/program_icon.h"
#include "preview/form2.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char* argv[]) {
    fw::GuardedApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setApplicationName("Frameweld");
    QApplication::setApplicationVersion(FRAMEWELD_VERSION);
    // The user's language, before the first text is made.
    const fw::InstalledLanguage language = fw::InstallLanguage();
    // Ties the window to frameweld.desktop, whose icon and name the desktop then shows.
    QGuiApplication::setDesktopFileName("frameweld");
    QApplication::setWindowIcon(fw::ProgramIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Records AVI videos and Flash movies into animated GIFs or AVI videos."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        "FILE",
        QCoreApplication::translate("main", "An AVI video or SWF movie to open on its page."),
        "[FILE]");
    parser.process(app);

    fw::TForm1 form1;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = form1.frameGeometry();
        form1.move(screen->availableGeometry().center() -
                   QPoint(frame.width() / 2, frame.height() / 2));
    }
    form1.show();
    // A file dropped on the window opens as a given one does.
    const fw::FileDropOpener dropOpener(form1);
    // The preview window is made once and stays hidden until a Preview command shows it.
    fw::TForm2 form2;
    fw::ConnectPreview(form1, form2);
    // A given file opens once the window is up, so its messages appear over the window.
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty()) {
        QTimer::singleShot(0, &form1,
                           [&form1, file = files.first()] { fw::OpenGivenFile(form1, file); });
    }
    return app.exec();
}
