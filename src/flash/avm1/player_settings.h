#pragma once
// _quality, _highquality, _soundbuftime and _focusrect: settings of the whole player (focus rect:
// of each clip that sets it, from SWF6 on) that scripts read and write like clip properties.
#include <cstdint>
#include <unordered_map>

#include "flash/avm1/host.h"
#include "flash/avm1/value.h"

namespace fw::avm1 {

class Vm;

struct PlayerSettings {
    int quality = 2;  // 0 LOW, 1 MEDIUM, 2 HIGH, 3 BEST
    std::int32_t soundBufTime = 5;
    bool focusRect5 = true;                      // SWF5: one value for every object
    std::unordered_map<ClipId, bool> focusRect;  // SWF6 and later: null until a clip sets it
};

// False when index is no such setting.
bool GetPlayerSetting(Vm& vm, ClipId clip, int index, Value& out);
bool SetPlayerSetting(Vm& vm, ClipId clip, int index, const Value& v);

}  // namespace fw::avm1
