// Timeline playback: display lists, the tick, jumps with rebuild, and the frame-action subset.
#include "flash/swf/player.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "flash/avm1/vm.h"
#include "flash/swf/display_bounds.h"
#include "flash/swf/display_hit.h"
#include "flash/swf/local_files.h"
#include "flash/swf/reader.h"
#include "flash/swf/script_sounds.h"

namespace fw::swf {

// Objects without a state, such as shapes, static text and bitmaps, hand out one shared empty
// list, so callers can walk any object's children without a check.
const DisplayList& DisplayObject::Children() const {
    static const DisplayList empty;
    return state ? state->displayList : empty;
}

namespace {

// Clip event bits (CLIPEVENTFLAGS widened to 32 bits).
constexpr std::uint32_t kEventLoad = 0x0001;
constexpr std::uint32_t kEventEnterFrame = 0x0002;
constexpr std::uint32_t kEventUnload = 0x0004;
constexpr std::uint32_t kEventData = 0x0100;
constexpr std::uint32_t kEventInitialize = 0x0200;
constexpr std::uint32_t kEventConstruct = 0x040000;
// Queued blocks drained in one tick; a goto loop between frames ends there.
constexpr std::size_t kMaxQueuedPerTick = 100000;
// Different movies scripts may load over a player's life, and their bytes together.
constexpr std::size_t kMaxLoadedMovies = 64;
// 64 MiB over all movies that scripts load.
constexpr std::size_t kMaxLoadedBytes = 64 << 20;

// Only A to Z are folded to lower case; any other byte must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char ch) {
            return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A state without a timeline, such as a field or button, counts as one frame, so clamps to count -
// 1 stay at 0.
int FrameCountOf(const TimelineState& tl) {
    return tl.timeline ? tl.timeline->FrameCount() : 1;
}

// Returns null for a missing timeline or any frame index outside it, so callers test one pointer.
const Frame* FrameOf(const TimelineState& tl, int frame) {
    if (!tl.timeline || frame < 0 || frame >= static_cast<int>(tl.timeline->frames.size()))
        return nullptr;
    return &tl.timeline->frames[static_cast<std::size_t>(frame)];
}

}  // namespace

// Scripts refer to clips by serial (ClipId), never by pointer. Every access goes through `live`,
// so a clip that is gone answers null instead of a stale state.
struct Player::Impl final : avm1::Host {
    const Movie& movie;
    // The owning Player's count; pointed at the new owner when the player is moved.
    const std::uint64_t* ticks;
    TimelineState root;
    DisplayObject rootObject;  // the root's own placement (scripts may move it; never drawn)
    // Points into the root, the LevelRoots and the states owned by DisplayObjects. Entries leave
    // when their state is dropped in EndTick, replaced in Place, or unloaded as a level.
    std::unordered_map<std::uint64_t, TimelineState*> live;  // by serial
    // Serials start at 1, so 0 can mean "none": the root's parent and the id returned when
    // creating or finding fails.
    std::uint64_t nextSerial = 1;
    // Counts placed display objects of every kind. It goes up with each placement and down in
    // Release, and kMaxInstances is checked against it.
    std::size_t instances = 0;

    // Scripts.
    struct Queued {
        // The serial of the clip the entry runs for, looked up again when it runs.
        std::uint64_t target = 0;
        ActionCode code;               // a block, or
        const char* method = nullptr;  // a method of the clip (onLoad, onEnterFrame, ...)
        avm1::Object* ctor = nullptr;  // or a registered class to construct
        bool unload = false;           // runs even though its clip was removed
        bool construct = false;        // or the class registered for the clip's character
    };
    // RunQueue always serves the lowest nonempty bucket first. An init action queued while an
    // onLoad is waiting therefore still runs before it.
    std::deque<Queued> queues[3];                         // initialize, construct, everything else
    // RegisterState pushes to the front, and the root is registered first, so it ends up last.
    std::deque<std::uint64_t> execList;                   // newest clip first, the root last
    // Removed states are owned here until EndTick, so their unload handlers can still find them by
    // serial.
    std::vector<std::unique_ptr<TimelineState>> removed;  // waiting for their unload handlers
    std::vector<std::uint64_t> unloadingClips;            // kept at negative depths for a tick
    // Keyed by frame address, so each frame's init actions queue once per player, however often
    // the frame is entered or imported.
    std::unordered_set<const Frame*> initDone;
    // Serial of the clip whose queued entry is currently running, set in RunQueued.
    std::uint64_t running = 0;  // the clip whose queued script runs
    std::vector<std::string> traces;
    std::unique_ptr<avm1::Vm> vm;
    std::uint32_t seed = 1;
    int quality = 2;                                    // of a movie without scripts
    std::optional<std::pair<double, double>> viewport;  // the embedding's display area
    std::vector<SoundFrameEntry> soundFrames;
    ScriptSounds scriptSounds;
    // Serials of fields bound to a variable; RunQueue binds them before the next queued script
    // runs.
    std::vector<std::uint64_t> boundFields;  // placed fields with a variable, not yet bound
    // One counter for the whole player, so generated names never repeat: instance1, instance2, ...
    int unnamed = 0;                         // instances placed without a name get "instanceN"
    // True only while an unload entry runs. The Live* lookups then still accept removed states.
    bool runningUnload = false;
    std::filesystem::path folder;  // where the movie's files are; empty: loads fail
    // Movies scripts loaded, with the file each came from (kept while the player lives:
    // timelines point into them), and the levels above _level0, which exist once something was
    // loaded into them.
    std::vector<std::pair<std::string, std::shared_ptr<const Movie>>> movieFiles;
    // Total bytes of the distinct movies read, checked against kMaxLoadedBytes; reusing a known
    // file adds nothing.
    std::size_t loadedBytes = 0;
    // A level's object and state are allocated together, so the pointers in `live` and
    // state.object stay valid.
    struct LevelRoot {
        DisplayObject object;
        TimelineState state;
    };
    // Held by unique_ptr, so a LevelRoot keeps its address while the map changes.
    std::map<int, std::unique_ptr<LevelRoot>> levels;
    // The URL each loaded movie was read from, answered by LoadedUrl for clips showing that movie.
    std::unordered_map<const Movie*, std::string> loadedUrls;
    std::unordered_map<std::uint64_t, std::string> clipUrls;  // the clips loads went into

    // The root registers first, so its serial is 1 and its parent is 0. Without scripts (an AS3
    // movie) vm stays null, and every script path checks for that.
    Impl(const Movie& m, const std::uint64_t& t, std::filesystem::path f)
        : movie(m), ticks(&t), folder(std::move(f)) {
        root.timeline = &movie.root;
        root.object = &rootObject;
        RegisterState(root, 0, 0);
        if (!movie.actionScript3) vm = std::make_unique<avm1::Vm>(*this, movie.version, seed);
    }

    // createdAtTick lets the advance loops skip a clip in the tick it was born. Only states with a
    // timeline go to execList, so fields and buttons never advance.
    void RegisterState(TimelineState& tl, std::uint64_t parent, int nesting) {
        tl.serial = nextSerial++;
        tl.parentSerial = parent;
        tl.nesting = nesting;
        tl.createdAtTick = *ticks;
        live[tl.serial] = &tl;
        if (tl.timeline) execList.push_front(tl.serial);
    }

    // A state with no movie of its own belongs to the player's movie.
    const Movie& MovieOf(const TimelineState& tl) const { return tl.movie ? *tl.movie : movie; }
    // The timeline that shows the root of tl's movie: the root, or the clip it was loaded into.
    TimelineState& MovieRootOf(TimelineState& tl) {
        // Climbs while the parent shows the same loaded movie. A clip three levels deep inside a
        // loaded movie returns the clip that movie was loaded into; a state of the player's movie
        // returns root at once.
        TimelineState* at = &tl;
        while (at->movie) {
            TimelineState* parent = Find(at->parentSerial);
            if (!parent || parent->movie != tl.movie) return *at;
            at = parent;
        }
        return root;
    }

    // Returns null for serial 0 and for any state already dropped.
    TimelineState* Find(std::uint64_t serial) {
        auto it = live.find(serial);
        return it == live.end() ? nullptr : it->second;
    }

    // Clip actions whose event mask shares any bit with event queue first, then the method, so
    // onClipEvent handlers of an event run before the method of the same event.
    void QueueEvents(TimelineState& tl, std::uint32_t event, const char* method, int bucket,
                     bool unload = false) {
        if (!vm) return;
        if (tl.object && tl.object->clipActions)
            for (const ClipAction& a : *tl.object->clipActions)
                if (a.events & event)
                    queues[bucket].push_back({tl.serial, a.code, nullptr, nullptr, unload});
        if (method) queues[bucket].push_back({tl.serial, nullptr, method, nullptr, unload});
    }

    // Forgets an instance and everything below it before it is destroyed; its unload handlers
    // are queued (children first) and the state waits for them until the end of the tick.
    void Release(DisplayObject& obj) {
        // Counted down for every object, stateless shapes included, before the early return.
        --instances;
        if (!obj.state) return;
        // Children are released first, so their unload handlers queue ahead of their parent's.
        for (auto& [depth, child] : obj.state->displayList) Release(child);
        TimelineState& tl = *obj.state;
        // removed makes the Live lookups refuse the state except while its own unload entries run.
        tl.removed = true;
        tl.object = nullptr;
        // States already marked unloading had their handlers queued by QueueUnload. Fields and
        // buttons have no timeline and get none.
        if (vm && tl.timeline && !tl.unloading) {
            if (obj.clipActions)
                for (const ClipAction& a : *obj.clipActions)
                    if (a.events & kEventUnload)
                        queues[2].push_back({tl.serial, a.code, nullptr, nullptr, true});
            queues[2].push_back({tl.serial, nullptr, "onUnload", nullptr, true});
        }
        // The state leaves the DisplayObject here, so erasing the object does not destroy it
        // before the handlers run.
        removed.push_back(std::move(obj.state));
    }

    // The object is released before erasure, while the iterator still points at it.
    void Erase(TimelineState& tl, DisplayList::iterator it) {
        Release(it->second);
        tl.displayList.erase(it);
    }

    // Whether removing obj waits for unload handlers: a clip event or an onUnload method of it or
    // of a clip below it.
    bool HasUnloadHandlers(const DisplayObject& obj) {
        // Recursive: any handler anywhere in the subtree makes the whole object wait.
        if (!vm || !obj.state) return false;
        if (obj.state->timeline) {
            if (obj.clipActions)
                for (const ClipAction& a : *obj.clipActions)
                    if (a.events & kEventUnload) return true;
            // Covers onUnload methods that scripts set; vm is asked by serial.
            if (vm->HasClipMethod(obj.state->serial, "onUnload")) return true;
        }
        for (const auto& [depth, child] : obj.state->displayList)
            if (HasUnloadHandlers(child)) return true;
        return false;
    }

    // Queues the unload handlers of a subtree, children first.
    void QueueUnload(DisplayObject& obj) {
        // An already unloading subtree is skipped, so removing it twice never queues its handlers
        // twice.
        if (!obj.state || obj.state->unloading) return;
        for (auto& [depth, child] : obj.state->displayList) QueueUnload(child);
        TimelineState& tl = *obj.state;
        tl.unloading = true;
        if (tl.timeline) QueueEvents(tl, kEventUnload, "onUnload", 2, true);
    }

    // Takes an object off its timeline (RemoveObject, removeMovieClip, a backward jump). One with
    // unload handlers moves to depth -depth - 1, where scripts still find it until the next tick;
    // the rest goes at once.
    void RemoveFromTimeline(TimelineState& tl, DisplayList::iterator it) {
        // Objects already at negative depths, and those without handlers, are erased outright.
        if (it->first < 0 || !HasUnloadHandlers(it->second)) {
            Erase(tl, it);
            return;
        }
        QueueUnload(it->second);
        // Depth 5 goes to -6 and depth 0 to -1, so kept clips never land on a non-negative depth
        // the timeline places at. Only an older kept clip can sit there, and it is erased first.
        const std::int32_t to = -it->first - 1;
        if (auto old = tl.displayList.find(to); old != tl.displayList.end()) Erase(tl, old);
        auto node = tl.displayList.extract(it);
        node.key() = to;
        node.mapped().depth = to;
        // The node moves without copying the object; the state's back-pointer is set to the object
        // again all the same.
        DisplayObject& moved = tl.displayList.insert(std::move(node)).position->second;
        moved.state->object = &moved;
        // Remembered so that DropUnloaded takes it off at the start of the next tick.
        unloadingClips.push_back(moved.state->serial);
    }

    // Clips kept for their unload handlers leave their timelines at the start of the next tick.
    void DropUnloaded() {
        // The list is taken out first, so the erasures below start from an empty list.
        for (const std::uint64_t serial : std::exchange(unloadingClips, {})) {
            TimelineState* tl = Find(serial);
            // States already released, or whose object is gone, have nothing left to take off.
            if (!tl || tl->removed || !tl->object) continue;
            TimelineState* parent = Find(tl->parentSerial);
            if (!parent) continue;
            auto it = parent->displayList.find(tl->object->depth);
            // Erased only if that depth still holds this very state; a script may have put
            // something else there meanwhile.
            if (it != parent->displayList.end() && it->second.state.get() == tl) Erase(*parent, it);
        }
    }

    // Gives a fresh instance of a sprite or button its own state and first frame.
    void Instantiate(TimelineState& parent, DisplayObject& obj, bool byScript = false) {
        // Nothing happens for an unknown character or past kMaxNesting. This bounds the recursion
        // through nested sprites and buttons.
        if (!obj.character || parent.nesting + 1 > kMaxNesting) return;
        // Only sprites, buttons and edit texts get generated names; shapes and static text stay
        // unnamed.
        if (obj.name.empty() && (std::holds_alternative<Sprite>(*obj.character) ||
                                 std::holds_alternative<Button>(*obj.character) ||
                                 std::holds_alternative<EditText>(*obj.character)))
            obj.name = "instance" + std::to_string(++unnamed);
        if (const auto* sprite = std::get_if<Sprite>(obj.character)) {
            obj.state = std::make_unique<TimelineState>();
            obj.state->timeline = &sprite->timeline;
            obj.state->object = &obj;
            obj.state->movie = parent.movie;
            // Registered before any event queues, so the entries carry the new serial.
            RegisterState(*obj.state, parent.serial, parent.nesting + 1);
            TimelineState& tl = *obj.state;
            // Initialize clip events use bucket 0, ahead of construct and load.
            QueueEvents(tl, kEventInitialize, nullptr, 0);
            // The class is looked up when the clip is constructed: the frame's init actions
            // that register it run first. A script constructs the clips it creates itself.
            if (vm && !byScript)
                queues[1].push_back({tl.serial, nullptr, nullptr, nullptr, false, true});
            else
                QueueEvents(tl, kEventConstruct, nullptr, 1);
            // Load events and onLoad go to bucket 2, after the initialize and construct work of
            // the same clip.
            QueueEvents(tl, kEventLoad, "onLoad", 2);
            // The first frame is entered at once, with actions, so its children exist before any
            // script of this tick runs.
            EnterFrame(tl, 0, true);
        } else if (std::holds_alternative<EditText>(*obj.character)) {
            // A state without a timeline gives the field an id for scripts.
            obj.state = std::make_unique<TimelineState>();
            obj.state->object = &obj;
            RegisterState(*obj.state, parent.serial, parent.nesting + 1);
            // A field bound to a variable gets its script object before any script runs.
            if (vm && !std::get<EditText>(*obj.character).variableName.empty())
                boundFields.push_back(obj.state->serial);
        } else if (const auto* button = std::get_if<Button>(obj.character)) {
            obj.state = std::make_unique<TimelineState>();
            obj.state->object = &obj;
            obj.state->movie = parent.movie;
            RegisterState(*obj.state, parent.serial, parent.nesting + 1);
            // Only records shown in the up state become children. The first record at a depth
            // wins, and records stop adding at the instance limit.
            for (const ButtonRecord& rec : button->records) {
                if (!rec.up || obj.state->displayList.count(rec.depth) ||
                    instances >= kMaxInstances)
                    continue;
                DisplayObject& child = obj.state->displayList[rec.depth];
                ++instances;
                child.depth = rec.depth;
                child.characterId = rec.characterId;
                // Looked up in the parent's movie, so a button from a loaded movie finds its own
                // characters.
                child.character = MovieOf(parent).FindCharacter(rec.characterId);
                child.matrix = rec.matrix;
                child.colorTransform = rec.colorTransform;
                child.blendMode = rec.blendMode;
                child.filters = rec.filters;
                // Children are instantiated under the button's state with its nesting, so nested
                // sprites start their own timelines.
                Instantiate(*obj.state, child);
            }
        }
    }

    // A placed character changes in place only from one static character to another of the same
    // kind (shape, morph, static text, bitmap); sprites, buttons and edit texts keep theirs.
    static bool Replaceable(const Character* old, const Character* next) {
        // An unknown next character never replaces; an unknown old one always does. Shape to shape
        // replaces, shape to text does not, and sprite to sprite never does.
        if (!next) return false;
        if (!old) return true;
        const bool isStatic =
            std::holds_alternative<Shape>(*old) || std::holds_alternative<MorphShape>(*old) ||
            std::holds_alternative<Text>(*old) || std::holds_alternative<Bitmap>(*old);
        // index() compares which alternative each variant holds, not the definitions.
        return isStatic && old->index() == next->index();
    }

    // Matrix and color from the timeline yield to a script's changes except when an object is
    // created. Name, clip depth and clip actions are taken only at creation.
    static void ApplyFields(DisplayObject& obj, const PlaceObject& p, bool creating) {
        if (p.matrix && (creating || !obj.scriptTransformed)) {
            obj.matrix = *p.matrix;
            // The stored script geometry describes the old matrix, so it is dropped and later
            // reads derive from the new matrix.
            obj.scriptGeometry.reset();
        }
        if (p.colorTransform && (creating || !obj.scriptTransformed))
            obj.colorTransform = *p.colorTransform;
        if (p.ratio) obj.ratio = *p.ratio;
        if (p.blendMode) obj.blendMode = *p.blendMode;
        if (p.visible) obj.visible = *p.visible;
        if (p.filters) obj.filters = *p.filters;
        if (p.cacheAsBitmap) obj.cacheAsBitmap = *p.cacheAsBitmap;
        if (p.opaqueBackground) obj.opaqueBackground = *p.opaqueBackground;
        if (creating) {
            if (p.name) obj.name = *p.name;
            if (p.clipDepth) obj.clipDepth = *p.clipDepth;
            // clipActions points into the frame's PlaceObject, which lives as long as the movie
            // does.
            if (!p.clipActions.empty()) obj.clipActions = &p.clipActions;
        }
    }

    // Applies one PlaceObject to a list. With live == false the list is a plan of a rebuild:
    // nothing is instantiated and nothing is counted.
    void Place(TimelineState& tl, DisplayList& list, const PlaceObject& p, bool isLive) {
        // Three cases: modify (no character id), replace in place (move with a character), and
        // place anew.
        auto it = list.find(p.depth);
        if (!p.characterId) {
            // A modify at an empty depth is ignored.
            if (p.move && it != list.end()) ApplyFields(it->second, p, false);
            return;
        }
        if (p.move && it != list.end()) {  // replace the character, keep the rest
            DisplayObject& obj = it->second;
            const Character* next = MovieOf(tl).FindCharacter(*p.characterId);
            if (obj.characterId != *p.characterId && Replaceable(obj.character, next)) {
                // The old state is dropped here instead of waiting in `removed`; its children go
                // through Release, so their unload handlers still queue.
                if (isLive && obj.state) {
                    for (auto& [depth, child] : obj.state->displayList) Release(child);
                    live.erase(obj.state->serial);
                    if (vm) vm->ForgetClip(obj.state->serial);
                    obj.state.reset();
                }
                obj.characterId = *p.characterId;
                obj.character = next;
                ApplyFields(obj, p, false);
                // Instantiate only names static characters, so the replaced object still has no
                // state.
                if (isLive) Instantiate(tl, obj);
            } else {
                ApplyFields(obj, p, false);
            }
            return;
        }
        // Placing on an occupied depth without move discards the old object at once, live or in a
        // plan.
        if (it != list.end()) {
            if (isLive)
                Erase(tl, it);
            else
                list.erase(it);
        }
        // At the limit the depth stays empty, even though the old object was already erased.
        if (isLive && instances >= kMaxInstances) return;
        DisplayObject& obj = list[p.depth];
        obj.depth = p.depth;
        obj.characterId = *p.characterId;
        obj.character = MovieOf(tl).FindCharacter(*p.characterId);
        ApplyFields(obj, p, true);
        if (isLive) {
            ++instances;
            Instantiate(tl, obj);
        }
    }

    void ApplyDisplayTag(TimelineState& tl, DisplayList& list, const DisplayTag& t, bool isLive) {
        if (const auto* p = std::get_if<PlaceObject>(&t)) {
            Place(tl, list, *p, isLive);
            return;
        }
        // Removing an empty depth does nothing.
        const auto depth = std::get<RemoveObject>(t).depth;
        auto it = list.find(depth);
        if (it == list.end()) return;
        // Live removal may keep the clip at a negative depth for its unload handlers; a plan
        // simply drops it.
        if (isLive)
            RemoveFromTimeline(tl, it);
        else
            list.erase(it);
    }

    void ApplyDisplayTags(TimelineState& tl, DisplayList& list, const Frame& frame, bool isLive) {
        for (const DisplayTag& t : frame.displayTags) ApplyDisplayTag(tl, list, t, isLive);
    }

    // Notes only frames that start sounds or carry a stream block, at most 4096 per tick; later
    // ones are not listed.
    void NoteSound(const TimelineState& tl, int frame) {
        constexpr std::size_t kMaxSoundFramesPerTick = 4096;
        const Frame* f = FrameOf(tl, frame);
        if (f && (!f->startSounds.empty() || f->streamBlock) &&
            soundFrames.size() < kMaxSoundFramesPerTick)
            soundFrames.push_back({tl.serial, tl.timeline, frame});
    }

    // DoInitAction blocks run once, before everything else of their frame.
    // DoInitAction blocks run once, before everything else of their frame; those of a movie
    // imported from follow, in the importing movie's root.
    void QueueInitActions(TimelineState& tl, const Frame& f) {
        // insert returns false for a frame already handled. A frame with imports but no init
        // actions still goes on, to reach the imported movies.
        if (!vm || (f.initActions.empty() && f.imports.empty()) || !initDone.insert(&f).second)
            return;
        auto queueInit = [&](const Frame& frame) {
            for (const Frame::InitAction& init : frame.initActions)
                queues[0].push_back({MovieRootOf(tl).serial, init.code, nullptr, nullptr, false});
        };
        queueInit(f);
        // Each imported movie's frames with init actions queue once, after the importing frame's
        // own.
        for (const Frame::Import& import : f.imports)
            if (const Movie* assets = ImportedMovie(import.url))
                for (const Frame& frame : assets->root.frames)
                    if (!frame.initActions.empty() && initDone.insert(&frame).second)
                        queueInit(frame);
    }

    // A frame entered as a jump's target: its actions queue, its sounds start.
    void QueueActions(TimelineState& tl, int frame) {
        // Sounds are noted even without scripts.
        NoteSound(tl, frame);
        if (!vm) return;
        const Frame* f = FrameOf(tl, frame);
        if (!f) return;
        QueueInitActions(tl, *f);
        for (const ActionCode& code : f->actionCode) queues[2].push_back({tl.serial, code});
    }

    // A frame entered by playback: its scripts queue in file order with its placements, so a
    // script written before a PlaceObject runs before the placed clip's first frame and one
    // written after a RemoveObject after the removed clip's unload handlers.
    void EnterFrame(TimelineState& tl, int frame, bool withActions) {
        // currentFrame is set before anything is applied, so the frame being entered is already
        // current while its tags and scripts queue.
        tl.currentFrame = frame;
        const Frame* f = FrameOf(tl, frame);
        if (withActions) NoteSound(tl, frame);
        if (!f) return;
        // Without scripts, or when entered silently, all display tags apply in one go.
        if (!withActions || !vm) {
            ApplyDisplayTags(tl, tl.displayList, *f, true);
            return;
        }
        QueueInitActions(tl, *f);
        // actionTagIndex[k] counts the display tags before block k. With {0, 2} and three tags,
        // block 0 queues before tag 0 and block 1 before tag 2. A block without an index counts as
        // 0.
        std::size_t script = 0;
        auto queueScripts = [&](std::size_t tagsBefore) {
            for (; script < f->actionCode.size(); ++script) {
                const std::size_t at =
                    script < f->actionTagIndex.size() ? f->actionTagIndex[script] : 0;
                if (at > tagsBefore) break;
                queues[2].push_back({tl.serial, f->actionCode[script]});
            }
        };
        for (std::size_t i = 0; i < f->displayTags.size(); ++i) {
            queueScripts(i);
            ApplyDisplayTag(tl, tl.displayList, f->displayTags[i], true);
        }
        // Blocks after the last display tag queue once everything is placed.
        queueScripts(f->displayTags.size());
    }

    // Jump within one timeline; runActions == false shows the frame without queueing its actions.
    void Jump(TimelineState& tl, int target, bool runActions = true) {
        // The target is clamped: in a 3-frame timeline, 10 becomes 2 and -1 becomes 0.
        const int count = FrameCountOf(tl);
        target = std::clamp(target, 0, count - 1);
        // A jump to the current frame does nothing, not even queueing actions.
        if (target == tl.currentFrame) return;
        if (target > tl.currentFrame) {
            // clips placed on the frames passed over are created before the target frame's
            // scripts queue, those of the target frame after them
            for (int f = tl.currentFrame + 1; f < target; ++f) EnterFrame(tl, f, false);
            if (runActions) QueueActions(tl, target);
            EnterFrame(tl, target, false);
        } else {
            // The actions queue before the rebuild; they still run later in RunQueue, once the
            // list matches the target.
            if (runActions) QueueActions(tl, target);
            Rebuild(tl, target);
        }
    }

    // Backward jump: the list frames 0..target describe, reconciled with the current one so that
    // instances of the same character at the same depth survive with their own state, and
    // clips created by scripts are left alone.
    void Rebuild(TimelineState& tl, int target) {
        // The plan replays frames 0..target without instantiating or counting anything.
        DisplayList plan;
        for (int f = 0; f <= target; ++f)
            if (const Frame* frame = FrameOf(tl, f)) ApplyDisplayTags(tl, plan, *frame, false);
        for (auto it = tl.displayList.begin(); it != tl.displayList.end();) {
            // Kept clips at negative depths and script-created clips stay. Their depths leave the
            // plan, so the timeline never places over them.
            if (it->first < 0 || (it->second.state && it->second.state->scriptCreated)) {
                plan.erase(it->first);
                ++it;
                continue;
            }
            auto planned = plan.find(it->first);
            // Same depth and same character keep the live object with its state, name and clip
            // actions; only the placement fields come from the plan.
            if (planned != plan.end() && planned->second.characterId == it->second.characterId) {
                DisplayObject& obj = it->second;
                obj.matrix = planned->second.matrix;
                obj.colorTransform = planned->second.colorTransform;
                obj.ratio = planned->second.ratio;
                obj.blendMode = planned->second.blendMode;
                obj.visible = planned->second.visible;
                obj.filters = planned->second.filters;
                obj.cacheAsBitmap = planned->second.cacheAsBitmap;
                obj.opaqueBackground = planned->second.opaqueBackground;
                plan.erase(planned);
                ++it;
            } else {
                // next is taken before removal. A moved node goes to a negative depth, which sorts
                // before this one, so the loop neither revisits nor skips anything.
                auto next = std::next(it);
                RemoveFromTimeline(tl, it);
                it = next;
            }
        }
        // Whatever is left in the plan is new and is instantiated in depth order, up to the
        // instance limit.
        for (auto& [depth, planned] : plan) {
            if (instances >= kMaxInstances) break;
            DisplayObject& obj = tl.displayList[depth];
            obj = std::move(planned);
            ++instances;
            Instantiate(tl, obj);
        }
        // Set last, after the whole list matches the target.
        tl.currentFrame = target;
    }

    // One tick of one timeline.
    void AdvanceOne(TimelineState& tl, bool isRoot, bool loop) {
        // A loaded movie's first frame is entered on the tick after ReplaceContent, never in the
        // same one.
        if (tl.enterFirstFrame) {  // a loaded movie starts
            tl.enterFirstFrame = false;
            // Only onClipEvent(load) handlers queue here; no onLoad method is called.
            QueueEvents(tl, kEventLoad, nullptr, 2);  // onClipEvent(load) fires again
            EnterFrame(tl, 0, true);
            return;
        }
        if (tl.playing && tl.timeline) {
            const int count = FrameCountOf(tl);
            if (tl.currentFrame + 1 < count) {
                EnterFrame(tl, tl.currentFrame + 1, true);
            } else if ((isRoot && !loop) || !tl.timeline->loops) {
                tl.playing = false;
            } else if (count > 1) {
                QueueActions(tl, 0);
                Rebuild(tl, 0);
            }
        }
    }

    // Without scripts: every timeline, parents before children.
    void AdvanceTree(TimelineState& tl, bool isRoot, bool loop) {
        // Clips created this tick already entered their first frame; the root always advances.
        if (tl.createdAtTick == *ticks && !isRoot) return;
        AdvanceOne(tl, isRoot, loop);
        // Children advance after their parent, so a child the parent placed just now is skipped by
        // the check above.
        for (auto& [depth, child] : tl.displayList)
            if (child.state) AdvanceTree(*child.state, false, loop);
    }

    // With scripts: the execution list, newest clip first; each clip gets its enterFrame
    // handlers queued just before it advances.
    void AdvanceScripted(bool loop) {
        // A snapshot, because advancing registers new clips at the front of execList.
        const std::vector<std::uint64_t> order(execList.begin(), execList.end());
        for (std::uint64_t serial : order) {
            TimelineState* tl = Find(serial);
            if (!tl || tl->removed) continue;
            const bool isRoot = tl == &root;
            if (!isRoot && tl->createdAtTick == *ticks) continue;
            // enterFrame handlers queue just before this clip advances, so they precede the
            // scripts of the frame it enters.
            QueueEvents(*tl, kEventEnterFrame, "onEnterFrame", 2);
            AdvanceOne(*tl, isRoot, loop);
        }
        // Removed and unknown serials leave the order once the pass is over.
        std::erase_if(execList, [this](std::uint64_t s) {
            TimelineState* tl = Find(s);
            return !tl || tl->removed;
        });
    }

    void Advance(bool loop) {
        if (vm)
            AdvanceScripted(loop);
        else
            AdvanceTree(root, true, loop);
    }

    // Reset clears runningUnload on every return path, exceptions included.
    void RunQueued(const Queued& q) {
        runningUnload = q.unload;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{runningUnload};
        running = q.target;
        if (q.code) {
            vm->RunBlock(q.code, q.target);
        } else if (q.ctor) {
            vm->ConstructClip(q.target, q.ctor);
        } else if (q.construct) {
            // the class's prototype first, then the construct handlers, then its constructor
            const TimelineState* tl = Find(q.target);
            // A clip already removed, or one that lost its object, is not constructed.
            if (!tl || !tl->object) return;
            avm1::Object* cls = vm->ClassOf(q.target);
            if (cls) vm->SetClipClass(q.target, cls);
            if (const std::vector<ClipAction>* actions = tl->object->clipActions)
                for (const ClipAction& a : *actions)
                    if (a.events & kEventConstruct) vm->RunBlock(a.code, q.target);
            // Checked again because the construct handlers may have removed the clip.
            if (cls && Live(q.target)) vm->ConstructClip(q.target, cls);
        } else if (q.method) {
            vm->CallClipMethod(q.target, q.method);
        }
    }

    void BindFields() {
        // The list is taken out first, so fields registered during the calls wait for the next
        // round.
        for (const std::uint64_t id : std::exchange(boundFields, {})) vm->TextFieldObject(id);
    }

    void RunQueue() {
        if (!vm) return;
        // The budget counts entries that run. Once it is spent, the rest are still popped but
        // dropped, which ends a goto loop between frames.
        std::size_t budget = kMaxQueuedPerTick;
        for (;;) {
            // Fields placed by the previous script are bound before the next one runs.
            if (!boundFields.empty()) BindFields();
            int bucket = 0;
            while (bucket < 3 && queues[bucket].empty()) ++bucket;
            if (bucket == 3) break;
            const Queued q = std::move(queues[bucket].front());
            queues[bucket].pop_front();
            if (budget == 0) continue;  // drain: a goto loop between frames ends here
            --budget;
            TimelineState* tl = Find(q.target);
            // Entries for removed or unloading clips are skipped unless they are unload handlers.
            if (!tl || ((tl->removed || tl->unloading) && !q.unload)) continue;
            RunQueued(q);
        }
    }

    void EndTick() {
        // Without scripts nothing waits for handlers, so removed states leave `live` at once.
        if (!vm) {
            for (auto& st : removed) live.erase(st->serial);
            removed.clear();
            return;
        }
        // Timers get the tick-based time, then the queue runs, then loads, then the queue again,
        // so handlers that loads queued still run this tick.
        vm->RunTimers(TimeMs());
        RunQueue();
        vm->RunLoads();
        RunQueue();
        vm->SyncTextFields();
        // Removed states leave `live` only now, after every unload handler had its chance.
        for (auto& st : removed) {
            live.erase(st->serial);
            vm->ForgetClip(st->serial);
        }
        removed.clear();
        vm->EndTick();  // last: its collection frees the objects of the clips just removed
        // Serials no longer in `live` leave execList.
        std::erase_if(execList, [this](std::uint64_t s) { return !Find(s); });
    }

    // ---- avm1::Host ----

    // Removed clips stay reachable only for their own unload handlers.
    TimelineState* Live(avm1::ClipId c) {
        // Only states with a timeline (clips, levels, the root) count as live clips.
        TimelineState* tl = Find(c);
        return tl && tl->timeline && (!tl->removed || runningUnload) ? tl : nullptr;
    }

    // A field is a state with no timeline whose object holds an EditText.
    TimelineState* LiveField(avm1::ClipId c) {
        TimelineState* tl = Find(c);
        return tl && !tl->timeline && (!tl->removed || runningUnload) && tl->object &&
                       tl->object->As<EditText>()
                   ? tl
                   : nullptr;
    }
    // Like LiveField, for a state whose object holds a Button.
    TimelineState* LiveButton(avm1::ClipId c) {
        TimelineState* tl = Find(c);
        return tl && !tl->timeline && (!tl->removed || runningUnload) && tl->object &&
                       tl->object->As<Button>()
                   ? tl
                   : nullptr;
    }
    // A clip, or a button holding its state's children.
    TimelineState* Container(avm1::ClipId c) {
        // Clip first, then button, since a button's state also holds children.
        TimelineState* tl = Live(c);
        return tl ? tl : LiveButton(c);
    }
    // Clip, then field, then button; a serial matches at most one kind.
    TimelineState* LiveAny(avm1::ClipId c) {
        if (TimelineState* tl = Live(c)) return tl;
        if (TimelineState* tl = LiveField(c)) return tl;
        return LiveButton(c);
    }

    avm1::ClipId Root() override { return root.serial; }
    // Level 0 is the root. Levels 1..65535 are made on demand with an empty timeline; the answer
    // is 0 when a level is out of range, or missing and not to be made.
    avm1::ClipId Level(int n, bool create) override {
        if (n == 0) return root.serial;
        if (n < 0 || n > 0xFFFF) return 0;
        auto it = levels.find(n);
        if (it != levels.end()) return it->second->state.serial;
        if (!create) return 0;
        auto level = std::make_unique<LevelRoot>();
        // The object's depth records the level number.
        level->object.depth = static_cast<std::uint16_t>(n);
        level->state.timeline = &EmptyTimeline();
        level->state.object = &level->object;
        // Parent 0 and nesting 0: each level is a root of its own.
        RegisterState(level->state, 0, 0);
        const avm1::ClipId serial = level->state.serial;
        levels[n] = std::move(level);
        return serial;
    }
    // -1 for any clip that is not the root of a level.
    int LevelOf(avm1::ClipId c) override {
        if (c == root.serial) return 0;
        for (const auto& [n, level] : levels)
            if (level->state.serial == c) return n;
        return -1;
    }
    static const Timeline& EmptyTimeline() {
        static const Timeline empty;
        return empty;
    }
    // What the timeline showed goes (with its unload handlers); the movie, when there is one,
    // takes its place from the next tick.
    void ReplaceContent(TimelineState& tl, std::shared_ptr<const Movie> m) {
        // Children are released first, so their unload handlers queue before the list is cleared.
        for (auto& [depth, child] : tl.displayList) Release(child);
        tl.displayList.clear();
        tl.currentFrame = 0;
        tl.playing = true;
        // With a movie, AdvanceOne enters its first frame on the next tick; without one, the clip
        // just stays empty.
        tl.enterFirstFrame = m != nullptr;
        tl.timeline = m ? &m->root : &EmptyTimeline();
        // A raw pointer; movieFiles keeps the movie alive while the player lives.
        tl.movie = m.get();
    }
    // An unknown clip reports the player's movie.
    std::uint32_t ClipBytesTotal(avm1::ClipId c) override {
        TimelineState* tl = Find(c);
        return (tl ? MovieOf(*tl) : movie).declaredFileLength;
    }
    // Any state of a loaded movie, and the root, reports its movie's declared length. Other
    // sprites report their timeline's byteLength, and fields and buttons report 0.
    std::uint32_t ClipOwnBytes(avm1::ClipId c) override {
        TimelineState* tl = Find(c);
        if (!tl) return 0;
        if (tl == &root || tl->movie) return MovieOf(*tl).declaredFileLength;
        return tl->timeline ? tl->timeline->byteLength : 0;
    }
    int ClipVersion(avm1::ClipId c) override {
        TimelineState* tl = Find(c);
        return tl && tl->movie ? tl->movie->version : movie.version;
    }
    // The URL recorded for this clip comes first, then the URL of the movie it shows, else an
    // empty string.
    std::string LoadedUrl(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        if (!tl) return {};
        if (auto own = clipUrls.find(c); own != clipUrls.end()) return own->second;
        if (!tl->movie) return {};
        auto it = loadedUrls.find(tl->movie);
        return it == loadedUrls.end() ? std::string() : it->second;
    }
    void NoteLoadedUrl(avm1::ClipId c, const std::string& url) override {
        // Bounded by kMaxQueuedPerTick entries in total.
        if (Live(c) && clipUrls.size() < kMaxQueuedPerTick) clipUrls[c] = url;
    }
    // A movie from a file scripts or imports load; none when the bytes hold no ActionScript 1/2
    // movie or the loads' limits are reached.
    std::shared_ptr<const Movie> ReadLoadedMovie(const std::string& bytes) {
        // The same file loaded again shares the movie read the first time.
        for (const auto& [file, known] : movieFiles)
            if (file == bytes) return known;
        // Limits are checked after the reuse search, so reloading a known file works even at the
        // limits.
        if (movieFiles.size() >= kMaxLoadedMovies || loadedBytes + bytes.size() > kMaxLoadedBytes)
            return nullptr;
        std::shared_ptr<const Movie> m;
        try {
            // Any exception from reading the movie means no movie, not a failed tick.
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            m = std::make_shared<const Movie>(ReadMovie({data, bytes.size()}));
        } catch (const std::exception&) {
            return nullptr;
        }
        // An AS3 movie is refused after parsing and does not count toward the limits.
        if (m->actionScript3) return nullptr;
        loadedBytes += bytes.size();
        // The bytes themselves are the key, so repeating a load compares whole files.
        movieFiles.emplace_back(bytes, m);
        return m;
    }
    // The movie an import names (beside the player's movie, like every load).
    const Movie* ImportedMovie(const std::string& url) {
        const std::optional<std::string> bytes = ReadBesideMovie(folder, url);
        // The raw pointer stays valid while the player lives, since movieFiles holds the shared
        // movie.
        return bytes ? ReadLoadedMovie(*bytes).get() : nullptr;
    }
    // A failed read still empties the clip, through ReplaceContent with null, and reports false.
    bool LoadMovieInto(avm1::ClipId c, const std::string& bytes, const std::string& url) override {
        TimelineState* tl = Live(c);
        if (!tl) return false;
        std::shared_ptr<const Movie> m = ReadLoadedMovie(bytes);
        // The URL is kept per movie, so every clip later showing it reports it.
        if (m) loadedUrls[m.get()] = url;
        const bool ok = m != nullptr;
        ReplaceContent(*tl, std::move(m));
        return ok;
    }
    void DataArrived(avm1::ClipId c) override {
        // Data clip events queue before onData, both in bucket 2.
        if (TimelineState* tl = Live(c)) QueueEvents(*tl, kEventData, "onData", 2);
    }
    // A clip stays, empty; a level above _level0 goes.
    void UnloadMovie(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        if (!tl) return;
        ReplaceContent(*tl, nullptr);
        const int level = LevelOf(c);
        // The root (level 0) and clips that are not levels (-1) keep their state, empty.
        if (level <= 0) return;
        // A level's state leaves `live` and the map, which destroys its LevelRoot; its children
        // already went to `removed`.
        live.erase(c);
        if (vm) vm->ForgetClip(c);
        levels.erase(level);
    }
    // 0 for the root, for levels and for unknown serials.
    avm1::ClipId Parent(avm1::ClipId c) override {
        TimelineState* tl = Find(c);
        return tl ? tl->parentSerial : 0;
    }
    bool Alive(avm1::ClipId c) override { return Live(c) != nullptr; }
    // Matches by exact name when cs is set, else ignoring ASCII case, in depth order. The first
    // matching clip wins.
    avm1::ClipId Child(avm1::ClipId c, std::string_view name, bool cs) override {
        TimelineState* tl = Container(c);
        if (!tl || tl->removed) return 0;
        bool namedShape = false;
        for (auto& [depth, child] : tl->displayList) {
            if (cs ? child.name != name : !EqualsIgnoringAsciiCase(child.name, name)) continue;
            if (child.state && child.state->timeline) return child.state->serial;
            // A field or button has a state without a timeline, so it is neither returned here nor
            // counted as a named shape.
            namedShape = namedShape || (!child.state && !child.name.empty());
        }
        // a named shape has no script object: the clip holding it answers for it
        return namedShape ? c : 0;
    }
    // Only named children with script objects: clips, fields, and buttons only when their movie's
    // version is 6 or above.
    std::vector<avm1::ClipId> Children(avm1::ClipId c) override {
        std::vector<avm1::ClipId> out;
        if (TimelineState* tl = Live(c))
            for (auto& [depth, child] : tl->displayList)
                if (child.state && !child.name.empty() &&
                    (child.state->timeline || LiveField(child.state->serial) ||
                     (LiveButton(child.state->serial) && ClipVersion(child.state->serial) >= 6)))
                    out.push_back(child.state->serial);
        return out;
    }
    std::string Name(avm1::ClipId c) override {
        TimelineState* tl = LiveAny(c);
        if (!tl) return {};
        if (tl->object) return tl->object->name;
        // A state without an object is the root, which has no name.
        return tl == &root ? std::string() : RemovedName(c);
    }
    static std::string RemovedName(avm1::ClipId) { return {}; }
    void SetName(avm1::ClipId c, std::string name) override {
        TimelineState* tl = LiveAny(c);
        if (tl && tl->object) tl->object->name = std::move(name);
    }
    // Positions are in pixels (twips / 20), scales in percent and rotation in degrees. translateX
    // 200 reads as 10; scaleX 1 with rotateSkew0 0 reads as 100; alphaMult 256 reads as 100.
    double GetNumber(avm1::ClipId c, int index) override {
        TimelineState* tl = LiveAny(c);
        if (!tl) return std::nan("");
        static const DisplayObject none;
        const DisplayObject& o = tl->object ? *tl->object : none;
        const Matrix& m = o.matrix;
        switch (index) {
        case avm1::kPropX:
            return m.translateX / 20.0;
        case avm1::kPropY:
            return m.translateY / 20.0;
        case avm1::kPropXScale:
            // The geometry a script set reads back as set; a negative scale, for example, cannot
            // be recovered from the matrix.
            if (o.scriptGeometry) return (*o.scriptGeometry)[0] * 100.0;
            return std::hypot(m.scaleX, m.rotateSkew0) * 100.0;
        case avm1::kPropYScale:
            if (o.scriptGeometry) return (*o.scriptGeometry)[1] * 100.0;
            return std::hypot(m.rotateSkew1, m.scaleY) * 100.0;
        case avm1::kPropCurrentFrame:
            // a clip a script made empty has no frame to be on
            return tl->timeline && tl->timeline->frames.empty() ? 0 : tl->currentFrame + 1;
        case avm1::kPropTotalFrames:
        case avm1::kPropFramesLoaded:
            // The whole file is in memory, so frames loaded always equals the total.
            return FrameCountOf(*tl);
        case avm1::kPropAlpha:
            return o.colorTransform.alphaMult / 256.0 * 100.0;
        case avm1::kPropVisible:
            return o.visible ? 1 : 0;
        case avm1::kPropRotation:
            if (o.scriptGeometry) return (*o.scriptGeometry)[2] * 180.0 / std::numbers::pi;
            return std::atan2(m.rotateSkew0, m.scaleX) * 180.0 / std::numbers::pi;
        case avm1::kPropWidth:
        case avm1::kPropHeight: {
            // The content's own bounds, placed through the object's matrix, give the width and
            // height the parent sees.
            const BoundsBox b = PlacedBox(ContentBounds(o, Matrix{}), m);
            if (b.empty) return 0;
            return (index == avm1::kPropWidth ? b.xMax - b.xMin : b.yMax - b.yMin) / 20.0;
        }
        default:
            return std::nan("");
        }
    }
    void SetNumber(avm1::ClipId c, int index, double v) override {
        TimelineState* tl = LiveAny(c);
        if (!tl || !tl->object) return;
        // An infinite x or y stores INT32_MIN twips and counts as a script change.
        if (std::isinf(v) && (index == avm1::kPropX || index == avm1::kPropY)) {
            // an infinite position overflows the twips integer as the reference player's does
            Matrix& m = tl->object->matrix;
            (index == avm1::kPropX ? m.translateX : m.translateY) = -2147483648.0;
            tl->object->scriptTransformed = true;
            return;
        }
        const bool infiniteScale =
            std::isinf(v) && (index == avm1::kPropXScale || index == avm1::kPropYScale);
        // an infinite rotation reads back NaN
        const bool infiniteRotation = std::isinf(v) && index == avm1::kPropRotation;
        // NaN, and infinity for any other property, leave everything unchanged.
        if (!std::isfinite(v) && !infiniteScale && !infiniteRotation) return;
        DisplayObject& o = *tl->object;
        Matrix& m = o.matrix;
        const auto& g = o.scriptGeometry;
        // Current scale and rotation come from the stored geometry when there is one, else from
        // the matrix.
        const double xs = g ? (*g)[0] : std::hypot(m.scaleX, m.rotateSkew0);
        const double ys = g ? (*g)[1] : std::hypot(m.rotateSkew1, m.scaleY);
        const double rot = g ? (*g)[2] : std::atan2(m.rotateSkew0, m.scaleX);
        // Setting only visibility leaves timeline matrices in charge.
        if (index != avm1::kPropVisible) o.scriptTransformed = true;
        // xs 2, ys 1 and r = 90 degrees give scaleX 0, rotateSkew0 2, rotateSkew1 -1 and scaleY 0.
        auto rebuild = [&m, &o](double sx, double sy, double r) {
            // the values read back as set (even infinite); the matrix gets bounded ones
            o.scriptGeometry = std::array<double, 3>{sx, sy, r};
            sx = std::clamp(sx, -1e4, 1e4);
            sy = std::clamp(sy, -1e4, 1e4);
            if (std::isnan(r)) r = 0;
            m.scaleX = sx * std::cos(r);
            m.rotateSkew0 = sx * std::sin(r);
            m.rotateSkew1 = -sy * std::sin(r);
            m.scaleY = sy * std::cos(r);
        };
        switch (index) {
        case avm1::kPropX:
            // Pixels become twips, clamped to plus or minus 1e9.
            m.translateX = std::clamp(v * 20.0, -1e9, 1e9);
            break;
        case avm1::kPropY:
            m.translateY = std::clamp(v * 20.0, -1e9, 1e9);
            break;
        case avm1::kPropXScale:
            rebuild(v / 100.0, ys, rot);
            break;
        case avm1::kPropYScale:
            rebuild(xs, v / 100.0, rot);
            break;
        case avm1::kPropRotation: {
            // Brought into -180..180: 270 becomes -90, and -450 becomes -90 through fmod.
            double deg = std::fmod(v, 360.0);
            if (deg > 180) deg -= 360;
            if (deg < -180) deg += 360;
            rebuild(xs, ys, deg * std::numbers::pi / 180.0);
            break;
        }
        case avm1::kPropAlpha:
            // Percent times 2.56 gives the 8.8 multiplier: 50 becomes 128, truncated toward zero.
            o.colorTransform.alphaMult =
                static_cast<std::int32_t>(std::clamp(v, -32768.0, 32767.0) * 2.56);
            break;
        case avm1::kPropVisible:
            o.visible = v != 0;
            break;
        case avm1::kPropWidth:
        case avm1::kPropHeight: {
            const BoundsBox b = ContentBounds(o, Matrix{});
            const BoundsBox p = PlacedBox(b, m);
            const double w = (b.xMax - b.xMin) / 20.0, h = (b.yMax - b.yMin) / 20.0;
            // Empty or zero-sized content, or a negative size, leaves the object unchanged.
            if (b.empty || w <= 0 || h <= 0 || v < 0) break;
            const auto [sx, sy] =
                ScalesForSize(index == avm1::kPropWidth, v, w, h, (p.xMax - p.xMin) / 20.0,
                              (p.yMax - p.yMin) / 20.0, xs, ys, rot);
            rebuild(sx, sy, rot);
            break;
        }
        default:
            break;
        }
    }
    int FrameCount(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        return tl ? FrameCountOf(*tl) : 0;
    }
    int CurrentFrame(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        // 0-based here, unlike the 1-based property read.
        return tl ? tl->currentFrame : 0;
    }
    void SetPlaying(avm1::ClipId c, bool playing) override {
        if (TimelineState* tl = Live(c)) tl->playing = playing;
    }
    void Goto(avm1::ClipId c, int frame) override {
        TimelineState* tl = Live(c);
        if (!tl || tl->removed) return;
        const int count = FrameCountOf(*tl);
        // A frame past the end clamps to the last one without queueing actions. With 5 frames, 7
        // shows frame 4 silently.
        Jump(*tl, frame, frame < count);
    }
    int FindLabel(avm1::ClipId c, std::string_view label) override {
        TimelineState* tl = Live(c);
        return tl && tl->timeline ? tl->timeline->FindLabel(label) : -1;
    }
    int Depth(avm1::ClipId c) override {
        TimelineState* tl = LiveAny(c);
        return tl && tl->object ? tl->object->depth : 0;
    }
    // A new sprite instance at a file depth of a parent, replacing what is there.
    avm1::ClipId CreateAt(avm1::ClipId parent, const Character* character, std::uint16_t id,
                          const std::string& name, int depth, const DisplayObject* copyOf) {
        // Depths 0..65535 only. Whatever held the depth leaves at once: its unload handlers queue,
        // but it does not wait at a negative depth.
        TimelineState* tl = Live(parent);
        if (!tl || tl->removed || depth < 0 || depth > 0xFFFF || instances >= kMaxInstances)
            return 0;
        auto key = static_cast<std::uint16_t>(depth);
        if (auto it = tl->displayList.find(key); it != tl->displayList.end()) Erase(*tl, it);
        DisplayObject& obj = tl->displayList[key];
        ++instances;
        obj.depth = key;
        obj.characterId = id;
        obj.character = character;
        obj.name = name;
        // A duplicate takes the source's placement, clip actions and drawing.
        if (copyOf) {
            obj.matrix = copyOf->matrix;
            obj.colorTransform = copyOf->colorTransform;
            obj.clipActions = copyOf->clipActions;
            obj.visible = copyOf->visible;
            obj.drawnBounds = copyOf->drawnBounds;
            obj.drawnEdges = copyOf->drawnEdges;
            obj.drawnFills = copyOf->drawnFills;
            obj.drawnLines = copyOf->drawnLines;
            obj.drawingSerial = copyOf->drawingSerial;
        }
        if (character) {
            // byScript makes Instantiate queue construct clip events instead of the
            // class-construct entry.
            Instantiate(*tl, obj, true);
        } else {  // an empty clip: a timeline of one empty frame
            static const Timeline empty;
            obj.state = std::make_unique<TimelineState>();
            obj.state->timeline = &empty;
            obj.state->object = &obj;
            RegisterState(*obj.state, tl->serial, tl->nesting + 1);
        }
        // No state was made, for example for a non-sprite character or at the nesting limit, so
        // the answer is 0.
        if (!obj.state) return 0;
        // scriptCreated keeps Rebuild from replacing or removing the clip.
        obj.state->scriptCreated = true;
        return obj.state->serial;
    }
    // The linkage is searched in the parent's movie from the last export back; a name that does
    // not name a sprite gives 0.
    avm1::ClipId Attach(avm1::ClipId parent, std::string_view linkage, const std::string& name,
                        int depth) override {
        TimelineState* owner = Live(parent);
        const Movie& m = owner ? MovieOf(*owner) : movie;
        // A name exported twice names the later character.
        for (auto it = m.exports.rbegin(); it != m.exports.rend(); ++it)
            if (const auto& [exported, id] = *it; EqualsIgnoringAsciiCase(exported, linkage)) {
                const Character* ch = m.FindCharacter(id);
                if (!ch || !std::holds_alternative<Sprite>(*ch)) return 0;
                return CreateAt(parent, ch, id, name, depth, nullptr);
            }
        return 0;
    }
    avm1::ClipId CreateEmpty(avm1::ClipId parent, const std::string& name, int depth) override {
        return CreateAt(parent, nullptr, 0, name, depth, nullptr);
    }
    avm1::ClipId Duplicate(avm1::ClipId source, const std::string& name, int depth) override {
        TimelineState* src = LiveAny(source);
        // The root has parent 0 and cannot be duplicated.
        if (!src || !src->object || !src->parentSerial) return 0;
        // Copied before CreateAt, which may erase the source itself when the target depth is the
        // source's.
        const DisplayObject copy = CopyOf(*src->object);
        // A text field's copy starts from its definition, not from what scripts made of it.
        const Character* ch = src->ownCharacter ? movie.FindCharacter(src->object->characterId)
                                                : src->object->character;
        // A static object (no character copy, no timeline) gives 0; a clip without a character
        // becomes an empty clip.
        if (!ch && !src->timeline) return 0;
        return CreateAt(src->parentSerial, ch, src->object->characterId, name, depth, &copy);
    }
    // Name, depth, ratio and state are not copied; CreateAt sets name and depth itself.
    static DisplayObject CopyOf(const DisplayObject& o) {
        DisplayObject c;
        c.matrix = o.matrix;
        c.colorTransform = o.colorTransform;
        c.clipActions = o.clipActions;
        c.visible = o.visible;
        c.drawnBounds = o.drawnBounds;
        c.drawnEdges = o.drawnEdges;
        c.drawnFills = o.drawnFills;
        c.drawnLines = o.drawnLines;
        c.drawingSerial = o.drawingSerial;
        return c;
    }
    bool Remove(avm1::ClipId c) override {
        TimelineState* tl = LiveAny(c);
        if (!tl || !tl->object) return false;
        TimelineState* parent = Find(tl->parentSerial);
        if (!parent) return false;
        auto it = parent->displayList.find(tl->object->depth);
        if (it == parent->displayList.end()) return false;
        // Goes through RemoveFromTimeline, so a clip with unload handlers lingers at a negative
        // depth for a tick.
        RemoveFromTimeline(*parent, it);
        return true;
    }
    // Swaps two objects or moves one to an empty depth. The clip becomes scriptCreated, so Rebuild
    // no longer moves it.
    bool SwapDepths(avm1::ClipId c, int depth) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object || depth < 0 || depth > 0xFFFF) return false;
        TimelineState* parent = Find(tl->parentSerial);
        if (!parent) return false;
        const auto from = tl->object->depth;
        const auto to = static_cast<std::uint16_t>(depth);
        if (from == to) return true;
        auto a = parent->displayList.extract(from);
        auto b = parent->displayList.extract(to);
        a.key() = to;
        a.mapped().depth = to;
        if (a.mapped().state) a.mapped().state->object = &a.mapped();
        parent->displayList.insert(std::move(a));
        if (!b.empty()) {
            b.key() = from;
            b.mapped().depth = from;
            parent->displayList.insert(std::move(b));
        }
        // All back-pointers are reset after the nodes are reinserted.
        for (auto& [d, obj] : parent->displayList)
            if (obj.state) obj.state->object = &obj;
        tl->scriptCreated = true;
        return true;
    }
    avm1::ClipId AtDepth(avm1::ClipId parent, int depth) override {
        TimelineState* tl = Live(parent);
        if (!tl || depth < 0 || depth > 0xFFFF) return 0;
        auto it = tl->displayList.find(static_cast<std::uint16_t>(depth));
        if (it == tl->displayList.end()) return 0;
        // a shape or static text has no script object: the clip holding it answers instead
        if (!it->second.state) return parent;
        return it->second.state->serial;
    }
    // Runs the frame's blocks right away on the clip instead of queueing them, and without
    // changing its frame.
    void CallFrame(avm1::ClipId c, int frame) override {
        TimelineState* tl = Live(c);
        if (!tl) return;
        const Frame* f = FrameOf(*tl, frame);
        if (!f) return;
        const std::vector<ActionCode> blocks = f->actionCode;
        for (const ActionCode& code : blocks) vm->RunBlock(code, c);
    }
    void Trace(const std::string& line) override {
        // Capped at one million lines until TakeTrace empties it; carriage returns become line
        // feeds.
        if (traces.size() >= 1000000) return;
        std::string out = line;
        std::replace(out.begin(), out.end(), '\r', '\n');
        traces.push_back(std::move(out));
    }
    double TimeMs() override {
        // Time follows ticks, not a clock: at 24 fps, 48 ticks are 2000 ms. A zero rate counts as
        // 12.
        const double rate = movie.FrameRate() > 0 ? movie.FrameRate() : 12.0;
        return static_cast<double>(*ticks) * 1000.0 / rate;
    }
    std::uint32_t BytesTotal() override { return movie.declaredFileLength; }
    int SwfVersion() override { return movie.version; }
    bool UsesNetwork() override { return movie.useNetwork; }
    Matrix StageMatrix(avm1::ClipId c) {
        Matrix m;
        int guard = 0;
        // Composes each level's own matrix onto the result, moving up until parent 0. The guard
        // bounds the walk at 256 steps.
        for (TimelineState* tl = Live(c); tl && guard < 256; tl = Find(tl->parentSerial), ++guard) {
            if (tl->object) m = Matrix::Compose(tl->object->matrix, m);
            if (!tl->parentSerial) break;
        }
        return m;
    }
    avm1::Affine ToStage(avm1::ClipId c) override {
        const Matrix m = StageMatrix(c);
        return {m.scaleX, m.rotateSkew0,       m.rotateSkew1,
                m.scaleY, m.translateX / 20.0, m.translateY / 20.0};
    }
    std::optional<bool> HitsContent(avm1::ClipId c, double x, double y) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object) return false;
        // the point is in the root's coordinates: moving the root moves it along
        const Matrix m = Matrix::Compose(Inverse(StageMatrix(Root())), StageMatrix(c));
        const Movie& fonts = MovieOf(*tl);
        return ContentHits(*tl->object, tl->displayList, m, x * 20, y * 20,
                           [&fonts](std::uint16_t id) { return fonts.Find<Font>(id); });
    }
    bool Bounds(avm1::ClipId c, avm1::ClipId space, double (&box)[4]) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object) return false;
        BoundsBox b = ContentBounds(*tl->object, Matrix{});
        // Bounds in the clip's own space need no conversion; otherwise they go to the stage and
        // back into `space`.
        if (space != c) b = BoxInSpace(b, StageMatrix(c), Inverse(StageMatrix(space)));
        if (b.empty) return false;
        // the player keeps bounds in whole twips
        box[0] = std::round(b.xMin) / 20.0;
        box[1] = std::round(b.yMin) / 20.0;
        box[2] = std::round(b.xMax) / 20.0;
        box[3] = std::round(b.yMax) / 20.0;
        return true;
    }
    void AddDrawnBounds(avm1::ClipId c, double xMin, double yMin, double xMax,
                        double yMax) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object) return;
        // Pixels to twips, rounded and clamped to plus or minus 1e9.
        auto twips = [](double px) {
            return static_cast<std::int32_t>(std::clamp(std::round(px * 20), -1e9, 1e9));
        };
        Rect r{twips(xMin), twips(xMax), twips(yMin), twips(yMax)};
        std::optional<Rect>& d = tl->object->drawnBounds;
        // Each new box is merged into the union of the earlier ones.
        if (d) {
            r.xMin = std::min(r.xMin, d->xMin);
            r.xMax = std::max(r.xMax, d->xMax);
            r.yMin = std::min(r.yMin, d->yMin);
            r.yMax = std::max(r.yMax, d->yMax);
        }
        d = r;
    }
    void AddDrawnEdge(avm1::ClipId c, const DrawnEdge& edge) override {
        // a runaway drawing loop stops adding what hit tests would have to walk
        constexpr std::size_t kMaxDrawnEdges = 1 << 20;
        TimelineState* tl = Live(c);
        if (tl && tl->object && tl->object->drawnEdges.size() < kMaxDrawnEdges) {
            tl->object->drawnEdges.push_back(edge);
            // A new serial tells renderers this drawing changed.
            tl->object->drawingSerial = NextDrawingSerial();
        }
    }
    // Style changes in a runaway loop stop being taken, as edges do (a drawing of many shapes
    // begins a fill for each).
    static constexpr std::size_t kMaxDrawnStyles = 1 << 20;
    // Returns the 1-based index of the new fill, or 0 once the cap or a missing clip refuses it.
    std::uint32_t AddDrawnFill(avm1::ClipId c, DrawnFill fill) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object || tl->object->drawnFills.size() >= kMaxDrawnStyles) return 0;
        tl->object->drawnFills.push_back(std::move(fill));
        return static_cast<std::uint32_t>(tl->object->drawnFills.size());
    }
    std::uint32_t AddDrawnLine(avm1::ClipId c, const LineStyle& line) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object) return 0;
        std::vector<LineStyle>& lines = tl->object->drawnLines;
        // A line equal to the last one reuses its index instead of adding a copy.
        if (!lines.empty() && lines.back() == line) return static_cast<std::uint32_t>(lines.size());
        if (lines.size() >= kMaxDrawnStyles) return 0;
        lines.push_back(line);
        return static_cast<std::uint32_t>(lines.size());
    }
    void ClearDrawing(avm1::ClipId c) override {
        if (TimelineState* tl = Live(c); tl && tl->object) {
            tl->object->drawnBounds.reset();
            tl->object->drawnEdges.clear();
            tl->object->drawnFills.clear();
            tl->object->drawnLines.clear();
            // A fresh serial, so a cached picture of the old drawing is not reused.
            tl->object->drawingSerial = NextDrawingSerial();
        }
    }
    // Serials of drawings, unique across players so a renderer's kept pictures never mix two.
    static std::uint64_t NextDrawingSerial() {
        // Atomic and static, so serials stay unique across players and threads.
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
    avm1::Affine LocalMatrix(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object) return {};
        const Matrix& m = tl->object->matrix;
        return {m.scaleX, m.rotateSkew0,       m.rotateSkew1,
                m.scaleY, m.translateX / 20.0, m.translateY / 20.0};
    }
    void SetLocalMatrix(avm1::ClipId c, const avm1::Affine& a) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object) return;
        // A single non-finite entry rejects the whole matrix.
        for (double v : {a.a, a.b, a.c, a.d, a.tx, a.ty})
            if (!std::isfinite(v)) return;
        Matrix& m = tl->object->matrix;
        m.scaleX = a.a;
        m.rotateSkew0 = a.b;
        m.rotateSkew1 = a.c;
        m.scaleY = a.d;
        // Translation is stored in whole twips, clamped to plus or minus 1e9.
        m.translateX = std::clamp(std::round(a.tx * 20), -1e9, 1e9);
        m.translateY = std::clamp(std::round(a.ty * 20), -1e9, 1e9);
        tl->object->scriptTransformed = true;
        // The new matrix replaces any stored script geometry.
        tl->object->scriptGeometry.reset();
    }
    std::array<double, 8> LocalColor(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        // An unknown clip reports the identity transform.
        if (!tl || !tl->object) return {1, 1, 1, 1, 0, 0, 0, 0};
        const ColorTransform& t = tl->object->colorTransform;
        return {t.redMult / 256.0,
                t.greenMult / 256.0,
                t.blueMult / 256.0,
                t.alphaMult / 256.0,
                static_cast<double>(t.redAdd),
                static_cast<double>(t.greenAdd),
                static_cast<double>(t.blueAdd),
                static_cast<double>(t.alphaAdd)};
    }
    void SetLocalColor(avm1::ClipId c, const std::array<double, 8>& v) override {
        TimelineState* tl = Live(c);
        if (!tl || !tl->object) return;
        // Non-finite becomes 0. A multiplier of 0.5 becomes 128, and offsets are taken as they
        // are, clamped to 16 bits.
        auto fixed = [](double d, double scale) {
            return std::isfinite(d)
                       ? static_cast<std::int32_t>(std::clamp(d * scale, -32768.0, 32767.0))
                       : 0;
        };
        ColorTransform& t = tl->object->colorTransform;
        t.redMult = fixed(v[0], 256);
        t.greenMult = fixed(v[1], 256);
        t.blueMult = fixed(v[2], 256);
        t.alphaMult = fixed(v[3], 256);
        t.redAdd = fixed(v[4], 1);
        t.greenAdd = fixed(v[5], 1);
        t.blueAdd = fixed(v[6], 1);
        t.alphaAdd = fixed(v[7], 1);
        tl->object->scriptTransformed = true;
    }
    FilterList Filters(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        return tl && tl->object ? tl->object->filters : FilterList{};
    }
    void SetFilters(avm1::ClipId c, FilterList filters) override {
        if (TimelineState* tl = Live(c); tl && tl->object) tl->object->filters = std::move(filters);
    }
    int BlendMode(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        return tl && tl->object ? tl->object->blendMode : 0;
    }
    void SetBlendMode(avm1::ClipId c, int mode) override {
        TimelineState* tl = Live(c);
        if (tl && tl->object) tl->object->blendMode = static_cast<std::uint8_t>(mode);
    }
    bool CacheAsBitmap(avm1::ClipId c) override {
        TimelineState* tl = Live(c);
        return tl && tl->object && tl->object->cacheAsBitmap;
    }
    void SetCacheAsBitmap(avm1::ClipId c, bool on) override {
        TimelineState* tl = Live(c);
        if (tl && tl->object) tl->object->cacheAsBitmap = on;
    }
    double StageWidth() override { return movie.frameSize.Width() / 20.0; }
    double StageHeight() override { return movie.frameSize.Height() / 20.0; }
    double ViewportWidth() override { return viewport ? viewport->first : StageWidth(); }
    double ViewportHeight() override { return viewport ? viewport->second : StageHeight(); }
    bool IsButton(avm1::ClipId c) override { return LiveButton(c) != nullptr; }
    avm1::ClipId ButtonChild(avm1::ClipId c, std::string_view name, bool cs) override {
        TimelineState* tl = Container(c);
        if (!tl || tl->removed) return 0;
        for (auto& [depth, child] : tl->displayList)
            if (child.state && LiveButton(child.state->serial) &&
                (cs ? child.name == name : EqualsIgnoringAsciiCase(child.name, name)))
                return child.state->serial;
        return 0;
    }
    std::optional<std::int32_t> TabIndex(avm1::ClipId c) override {
        TimelineState* tl = LiveAny(c);
        return tl && tl->object ? tl->object->tabIndex : std::nullopt;
    }
    void SetTabIndex(avm1::ClipId c, std::optional<std::int32_t> index) override {
        if (TimelineState* tl = LiveAny(c); tl && tl->object) tl->object->tabIndex = index;
    }
    std::optional<bool> FocusRect(avm1::ClipId c) override {
        TimelineState* tl = LiveAny(c);
        return tl && tl->object ? tl->object->focusRect : std::nullopt;
    }
    void SetFocusRect(avm1::ClipId c, std::optional<bool> on) override {
        if (TimelineState* tl = LiveAny(c); tl && tl->object) tl->object->focusRect = on;
    }
    void QueueMethod(avm1::ClipId c, const char* method) override {
        // Queued after everything already waiting in bucket 2.
        if (vm && LiveAny(c)) queues[2].push_back({c, nullptr, method});
    }
    avm1::ClipId TextChild(avm1::ClipId c, std::string_view name, bool cs) override {
        TimelineState* tl = Container(c);
        if (!tl || tl->removed) return 0;
        for (auto& [depth, child] : tl->displayList)
            if (child.state && LiveField(child.state->serial) &&
                (cs ? child.name == name : EqualsIgnoringAsciiCase(child.name, name)))
                return child.state->serial;
        return 0;
    }
    const EditText* TextDefinition(avm1::ClipId c) override {
        TimelineState* tl = LiveField(c);
        return tl ? tl->object->As<EditText>() : nullptr;
    }
    void SetTextDefinition(avm1::ClipId c, const EditText& def) override {
        TimelineState* tl = LiveField(c);
        if (!tl) return;
        // The field keeps its own copy; the movie's definition is never changed, and Duplicate
        // starts from it.
        if (tl->ownCharacter)
            *tl->ownCharacter = def;
        else
            tl->ownCharacter = std::make_unique<Character>(def);
        tl->object->character = tl->ownCharacter.get();
    }
    avm1::ClipId CreateText(avm1::ClipId parent, const std::string& name, int depth,
                            const EditText& def) override {
        // Same checks as CreateAt. The new field is scriptCreated and owns its definition from the
        // start.
        TimelineState* tl = Live(parent);
        if (!tl || tl->removed || depth < 0 || depth > 0xFFFF || instances >= kMaxInstances)
            return 0;
        auto key = static_cast<std::uint16_t>(depth);
        if (auto it = tl->displayList.find(key); it != tl->displayList.end()) Erase(*tl, it);
        DisplayObject& obj = tl->displayList[key];
        ++instances;
        obj.depth = key;
        obj.name = name;
        obj.state = std::make_unique<TimelineState>();
        obj.state->object = &obj;
        obj.state->scriptCreated = true;
        obj.state->ownCharacter = std::make_unique<Character>(def);
        obj.character = obj.state->ownCharacter.get();
        RegisterState(*obj.state, tl->serial, tl->nesting + 1);
        return obj.state->serial;
    }
    const Font* FontById(std::uint16_t id) override {
        // Only the player's movie is searched, even for clips of a loaded movie.
        const Character* ch = movie.FindCharacter(id);
        return ch ? std::get_if<Font>(ch) : nullptr;
    }
    // Concatenates the characters of static texts placed directly in the clip, in depth order.
    // Unknown fonts, out-of-range glyphs and code 0 are skipped.
    std::string StaticText(avm1::ClipId c) override {
        std::string out;
        TimelineState* tl = Live(c);
        if (!tl) return out;
        for (const auto& [depth, obj] : tl->displayList) {
            const Text* text = obj.As<Text>();
            if (!text) continue;
            for (const TextRecord& rec : text->records) {
                const Font* font = movie.Find<Font>(rec.fontId);
                if (!font) continue;
                for (const GlyphEntry& g : rec.glyphs)
                    if (g.index < font->glyphs.size() && font->glyphs[g.index].code)
                        out += avm1::Utf8FromCode(font->glyphs[g.index].code);
            }
        }
        return out;
    }
    const Font* FontByName(std::string_view name, bool bold, bool italic) override {
        const Font* best = nullptr;
        std::uint16_t bestId = 0;
        int bestScore = -1;
        for (const auto& [id, ch] : movie.dictionary) {
            const Font* font = std::get_if<Font>(&ch);
            if (!font || font->glyphs.empty() || !EqualsIgnoringAsciiCase(font->name, name))
                continue;
            // One point each for matching bold, matching italic and having layout. Asked for bold
            // without italic, a bold italic font without layout scores 1, and a plain bold one
            // scores 2.
            const int score = (font->bold == bold) + (font->italic == italic) + font->hasLayout;
            // Ties go to the lower id, so the answer does not depend on the map's order.
            if (score > bestScore || (score == bestScore && id < bestId)) {
                best = font;
                bestId = id;
                bestScore = score;
            }
        }
        return best;
    }
    std::optional<std::string> ReadLoadable(std::string_view url) override {
        return ReadBesideMovie(folder, url);
    }
    std::optional<avm1::LibrarySound> ExportedSound(avm1::ClipId c,
                                                    std::string_view name) override {
        TimelineState* tl = LiveAny(c);
        // Searched in the clip's own movie, or the player's movie when the clip is unknown.
        return FindExportedSound(tl ? MovieOf(*tl) : movie, name);
    }
    avm1::SoundTransform GetSoundTransform(avm1::ClipId c) override {
        return scriptSounds.Transform(c);
    }
    void SetSoundTransform(avm1::ClipId c, const avm1::SoundTransform& t) override {
        scriptSounds.SetTransform(c, t);
    }
    void StartScriptSound(avm1::ClipId owner, std::uint16_t id, double offsetMs,
                          int loops) override {
        scriptSounds.Start(owner, id, offsetMs, loops);
    }
    void StopScriptSounds(avm1::ClipId owner, std::uint16_t id) override {
        scriptSounds.Stop(owner, id);
    }
    std::vector<std::string> ExportNames(avm1::ClipId c) override {
        std::vector<std::string> names;
        TimelineState* tl = Live(c);
        // The root, and clips without a character id, have no exports.
        if (!tl || !tl->object || !tl->object->characterId) return names;
        for (const auto& [exported, id] : MovieOf(*tl).exports)
            if (id == tl->object->characterId) names.push_back(exported);
        return names;
    }
};

Player::Player(std::shared_ptr<const Movie> movie, std::filesystem::path folder)
    : Player(std::move(movie), std::move(folder), Viewport{}) {}

// The root's first frame is entered and its scripts run before any Tick, with ticks_ still 0.
Player::Player(std::shared_ptr<const Movie> movie, std::filesystem::path folder, Viewport viewport)
    : movie_(std::move(movie)) {
    impl_ = std::make_unique<Impl>(*movie_, ticks_, std::move(folder));
    if (viewport.width > 0 && viewport.height > 0)
        impl_->viewport = std::pair{viewport.width, viewport.height};
    // The constructor runs the same sequence Tick runs after advancing: enter the frame, run the
    // queue, end the tick.
    impl_->EnterFrame(impl_->root, 0, true);
    impl_->RunQueue();
    impl_->EndTick();
}

Player::~Player() = default;
Player::Player(Player&& other) noexcept
    : movie_(std::move(other.movie_)), impl_(std::move(other.impl_)), loop_(other.loop_),
      ticks_(other.ticks_) {
    // Impl keeps a pointer to the owner's tick count, so it is moved to the new owner's counter.
    if (impl_) impl_->ticks = &ticks_;
}

Player& Player::operator=(Player&& other) noexcept {
    movie_ = std::move(other.movie_);
    impl_ = std::move(other.impl_);
    loop_ = other.loop_;
    ticks_ = other.ticks_;
    // Repointed for the same reason as in the move constructor.
    if (impl_) impl_->ticks = &ticks_;
    return *this;
}

int Player::FrameCount() const {
    return movie_->root.FrameCount();
}
double Player::FrameRate() const {
    return movie_->FrameRate();
}
Rect Player::StageRect() const {
    return movie_->frameSize;
}
Rgba Player::BackgroundColor() const {
    return movie_->backgroundColor;
}
int Player::CurrentFrame() const {
    return impl_->root.currentFrame;
}
bool Player::IsPlaying() const {
    return impl_->root.playing;
}
void Player::Play() {
    impl_->root.playing = true;
}
void Player::Stop() {
    impl_->root.playing = false;
}

void Player::Tick() {
    // The tick counts up first, so createdAtTick checks and TimeMs see the new tick.
    ++ticks_;
    impl_->soundFrames.clear();
    impl_->scriptSounds.ClearEvents();
    // Clips kept for unload handlers last tick leave before anything advances.
    impl_->DropUnloaded();
    impl_->Advance(loop_);
    impl_->RunQueue();
    impl_->EndTick();
}

void Player::GotoFrame(int frame) {
    // A jump to the current frame is no step: what the last one entered stays listed.
    if (std::clamp(frame, 0, FrameCount() - 1) != impl_->root.currentFrame) {
        impl_->soundFrames.clear();
        impl_->scriptSounds.ClearEvents();
    }
    // No EndTick here: removed states, timers and loads wait for the next Tick.
    impl_->Jump(impl_->root, frame);
    impl_->RunQueue();
}

std::vector<std::string> Player::TakeTrace() {
    return std::exchange(impl_->traces, {});
}

void Player::SetRandomSeed(std::uint32_t seed) {
    impl_->seed = seed;
    // The stored seed is read when vm is made; afterwards vm is reseeded directly.
    if (impl_->vm) impl_->vm->Reseed(seed);
}

int Player::Quality() const {
    return impl_->vm ? impl_->vm->settings.quality : impl_->quality;
}

void Player::SetQuality(int quality) {
    // Clamped to 0..3 and stored in both places, so the reading is the same with or without
    // scripts.
    quality = std::clamp(quality, 0, 3);
    impl_->quality = quality;
    if (impl_->vm) impl_->vm->settings.quality = quality;
}

std::size_t Player::ScriptObjects() const {
    return impl_->vm ? impl_->vm->ObjectCount() : 0;
}

int Player::FindLabel(std::string_view label) const {
    return movie_->root.FindLabel(label);
}
const std::vector<SoundFrameEntry>& Player::SoundFrames() const {
    return impl_->soundFrames;
}
const std::vector<ScriptSoundEvent>& Player::ScriptSoundEvents() const {
    return impl_->scriptSounds.Events();
}
std::uint64_t Player::SoundTransformRevision() const {
    return impl_->scriptSounds.Revision();
}
SoundGains Player::SoundGainsOf(std::uint64_t owner) const {
    const ScriptSounds& sounds = impl_->scriptSounds;
    SoundGains gains;
    // A clip's sounds are heard through every clip that holds it, then through the movie's.
    for (int depth = 0; owner != 0 && depth <= kMaxNesting; ++depth) {
        if (const avm1::SoundTransform* t = sounds.Find(owner)) gains = Through(GainsOf(*t), gains);
        const TimelineState* tl = impl_->Find(owner);
        owner = tl ? tl->parentSerial : 0;
    }
    // Owner 0 holds the movie-wide transform, applied last, around all the others.
    if (const avm1::SoundTransform* t = sounds.Find(0)) gains = Through(GainsOf(*t), gains);
    return gains;
}
const DisplayList& Player::GetDisplayList() const {
    return impl_->root.displayList;
}
const TimelineState& Player::RootState() const {
    return impl_->root;
}

}  // namespace fw::swf
