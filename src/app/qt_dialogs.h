#pragma once

#include "app/dialogs.h"

#include <QStringList>

namespace fw {

// The dialogs a person answers: QMessageBox, QFileDialog and QColorDialog.
class QtDialogs : public Dialogs {
public:
    void ShowMessage(MessageKind kind, const QString& text) override;
    std::optional<QString> OpenFile(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    CloseAnswer AskBeforeClosing(const QString& text) override;
};

// "Video files|*.avi" becomes {"Video files (*.avi)"}: the filter list as Qt's dialogs take it.
QStringList QtFilterList(const QString& filter);

}  // namespace fw
