// Timeline playback: display-list changes per frame, sprites with their own playheads, frame
// actions and the rebuild after backward jumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

// Shapes 1..4 are plain rectangles used as placeable characters.
SwfWriter MovieWithShapes() {
    SwfWriter w;
    for (std::uint16_t id = 1; id <= 4; ++id)
        w.DefineShape(RectangleShape(id, {0, 100, 0, 100}, SolidFill({})));
    return w;
}

// Serialises the writer's tags to file bytes and parses them with the real reader, so every player
// test also goes through reading; the player receives the movie through a shared pointer to const.
Player Load(const SwfWriter& w) {
    return Player(std::make_shared<const Movie>(ReadMovie(w.FileBytes())));
}

// "depth:character@x" per object, sprites followed by their frame and children in brackets.
std::string Describe(const DisplayList& list) {
    // Builds the strings the tests compare against; for example, shape 1 at depth 1 moved to x =
    // 100 followed by shape 2 at depth 2 prints as "1:1@100 2:2". Objects appear in the list's
    // iteration order, which the expected strings show to be ascending depth.
    std::ostringstream out;
    bool first = true;
    for (const auto& [depth, obj] : list) {
        // The flag puts one space between entries and none before the first.
        if (!first) out << ' ';
        first = false;
        out << depth << ':' << obj.characterId;
        // Only a non-zero horizontal translation is printed, so vertical moves, scales and colour
        // changes leave the string unchanged.
        if (obj.matrix.translateX != 0) out << '@' << obj.matrix.translateX;
        // A state with a timeline marks a sprite and adds its playhead; a button has a state but
        // no timeline, so it prints children without a frame, as in "1:20[1:1]".
        if (obj.state && obj.state->timeline) out << '#' << obj.state->currentFrame;
        // Any object with a state gets brackets even when it has no children, which is how an
        // empty sprite prints as "1:10#1[]".
        if (obj.state) out << '[' << Describe(obj.Children()) << ']';
    }
    return out.str();
}

std::string Describe(const Player& p) {
    return Describe(p.GetDisplayList());
}

// A modify record: move set together with a character id asks to swap the character at an existing
// depth, and the matrix and other fields stay unset so the object keeps its previous values.
PlaceObject ReplaceCharacter(std::uint16_t depth, std::uint16_t id) {
    PlaceObject p;
    p.depth = depth;
    p.move = true;
    p.characterId = id;
    return p;
}

}  // namespace

TEST(SwfPlayer, PlaceMoveReplaceAndRemove) {
    SwfWriter w = MovieWithShapes();
    // Frame 0 holds shape 1 at depth 1 untranslated and shape 2 at depth 2 moved 5 along x; the
    // trailing numbers name the frame each line builds.
    w.PlaceNew(1, 1).PlaceNew(2, 2, Translation(5, 0)).ShowFrame();  // 0
    w.Move(1, Translation(100, 0)).ShowFrame();                      // 1: modify keeps character
    w.Place(ReplaceCharacter(1, 3)).ShowFrame();                     // 2: replace keeps matrix
    // Clears depth 1 by depth alone and depth 2 with the older removal form that also names
    // character 2, then puts shape 4 at depth 3, leaving "3:4".
    w.Remove(1).RemoveObject1(2, 2).PlaceNew(3, 4).ShowFrame();      // 3
    // A new placement at depth 3, already held by shape 4, replaces it with shape 1; the move at
    // depth 9 and the removal at depth 7 find nothing and leave the list as it is.
    w.PlaceNew(3, 1)
        .Move(9, Translation(1, 0))
        .Remove(7)
        .ShowFrame();  // 4: occupied depth, empty depths
    // This version-1 placement creates shape 2 at depth 2 translated 30, beside the surviving
    // shape 1 at depth 3.
    PlaceObject po1;
    po1.version = 1;
    po1.depth = 2;
    po1.characterId = 2;
    po1.matrix = Translation(30, 0);
    w.Place(po1).ShowFrame();  // 5
    Player p = Load(w);
    const char* expected[] = {"1:1 2:2@5", "1:1@100 2:2@5", "1:3@100 2:2@5",
                              "3:4",       "3:1",           "2:2@30 3:1"};
    // Each pass checks first and ticks afterwards, so the sixth tick runs past the last frame, and
    // the checks after the loop see the wrap to frame 0 with the first frame's list rebuilt.
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(p.CurrentFrame(), f);
        EXPECT_EQ(Describe(p), expected[f]) << "frame " << f;
        p.Tick();
    }
    EXPECT_EQ(p.CurrentFrame(), 0) << "the main timeline loops";
    EXPECT_EQ(Describe(p), "1:1 2:2@5");
}

// Only a static character changes in place, and only for one of its own kind; a sprite keeps
// its timeline and a shape does not turn into a sprite, while the other fields still apply.
TEST(SwfPlayer, ReplacingACharacterNeedsTwoStaticCharactersOfOneKind) {
    // Sprite 10 has one frame holding shape 1, so its playhead stays at 0 on every tick.
    TimelineWriter s;
    s.PlaceNew(1, 1).ShowFrame();
    SwfWriter w = MovieWithShapes();
    w.DefineSprite(10, s);
    w.PlaceNew(1, 10).PlaceNew(2, 1).ShowFrame();
    PlaceObject spriteToShape = ReplaceCharacter(1, 2);
    spriteToShape.matrix = Translation(40, 0);
    PlaceObject shapeToSprite = ReplaceCharacter(2, 10);
    shapeToSprite.matrix = Translation(60, 0);
    // The sprite at depth 1 keeps character 10 and the shape at depth 2 keeps character 1, yet
    // both take the matrices carried by those same records.
    w.Place(spriteToShape).Place(shapeToSprite).ShowFrame();
    // Shape 1 to shape 3 is a change between two static shapes, so this replacement takes effect.
    w.Place(ReplaceCharacter(2, 3)).ShowFrame();
    Player p = Load(w);
    p.Tick();
    EXPECT_EQ(Describe(p), "1:10@40#0[1:1] 2:1@60");
    p.Tick();
    EXPECT_EQ(Describe(p), "1:10@40#0[1:1] 2:3@60");
}

TEST(SwfPlayer, PlacementFieldsReachTheDisplayList) {
    SwfWriter w = MovieWithShapes();
    PlaceObject p;
    p.version = 3;
    p.depth = 1;
    p.characterId = 1;
    p.clipDepth = 5;
    p.ratio = 1000;
    p.name = "mask";
    ColorTransform ct;
    ct.alphaMult = 128;
    p.colorTransform = ct;
    p.blendMode = 3;
    p.visible = false;
    w.Place(p).ShowFrame();
    PlaceObject modify;
    modify.depth = 1;
    modify.move = true;
    modify.ratio = 2000;
    modify.clipDepth = 9;  // ignored: clip depth and name are fixed at creation
    modify.name = "other";
    w.Place(modify).ShowFrame();
    Player player = Load(w);
    // at() throws when depth 1 is absent, so a missing placement fails the test with an exception.
    const DisplayObject& obj = player.GetDisplayList().at(1);
    EXPECT_EQ(obj.clipDepth, 5);
    // The test expects the clip depth set at creation to make the object report itself as a mask.
    EXPECT_TRUE(obj.IsMask());
    EXPECT_EQ(obj.ratio, 1000);
    EXPECT_EQ(obj.name, "mask");
    EXPECT_EQ(obj.colorTransform.alphaMult, 128);
    EXPECT_EQ(obj.blendMode, 3);
    EXPECT_FALSE(obj.visible);
    ASSERT_NE(obj.As<Shape>(), nullptr);
    // Entering frame 1 applies the modify record: ratio goes from 1000 to 2000, clip depth and
    // name stay, and the colour transform, absent from that record, is kept.
    player.Tick();
    const DisplayObject& after = player.GetDisplayList().at(1);
    EXPECT_EQ(after.ratio, 2000);
    EXPECT_EQ(after.clipDepth, 5);
    EXPECT_EQ(after.name, "mask");
    EXPECT_EQ(after.colorTransform.alphaMult, 128);
}

TEST(SwfPlayer, SpritesPlayAndLoopOnTheirOwn) {
    TimelineWriter s;
    s.PlaceNew(1, 1)
        .ShowFrame()
        .Move(1, Translation(10, 0))
        .ShowFrame()
        .Move(1, Translation(20, 0))
        .ShowFrame();
    SwfWriter w = MovieWithShapes();
    w.DefineSprite(10, s);
    // Frame 0's stop() runs while the player is built, so the main timeline is already stopped
    // before the first tick and its second frame is never reached.
    w.PlaceNew(1, 10).DoAction({act::Stop()}).ShowFrame().ShowFrame();
    Player p = Load(w);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(Describe(p), "1:10#0[1:1]");
    // The sprite has three frames, so its third tick wraps to 0 and its fourth reaches 1 again;
    // the x translations read 10, 20, none, 10.
    const char* expected[] = {"1:10#1[1:1@10]", "1:10#2[1:1@20]", "1:10#0[1:1]", "1:10#1[1:1@10]"};
    for (const char* e : expected) {
        p.Tick();
        EXPECT_EQ(Describe(p), e);
        EXPECT_EQ(p.CurrentFrame(), 0) << "a stopped main timeline does not stop its sprites";
    }
}

TEST(SwfPlayer, NewInstancesStartAtTheirFirstFrameAndWaitOneTick) {
    TimelineWriter s;
    s.PlaceNew(1, 1).ShowFrame().PlaceNew(2, 2).ShowFrame();
    SwfWriter w = MovieWithShapes();
    w.DefineSprite(10, s);
    // Frame 0 is empty and frame 1 places sprite 10, so the list starts empty and the sprite
    // appears on the first tick.
    w.ShowFrame().PlaceNew(1, 10).ShowFrame().ShowFrame();
    Player p = Load(w);
    EXPECT_EQ(Describe(p), "");
    p.Tick();
    EXPECT_EQ(Describe(p), "1:10#0[1:1]") << "created this tick: shows frame 1 without advancing";
    p.Tick();
    // On the second tick the sprite advances to its frame 1, which adds shape 2 at depth 2.
    EXPECT_EQ(Describe(p), "1:10#1[1:1 2:2]");
}

// A player moved elsewhere (into a member, a container) counts its own ticks: sprites placed after
// the move wait one tick and then play, and the player it came from may be gone.
TEST(SwfPlayer, AMovedPlayerKeepsItsOwnTickCount) {
    TimelineWriter s;
    s.PlaceNew(1, 1).ShowFrame().PlaceNew(2, 2).ShowFrame();
    SwfWriter w = MovieWithShapes();
    w.DefineSprite(10, s);
    w.ShowFrame().PlaceNew(1, 10).ShowFrame().ShowFrame();
    // The player is moved out of heap storage and that storage is freed before any tick, so the
    // ticks below run with the source player already destroyed.
    auto first = std::make_unique<Player>(Load(w));
    Player moved(std::move(*first));
    first.reset();
    moved.Tick();
    EXPECT_EQ(Describe(moved), "1:10#0[1:1]");
    moved.Tick();
    EXPECT_EQ(Describe(moved), "1:10#1[1:1 2:2]");
    // The count belongs to the moved player and is exactly the two ticks it ran.
    EXPECT_EQ(moved.Ticks(), 2u);

    Player assigned = Load(w);
    // Move assignment replaces a freshly loaded player. Rewind then returns to frame 0, where the
    // list is empty, so the next tick places the sprite again and it again waits one tick before
    // advancing.
    assigned = std::move(moved);
    assigned.Rewind();
    assigned.Tick();
    EXPECT_EQ(Describe(assigned), "1:10#0[1:1]");
    assigned.Tick();
    EXPECT_EQ(Describe(assigned), "1:10#1[1:1 2:2]");
}

TEST(SwfPlayer, LoopingBackKeepsSurvivingSpritesAndRebuildsTheRest) {
    // Depth 1: a sprite for the whole timeline. Depth 2: shape 1 in frame 0 replaced by shape 2 in
    // frame 1 (so the loop must restore shape 1). Depth 3: placed in frame 1 only.
    TimelineWriter s;
    // Five empty frames give the sprite a playhead that moves while its children stay empty.
    for (int f = 0; f < 5; ++f) s.ShowFrame();
    SwfWriter w = MovieWithShapes();
    w.DefineSprite(10, s);
    w.PlaceNew(1, 10).PlaceNew(2, 1, Translation(7, 0)).ShowFrame();
    // Frame 1 swaps depth 2 from shape 1 at x = 7 to shape 2, adds shape 3 at depth 3 and moves
    // the sprite to x = 50.
    w.Remove(2).PlaceNew(2, 2).PlaceNew(3, 3).Move(1, Translation(50, 0)).ShowFrame();
    Player p = Load(w);
    p.Tick();
    EXPECT_EQ(Describe(p), "1:10@50#1[] 2:2 3:3");
    // This tick loops to frame 0. The sprite, placed in frame 0 and never removed, survives with
    // its playhead advanced to 2, while its matrix returns to frame 0's placement. Depth 3 goes
    // away and depth 2 gets shape 1 at x = 7 again.
    p.Tick();
    EXPECT_EQ(p.CurrentFrame(), 0);
    EXPECT_EQ(Describe(p), "1:10#2[] 2:1@7")
        << "the sprite keeps its playhead, its matrix is rebuilt";
}

TEST(SwfPlayer, JumpsBackwardRebuildFromTheFirstFrame) {
    SwfWriter w = MovieWithShapes();
    w.PlaceNew(1, 1).ShowFrame();
    w.Move(1, Translation(10, 0)).PlaceNew(2, 2).ShowFrame();
    w.Remove(1).ShowFrame();
    w.PlaceNew(3, 3).ShowFrame();
    Player p = Load(w);
    // Jumping forward applies frames 1 to 3 in order; frame 2 removed depth 1, so only shape 2 and
    // frame 3's shape 3 remain.
    p.GotoFrame(3);
    EXPECT_EQ(Describe(p), "2:2 3:3");
    // A backward jump rebuilds the list from frame 0 through frame 1, which restores shape 1 at x
    // = 10 after frame 2 had removed it.
    p.GotoFrame(1);
    EXPECT_EQ(Describe(p), "1:1@10 2:2");
    p.GotoFrame(0);
    EXPECT_EQ(Describe(p), "1:1");
    // Four frames give indices 0 to 3; a target past the end lands on 3 and a negative one on 0.
    p.GotoFrame(99);
    EXPECT_EQ(p.CurrentFrame(), 3) << "clamped";
    p.GotoFrame(-5);
    EXPECT_EQ(p.CurrentFrame(), 0);
}

TEST(SwfPlayer, FrameActions) {
    // Five frames labelled a..e; frame 0 holds the actions under test, frame 3 a stop().
    struct Case {
        const char* name;
        ActionList actions;
        // Frame index right after construction, which has already run frame 0's actions.
        int frameAfterLoad;
        // Playing flag at that same moment.
        bool playingAfterLoad;
        // Frame index after one tick from there.
        int frameAfterTick;
    } cases[] = {
        {"stop", {act::Stop()}, 0, false, 0},
        {"play after stop", {act::Stop(), act::Play()}, 0, true, 1},
        {"gotoFrame stops", {act::GotoFrame(2)}, 2, false, 2},
        {"gotoAndPlay", {act::GotoFrame(1), act::Play()}, 1, true, 2},
        {"target's actions run after the block", {act::GotoFrame(3), act::Play()}, 3, false, 3},
        {"gotoLabel ignores case", {act::GotoLabel("C")}, 2, false, 2},
        {"unknown label", {act::GotoLabel("zz")}, 0, true, 1},
        {"nextFrame", {act::NextFrame()}, 1, false, 1},
        {"prevFrame at the first frame does nothing", {act::PreviousFrame()}, 0, true, 1},
        {"gotoFrame2 number", {act::Push(3.0), act::GotoFrame2(false)}, 2, false, 2},
        {"gotoFrame2 number and play", {act::Push(2.0), act::GotoFrame2(true)}, 1, true, 2},
        {"gotoFrame2 label", {act::Push(std::string("e")), act::GotoFrame2(false)}, 4, false, 4},
        {"gotoFrame2 digits", {act::Push(std::string("2")), act::GotoFrame2(false)}, 1, false, 1},
        {"gotoFrame2 scene bias", {act::Push(1.0), act::GotoFrame2(false, 2)}, 2, false, 2},
        {"gotoFrame2 zero is ignored", {act::Push(0.0), act::GotoFrame2(false)}, 0, true, 1},
        // Frame 4 is shown without its actions; the loop to frame 0 runs the jump again.
        {"beyond the end: last frame, its actions skipped",
         {act::GotoFrame(40), act::Play()},
         4,
         true,
         4},
        {"an unknown action is stepped over", {act::Raw(0x02), act::Stop()}, 0, false, 0},
    };
    // Worked cases: GotoFrame2 takes 1-based numbers, so pushing 3.0 lands on frame 2. The string
    // "2" is read as a number and lands on frame 1. Pushing 1.0 with a scene bias of 2 lands on
    // frame 2. In the target-actions case, play() is set first and frame 3's own stop() then
    // clears it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfWriter w = MovieWithShapes();
        w.Label("a").DoAction(c.actions).ShowFrame();
        w.Label("b").ShowFrame().Label("c").ShowFrame();
        w.Label("d").DoAction({act::Stop()}).ShowFrame();
        // Frame 4 also carries a stop(); the jump beyond the end lands there but skips it, so that
        // case keeps playing.
        w.Label("e").DoAction({act::Stop()}).ShowFrame();
        Player p = Load(w);
        EXPECT_EQ(p.CurrentFrame(), c.frameAfterLoad);
        EXPECT_EQ(p.IsPlaying(), c.playingAfterLoad);
        p.Tick();
        EXPECT_EQ(p.CurrentFrame(), c.frameAfterTick);
    }
}

TEST(SwfPlayer, ActionsOfASpriteActOnTheSprite) {
    TimelineWriter s;
    // The DoAction written after the first ShowFrame belongs to the sprite's frame 1, so the
    // sprite stops there.
    s.ShowFrame().DoAction({act::Stop()}).ShowFrame().ShowFrame();
    SwfWriter w = MovieWithShapes();
    w.DefineSprite(10, s);
    w.PlaceNew(1, 10).ShowFrame().ShowFrame().ShowFrame();
    Player p = Load(w);
    // Over three ticks, the sprite enters frame 1 on the first tick and stops itself, while the
    // main timeline runs through 1 and 2 and loops to 0.
    p.Tick();
    p.Tick();
    p.Tick();
    EXPECT_EQ(Describe(p), "1:10#1[]") << "the sprite stopped itself";
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_EQ(p.CurrentFrame(), 0);
}

TEST(SwfPlayer, SetTargetAddressesNamedSprites) {
    TimelineWriter s;
    s.ShowFrame().ShowFrame().ShowFrame();
    SwfWriter w = MovieWithShapes();
    w.DefineSprite(10, s);
    // Two instances of the same sprite, told apart only by the names given to their placements.
    w.PlaceNew(1, 10, {}, std::nullopt, "clip")
        .PlaceNew(2, 10, {}, std::nullopt, "other")
        .ShowFrame();
    // Frame 1: with the target set to "clip", the goto moves only that instance to frame 2 and
    // stops it. The empty target returns stop() to the main timeline. The unknown target leaves
    // play() with nothing to act on.
    w.DoAction({act::SetTarget("clip"), act::GotoFrame(2), act::SetTarget(""), act::Stop(),
                act::SetTarget("missing"), act::Play()})
        .ShowFrame();
    Player p = Load(w);
    p.Tick();
    EXPECT_EQ(Describe(p), "1:10#2[] 2:10#1[]");
    EXPECT_FALSE(p.IsPlaying()) << "stop() after the target was reset acts on the main timeline";
    // On the next tick "clip" stays at 2, stopped by its goto, while "other" keeps playing.
    p.Tick();
    EXPECT_EQ(Describe(p), "1:10#2[] 2:10#2[]") << "the missing target swallowed play()";
}

TEST(SwfPlayer, HostControls) {
    SwfWriter w = MovieWithShapes();
    w.PlaceNew(1, 1).ShowFrame().ShowFrame().DoAction({act::Stop()}).ShowFrame().ShowFrame();
    Player p = Load(w);
    // The frame count comes from the four ShowFrames, and the DoAction belongs to frame 2.
    EXPECT_EQ(p.FrameCount(), 4);
    p.Stop();
    // A host stop keeps the tick from advancing.
    p.Tick();
    EXPECT_EQ(p.CurrentFrame(), 0);
    p.GotoFrame(1);
    EXPECT_EQ(p.CurrentFrame(), 1);
    EXPECT_FALSE(p.IsPlaying()) << "goto keeps the playing flag";
    p.Play();
    p.Tick();
    EXPECT_EQ(p.CurrentFrame(), 2);
    EXPECT_FALSE(p.IsPlaying()) << "frame 2 stops";
    p.Play();
    // With looping off, the tick past the last frame stays there and clears the playing flag
    // instead of wrapping.
    p.SetLoop(false);
    p.Tick();
    EXPECT_EQ(p.CurrentFrame(), 3);
    EXPECT_TRUE(p.IsPlaying());
    p.Tick();
    EXPECT_EQ(p.CurrentFrame(), 3) << "without looping the movie halts on its last frame";
    EXPECT_FALSE(p.IsPlaying());
    // Rewind moves to frame 0 and rebuilds the list, so depth 1 shows shape 1 untranslated again.
    p.Rewind();
    EXPECT_EQ(p.CurrentFrame(), 0);
    EXPECT_EQ(Describe(p), "1:1");
}

TEST(SwfPlayer, ButtonsShowTheirUpState) {
    Button b;
    b.id = 20;
    b.version = 2;
    ButtonRecord up;
    up.up = true;
    up.characterId = 1;
    up.depth = 1;
    // A zero red multiplier on the up record, checked later on the displayed child.
    up.colorTransform.redMult = 0;
    ButtonRecord over = up;
    over.up = false;
    over.over = true;
    over.characterId = 2;
    over.depth = 2;
    ButtonRecord hit = over;
    hit.over = false;
    hit.hitTest = true;
    hit.characterId = 3;
    // Only the first record is in the up state. Over and hit use characters 2 and 3 at depth 2,
    // which the expected list shows are not displayed.
    b.records = {up, over, hit};
    SwfWriter w = MovieWithShapes();
    w.DefineButton(b).PlaceNew(1, 20).ShowFrame();
    Player p = Load(w);
    // The button prints without a frame number because it has no timeline, and its only child is
    // the up record's shape 1 at depth 1.
    EXPECT_EQ(Describe(p), "1:20[1:1]");
    EXPECT_EQ(p.GetDisplayList().at(1).Children().at(1).colorTransform.redMult, 0);
}

TEST(SwfPlayer, RunawayContentStaysBounded) {
    // A sprite that contains itself, and two frames that jump to each other forever.
    TimelineWriter s;
    // The sprite places itself at two depths, so each level doubles the instances below it.
    s.PlaceNew(1, 10).PlaceNew(2, 10).ShowFrame();
    SwfWriter w = MovieWithShapes();
    w.DefineSprite(10, s);
    // Frames 0 and 1 jump to each other with play(), so every frame entry runs another jump.
    w.PlaceNew(1, 10).DoAction({act::GotoFrame(1), act::Play()}).ShowFrame();
    w.DoAction({act::GotoFrame(0), act::Play()}).ShowFrame();
    Player p = Load(w);
    p.Tick();
    p.Tick();
    // Nesting stops at the limit; the instance cap bounds the doubling tree.
    std::size_t count = 0;
    int deepest = 0;
    // A generic lambda cannot name itself, so it takes itself as its first argument to recurse; it
    // counts every object and records the deepest level reached.
    auto walk = [&](auto&& self, const DisplayList& list, int level) -> void {
        for (const auto& [depth, obj] : list) {
            ++count;
            deepest = std::max(deepest, level);
            self(self, obj.Children(), level + 1);
        }
    };
    walk(walk, p.GetDisplayList(), 1);
    EXPECT_LE(count, kMaxInstances);
    // The root list counts as level 1, which shifts the nesting bound by one.
    EXPECT_LE(deepest, kMaxNesting + 1);
}

TEST(SwfPlayer, ActionScript3MoviesPlayWithoutActions) {
    SwfWriter w = MovieWithShapes();
    // The file attribute flag makes the reader mark the movie as ActionScript 3 and drop its
    // action blocks, so the stop() in frame 0 never runs and the tick reaches frame 1.
    w.FileAttributes(0x08).DoAction({act::Stop()}).ShowFrame().ShowFrame();
    Player p = Load(w);
    p.Tick();
    EXPECT_EQ(p.CurrentFrame(), 1);
}

TEST(SwfPlayer, SoundFramesAreThoseEnteredByPlaybackOrAsJumpTargets) {
    SwfWriter w = MovieWithShapes();
    TimelineWriter sprite;
    // The sprite's only stream block is in its frame 0, and its frame 1 has no sound.
    sprite.SoundStreamBlock({1}).ShowFrame().ShowFrame();
    w.DefineSprite(9, sprite);
    w.StartSound(1).ShowFrame();
    w.StartSound(2).PlaceNew(1, 9).ShowFrame();
    w.ShowFrame();
    w.StartSound(3).ShowFrame();
    Player p = Load(w);
    // The root's serial identifies root entries; any other entry is reported as the sprite.
    const std::uint64_t root = p.RootState().serial;
    // Which frames a step entered, in name order: the order within a step is the player's
    // execution order, which the script tests cover.
    auto entered = [&] {
        std::vector<std::string> names;
        for (const SoundFrameEntry& e : p.SoundFrames())
            names.push_back((e.timeline == root ? "root" : "sprite") + std::to_string(e.frame));
        // Sorting removes any dependence on entry order, so a step entering both frames always
        // prints "root1 sprite0 ".
        std::sort(names.begin(), names.end());
        std::string s;
        for (const std::string& n : names) s += n + " ";
        return s;
    };
    EXPECT_EQ(entered(), "root0 ");
    p.Tick();
    EXPECT_EQ(entered(), "root1 sprite0 ");  // the placement enters the sprite's first frame
    p.Tick();  // the sprite's second frame has no sound, the root's third neither
    EXPECT_EQ(entered(), "");
    p.Tick();
    // The root enters frame 3 with sound 3, and the sprite, which has two frames, wraps back to
    // its frame 0 with the stream block.
    EXPECT_EQ(entered(), "root3 sprite0 ");
    p.Tick();  // loop: the root enters frame 0 again
    // At root frame 0 the sprite, which is placed in frame 1, is missing from the rebuilt list, so
    // only the root reports.
    EXPECT_EQ(entered(), "root0 ");
    p.GotoFrame(3);  // frames passed on the way play nothing; sprites placed on it start
    // The jump passes frames 1 and 2 without reporting their sounds; the sprite exists in frame 3
    // as a new instance and enters its first frame.
    EXPECT_EQ(entered(), "root3 sprite0 ");
    p.GotoFrame(3);  // a jump to the current frame is no step
    EXPECT_EQ(entered(), "root3 sprite0 ");
    p.Stop();
    p.Tick();
    // Stopped, the root enters no frame, and the sprite moves to its soundless frame 1, so nothing
    // is reported.
    EXPECT_EQ(entered(), "");
}
