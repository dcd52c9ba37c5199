// Installs the classes of the player beyond the core language, in the order the reference
// player creates them.
#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

void InstallPlayerClasses(Vm& vm) {
    InstallBitmapData(vm);
    InstallButton(vm);
    InstallClipDisplay(vm);
    InstallColor(vm);
    InstallContextMenu(vm);
    InstallDate(vm);
    InstallFilters(vm);
    InstallGeom(vm);
    InstallNetClasses(vm);
    InstallTransform(vm);
    InstallSystemClasses(vm);
}

}  // namespace fw::avm1
