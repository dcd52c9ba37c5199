#pragma once
// Frame actions (DoAction) read into the subset a timeline player runs; any other action code
// is kept as Unsupported so the player can stop the block there.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fw::swf {

enum class ActionOp : std::uint8_t {
    NextFrame,      // 0x04
    PreviousFrame,  // 0x05
    Play,           // 0x06
    Stop,           // 0x07
    GotoFrame,      // 0x81: frame (0-based)
    GetUrl,         // 0x83: ignored
    WaitForFrame,   // 0x8A: never skips (whole file loaded)
    SetTarget,      // 0x8B: text = target path
    GotoLabel,      // 0x8C: text = label
    Push,           // 0x96: values
    ConstantPool,   // 0x88: pool
    Pop,            // 0x17
    GotoFrame2,     // 0x9F: play flag, sceneBias
    WaitForFrame2,  // 0x8D: pops the frame
    SetTarget2,     // 0x20: pops the target
    Ignored,        // ToggleQuality, StopSounds: no effect
    Unsupported,    // anything else: code holds the action code
};

struct PushUndefined {
    friend bool operator==(PushUndefined, PushUndefined) { return true; }
};
struct PushNull {
    friend bool operator==(PushNull, PushNull) { return true; }
};
struct PushRegister {
    std::uint8_t index = 0;
    friend bool operator==(PushRegister, PushRegister) = default;
};
struct PushConstant {
    std::uint16_t index = 0;
    friend bool operator==(PushConstant, PushConstant) = default;
};
// Pushed values: string, number (float, double and integer pushes all become double), boolean.
using PushValue =
    std::variant<PushUndefined, PushNull, std::string, double, bool, PushRegister, PushConstant>;

struct Action {
    ActionOp op = ActionOp::Unsupported;
    std::uint8_t code = 0;          // the action code as stored
    std::uint16_t frame = 0;        // GotoFrame (0-based), WaitForFrame
    bool play = false;              // GotoFrame2
    std::uint16_t sceneBias = 0;    // GotoFrame2
    std::string text;               // GotoLabel, SetTarget
    std::vector<PushValue> values;  // Push
    std::vector<std::string> pool;  // ConstantPool
};

using ActionList = std::vector<Action>;

}  // namespace fw::swf
