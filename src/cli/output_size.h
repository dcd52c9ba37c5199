#pragma once
// The size of the recorded frames: the source's own size unless the command line asks for
// another, with the aspect ratio kept wherever only one side or a box is given.

#include "cli/convert_options.h"

#include <QSize>

namespace fw::cli {

// Largest width or height of an output frame.
inline constexpr int kMaxSide = 8192;

// `natural` is the source's display size (invalid when the source has none). Throws
// std::runtime_error saying why when no size up to kMaxSide on a side follows from the request.
QSize OutputSize(QSize natural, const ConvertOptions& options);

}  // namespace fw::cli
