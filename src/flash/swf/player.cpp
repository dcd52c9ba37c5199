// Timeline playback: display lists, the tick, jumps with rebuild, and the frame-action subset.
#include "flash/swf/player.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

namespace fw::swf {

const DisplayList& DisplayObject::Children() const {
    static const DisplayList empty;
    return state ? state->displayList : empty;
}

namespace {

// Frame actions that may run in one tick; jump loops between frames end there.
constexpr std::size_t kMaxActionsPerTick = 10000;
constexpr std::size_t kMaxStack = 1024;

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

int FrameCountOf(const TimelineState& tl) {
    return tl.timeline ? tl.timeline->FrameCount() : 1;
}

const Frame* FrameOf(const TimelineState& tl, int frame) {
    if (!tl.timeline || frame < 0 || frame >= static_cast<int>(tl.timeline->frames.size()))
        return nullptr;
    return &tl.timeline->frames[static_cast<std::size_t>(frame)];
}

}  // namespace

struct Player::Impl {
    const Movie& movie;
    const std::uint64_t& ticks;
    TimelineState root;
    std::unordered_map<std::uint64_t, TimelineState*> live;  // by serial
    std::uint64_t nextSerial = 1;
    std::size_t instances = 0;

    struct Queued {
        std::uint64_t target;
        const ActionList* actions;
    };
    std::deque<Queued> queue;
    std::vector<SoundFrameEntry> soundFrames;

    Impl(const Movie& m, const std::uint64_t& t) : movie(m), ticks(t) {
        root.timeline = &movie.root;
        RegisterState(root, 0, 0);
    }

    void RegisterState(TimelineState& tl, std::uint64_t parent, int nesting) {
        tl.serial = nextSerial++;
        tl.parentSerial = parent;
        tl.nesting = nesting;
        tl.createdAtTick = ticks;
        live[tl.serial] = &tl;
    }

    TimelineState* Find(std::uint64_t serial) {
        auto it = live.find(serial);
        return it == live.end() ? nullptr : it->second;
    }

    // Forgets an instance and everything below it before it is destroyed.
    void Release(DisplayObject& obj) {
        --instances;
        if (!obj.state) return;
        for (auto& [depth, child] : obj.state->displayList) Release(child);
        live.erase(obj.state->serial);
        obj.state.reset();
    }

    void Erase(TimelineState& tl, DisplayList::iterator it) {
        Release(it->second);
        tl.displayList.erase(it);
    }

    // Gives a fresh instance of a sprite or button its own state and first frame.
    void Instantiate(TimelineState& parent, DisplayObject& obj) {
        if (!obj.character || parent.nesting + 1 > kMaxNesting) return;
        if (const auto* sprite = std::get_if<Sprite>(obj.character)) {
            obj.state = std::make_unique<TimelineState>();
            obj.state->timeline = &sprite->timeline;
            RegisterState(*obj.state, parent.serial, parent.nesting + 1);
            EnterFrame(*obj.state, 0, true);
        } else if (const auto* button = std::get_if<Button>(obj.character)) {
            obj.state = std::make_unique<TimelineState>();
            RegisterState(*obj.state, parent.serial, parent.nesting + 1);
            for (const ButtonRecord& rec : button->records) {
                if (!rec.up || obj.state->displayList.count(rec.depth) ||
                    instances >= kMaxInstances)
                    continue;
                DisplayObject& child = obj.state->displayList[rec.depth];
                ++instances;
                child.depth = rec.depth;
                child.characterId = rec.characterId;
                child.character = movie.FindCharacter(rec.characterId);
                child.matrix = rec.matrix;
                child.colorTransform = rec.colorTransform;
                child.blendMode = rec.blendMode;
                Instantiate(*obj.state, child);
            }
        }
    }

    static void ApplyFields(DisplayObject& obj, const PlaceObject& p, bool creating) {
        if (p.matrix) obj.matrix = *p.matrix;
        if (p.colorTransform) obj.colorTransform = *p.colorTransform;
        if (p.ratio) obj.ratio = *p.ratio;
        if (p.blendMode) obj.blendMode = *p.blendMode;
        if (p.visible) obj.visible = *p.visible;
        if (creating) {
            if (p.name) obj.name = *p.name;
            if (p.clipDepth) obj.clipDepth = *p.clipDepth;
        }
    }

    // Applies one PlaceObject to a list. With live == false the list is a plan of a rebuild:
    // nothing is instantiated and nothing is counted.
    void Place(TimelineState& tl, DisplayList& list, const PlaceObject& p, bool isLive) {
        auto it = list.find(p.depth);
        if (!p.characterId) {
            if (p.move && it != list.end()) ApplyFields(it->second, p, false);
            return;
        }
        if (p.move && it != list.end()) {  // replace the character, keep the rest
            DisplayObject& obj = it->second;
            if (obj.characterId != *p.characterId) {
                if (isLive && obj.state) {
                    for (auto& [depth, child] : obj.state->displayList) Release(child);
                    live.erase(obj.state->serial);
                    obj.state.reset();
                }
                obj.characterId = *p.characterId;
                obj.character = movie.FindCharacter(*p.characterId);
                ApplyFields(obj, p, false);
                if (isLive) Instantiate(tl, obj);
            } else {
                ApplyFields(obj, p, false);
            }
            return;
        }
        if (it != list.end()) {
            if (isLive)
                Erase(tl, it);
            else
                list.erase(it);
        }
        if (isLive && instances >= kMaxInstances) return;
        DisplayObject& obj = list[p.depth];
        obj.depth = p.depth;
        obj.characterId = *p.characterId;
        obj.character = movie.FindCharacter(*p.characterId);
        ApplyFields(obj, p, true);
        if (isLive) {
            ++instances;
            Instantiate(tl, obj);
        }
    }

    void ApplyDisplayTags(TimelineState& tl, DisplayList& list, const Frame& frame, bool isLive) {
        for (const DisplayTag& t : frame.displayTags) {
            if (const auto* p = std::get_if<PlaceObject>(&t)) {
                Place(tl, list, *p, isLive);
            } else {
                const auto depth = std::get<RemoveObject>(t).depth;
                auto it = list.find(depth);
                if (it == list.end()) continue;
                if (isLive)
                    Erase(tl, it);
                else
                    list.erase(it);
            }
        }
    }

    void NoteSound(const TimelineState& tl, int frame) {
        constexpr std::size_t kMaxSoundFramesPerTick = 4096;
        const Frame* f = FrameOf(tl, frame);
        if (f && (!f->startSounds.empty() || f->streamBlock) &&
            soundFrames.size() < kMaxSoundFramesPerTick)
            soundFrames.push_back({tl.serial, tl.timeline, frame});
    }

    // A frame entered by playback or as a jump's target: its actions queue, its sounds start.
    void QueueActions(TimelineState& tl, int frame) {
        NoteSound(tl, frame);
        if (movie.actionScript3) return;
        if (const Frame* f = FrameOf(tl, frame))
            for (const ActionList& list : f->actions) queue.push_back({tl.serial, &list});
    }

    void EnterFrame(TimelineState& tl, int frame, bool withActions) {
        tl.currentFrame = frame;
        if (const Frame* f = FrameOf(tl, frame)) ApplyDisplayTags(tl, tl.displayList, *f, true);
        if (withActions) QueueActions(tl, frame);
    }

    // Jump within one timeline; runActions == false shows the frame without queueing its actions.
    void Jump(TimelineState& tl, int target, bool runActions = true) {
        const int count = FrameCountOf(tl);
        target = std::clamp(target, 0, count - 1);
        if (target == tl.currentFrame) return;
        if (target > tl.currentFrame) {
            for (int f = tl.currentFrame + 1; f <= target; ++f) EnterFrame(tl, f, false);
        } else {
            Rebuild(tl, target);
        }
        if (runActions) QueueActions(tl, target);
    }

    // Backward jump: the list frames 0..target describe, reconciled with the current one so that
    // instances of the same character at the same depth survive with their own state.
    void Rebuild(TimelineState& tl, int target) {
        DisplayList plan;
        for (int f = 0; f <= target; ++f)
            if (const Frame* frame = FrameOf(tl, f)) ApplyDisplayTags(tl, plan, *frame, false);
        for (auto it = tl.displayList.begin(); it != tl.displayList.end();) {
            auto planned = plan.find(it->first);
            if (planned != plan.end() && planned->second.characterId == it->second.characterId) {
                DisplayObject& obj = it->second;
                obj.matrix = planned->second.matrix;
                obj.colorTransform = planned->second.colorTransform;
                obj.ratio = planned->second.ratio;
                obj.blendMode = planned->second.blendMode;
                obj.visible = planned->second.visible;
                plan.erase(planned);
                ++it;
            } else {
                auto next = std::next(it);
                Erase(tl, it);
                it = next;
            }
        }
        for (auto& [depth, planned] : plan) {
            if (instances >= kMaxInstances) break;
            DisplayObject& obj = tl.displayList[depth];
            obj = std::move(planned);
            ++instances;
            Instantiate(tl, obj);
        }
        tl.currentFrame = target;
    }

    // One tick of one timeline, then of its children that existed before this tick.
    void Advance(TimelineState& tl, bool isRoot, bool loop) {
        if (tl.createdAtTick == ticks && !isRoot) return;
        if (tl.playing && tl.timeline) {
            const int count = FrameCountOf(tl);
            if (tl.currentFrame + 1 < count) {
                EnterFrame(tl, tl.currentFrame + 1, true);
            } else if (isRoot && !loop) {
                tl.playing = false;
            } else if (count > 1) {
                Rebuild(tl, 0);
                QueueActions(tl, 0);
            }
        }
        for (auto& [depth, child] : tl.displayList)
            if (child.state) Advance(*child.state, false, true);
    }

    // ---- frame actions ----

    TimelineState* ResolveTarget(TimelineState& from, std::string_view path) {
        TimelineState* at = &from;
        if (path.empty()) return at;
        if (path.front() == '/') {
            at = &root;
            path.remove_prefix(1);
        }
        const char sep = path.find('/') != std::string_view::npos ? '/' : '.';
        while (!path.empty() && at) {
            std::string_view part = path;
            if (path == "..") {
                part = "..";
                path = {};
            } else {
                const auto cut = path.find(sep);
                part = path.substr(0, cut);
                path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
            }
            if (part.empty() || part == ".") continue;
            if (part == ".." || EqualsIgnoringAsciiCase(part, "_parent")) {
                at = Find(at->parentSerial);
            } else if (EqualsIgnoringAsciiCase(part, "_root") ||
                       EqualsIgnoringAsciiCase(part, "_level0")) {
                at = &root;
            } else {
                TimelineState* next = nullptr;
                for (auto& [depth, child] : at->displayList)
                    if (child.state && child.state->timeline &&
                        EqualsIgnoringAsciiCase(child.name, part)) {
                        next = child.state.get();
                        break;
                    }
                at = next;
            }
        }
        return at;
    }

    static bool ToFrameNumber(const PushValue& v, double& number) {
        if (const auto* d = std::get_if<double>(&v)) {
            number = *d;
            return true;
        }
        if (const auto* s = std::get_if<std::string>(&v)) {
            if (s->empty() ||
                !std::all_of(s->begin(), s->end(), [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            number = s->size() > 9 ? 1e9 : std::stod(*s);
            return true;
        }
        return false;
    }

    // Runs one action block; returns the number of actions executed.
    std::size_t Run(std::uint64_t owner, const ActionList& actions, std::size_t budget) {
        std::vector<PushValue> stack;
        static const std::vector<std::string> noPool;
        const std::vector<std::string>* pool = &noPool;  // points into the action list, no copies
        std::uint64_t target = owner;                    // 0 while a SetTarget names nothing
        auto pop = [&stack]() -> PushValue {
            if (stack.empty()) return PushUndefined{};
            PushValue v = std::move(stack.back());
            stack.pop_back();
            return v;
        };
        auto setTarget = [&](std::string_view path) {
            TimelineState* from = Find(owner);
            TimelineState* t = path.empty() ? from : (from ? ResolveTarget(*from, path) : nullptr);
            target = t ? t->serial : 0;
        };
        std::size_t done = 0;
        for (const Action& a : actions) {
            if (done++ >= budget) break;
            TimelineState* tl = target ? Find(target) : nullptr;
            switch (a.op) {
            case ActionOp::Play:
                if (tl) tl->playing = true;
                break;
            case ActionOp::Stop:
                if (tl) tl->playing = false;
                break;
            case ActionOp::NextFrame:
                if (tl && tl->currentFrame + 1 < FrameCountOf(*tl)) {
                    Jump(*tl, tl->currentFrame + 1);
                    tl->playing = false;
                }
                break;
            case ActionOp::PreviousFrame:
                if (tl && tl->currentFrame > 0) {
                    Jump(*tl, tl->currentFrame - 1);
                    tl->playing = false;
                }
                break;
            case ActionOp::GotoFrame:
                if (tl) {
                    Jump(*tl, a.frame, a.frame < FrameCountOf(*tl));
                    tl->playing = false;
                }
                break;
            case ActionOp::GotoLabel:
                if (tl && tl->timeline) {
                    const int frame = tl->timeline->FindLabel(a.text);
                    if (frame >= 0) {
                        Jump(*tl, frame);
                        tl->playing = false;
                    }
                }
                break;
            case ActionOp::GotoFrame2: {
                const PushValue v = pop();
                if (!tl) break;
                double n = 0;
                int frame = -1;
                bool beyond = false;
                if (ToFrameNumber(v, n)) {
                    if (!(n >= 1) || n != std::floor(n)) break;
                    const double index = n - 1 + a.sceneBias;
                    beyond = index >= FrameCountOf(*tl);
                    frame = beyond ? FrameCountOf(*tl) - 1 : static_cast<int>(index);
                } else if (const auto* label = std::get_if<std::string>(&v);
                           label && tl->timeline) {
                    frame = tl->timeline->FindLabel(*label);
                }
                if (frame < 0) break;
                Jump(*tl, frame, !beyond);
                tl->playing = a.play;
                break;
            }
            case ActionOp::Push:
                for (const PushValue& v : a.values) {
                    if (stack.size() >= kMaxStack) return done;
                    const auto* c = std::get_if<PushConstant>(&v);
                    if (c && c->index < pool->size())
                        stack.emplace_back(std::in_place_type<std::string>, (*pool)[c->index]);
                    else if (c || std::holds_alternative<PushRegister>(v))
                        stack.emplace_back(std::in_place_type<PushUndefined>);
                    else
                        stack.push_back(v);
                }
                break;
            case ActionOp::ConstantPool:
                pool = &a.pool;
                break;
            case ActionOp::Pop:
            case ActionOp::WaitForFrame2:
                pop();
                break;
            case ActionOp::SetTarget:
                setTarget(a.text);
                break;
            case ActionOp::SetTarget2: {
                const PushValue v = pop();
                const auto* s = std::get_if<std::string>(&v);
                setTarget(s ? std::string_view(*s) : std::string_view{});
                break;
            }
            case ActionOp::WaitForFrame:
            case ActionOp::GetUrl:
            case ActionOp::Ignored:
                break;
            case ActionOp::Unsupported:
                return done;  // beyond the timeline subset: the rest of the block is skipped
            }
        }
        return done;
    }

    void RunQueue() {
        std::size_t budget = kMaxActionsPerTick;
        while (!queue.empty()) {
            const Queued q = queue.front();
            queue.pop_front();
            if (budget == 0) continue;  // drain: a jump loop between frames ends here
            if (!Find(q.target)) continue;
            budget -= std::min(budget, Run(q.target, *q.actions, budget));
        }
    }
};

Player::Player(std::shared_ptr<const Movie> movie) : movie_(std::move(movie)) {
    impl_ = std::make_unique<Impl>(*movie_, ticks_);
    impl_->EnterFrame(impl_->root, 0, true);
    impl_->RunQueue();
}

Player::~Player() = default;
Player::Player(Player&&) noexcept = default;
Player& Player::operator=(Player&&) noexcept = default;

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
    ++ticks_;
    impl_->soundFrames.clear();
    impl_->Advance(impl_->root, true, loop_);
    impl_->RunQueue();
}

void Player::GotoFrame(int frame) {
    // A jump to the current frame is no step: what the last one entered stays listed.
    if (std::clamp(frame, 0, FrameCount() - 1) != impl_->root.currentFrame)
        impl_->soundFrames.clear();
    impl_->Jump(impl_->root, frame);
    impl_->RunQueue();
}

int Player::FindLabel(std::string_view label) const {
    return movie_->root.FindLabel(label);
}
const std::vector<SoundFrameEntry>& Player::SoundFrames() const {
    return impl_->soundFrames;
}
const DisplayList& Player::GetDisplayList() const {
    return impl_->root.displayList;
}
const TimelineState& Player::RootState() const {
    return impl_->root;
}

}  // namespace fw::swf
