/*
 * Builds a line edit and a browse button side by side with no margins. The button opens the
 * field's own open dialog, starting from the current text, and writes the confirmed path back.
 */
#include "app/file_edit.h"

#include "app/guard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace fw {

TFileEdit::TFileEdit(QWidget* parent, QString dialogTitle, QString filter)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)),
      dialog_(TFileDialog::Kind::Open, std::move(dialogTitle), std::move(filter)) {
    // Read-only, so only Browse or SetText change the text.
    edit_->setReadOnly(true);
    button_->setText("...");
    button_->setToolTip(QCoreApplication::translate("TFileEdit", "Browse"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    // The click runs Browse through RunGuarded, as the main window's button handlers do.
    connect(button_, &QToolButton::clicked, this, [this] { RunGuarded([this] { Browse(); }); });
}

QString TFileEdit::Text() const {
    return edit_->text();
}

void TFileEdit::SetText(const QString& text) {
    edit_->setText(text);
}

void TFileEdit::Browse() {
    dialog_.FileName = Text();
    // A confirmed but empty name is ignored. That is why the field can never be emptied once set.
    if (dialog_.Execute() && !dialog_.FileName.isEmpty()) SetText(dialog_.FileName);
}

}  // namespace fw
