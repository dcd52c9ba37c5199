#pragma once
// Binds the main window's preview commands to the preview window: the caller's caption and loop
// choice, the animator's own copy of the image, then the modal show.

namespace fw {

class TForm1;
class TForm2;

void ConnectPreview(TForm1& form1, TForm2& form2);

}  // namespace fw
