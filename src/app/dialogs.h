#pragma once
// Everything modal that the user answers goes through one Dialogs object: message boxes, the file
// dialogs and the colour dialog. The program installs the Qt dialogs; tests install scripted
// answers, so every workflow runs end to end without a person.

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

namespace fw {

enum class MessageKind {
    Warning,      // caption "Warning", exclamation icon: hints and refusals
    Plain,        // caption the application title, no icon: success messages
    Error,        // caption the application title, error icon: an exception's message
    Information,  // caption the application title, information icon: a conversion that cannot go on
};

// The answers to "the recording would be lost: save it first?".
enum class CloseAnswer { Save, Discard, Cancel };

// One file dialog: its title, its filter as the window's components describe it ("description|pattern"
// pairs joined by "|", the first one selected) and the file name it starts with.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString fileName;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal box with exactly one OK button.
    virtual void ShowMessage(MessageKind kind, const QString& text) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // Asks before closing loses a recording: Save, Discard or Cancel (also the answer of dialogs
    // that never ask).
    virtual CloseAnswer AskBeforeClosing(const QString& text);
};

// The dialogs in use. Until SetDialogs is called these are the Qt dialogs.
Dialogs& CurrentDialogs();
// Replaces the dialogs in use; returns the previous ones so a test can put them back.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs);

}  // namespace fw
