#pragma once
// The window's open and save dialogs: each keeps its title, filter and last file name, and runs
// through the dialogs in use.

#include <QString>

namespace fw {

class TFileDialog {
public:
    enum class Kind { Open, Save };
    TFileDialog(Kind kind, QString title, QString filter);

    const QString& Title() const { return title_; }
    const QString& Filter() const { return filter_; }
    QString FileName;

    // Runs the dialog; true when the user confirmed, FileName then holds the chosen path.
    bool Execute();

private:
    Kind kind_;
    QString title_;
    QString filter_;
};

}  // namespace fw
