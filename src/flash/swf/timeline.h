#pragma once
// Timelines as read from the file: the frames of the main movie or of a sprite, each with its
// display-list changes, labels and actions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "flash/avm1/action_code.h"
#include "flash/swf/actions.h"
#include "flash/swf/filters.h"
#include "flash/swf/sound.h"
#include "flash/swf/types.h"

namespace fw::swf {

// The bytes of one action block as stored (ACTIONRECORDs), shared by the frame and by the
// functions a script defines in it, which keep running from them after the frame is left.

// One CLIPACTIONRECORD of PlaceObject2/3: the events it answers (CLIPEVENTFLAGS widened to 32
// bits, SWF5's two bytes in the low half) and its actions.
struct ClipAction {
    std::uint32_t events = 0;
    std::uint8_t keyCode = 0;
    ActionCode code;
};

// PlaceObject, PlaceObject2 and PlaceObject3. Absent optional fields keep their old value when
// modifying, or their default when creating.
struct PlaceObject {
    std::uint8_t version = 2;  // 1, 2 or 3
    std::uint16_t depth = 0;
    bool move = false;  // PlaceObject (1) never moves
    std::optional<std::uint16_t> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clipDepth;
    std::optional<std::uint8_t> blendMode;
    std::optional<bool> visible;
    std::optional<std::string> className;
    std::optional<FilterList> filters;
    std::optional<bool> cacheAsBitmap;
    std::optional<Rgba> opaqueBackground;
    std::vector<ClipAction> clipActions;  // event handlers of a placed sprite
};

// RemoveObject and RemoveObject2.
struct RemoveObject {
    std::uint16_t depth = 0;
};

using DisplayTag = std::variant<PlaceObject, RemoveObject>;

struct Frame {
    std::vector<DisplayTag> displayTags;  // in file order
    std::vector<std::string> labels;      // FrameLabel tags of this frame
    std::vector<ActionList> actions;      // DoAction blocks in file order
    std::vector<ActionCode> actionCode;   // the same blocks as stored, for the script machine
    // For each DoAction block, how many display tags of the frame come before it in the file
    // (missing entries count as 0): scripts are queued in file order with the placements.
    std::vector<std::size_t> actionTagIndex;
    // DoInitAction blocks: run once, before the frame's other actions (main timeline only).
    struct InitAction {
        std::uint16_t spriteId = 0;
        ActionCode code;
    };
    std::vector<InitAction> initActions;
    // ImportAssets(2): another movie whose exported characters this one uses (id, name); its
    // DoInitAction blocks run after this frame's own (main timeline only).
    struct Import {
        std::string url;
        std::vector<std::pair<std::uint16_t, std::string>> assets;
    };
    std::vector<Import> imports;
    std::vector<StartSound> startSounds;          // StartSound/StartSound2 in file order
    std::optional<SoundStreamBlock> streamBlock;  // the first SoundStreamBlock of the frame
};

struct Timeline {
    std::vector<Frame> frames;  // one per ShowFrame; tags after the last ShowFrame are dropped
    std::uint16_t declaredFrameCount = 0;       // from the header / DefineSprite; informational
    std::optional<SoundStreamHead> streamHead;  // the first SoundStreamHead(2) of the timeline
    std::uint32_t byteLength = 0;  // a sprite's tags in the file (what getBytesTotal reports)

    // Number of frames a player runs: at least 1 (an empty timeline shows nothing).
    int FrameCount() const { return frames.empty() ? 1 : static_cast<int>(frames.size()); }
    // 0-based frame of the first label equal to name ignoring ASCII case, or -1.
    int FindLabel(std::string_view name) const;
};

struct Sprite {
    std::uint16_t id = 0;
    Timeline timeline;
};

}  // namespace fw::swf
