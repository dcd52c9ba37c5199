#pragma once
// The program's icon: the desktop's icon theme's "frameweld" where one is installed, otherwise the
// PNGs rendered from data/icons/frameweld.svg, built into the program at every size from 16 to
// 256 pixels so that a window's icon stays sharp at any screen scale.

#include <QIcon>

namespace fw {

QIcon ProgramIcon();

}  // namespace fw
