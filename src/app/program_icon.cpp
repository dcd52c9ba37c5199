/*
 * Collects the built-in PNGs at eight sizes as a fallback, then returns the theme's "frameweld"
 * icon when the theme has one.
 */
#include "app/program_icon.h"

namespace fw {

QIcon ProgramIcon() {
    QIcon builtIn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/frameweld/frameweld-%1.png").arg(size),
                        QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("frameweld"), builtIn);
}

}  // namespace fw
