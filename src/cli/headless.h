#pragma once
// What a converter process needs of Qt before it draws anything without a window.

#include <QtGlobal>

namespace fw::cli {

// Pictures are rendered off screen; without a display Qt's offscreen platform serves.
void EnsureHeadlessPlatform();

// Qt's own notices (such as a missing runtime folder on a headless machine) are not the user's
// business; warnings of real trouble still go through. Install with qInstallMessageHandler.
void QuietQtNotices(QtMsgType type, const QMessageLogContext& context, const QString& message);

}  // namespace fw::cli
