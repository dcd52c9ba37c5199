#pragma once
// The window's message box: one modal box with one OK button, as a warning (hints and refusals)
// or plain (success messages).

#include <QString>

namespace fw {

class TMessageBox {
public:
    void Warning(const QString& text) const;
    void Plain(const QString& text) const;
};

}  // namespace fw
