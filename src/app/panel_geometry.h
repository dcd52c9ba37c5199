#pragma once
// Placing a source control centred in its black panel.

namespace fw {

// round(outer / 2) - round(inner / 2), with halves rounded to the nearest even integer: the
// left (or top) of a control `inner` long centred in a panel `outer` long. May be negative when
// the control is larger than the panel, which then clips it on both sides.
int CentredOffset(int outer, int inner);

}  // namespace fw
