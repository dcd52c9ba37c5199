/*
 * Keeps one Dialogs object for the whole process. It is created as the Qt dialogs on first use,
 * and tests can swap it for scripted answers.
 */
#include "app/dialogs.h"

#include "app/qt_dialogs.h"

namespace fw {

namespace {
std::unique_ptr<Dialogs>& Installed() {
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}
}  // namespace

// The base class answers Cancel without asking, so closing stays cancelled.
CloseAnswer Dialogs::AskBeforeClosing(const QString&) {
    return CloseAnswer::Cancel;
}

Dialogs& CurrentDialogs() {
    auto& dialogs = Installed();
    if (!dialogs) dialogs = std::make_unique<QtDialogs>();
    return *dialogs;
}

std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs) {
    // After the swap, the parameter holds the previous object, which goes back to the caller.
    std::swap(Installed(), dialogs);
    return dialogs;
}

}  // namespace fw
