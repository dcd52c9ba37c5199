#pragma once
// The window's keyboard: Ctrl+O opens and Ctrl+S saves on the page shown, Space plays or stops its
// source, F1 shows the help page; a tab order that walks each page from its Open button through the
// player and the settings to Save; and a name on every control for screen readers.

namespace fw {

class TForm1;

void InstallKeyboard(TForm1& form);

}  // namespace fw
