#pragma once
// _quality, _highquality, _soundbuftime and _focusrect: settings of the whole player (focus rect:
// objects other than level roots have their own from SWF6 on, builtins_button.cpp) that scripts
// read and write like clip properties.
#include <cstdint>

#include "flash/avm1/host.h"
#include "flash/avm1/value.h"

namespace fw::avm1 {

class Vm;

struct PlayerSettings {
    int quality = 2;  // 0 LOW, 1 MEDIUM, 2 HIGH, 3 BEST
    std::int32_t soundBufTime = 5;
    bool focusRect = true;  // the movie's (level roots' and SWF5 code's) focus rectangle
};

// False when index is no such setting.
bool GetPlayerSetting(Vm& vm, ClipId clip, int index, Value& out);
bool SetPlayerSetting(Vm& vm, ClipId clip, int index, const Value& v);

}  // namespace fw::avm1
