/*
 * Takes the text after the last slash, backslash or colon.
 */
#include "app/file_name_part.h"

#include <algorithm>

namespace fw {

QString FileNamePart(const QString& path) {
    // For "C:\dir\a.swf" the backslash at index 6 wins, giving "a.swf". With no separator the cut
    // is -1 and the whole path is kept.
    const qsizetype cut =
        std::max({path.lastIndexOf('/'), path.lastIndexOf('\\'), path.lastIndexOf(':')});
    return path.mid(cut + 1);
}

}  // namespace fw
