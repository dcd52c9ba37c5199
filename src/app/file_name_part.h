#pragma once
// The file-name part of a path, as the preview group boxes show it in their captions.

#include <QString>

namespace fw {

// The text after the last separator. The backslash and the colon of the classic path form count
// as separators, and so does the slash of this system's paths.
QString FileNamePart(const QString& path);

}  // namespace fw
