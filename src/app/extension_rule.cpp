/*
 * Appends the save extension unless the path already ends in a dot and three characters.
 */
#include "app/extension_rule.h"

namespace fw {

QString ApplyExtensionRule(const QString& path, const QString& extension) {
    const qsizetype n = path.size();
    // For example, "a.gif" (n=5, path[1] is '.') stays as it is, while "clip" (n=4) becomes
    // "clip.gif".
    if (n <= 4 || path[n - 4] != '.') return path + extension;
    return path;
}

}  // namespace fw
