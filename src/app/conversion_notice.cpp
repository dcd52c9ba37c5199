#include "app/conversion_notice.h"

#include "app/core_messages.h"
#include "app/dialogs.h"
#include "codec/conversion_notice.h"

#include <QGuiApplication>

namespace fw {

void InstallConversionNotice() {
    SetConversionNoticeHandler([](const std::string& message) {
        // A busy pointer set for the conversion must not hang over the box.
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        CurrentDialogs().ShowMessage(MessageKind::Information, CoreMessageText(message));
    });
}

}  // namespace fw
