#pragma once
// The window's side of a colour conversion that cannot go on: the conversion reports its message
// and ends silently; the window shows the message in an information box.

namespace fw {

// Makes the conversions' notices appear as a modal information box with one OK button, shown with
// the normal mouse pointer.
void InstallConversionNotice();

}  // namespace fw
