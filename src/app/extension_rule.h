#pragma once

#include <QString>

namespace fw {

// The save commands' file-name rule: a path of 4 characters or fewer, or one whose fourth
// character from the end is not a full stop, gets `extension` (".gif", ".avi") appended; any
// other path is used as chosen, whatever its extension.
QString ApplyExtensionRule(const QString& path, const QString& extension);

}  // namespace fw
