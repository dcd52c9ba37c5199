/*
 * Turns any exception into an error box. ReportException rethrows the stored exception to learn
 * its type, drops EAbort without a word, and otherwise shows the text through the dialogs in use.
 * GuardedApplication sends every event delivery through that same report.
 */
#include "app/guard.h"

#include "app/core_messages.h"
#include "app/dialogs.h"
#include "platform/exceptions.h"

#include <QString>

namespace fw {

void ReportException(std::exception_ptr error) {
    if (!error) return;
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = CoreMessageText(e.what());
    } catch (...) {
        message = CoreMessageText("Unknown error");
    }
    CurrentDialogs().ShowMessage(MessageKind::Error, message);
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        // Returning false reports the event as unhandled, and the message loop keeps running.
        return false;
    }
}

}  // namespace fw
