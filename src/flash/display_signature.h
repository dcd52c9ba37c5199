#pragma once
// Everything about a placed object and the tree under it that decides how it draws, as a list of
// words: two objects with equal signatures draw the same pixels under the same device transform.
// The renderer keeps pictures of costly subtrees (objects with filters) by their signature: what
// the renderer comes to draw of an object must be added here too.

#include <cstdint>
#include <vector>

#include "flash/swf/filters.h"
#include "flash/swf/player.h"

namespace fw {

using DisplaySignature = std::vector<std::uint64_t>;

// Appends the filter list's parameters.
void AppendFilterSignature(const swf::FilterList& filters, DisplaySignature& out);

// Appends what the object's own character draws and the whole tree under it (matrices, colour
// transforms, ratios, masks, blend modes, filters of the descendants), not the object's own
// matrix, colour transform, blend mode or filters. False when the tree holds something whose
// picture can change without any of that changing (text fields, video): it must be drawn anew.
bool AppendContentSignature(const swf::DisplayObject& object, DisplaySignature& out);

}  // namespace fw
