#pragma once
// Timelines as read from the file: the frames of the main movie or of a sprite, each with its
// display-list changes, labels and actions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "flash/swf/actions.h"
#include "flash/swf/sound.h"
#include "flash/swf/types.h"

namespace fw::swf {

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
    bool hasFilters = false;  // filters are read past, not kept
    bool hasCacheAsBitmap = false;
};

// RemoveObject and RemoveObject2.
struct RemoveObject {
    std::uint16_t depth = 0;
};

using DisplayTag = std::variant<PlaceObject, RemoveObject>;

struct Frame {
    std::vector<DisplayTag> displayTags;          // in file order
    std::vector<std::string> labels;              // FrameLabel tags of this frame
    std::vector<ActionList> actions;              // DoAction blocks in file order
    std::vector<StartSound> startSounds;          // StartSound/StartSound2 in file order
    std::optional<SoundStreamBlock> streamBlock;  // the first SoundStreamBlock of the frame
};

struct Timeline {
    std::vector<Frame> frames;  // one per ShowFrame; tags after the last ShowFrame are dropped
    std::uint16_t declaredFrameCount = 0;       // from the header / DefineSprite; informational
    std::optional<SoundStreamHead> streamHead;  // the first SoundStreamHead(2) of the timeline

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
