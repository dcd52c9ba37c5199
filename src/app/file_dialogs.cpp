/*
 * Runs an open or save dialog through CurrentDialogs(). It passes the stored title, filter and
 * last file name, and keeps the confirmed path.
 */
#include "app/file_dialogs.h"

#include "app/dialogs.h"

namespace fw {

TFileDialog::TFileDialog(Kind kind, QString title, QString filter)
    : kind_(kind), title_(std::move(title)), filter_(std::move(filter)) {}

bool TFileDialog::Execute() {
    const FileDialogRequest request{title_, filter_, FileName};
    const auto chosen = kind_ == Kind::Open ? CurrentDialogs().OpenFile(request)
                                            : CurrentDialogs().SaveFile(request);
    // On cancel, FileName keeps its earlier value, so the next Execute starts from it again.
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

}  // namespace fw
