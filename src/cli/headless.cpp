/*
 * Sets Qt up for windowless conversion: the offscreen platform only when nothing else is chosen or
 * available, debug and info notices dropped, and a GUI application only for movies.
 */
#include "cli/headless.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

namespace fw::cli {

void EnsureHeadlessPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void QuietQtNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg ||
        (type == QtWarningMsg && message.startsWith("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

std::unique_ptr<QCoreApplication> MakeConversionApplication(SourceKind source, int& argc,
                                                            char** argv) {
    if (source == SourceKind::Avi) return std::make_unique<QCoreApplication>(argc, argv);
    // The variable must be set before the GUI application is built, since that is when Qt loads
    // its platform.
    EnsureHeadlessPlatform();
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace fw::cli
