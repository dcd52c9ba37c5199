// The machine's collector: scripts that make throwaway objects every frame run on in a bounded
// heap, objects held only by the player's own state (timers, listeners, registered classes,
// clips, closures, built-in state) survive collections, and unreachable cycles are freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flash/avm1/vm.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

enum : std::uint8_t {
    kCallFunction = 0x3D,
    kCallMethod = 0x52,
    kDefineFunction = 0x9B,
    kDefineLocal = 0x3C,
    kDelete2 = 0x3B,
    kGetMember = 0x4E,
    kGetVariable = 0x1C,
    kIf = 0x9D,
    kIncrement = 0x50,
    kInitObject = 0x43,
    kJump = 0x99,
    kLess2 = 0x48,
    kNewMethod = 0x53,
    kNewObject = 0x40,
    kNot = 0x12,
    kPop = 0x17,
    kReturn = 0x3E,
    kSetMember = 0x4F,
    kSetVariable = 0x1D,
    kStop = 0x07,
    kTrace = 0x26,
};

// Action records in stack order, with loops and function literals.
class Asm {
public:
    Asm& Str(const std::string& s) {
        Bytes p{0};
        p.insert(p.end(), s.begin(), s.end());
        p.push_back(0);
        return Record(0x96, p);
    }
    Asm& Num(double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        Bytes p{6};
        for (int i = 4; i < 8; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return Record(0x96, p);
    }
    // Strings pushed by one action.
    Asm& Strs(const std::vector<std::string>& strings) {
        Bytes p;
        for (const std::string& s : strings) {
            p.push_back(0);
            p.insert(p.end(), s.begin(), s.end());
            p.push_back(0);
        }
        return Record(0x96, p);
    }
    Asm& Op(std::uint8_t code) {
        bytes_.push_back(code);
        return *this;
    }
    Asm& Get(const std::string& name) { return Str(name).Op(kGetVariable); }
    // obj.name, with obj on the stack
    Asm& Member(const std::string& name) { return Str(name).Op(kGetMember); }
    // {name: "tag"}: a marker object
    Asm& Tagged(const std::string& tag) { return Str("tag").Str(tag).Num(1).Op(kInitObject); }
    // Calls with the arguments already pushed, last first.
    Asm& Call(const std::string& fn, int args) { return Num(args).Str(fn).Op(kCallFunction); }
    // obj.method(args): push the arguments, last first, then call this with obj on top.
    Asm& Method(const std::string& method) { return Str(method).Op(kCallMethod); }
    // function (params) { body }, left on the stack
    Asm& Function(const std::vector<std::string>& params, const Asm& body) {
        Bytes p{0, static_cast<std::uint8_t>(params.size()), 0};
        for (const std::string& s : params) {
            p.insert(p.end(), s.begin(), s.end());
            p.push_back(0);
        }
        p.push_back(static_cast<std::uint8_t>(body.bytes_.size() & 0xFF));
        p.push_back(static_cast<std::uint8_t>(body.bytes_.size() >> 8));
        Record(kDefineFunction, p);
        bytes_.insert(bytes_.end(), body.bytes_.begin(), body.bytes_.end());
        return *this;
    }
    // for (i = 0; i < count; i++) body
    Asm& Loop(int count, const std::function<void(Asm&)>& body) {
        Str("i").Num(0).Op(kSetVariable);
        const std::size_t top = bytes_.size();
        Get("i").Num(count).Op(kLess2).Op(kNot);
        Record(kIf, {0, 0});
        const std::size_t exit = bytes_.size();
        body(*this);
        Str("i").Get("i").Op(kIncrement).Op(kSetVariable);
        Record(kJump, {0, 0});
        Aim(bytes_.size(), top);
        Aim(exit, bytes_.size());
        return *this;
    }
    Bytes Block() const {
        Bytes b = bytes_;
        b.push_back(0);
        return b;
    }

private:
    Asm& Record(std::uint8_t code, const Bytes& payload) {
        bytes_.push_back(code);
        bytes_.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    // The branch ending at `after` goes to `target`.
    void Aim(std::size_t after, std::size_t target) {
        const int offset = static_cast<int>(target) - static_cast<int>(after);
        bytes_[after - 2] = static_cast<std::uint8_t>(offset & 0xFF);
        bytes_[after - 1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
    }
    Bytes bytes_;
};

// An SWF 8 movie of one action block per frame, after `library` (sprites, exports).
std::unique_ptr<Player> Start(const std::vector<Asm>& frames,
                              const std::function<void(SwfWriter&)>& library = {}) {
    SwfWriter w(8);
    if (library) library(w);
    for (const Asm& a : frames) {
        w.RawTag(12, a.Block(), true);
        w.ShowFrame();
    }
    return std::make_unique<Player>(std::make_shared<const Movie>(ReadMovie(w.FileBytes())));
}

std::string Lines(Player& p) {
    std::string out;
    for (const std::string& line : p.TakeTrace()) out += line + "\n";
    return out;
}

// The machine collects at the end of every tick while this lives.
class CollectEveryTick {
public:
    CollectEveryTick() {
        if (const char* old = std::getenv("FRAMEWELD_AVM1_GC")) old_ = old;
        setenv("FRAMEWELD_AVM1_GC", "every-tick", 1);
    }
    ~CollectEveryTick() {
        if (old_)
            setenv("FRAMEWELD_AVM1_GC", old_->c_str(), 1);
        else
            unsetenv("FRAMEWELD_AVM1_GC");
    }
    CollectEveryTick(const CollectEveryTick&) = delete;
    CollectEveryTick& operator=(const CollectEveryTick&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace

TEST(Avm1Collector, FrameScriptsMakingGarbageRunPastTheOldObjectLimit) {
    // function make() { return {a: {a: ... {a: {}}}}; }   (30 deep)
    // onEnterFrame = function () { for (i = 0; i < 100; i++) t = make(); trace(++ticks); }
    // Each call makes an activation, its arguments and 31 objects: 200 ticks make 660 000
    // objects, past the 500 000 the heap holds at once.
    constexpr int kDepth = 30;
    Asm make;
    make.Strs(std::vector<std::string>(kDepth, "a")).Num(0).Op(kInitObject);
    for (int i = 0; i < kDepth; ++i) make.Num(1).Op(kInitObject);
    make.Op(kReturn);
    Asm frame;
    frame.Str("make").Function({}, make).Op(kSetVariable);
    frame.Str("ticks").Num(0).Op(kSetVariable);
    Asm onEnterFrame;
    onEnterFrame.Loop(100, [](Asm& b) { b.Str("t").Call("make", 0).Op(kSetVariable); });
    onEnterFrame.Str("ticks").Get("ticks").Op(kIncrement).Op(kSetVariable).Get("ticks");
    onEnterFrame.Op(kTrace);
    frame.Str("onEnterFrame").Function({}, onEnterFrame).Op(kSetVariable).Op(kStop);
    const auto player = Start({frame});
    std::size_t most = 0;
    std::string last;
    for (int tick = 0; tick < 200; ++tick) {
        player->Tick();
        most = std::max(most, player->ScriptObjects());
        for (const std::string& line : player->TakeTrace()) last = line;
    }
    EXPECT_EQ(last, "200");
    EXPECT_LT(most, 2 * fw::avm1::kMinCollectObjects);
}

TEST(Avm1Collector, ObjectsHeldOnlyByThePlayerSurviveCollections) {
    const CollectEveryTick stress;
    Asm setup;
    // id = setInterval(function (o) { trace(o.tag); clearInterval(id); }, 1, {tag: "timer"})
    Asm onTimer;
    onTimer.Get("o").Member("tag").Op(kTrace);
    onTimer.Get("id").Call("clearInterval", 1).Op(kPop);
    setup.Str("id").Tagged("timer").Num(1).Function({"o"}, onTimer).Call("setInterval", 3);
    setup.Op(kSetVariable);
    // l = {tag: "listener"}; l.onPing = function () { trace(this.tag); }; Key.addListener(l)
    Asm onPing;
    onPing.Get("this").Member("tag").Op(kTrace);
    setup.Str("l").Tagged("listener").Op(kSetVariable);
    setup.Get("l").Str("onPing").Function({}, onPing).Op(kSetMember);
    setup.Get("l").Num(1).Get("Key").Method("addListener").Op(kPop);
    // C = function () {}; C.prototype.tag = "class"; Object.registerClass("sym", C)
    setup.Str("C").Function({}, Asm()).Op(kSetVariable);
    setup.Get("C").Member("prototype").Str("tag").Str("class").Op(kSetMember);
    setup.Get("C").Str("sym").Num(2).Get("Object").Method("registerClass").Op(kPop);
    // createEmptyMovieClip("c", 1).v = {tag: "child clip"}
    setup.Num(1).Str("c").Num(2).Get("_root").Method("createEmptyMovieClip");
    setup.Str("v").Tagged("child clip").Op(kSetMember);
    // f = (function () { var o = {tag: "closure"}; return function () { return o.tag; }; })()
    Asm inner;
    inner.Get("o").Member("tag").Op(kReturn);
    Asm outer;
    outer.Str("o").Tagged("closure").Op(kDefineLocal).Function({}, inner).Op(kReturn);
    setup.Str("f").Num(0).Function({}, outer).Str("").Op(kCallMethod).Op(kSetVariable);
    // b = new flash.display.BitmapData(2, 2); b.tag = "bitmap in a filter";
    // flt = new flash.filters.DisplacementMapFilter(b, new flash.geom.Point(0, 0), 1, 1, 1, 1)
    setup.Str("b").Num(2).Num(2).Num(2).Get("flash").Member("display").Str("BitmapData");
    setup.Op(kNewMethod).Op(kSetVariable);
    setup.Get("b").Str("tag").Str("bitmap in a filter").Op(kSetMember);
    setup.Str("flt").Num(1).Num(1).Num(1).Num(1).Num(0).Num(0).Num(2).Get("flash");
    setup.Member("geom").Str("Point").Op(kNewMethod).Get("b").Num(6).Get("flash");
    setup.Member("filters").Str("DisplacementMapFilter").Op(kNewMethod).Op(kSetVariable);
    // Only the player's state holds them now.
    for (const char* name : {"l", "C", "b"}) setup.Str(name).Op(kDelete2).Op(kPop);

    Asm check;
    // Fresh objects first, so that freed memory would be in use again.
    check.Loop(2000, [](Asm& b) { b.Str("t").Tagged("junk").Op(kSetVariable); });
    check.Str("onPing").Num(1).Get("Key").Method("broadcastMessage").Op(kPop);
    check.Num(2).Str("m").Str("sym").Num(3).Get("_root").Method("attachMovie").Member("tag");
    check.Op(kTrace);
    check.Get("c").Member("v").Member("tag").Op(kTrace);
    check.Num(0).Str("f").Op(kCallFunction).Op(kTrace);
    check.Get("flt").Member("mapBitmap").Member("tag").Op(kTrace);
    check.Op(kStop);

    const auto player = Start({setup, check}, [](SwfWriter& w) {
        w.DefineSprite(1, TimelineWriter());
        w.RawTag(56, {1, 0, 1, 0, 's', 'y', 'm', 0});  // ExportAssets: sprite 1 as "sym"
    });
    EXPECT_EQ(Lines(*player), "");
    player->Tick();
    EXPECT_EQ(Lines(*player), "listener\nclass\nchild clip\nclosure\nbitmap in a filter\ntimer\n");
}

TEST(Avm1Collector, UnreachableCyclesAreFreed) {
    const CollectEveryTick stress;
    // first = ring = {}; for (i = 0; i < 20000; i++) ring = {next: ring}; first.next = ring:
    // a cycle of 20 001 objects, which the next frame drops.
    Asm build;
    build.Str("first").Num(0).Op(kInitObject).Op(kSetVariable).Str("ring").Get("first");
    build.Op(kSetVariable);
    build.Loop(20000, [](Asm& b) {
        b.Str("ring").Str("next").Get("ring").Num(1).Op(kInitObject).Op(kSetVariable);
    });
    build.Get("first").Str("next").Get("ring").Op(kSetMember);
    Asm drop;
    for (const char* name : {"first", "ring"}) drop.Str(name).Op(kDelete2).Op(kPop);
    drop.Op(kStop);
    const auto player = Start({build, drop});
    const std::size_t withRing = player->ScriptObjects();
    player->Tick();
    EXPECT_LE(player->ScriptObjects() + 20000, withRing);
}
