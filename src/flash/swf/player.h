#pragma once
// Timeline playback of a Movie: the display lists of the main timeline and of every placed
// sprite, advanced one tick at a time, with the frame actions stop, play and the goto family.
// Pure data: the renderer walks displayList() after each tick and draws it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flash/swf/drawn_edge.h"
#include "flash/swf/movie.h"

namespace fw::swf {

class DisplayObject;
struct ScriptSoundEvent;  // flash/swf/script_sounds.h
struct SoundGains;        // flash/swf/script_sounds.h
// Objects of one timeline by depth; iteration order is drawing order (lowest depth first).
// Depths below 0 hold removed clips whose unload handlers are still to run.
using DisplayList = std::map<std::int32_t, DisplayObject>;

// Runtime state of a timeline: the main one, a sprite instance, or a button's up state
// (timeline == nullptr, one fixed frame).
struct TimelineState {
    const Timeline* timeline = nullptr;
    int currentFrame = 0;  // 0-based
    bool playing = true;
    DisplayList displayList;

    // Bookkeeping of the player: identity for queued actions, parent, nesting level and the
    // tick in which the instance was created (it does not advance in that tick).
    std::uint64_t serial = 0;
    std::uint64_t parentSerial = 0;
    int nesting = 0;
    std::uint64_t createdAtTick = 0;

    // Scripts: the placed object this timeline belongs to (the root has a stand-in), whether it was
    // removed while its unload handlers wait to run, and whether a script created it.
    DisplayObject* object = nullptr;
    bool removed = false;
    bool scriptCreated = false;
    // Taken off its timeline with unload handlers to run: it stays, at a negative depth, until
    // the next tick.
    bool unloading = false;
    // A text field's own copy of its definition once a script changed what it shows (or made it).
    std::unique_ptr<Character> ownCharacter;

    // A movie a script loaded into this timeline: its dictionary serves this timeline and all
    // below it (nullptr: the player's own movie). Its first frame is entered on the next tick.
    const Movie* movie = nullptr;
    bool enterFirstFrame = false;
};

// One placed instance.
class DisplayObject {
public:
    std::int32_t depth = 0;
    std::uint16_t characterId = 0;
    const Character* character = nullptr;  // nullptr when the id is not defined: draw nothing
    Matrix matrix;                         // character space -> parent space
    ColorTransform colorTransform;         // to compose with the parent's
    std::uint16_t ratio = 0;               // morph position (0..65535)
    std::uint16_t clipDepth = 0;           // non-zero: a mask over depths depth+1 .. clipDepth
    std::string name;
    std::uint8_t blendMode = 0;
    bool visible = true;
    // Bitmap effects, applied in order to the object drawn as a whole (its subtree flattened).
    FilterList filters;
    // Drawn once into a pixel-snapped bitmap; objects with filters behave so too.
    bool cacheAsBitmap = false;
    // A script moved, scaled, rotated or faded it: the timeline's later moves keep off its
    // matrix and colour transform.
    bool scriptTransformed = false;
    // _xscale, _yscale (as fractions) and _rotation (radians) as a script last set them: the
    // matrix alone cannot tell a flip from a half turn.
    std::optional<std::array<double, 3>> scriptGeometry;
    // What the drawing API drew, below the children: its bounds (in twips), its edges and the
    // styles they name. The serial changes with every change (0: never drawn), so pictures kept
    // of it can tell it changed.
    std::optional<Rect> drawnBounds;
    std::vector<DrawnEdge> drawnEdges;
    std::vector<DrawnFill> drawnFills;
    std::vector<LineStyle> drawnLines;
    std::uint64_t drawingSerial = 0;
    // Fills the object's bounds behind it (implies caching).
    std::optional<Rgba> opaqueBackground;
    // Position in the tab order a script gave it.
    std::optional<std::int32_t> tabIndex;
    // Whether focus shows a rectangle around it, as a script set it.
    std::optional<bool> focusRect;
    // Event handlers given by the PlaceObject that created it (owned by the movie).
    const std::vector<ClipAction>* clipActions = nullptr;

    // Sprites and buttons own a nested display list (their current frame / up state);
    // everything else has none.
    std::unique_ptr<TimelineState> state;

    // Nested objects in depth order; empty for shapes, texts, bitmaps and morphs.
    const DisplayList& Children() const;
    bool IsMask() const { return clipDepth != 0; }
    template <class T>
    const T* As() const {
        return character ? std::get_if<T>(character) : nullptr;
    }
};

// A frame with sound (StartSound tags or a stream block) entered by playback or as the target of
// a jump, in the order the player entered them. The sound mixer follows these.
struct SoundFrameEntry {
    std::uint64_t timeline = 0;  // serial of the timeline state
    const Timeline* source = nullptr;
    int frame = 0;  // 0-based
};

// Sprite nesting deeper than this is not instantiated (guards against self-containing sprites).
inline constexpr int kMaxNesting = 64;
// Live instances over the whole tree; placements beyond it are ignored.
inline constexpr std::size_t kMaxInstances = 50000;

class Player {
public:
    // Loads the movie and enters its first frame (running that frame's actions). Files the
    // movie's scripts load are read from `folder` (the movie's own); without one they fail.
    explicit Player(std::shared_ptr<const Movie> movie, std::filesystem::path folder = {});
    // The embedding's display area in pixels: what Stage.width and Stage.height report once a
    // script turns scaling off (without one, the stage's own size).
    struct Viewport {
        double width = 0;
        double height = 0;
    };
    Player(std::shared_ptr<const Movie> movie, std::filesystem::path folder, Viewport viewport);
    ~Player();
    Player(Player&&) noexcept;
    Player& operator=(Player&&) noexcept;

    const Movie& GetMovie() const { return *movie_; }
    std::shared_ptr<const Movie> SharedMovie() const { return movie_; }
    int FrameCount() const;    // frames of the main timeline (at least 1)
    double FrameRate() const;  // frames per second as stored (may be 0)
    Rect StageRect() const;
    Rgba BackgroundColor() const;

    int CurrentFrame() const;  // 0-based frame of the main timeline
    bool IsPlaying() const;    // main timeline playing
    void Play();
    void Stop();
    bool Loop() const { return loop_; }
    // Without looping the main timeline halts on its last frame instead of starting over.
    void SetLoop(bool loop) { loop_ = loop; }

    // One frame period: advance every playing timeline, run the queued actions.
    void Tick();
    // Jump the main timeline to a 0-based frame (clamped), keeping the playing flag; the target
    // frame's actions run.
    void GotoFrame(int frame);
    void Rewind() { GotoFrame(0); }
    // 0-based frame of a main-timeline label (ASCII case ignored), or -1.
    int FindLabel(std::string_view label) const;

    // Frames with sound entered by the last step: the loading, a Tick or a GotoFrame.
    const std::vector<SoundFrameEntry>& SoundFrames() const;
    // Sounds the scripts of that step started and stopped (the Sound class), in order.
    const std::vector<ScriptSoundEvent>& ScriptSoundEvents() const;
    // Rises with every sound transform a script sets.
    std::uint64_t SoundTransformRevision() const;
    // How the sounds of a clip (by serial; 0: sounds of the movie as a whole) are heard now: its
    // scripts' transform inside its parents' and the movie's.
    SoundGains SoundGainsOf(std::uint64_t owner) const;

    const DisplayList& GetDisplayList() const;
    const TimelineState& RootState() const;
    std::uint64_t Ticks() const { return ticks_; }

    // Lines printed by trace() since the last call, in order.
    std::vector<std::string> TakeTrace();
    // Seeds Math.random and random(); the converter fixes it so that output is repeatable.
    void SetRandomSeed(std::uint32_t seed);

    // How finely the movie is to be drawn: 0 low, 1 medium, 2 high (as a player embedded without
    // a quality setting starts), 3 best. Set by the embedding, then by the movie's own scripts
    // (_quality, _highquality, toggleHighQuality).
    int Quality() const;
    void SetQuality(int quality);
    // Script objects in the machine's heap (0 without scripts): what the last collection kept
    // and what scripts made since.
    std::size_t ScriptObjects() const;

private:
    struct Impl;
    std::shared_ptr<const Movie> movie_;
    std::unique_ptr<Impl> impl_;
    bool loop_ = true;
    std::uint64_t ticks_ = 0;
};

}  // namespace fw::swf
