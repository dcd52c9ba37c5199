#pragma once
// Dialogs answered by the test: every message shown is recorded, and file and colour dialogs take
// their answers from queues (an empty queue answers "cancel").

#include "app/dialogs.h"

#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace fw::test {

struct ShownMessage {
    MessageKind kind;
    QString text;
};

class ScriptedDialogs : public Dialogs {
public:
    void ShowMessage(MessageKind kind, const QString& text) override;
    std::optional<QString> OpenFile(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    CloseAnswer AskBeforeClosing(const QString& text) override;

    std::vector<ShownMessage> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    // Questions asked before closing, and their answers (an empty queue answers Cancel).
    std::vector<QString> closeQuestions;
    std::deque<CloseAnswer> closeAnswers;
    // Runs while a message box is "open", as the message loop would run timers then.
    std::function<void()> whileMessageShown;
};

// Installs a ScriptedDialogs for the life of the object and puts the previous dialogs back after.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs& operator*() { return *dialogs_; }
    ScriptedDialogs* operator->() { return dialogs_; }

private:
    ScriptedDialogs* dialogs_;
    std::unique_ptr<Dialogs> previous_;
};

}  // namespace fw::test
