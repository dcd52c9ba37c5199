#pragma once
// The top-level exception guard: an exception that escapes a handler or a timer tick ends that
// handler, its message is shown in an error box and the program goes on. EAbort passes silently.

#include <QApplication>

#include <exception>
#include <utility>

namespace fw {

// Shows the message of `error` through the dialogs in use; EAbort shows nothing.
void ReportException(std::exception_ptr error);

// Runs `handler` and reports whatever it throws.
template <typename Handler>
void RunGuarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

// The application object: every event is delivered inside the guard, so an exception thrown from
// any slot, event handler or timer never leaves the message loop.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace fw
