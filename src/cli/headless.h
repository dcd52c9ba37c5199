#pragma once
// What a converter process needs of Qt before it draws anything without a window.

#include "cli/convert_options.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <memory>

namespace fw::cli {

// Pictures are rendered off screen; without a display Qt's offscreen platform serves.
void EnsureHeadlessPlatform();

// Qt's own notices (such as a missing runtime folder on a headless machine) are not the user's
// business; warnings of real trouble still go through. Install with qInstallMessageHandler.
void QuietQtNotices(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The application a conversion from `source` runs in. A movie's texts are drawn with fonts, which
// need Qt's GUI and a platform (the offscreen one without a display); a video's pictures need
// only the event loop, so no platform is loaded for it. `argc` and `argv` must outlive it.
std::unique_ptr<QCoreApplication> MakeConversionApplication(SourceKind source, int& argc,
                                                            char** argv);

}  // namespace fw::cli
