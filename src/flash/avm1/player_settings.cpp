#include "flash/avm1/player_settings.h"

#include <array>
#include <cmath>
#include <optional>

#include "flash/avm1/builtins.h"
#include "flash/avm1/object.h"
#include "flash/avm1/vm.h"

namespace fw::avm1 {

namespace {

constexpr std::array<const char*, 4> kQualityNames = {"LOW", "MEDIUM", "HIGH", "BEST"};

// The number a setting takes; nothing for undefined, null and NaN, which leave it as it is.
std::optional<double> SettingNumber(Vm& vm, const Value& v) {
    if (v.IsNullish()) return std::nullopt;
    const double d = vm.ToNumber(v);
    if (std::isnan(d)) return std::nullopt;
    return d;
}

// A double to a 32-bit integer as the player's x86 conversion does: out of range is INT_MIN.
std::int32_t TruncateInt32(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(d);
}

}  // namespace

bool GetPlayerSetting(Vm& vm, ClipId clip, int index, Value& out) {
    PlayerSettings& s = vm.settings;
    switch (index) {
    case kPropQuality:
        out = Value(kQualityNames[static_cast<std::size_t>(s.quality)]);
        return true;
    case kPropHighQuality:
        out = Value(s.quality == 3 ? 2 : s.quality == 0 ? 0 : 1);
        return true;
    case kPropSoundBufTime:
        out = Value(static_cast<double>(s.soundBufTime));
        return true;
    case kPropFocusRect:
        out = FocusRectOf(vm, clip);
        return true;
    default:
        return false;
    }
}

bool SetPlayerSetting(Vm& vm, ClipId clip, int index, const Value& v) {
    PlayerSettings& s = vm.settings;
    switch (index) {
    case kPropQuality: {
        const std::string name = AsciiLower(vm.ToString(v));
        for (std::size_t i = 0; i < kQualityNames.size(); ++i)
            if (name == AsciiLower(kQualityNames[i])) s.quality = static_cast<int>(i);
        return true;  // other names leave it as it is
    }
    case kPropHighQuality:
        if (const auto d = SettingNumber(vm, v)) s.quality = *d == 0 ? 0 : *d >= 2 ? 3 : 2;
        return true;
    case kPropSoundBufTime:
        if (const auto d = SettingNumber(vm, v)) s.soundBufTime = TruncateInt32(*d);
        return true;
    case kPropFocusRect:
        SetFocusRectOf(vm, clip, v);
        return true;
    default:
        return false;
    }
}

}  // namespace fw::avm1
