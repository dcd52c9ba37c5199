/*
 * Answers the window's dialogs from queues the test fills beforehand and records each message,
 * file request and close question. An empty file queue yields no path, an empty colour queue no
 * colour, and an empty close queue Cancel. The scoped object swaps these dialogs in and restores
 * the earlier ones when it ends.
 */
#include "tests/app/scripted_dialogs.h"

namespace fw::test {

void ScriptedDialogs::ShowMessage(MessageKind kind, const QString& text) {
    messages.push_back({kind, text});
    // The hook runs after the message is recorded, so it already sees it in messages.
    if (whileMessageShown) whileMessageShown();
}

std::optional<QString> ScriptedDialogs::OpenFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    std::optional<QString> answer;
    if (!fileAnswers.empty()) {
        answer = std::move(fileAnswers.front());
        fileAnswers.pop_front();
    }
    return answer;
}

std::optional<QString> ScriptedDialogs::SaveFile(const FileDialogRequest& request) {
    // Save shares the open queue and request log, so a test queues save answers in fileAnswers
    // too.
    return OpenFile(request);
}

std::optional<QColor> ScriptedDialogs::ChooseColor(const QColor&) {
    if (colorAnswers.empty()) return std::nullopt;
    auto answer = colorAnswers.front();
    colorAnswers.pop_front();
    return answer;
}

CloseAnswer ScriptedDialogs::AskBeforeClosing(const QString& text) {
    closeQuestions.push_back(text);
    if (closeAnswers.empty()) return CloseAnswer::Cancel;
    const CloseAnswer answer = closeAnswers.front();
    closeAnswers.pop_front();
    return answer;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before the move, so operator-> still reaches the object once
    // SetDialogs owns it.
    dialogs_ = dialogs.get();
    previous_ = SetDialogs(std::move(dialogs));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() {
    // Hands back whatever SetDialogs returned at construction.
    SetDialogs(std::move(previous_));
}

}  // namespace fw::test
