// Timeline playback: display-list changes per frame, sprites with their own playheads, frame
// actions and the rebuild after backward jumps.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "swf/player.h"
#include "swf/reader.h"
#include "swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

// Shapes 1..4 are plain rectangles used as placeable characters.
SwfWriter movieWithShapes() {
    SwfWriter w;
    for (std::uint16_t id = 1; id <= 4; ++id) w.defineShape(rectangleShape(id, {0, 100, 0, 100}, solidFill({})));
    return w;
}

Player load(const SwfWriter& w) {
    return Player(std::make_shared<const Movie>(readMovie(w.bytes())));
}

// "depth:character@x" per object, sprites followed by their frame and children in brackets.
std::string describe(const DisplayList& list) {
    std::ostringstream out;
    bool first = true;
    for (const auto& [depth, obj] : list) {
        if (!first) out << ' ';
        first = false;
        out << depth << ':' << obj.characterId;
        if (obj.matrix.translateX != 0) out << '@' << obj.matrix.translateX;
        if (obj.state && obj.state->timeline) out << '#' << obj.state->currentFrame;
        if (obj.state) out << '[' << describe(obj.children()) << ']';
    }
    return out.str();
}

std::string describe(const Player& p) {
    return describe(p.displayList());
}

PlaceObject replaceCharacter(std::uint16_t depth, std::uint16_t id) {
    PlaceObject p;
    p.depth = depth;
    p.move = true;
    p.characterId = id;
    return p;
}

} // namespace

TEST(SwfPlayer, PlaceMoveReplaceAndRemove) {
    SwfWriter w = movieWithShapes();
    w.placeNew(1, 1).placeNew(2, 2, translation(5, 0)).showFrame();           // 0
    w.move(1, translation(100, 0)).showFrame();                               // 1: modify keeps character
    w.place(replaceCharacter(1, 3)).showFrame();                              // 2: replace keeps matrix
    w.remove(1).removeObject1(2, 2).placeNew(3, 4).showFrame();               // 3
    w.placeNew(3, 1).move(9, translation(1, 0)).remove(7).showFrame();        // 4: occupied depth, empty depths
    PlaceObject po1;
    po1.version = 1;
    po1.depth = 2;
    po1.characterId = 2;
    po1.matrix = translation(30, 0);
    w.place(po1).showFrame();                                                 // 5
    Player p = load(w);
    const char* expected[] = {"1:1 2:2@5", "1:1@100 2:2@5", "1:3@100 2:2@5", "3:4", "3:1", "2:2@30 3:1"};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(p.currentFrame(), f);
        EXPECT_EQ(describe(p), expected[f]) << "frame " << f;
        p.tick();
    }
    EXPECT_EQ(p.currentFrame(), 0) << "the main timeline loops";
    EXPECT_EQ(describe(p), "1:1 2:2@5");
}

TEST(SwfPlayer, PlacementFieldsReachTheDisplayList) {
    SwfWriter w = movieWithShapes();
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
    w.place(p).showFrame();
    PlaceObject modify;
    modify.depth = 1;
    modify.move = true;
    modify.ratio = 2000;
    modify.clipDepth = 9; // ignored: clip depth and name are fixed at creation
    modify.name = "other";
    w.place(modify).showFrame();
    Player player = load(w);
    const DisplayObject& obj = player.displayList().at(1);
    EXPECT_EQ(obj.clipDepth, 5);
    EXPECT_TRUE(obj.isMask());
    EXPECT_EQ(obj.ratio, 1000);
    EXPECT_EQ(obj.name, "mask");
    EXPECT_EQ(obj.colorTransform.alphaMult, 128);
    EXPECT_EQ(obj.blendMode, 3);
    EXPECT_FALSE(obj.visible);
    ASSERT_NE(obj.as<Shape>(), nullptr);
    player.tick();
    const DisplayObject& after = player.displayList().at(1);
    EXPECT_EQ(after.ratio, 2000);
    EXPECT_EQ(after.clipDepth, 5);
    EXPECT_EQ(after.name, "mask");
    EXPECT_EQ(after.colorTransform.alphaMult, 128);
}

TEST(SwfPlayer, SpritesPlayAndLoopOnTheirOwn) {
    TimelineWriter s;
    s.placeNew(1, 1).showFrame().move(1, translation(10, 0)).showFrame().move(1, translation(20, 0)).showFrame();
    SwfWriter w = movieWithShapes();
    w.defineSprite(10, s);
    w.placeNew(1, 10).doAction({act::stop()}).showFrame().showFrame();
    Player p = load(w);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(describe(p), "1:10#0[1:1]");
    const char* expected[] = {"1:10#1[1:1@10]", "1:10#2[1:1@20]", "1:10#0[1:1]", "1:10#1[1:1@10]"};
    for (const char* e : expected) {
        p.tick();
        EXPECT_EQ(describe(p), e);
        EXPECT_EQ(p.currentFrame(), 0) << "a stopped main timeline does not stop its sprites";
    }
}

TEST(SwfPlayer, NewInstancesStartAtTheirFirstFrameAndWaitOneTick) {
    TimelineWriter s;
    s.placeNew(1, 1).showFrame().placeNew(2, 2).showFrame();
    SwfWriter w = movieWithShapes();
    w.defineSprite(10, s);
    w.showFrame().placeNew(1, 10).showFrame().showFrame();
    Player p = load(w);
    EXPECT_EQ(describe(p), "");
    p.tick();
    EXPECT_EQ(describe(p), "1:10#0[1:1]") << "created this tick: shows frame 1 without advancing";
    p.tick();
    EXPECT_EQ(describe(p), "1:10#1[1:1 2:2]");
}

TEST(SwfPlayer, LoopingBackKeepsSurvivingSpritesAndRebuildsTheRest) {
    // Depth 1: a sprite for the whole timeline. Depth 2: shape 1 in frame 0 replaced by shape 2 in
    // frame 1 (so the loop must restore shape 1). Depth 3: placed in frame 1 only.
    TimelineWriter s;
    for (int f = 0; f < 5; ++f) s.showFrame();
    SwfWriter w = movieWithShapes();
    w.defineSprite(10, s);
    w.placeNew(1, 10).placeNew(2, 1, translation(7, 0)).showFrame();
    w.remove(2).placeNew(2, 2).placeNew(3, 3).move(1, translation(50, 0)).showFrame();
    Player p = load(w);
    p.tick();
    EXPECT_EQ(describe(p), "1:10@50#1[] 2:2 3:3");
    p.tick();
    EXPECT_EQ(p.currentFrame(), 0);
    EXPECT_EQ(describe(p), "1:10#2[] 2:1@7") << "the sprite keeps its playhead, its matrix is rebuilt";
}

TEST(SwfPlayer, JumpsBackwardRebuildFromTheFirstFrame) {
    SwfWriter w = movieWithShapes();
    w.placeNew(1, 1).showFrame();
    w.move(1, translation(10, 0)).placeNew(2, 2).showFrame();
    w.remove(1).showFrame();
    w.placeNew(3, 3).showFrame();
    Player p = load(w);
    p.gotoFrame(3);
    EXPECT_EQ(describe(p), "2:2 3:3");
    p.gotoFrame(1);
    EXPECT_EQ(describe(p), "1:1@10 2:2");
    p.gotoFrame(0);
    EXPECT_EQ(describe(p), "1:1");
    p.gotoFrame(99);
    EXPECT_EQ(p.currentFrame(), 3) << "clamped";
    p.gotoFrame(-5);
    EXPECT_EQ(p.currentFrame(), 0);
}

TEST(SwfPlayer, FrameActions) {
    // Five frames labelled a..e; frame 0 holds the actions under test, frame 3 a stop().
    struct Case {
        const char* name;
        ActionList actions;
        int frameAfterLoad;
        bool playingAfterLoad;
        int frameAfterTick;
    } cases[] = {
        {"stop", {act::stop()}, 0, false, 0},
        {"play after stop", {act::stop(), act::play()}, 0, true, 1},
        {"gotoFrame stops", {act::gotoFrame(2)}, 2, false, 2},
        {"gotoAndPlay", {act::gotoFrame(1), act::play()}, 1, true, 2},
        {"target's actions run after the block", {act::gotoFrame(3), act::play()}, 3, false, 3},
        {"gotoLabel ignores case", {act::gotoLabel("C")}, 2, false, 2},
        {"unknown label", {act::gotoLabel("zz")}, 0, true, 1},
        {"nextFrame", {act::nextFrame()}, 1, false, 1},
        {"prevFrame at the first frame does nothing", {act::previousFrame()}, 0, true, 1},
        {"gotoFrame2 number", {act::push(3.0), act::gotoFrame2(false)}, 2, false, 2},
        {"gotoFrame2 number and play", {act::push(2.0), act::gotoFrame2(true)}, 1, true, 2},
        {"gotoFrame2 label", {act::push(std::string("e")), act::gotoFrame2(false)}, 4, false, 4},
        {"gotoFrame2 digits", {act::push(std::string("2")), act::gotoFrame2(false)}, 1, false, 1},
        {"gotoFrame2 scene bias", {act::push(1.0), act::gotoFrame2(false, 2)}, 2, false, 2},
        {"gotoFrame2 zero is ignored", {act::push(0.0), act::gotoFrame2(false)}, 0, true, 1},
        // Frame 4 is shown without its actions; the loop to frame 0 runs the jump again.
        {"beyond the end: last frame, its actions skipped", {act::gotoFrame(40), act::play()}, 4, true, 4},
        {"unsupported action ends the block", {act::raw(0x47), act::stop()}, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfWriter w = movieWithShapes();
        w.label("a").doAction(c.actions).showFrame();
        w.label("b").showFrame().label("c").showFrame();
        w.label("d").doAction({act::stop()}).showFrame();
        w.label("e").doAction({act::stop()}).showFrame();
        Player p = load(w);
        EXPECT_EQ(p.currentFrame(), c.frameAfterLoad);
        EXPECT_EQ(p.isPlaying(), c.playingAfterLoad);
        p.tick();
        EXPECT_EQ(p.currentFrame(), c.frameAfterTick);
    }
}

TEST(SwfPlayer, ActionsOfASpriteActOnTheSprite) {
    TimelineWriter s;
    s.showFrame().doAction({act::stop()}).showFrame().showFrame();
    SwfWriter w = movieWithShapes();
    w.defineSprite(10, s);
    w.placeNew(1, 10).showFrame().showFrame().showFrame();
    Player p = load(w);
    p.tick();
    p.tick();
    p.tick();
    EXPECT_EQ(describe(p), "1:10#1[]") << "the sprite stopped itself";
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.currentFrame(), 0);
}

TEST(SwfPlayer, SetTargetAddressesNamedSprites) {
    TimelineWriter s;
    s.showFrame().showFrame().showFrame();
    SwfWriter w = movieWithShapes();
    w.defineSprite(10, s);
    w.placeNew(1, 10, {}, std::nullopt, "clip").placeNew(2, 10, {}, std::nullopt, "other").showFrame();
    w.doAction({act::setTarget("clip"), act::gotoFrame(2), act::setTarget(""), act::stop(), act::setTarget("missing"),
                act::play()})
        .showFrame();
    Player p = load(w);
    p.tick();
    EXPECT_EQ(describe(p), "1:10#2[] 2:10#1[]");
    EXPECT_FALSE(p.isPlaying()) << "stop() after the target was reset acts on the main timeline";
    p.tick();
    EXPECT_EQ(describe(p), "1:10#2[] 2:10#2[]") << "the missing target swallowed play()";
}

TEST(SwfPlayer, HostControls) {
    SwfWriter w = movieWithShapes();
    w.placeNew(1, 1).showFrame().showFrame().doAction({act::stop()}).showFrame().showFrame();
    Player p = load(w);
    EXPECT_EQ(p.frameCount(), 4);
    p.stop();
    p.tick();
    EXPECT_EQ(p.currentFrame(), 0);
    p.gotoFrame(1);
    EXPECT_EQ(p.currentFrame(), 1);
    EXPECT_FALSE(p.isPlaying()) << "goto keeps the playing flag";
    p.play();
    p.tick();
    EXPECT_EQ(p.currentFrame(), 2);
    EXPECT_FALSE(p.isPlaying()) << "frame 2 stops";
    p.play();
    p.setLoop(false);
    p.tick();
    EXPECT_EQ(p.currentFrame(), 3);
    EXPECT_TRUE(p.isPlaying());
    p.tick();
    EXPECT_EQ(p.currentFrame(), 3) << "without looping the movie halts on its last frame";
    EXPECT_FALSE(p.isPlaying());
    p.rewind();
    EXPECT_EQ(p.currentFrame(), 0);
    EXPECT_EQ(describe(p), "1:1");
}

TEST(SwfPlayer, ButtonsShowTheirUpState) {
    Button b;
    b.id = 20;
    b.version = 2;
    ButtonRecord up;
    up.up = true;
    up.characterId = 1;
    up.depth = 1;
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
    b.records = {up, over, hit};
    SwfWriter w = movieWithShapes();
    w.defineButton(b).placeNew(1, 20).showFrame();
    Player p = load(w);
    EXPECT_EQ(describe(p), "1:20[1:1]");
    EXPECT_EQ(p.displayList().at(1).children().at(1).colorTransform.redMult, 0);
}

TEST(SwfPlayer, RunawayContentStaysBounded) {
    // A sprite that contains itself, and two frames that jump to each other forever.
    TimelineWriter s;
    s.placeNew(1, 10).placeNew(2, 10).showFrame();
    SwfWriter w = movieWithShapes();
    w.defineSprite(10, s);
    w.placeNew(1, 10).doAction({act::gotoFrame(1), act::play()}).showFrame();
    w.doAction({act::gotoFrame(0), act::play()}).showFrame();
    Player p = load(w);
    p.tick();
    p.tick();
    // Nesting stops at the limit; the instance cap bounds the doubling tree.
    std::size_t count = 0;
    int deepest = 0;
    auto walk = [&](auto&& self, const DisplayList& list, int level) -> void {
        for (const auto& [depth, obj] : list) {
            ++count;
            deepest = std::max(deepest, level);
            self(self, obj.children(), level + 1);
        }
    };
    walk(walk, p.displayList(), 1);
    EXPECT_LE(count, kMaxInstances);
    EXPECT_LE(deepest, kMaxNesting + 1);
}

TEST(SwfPlayer, ActionScript3MoviesPlayWithoutActions) {
    SwfWriter w = movieWithShapes();
    w.fileAttributes(0x08).doAction({act::stop()}).showFrame().showFrame();
    Player p = load(w);
    p.tick();
    EXPECT_EQ(p.currentFrame(), 1);
}
