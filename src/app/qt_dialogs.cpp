/*
 * Implements Dialogs with parentless modal Qt dialogs, each run through exec. Results map to the
 * interface's types: a message returns nothing, and a close question gives Save, Discard or
 * Cancel. A file dialog gives a path or nullopt on cancel, and the colour dialog gives a colour or
 * nullopt. QtFilterList turns the pipe-separated filter string into the name filters the file
 * dialogs take.
 */
#include "app/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace fw {

QStringList QtFilterList(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList list;
    // Parts are read in pairs, description then pattern, and an unpaired last part is dropped:
    // "A|*.a|B" gives only {"A (*.a)"}. A string without '|' gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        list.append(QString("%1 (%2)").arg(parts[i].trimmed(), parts[i + 1].trimmed()));
    return list;
}

void QtDialogs::ShowMessage(MessageKind kind, const QString& text) {
    // No parent: the box is centred on the screen.
    QMessageBox box;
    switch (kind) {
    case MessageKind::Warning:
        box.setWindowTitle(QCoreApplication::translate("QtDialogs", "Warning"));
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Plain:
        box.setWindowTitle(QApplication::applicationName());
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageKind::Error:
        box.setWindowTitle(QApplication::applicationName());
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Information:
        box.setWindowTitle(QApplication::applicationName());
        box.setIcon(QMessageBox::Information);
        break;
    }
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

CloseAnswer QtDialogs::AskBeforeClosing(const QString& text) {
    QMessageBox box;
    box.setWindowTitle(QApplication::applicationName());
    box.setIcon(QMessageBox::Question);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape maps to Cancel, and the default branch turns any other result into Cancel as well.
    switch (box.exec()) {
    case QMessageBox::Save:
        return CloseAnswer::Save;
    case QMessageBox::Discard:
        return CloseAnswer::Discard;
    default:
        return CloseAnswer::Cancel;
    }
}

namespace {
std::optional<QString> RunFileDialog(const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(nullptr, request.title);
    dialog.setAcceptMode(mode);
    // Opening requires an existing file, while saving accepts a name that does not exist yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    const QStringList filters = QtFilterList(request.filter);
    dialog.setNameFilters(filters);
    // The first filter is preselected, so the dialog opens showing the first file type listed.
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.first());
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no selected file returns an empty string rather than nullopt, so a
    // caller sees an empty path, not a cancel.
    return chosen.isEmpty() ? QString() : chosen.first();
}
}  // namespace

std::optional<QString> QtDialogs::OpenFile(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::SaveFile(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<QColor> QtDialogs::ChooseColor(const QColor& initial) {
    // getColor returns an invalid colour when the user cancels, which becomes nullopt here.
    const QColor chosen = QColorDialog::getColor(initial);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

}  // namespace fw
