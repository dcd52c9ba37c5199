#pragma once
// What the script machine needs from the player that owns the display tree. Clips are named by
// the serial of their timeline state; 0 names nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flash/swf/drawn_edge.h"
#include "flash/swf/filters.h"
#include "flash/swf/font.h"

namespace fw::avm1 {

using ClipId = std::uint64_t;

// Numbered display properties (GetProperty / SetProperty indexes).
enum ClipProp : int {
    kPropX = 0,
    kPropY = 1,
    kPropXScale = 2,
    kPropYScale = 3,
    kPropCurrentFrame = 4,
    kPropTotalFrames = 5,
    kPropAlpha = 6,
    kPropVisible = 7,
    kPropWidth = 8,
    kPropHeight = 9,
    kPropRotation = 10,
    kPropTarget = 11,
    kPropFramesLoaded = 12,
    kPropName = 13,
    kPropDropTarget = 14,
    kPropUrl = 15,
    kPropHighQuality = 16,
    kPropFocusRect = 17,
    kPropSoundBufTime = 18,
    kPropQuality = 19,
    kPropXMouse = 20,
    kPropYMouse = 21,
    kPropCount = 22,
};

// An affine map in pixels: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// The four channel levels and the volume of a clip's sounds, in percent: the left output takes
// ll of the left input and lr of the right one, the right output rr of the right and rl of the
// left.
struct SoundTransform {
    std::int32_t volume = 100;
    std::int32_t ll = 100, lr = 0, rl = 0, rr = 100;
};

// A sound of a movie's library as scripts attach it by its export name.
struct LibrarySound {
    std::uint16_t id = 0;
    double durationMs = 0;  // from its stated sample count and rate
};

class Host {
public:
    virtual ~Host() = default;
    virtual ClipId Root() = 0;
    virtual ClipId Parent(ClipId clip) = 0;
    virtual bool Alive(ClipId clip) = 0;
    // Named child instance with a script object (sprites), or 0; buttons answer for the
    // children of their state.
    virtual ClipId Child(ClipId clip, std::string_view name, bool caseSensitive) = 0;
    // Named sprite and text field children, lowest depth first.
    virtual std::vector<ClipId> Children(ClipId clip) = 0;
    virtual std::string Name(ClipId clip) = 0;
    virtual void SetName(ClipId clip, std::string name) = 0;
    // Numeric display properties by index (x, y, scales, alpha, visible, size, rotation,
    // frames); NaN for the others.
    virtual double GetNumber(ClipId clip, int index) = 0;
    virtual void SetNumber(ClipId clip, int index, double value) = 0;
    virtual int FrameCount(ClipId clip) = 0;
    virtual int CurrentFrame(ClipId clip) = 0;  // 0-based
    virtual void SetPlaying(ClipId clip, bool playing) = 0;
    // Goto a 0-based frame (clamped); the frame's actions are queued when it is in range.
    virtual void Goto(ClipId clip, int frame) = 0;
    virtual int FindLabel(ClipId clip, std::string_view label) = 0;
    virtual int Depth(ClipId clip) = 0;  // file depth
    virtual ClipId Attach(ClipId parent, std::string_view linkage, const std::string& name,
                          int depth) = 0;
    virtual ClipId CreateEmpty(ClipId parent, const std::string& name, int depth) = 0;
    virtual ClipId Duplicate(ClipId source, const std::string& name, int depth) = 0;
    virtual bool Remove(ClipId clip) = 0;
    virtual bool SwapDepths(ClipId clip, int depth) = 0;
    virtual ClipId AtDepth(ClipId parent, int depth) = 0;
    // Runs the frame's action blocks at once in the clip's context.
    virtual void CallFrame(ClipId clip, int frame) = 0;
    virtual void Trace(const std::string& line) = 0;
    virtual double TimeMs() = 0;  // the movie's clock
    virtual std::uint32_t BytesTotal() = 0;
    virtual int SwfVersion() = 0;
    // The stage in pixels (the movie's frame size).
    virtual double StageWidth() { return 550; }
    virtual double StageHeight() { return 400; }
    // The embedding's display area in pixels.
    virtual double ViewportWidth() { return StageWidth(); }
    virtual double ViewportHeight() { return StageHeight(); }
    // The clip's content bounds in the coordinates of `space`, in pixels: xMin, yMin, xMax,
    // yMax; false when it draws nothing.
    virtual bool Bounds(ClipId, ClipId, double (&)[4]) { return false; }
    // Whether a stage point (pixels) lies on what the clip draws (hitTest with the shape flag);
    // none when the host knows only bounds.
    virtual std::optional<bool> HitsContent(ClipId, double, double) { return std::nullopt; }
    // From the clip's coordinates to the stage's, in pixels.
    virtual Affine ToStage(ClipId) { return {}; }
    // The drawing API: content drawn into a clip, as bounds in pixels, and its removal.
    virtual void AddDrawnBounds(ClipId, double, double, double, double) {}
    virtual void AddDrawnEdge(ClipId, const swf::DrawnEdge&) {}
    // A fill or line style the drawing goes on with; its number for the edges (0: none taken).
    virtual std::uint32_t AddDrawnFill(ClipId, swf::DrawnFill) { return 0; }
    virtual std::uint32_t AddDrawnLine(ClipId, const swf::LineStyle&) { return 0; }
    virtual void ClearDrawing(ClipId) {}
    // The clip's own matrix (translation in pixels) and colour transform (multipliers r g b a,
    // then offsets r g b a, as flash.geom.ColorTransform has them).
    virtual Affine LocalMatrix(ClipId) { return {}; }
    virtual void SetLocalMatrix(ClipId, const Affine&) {}
    virtual std::array<double, 8> LocalColor(ClipId) { return {1, 1, 1, 1, 0, 0, 0, 0}; }
    virtual void SetLocalColor(ClipId, const std::array<double, 8>&) {}
    // The bitmap filters a clip is drawn with.
    virtual swf::FilterList Filters(ClipId) { return {}; }
    virtual void SetFilters(ClipId, swf::FilterList) {}
    // Blend mode (the PlaceObject3 numbers) and bitmap caching of a clip.
    virtual int BlendMode(ClipId) { return 0; }
    virtual void SetBlendMode(ClipId, int) {}
    virtual bool CacheAsBitmap(ClipId) { return false; }
    virtual void SetCacheAsBitmap(ClipId, bool) {}
    // The movie asks for network access instead of local files (FileAttributes).
    virtual bool UsesNetwork() { return false; }
    // The names the symbol a clip shows is exported under in its movie (registerClass).
    virtual std::vector<std::string> ExportNames(ClipId) { return {}; }

    // Text fields (edit text instances) have ids like clips but are no clips: Alive is false
    // for them, while Parent, Name, SetName, Depth, Remove, GetNumber and SetNumber take them.
    virtual ClipId TextChild(ClipId, std::string_view, bool) { return 0; }
    // The field's settings as placed; nullptr when the id names no live field.
    virtual const swf::EditText* TextDefinition(ClipId) { return nullptr; }
    // What the field shows from now on.
    virtual void SetTextDefinition(ClipId, const swf::EditText&) {}
    virtual ClipId CreateText(ClipId, const std::string&, int, const swf::EditText&) { return 0; }
    virtual const swf::Font* FontById(std::uint16_t) { return nullptr; }
    // The characters of the static texts placed directly in a clip, in depth order.
    virtual std::string StaticText(ClipId) { return {}; }
    // An embedded font by name (ASCII case ignored), preferring the given style.
    virtual const swf::Font* FontByName(std::string_view, bool, bool) { return nullptr; }
    // Contents of a file a script loads (XML.load, LoadVars, loadVariables), or none when the
    // address names nothing the player may read: without a network only a relative file beside
    // the movie is read.
    virtual std::optional<std::string> ReadLoadable(std::string_view url) {
        (void)url;
        return std::nullopt;
    }
    // Buttons have ids like clips but are no clips: Alive is false for them, while Parent, Name,
    // SetName, Depth, GetNumber and SetNumber take them.
    virtual bool IsButton(ClipId) { return false; }
    virtual ClipId ButtonChild(ClipId, std::string_view, bool) { return 0; }
    // The place of a clip, button or field in the tab order a script gave it; none when unset.
    virtual std::optional<std::int32_t> TabIndex(ClipId) { return std::nullopt; }
    virtual void SetTabIndex(ClipId, std::optional<std::int32_t>) {}
    // Whether focus shows a rectangle around the object (SWF 6 and later); none when unset.
    virtual std::optional<bool> FocusRect(ClipId) { return std::nullopt; }
    virtual void SetFocusRect(ClipId, std::optional<bool>) {}
    // Calls the object's method after the running scripts (events the focus causes).
    virtual void QueueMethod(ClipId, const char*) {}
    // Levels: _level0 is the root; another exists once a movie was loaded into it (create).
    virtual ClipId Level(int n, bool create) {
        (void)create;
        return n == 0 ? Root() : 0;
    }
    virtual int LevelOf(ClipId clip) { return clip == Root() ? 0 : -1; }
    // Replaces what the clip shows by the movie in the bytes, whose first frame is entered on
    // the next tick; false when the bytes hold no movie (the clip is emptied all the same).
    virtual bool LoadMovieInto(ClipId clip, const std::string& bytes, const std::string& url) {
        (void)clip;
        (void)bytes;
        (void)url;
        return false;
    }
    // File length of the movie the clip belongs to.
    virtual std::uint32_t ClipBytesTotal(ClipId clip) {
        (void)clip;
        return BytesTotal();
    }
    // Bytes of the clip itself: a movie's file length for its root, the tags of its sprite for
    // a placed instance, none for a clip scripts created empty.
    virtual std::uint32_t ClipOwnBytes(ClipId clip) { return ClipBytesTotal(clip); }
    // SWF version of the movie the clip belongs to (a loaded movie has its own).
    virtual int ClipVersion(ClipId clip) {
        (void)clip;
        return SwfVersion();
    }
    // Address a loaded movie came from (for _url); empty for the player's own movie.
    virtual std::string LoadedUrl(ClipId clip) {
        (void)clip;
        return {};
    }
    // A load into the clip was tried (it shows that address even when the load failed).
    virtual void NoteLoadedUrl(ClipId clip, const std::string& url) {
        (void)clip;
        (void)url;
    }
    virtual void UnloadMovie(ClipId clip) { (void)clip; }
    // Variables loaded into the clip arrived: its onClipEvent(data) and onData run.
    virtual void DataArrived(ClipId clip) { (void)clip; }

    // Sounds of scripts (the Sound class). A sound exported under the name by the movie the clip
    // belongs to.
    virtual std::optional<LibrarySound> ExportedSound(ClipId clip, std::string_view name) {
        (void)clip;
        (void)name;
        return std::nullopt;
    }
    // The transform of a clip's sounds, or of the whole movie's for clip 0.
    virtual SoundTransform GetSoundTransform(ClipId clip) {
        (void)clip;
        return {};
    }
    virtual void SetSoundTransform(ClipId clip, const SoundTransform& t) {
        (void)clip;
        (void)t;
    }
    // Starts a library sound for a clip (0: the movie) from an offset, playing it `loops` times.
    virtual void StartScriptSound(ClipId owner, std::uint16_t id, double offsetMs, int loops) {
        (void)owner;
        (void)id;
        (void)offsetMs;
        (void)loops;
    }
    // Stops the sounds of one library sound (id), or those a clip started (id 0), or all of them
    // (both 0).
    virtual void StopScriptSounds(ClipId owner, std::uint16_t id) {
        (void)owner;
        (void)id;
    }
};

}  // namespace fw::avm1
