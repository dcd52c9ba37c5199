// Installs the classes of the player beyond the core language, in the order the reference
// player creates them.
#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

void InstallPlayerClasses(Vm& vm) {
    InstallClipDisplay(vm);
    InstallDate(vm);
    InstallGeom(vm);
    InstallSystemClasses(vm);
}

}  // namespace fw::avm1
