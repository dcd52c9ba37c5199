/*
 * Both methods forward the text to the current Dialogs object and differ only in the MessageKind
 * they pass.
 */
#include "app/message_box.h"

#include "app/dialogs.h"

namespace fw {

void TMessageBox::Warning(const QString& text) const {
    CurrentDialogs().ShowMessage(MessageKind::Warning, text);
}

void TMessageBox::Plain(const QString& text) const {
    CurrentDialogs().ShowMessage(MessageKind::Plain, text);
}

}  // namespace fw
