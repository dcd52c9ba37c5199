#pragma once
// A read-only file name field with a browse button: the button opens an open-file dialog that
// starts with the current text; on OK the text becomes the chosen path. The user cannot empty it.

#include "app/file_dialogs.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace fw {

class TFileEdit : public QWidget {
public:
    TFileEdit(QWidget* parent, QString dialogTitle, QString filter);

    QString Text() const;
    void SetText(const QString& text);
    // What the browse button does.
    void Browse();

    QLineEdit* Edit() const { return edit_; }
    QToolButton* BrowseButton() const { return button_; }
    TFileDialog& Dialog() { return dialog_; }

private:
    QLineEdit* edit_;
    QToolButton* button_;
    TFileDialog dialog_;
};

}  // namespace fw
