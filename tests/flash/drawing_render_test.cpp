// Shapes frame scripts draw with the drawing API, rendered and checked against pixel values
// worked out by hand: fills (solid with alpha, gradients, curves, holes), strokes (hairline and
// thick), clear(), and the drawing's place below the clip's children.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flash/movie_renderer.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/render_test_support.h"
#include "tests/flash/support/swf_writer.h"

namespace fw {
namespace {

using namespace swftest;
using namespace swftest::act;

// A value a script pushes: a number, a string, an array or an object of such values.
struct V {
    std::function<void(swf::ActionList&)> put;
};

V N(double d) {
    return {[d](swf::ActionList& a) { a.push_back(Push(d)); }};
}
V B(bool b) {
    return {[b](swf::ActionList& a) { a.push_back(Push(b)); }};
}
V S(const std::string& s) {
    return {[s](swf::ActionList& a) { a.push_back(Push(s)); }};
}
V Arr(std::vector<V> items) {
    return {[items](swf::ActionList& a) {
        for (auto it = items.rbegin(); it != items.rend(); ++it) it->put(a);
        a.push_back(Push(static_cast<double>(items.size())));
        a.push_back(Raw(0x42));  // InitArray
    }};
}
V Obj(std::vector<std::pair<std::string, V>> members) {
    return {[members](swf::ActionList& a) {
        for (const auto& [name, value] : members) {
            a.push_back(Push(name));
            value.put(a);
        }
        a.push_back(Push(static_cast<double>(members.size())));
        a.push_back(Raw(0x43));  // InitObject
    }};
}

// A variable's value; a dotted name reads members of the first name's value.
V Var(const std::string& dotted) {
    return {[dotted](swf::ActionList& a) {
        std::size_t dot = dotted.find('.');
        a.push_back(Push(dotted.substr(0, dot)));
        a.push_back(Raw(0x1C));  // GetVariable
        while (dot != std::string::npos) {
            const std::size_t next = dotted.find('.', dot + 1);
            a.push_back(Push(dotted.substr(dot + 1, next - dot - 1)));
            a.push_back(Raw(0x4E));  // GetMember
            dot = next;
        }
    }};
}

// A frame script of calls on clips named by variable paths ("_root", "c").
class Script {
public:
    // name = new Class(args), the class named by a dotted path ("flash.display.BitmapData").
    Script& New(const std::string& name, const std::string& dottedClass, std::vector<V> args) {
        actions_.push_back(Push(name));
        for (auto it = args.rbegin(); it != args.rend(); ++it) it->put(actions_);
        actions_.push_back(Push(static_cast<double>(args.size())));
        const std::size_t dot = dottedClass.rfind('.');
        Var(dottedClass.substr(0, dot)).put(actions_);
        actions_.push_back(Push(dottedClass.substr(dot + 1)));
        actions_.push_back(Raw(0x53));  // NewMethod
        actions_.push_back(Raw(0x1D));  // SetVariable
        return *this;
    }
    Script& Call(const std::string& clip, const std::string& method, std::vector<V> args = {}) {
        for (auto it = args.rbegin(); it != args.rend(); ++it) it->put(actions_);
        actions_.push_back(Push(static_cast<double>(args.size())));
        actions_.push_back(Push(clip));
        actions_.push_back(Raw(0x1C));  // GetVariable
        actions_.push_back(Push(method));
        actions_.push_back(Raw(0x52));  // CallMethod
        actions_.push_back(Raw(0x17));  // Pop
        return *this;
    }
    Script& Set(const std::string& clip, const std::string& property, double value) {
        return Set(clip, property, N(value));
    }
    Script& Set(const std::string& clip, const std::string& property, const V& value) {
        actions_.push_back(Push(clip));
        actions_.push_back(Raw(0x1C));
        actions_.push_back(Push(property));
        value.put(actions_);
        actions_.push_back(Raw(0x4F));  // SetMember
        return *this;
    }
    // A closed square outline from (x, y), `size` pixels wide, drawn on `clip`.
    Script& Square(const std::string& clip, double x, double y, double size) {
        return Call(clip, "moveTo", {N(x), N(y)})
            .Call(clip, "lineTo", {N(x + size), N(y)})
            .Call(clip, "lineTo", {N(x + size), N(y + size)})
            .Call(clip, "lineTo", {N(x), N(y + size)})
            .Call(clip, "lineTo", {N(x), N(y)});
    }
    const swf::ActionList& Actions() const { return actions_; }

private:
    swf::ActionList actions_;
};

// The first frame of a 100 × 100 px SWF 8 movie on a white stage whose frame script is
// `script`; a blue square (character 1, 20..40 px) is placed at depth 1 when `withShape`.
QImage RenderScript(const Script& script, bool withShape = false) {
    SwfWriter w(8, {0, 2000, 0, 2000});
    w.BackgroundColor({255, 255, 255, 255});
    if (withShape) {
        w.DefineShape(RectangleShape(1, {400, 800, 400, 800}, SolidFill({0, 0, 255, 255})));
        swf::PlaceObject p;
        p.depth = 1;
        p.characterId = 1;
        w.Place(p);
    }
    w.DoAction(script.Actions()).ShowFrame();
    auto movie = std::make_shared<const swf::Movie>(swf::ReadMovie(w.FileBytes()));
    swf::Player player(movie);
    MovieRenderer renderer(movie);
    return renderer.RenderFrame(player, QSize(100, 100)).copy();
}

struct Probe {
    int x, y;
    QColor color;
    int tolerance = 3;
};

struct Case {
    const char* name;
    Script script;
    std::vector<Probe> probes;
    bool withShape = false;
};

const QColor kWhite(255, 255, 255);

std::vector<Case> Cases() {
    std::vector<Case> cases;
    {
        // Three sides only: endFill closes the outline. Alpha 50 of red over white.
        Script s;
        s.Call("_root", "beginFill", {N(0xFF0000), N(50)})
            .Call("_root", "moveTo", {N(10), N(10)})
            .Call("_root", "lineTo", {N(50), N(10)})
            .Call("_root", "lineTo", {N(50), N(50)})
            .Call("_root", "lineTo", {N(10), N(50)})
            .Call("_root", "endFill");
        cases.push_back({"solid fill with alpha, closed by endFill",
                         s,
                         {{30, 30, QColor(255, 128, 128)},
                          {12, 48, QColor(255, 128, 128)},
                          {70, 70, kWhite},
                          {30, 55, kWhite}}});
    }
    {
        // A fill never ended is drawn all the same, closed back to where it began.
        Script s;
        s.Call("_root", "beginFill", {N(0x0000FF)})
            .Call("_root", "moveTo", {N(10), N(10)})
            .Call("_root", "lineTo", {N(90), N(10)})
            .Call("_root", "lineTo", {N(90), N(90)});
        cases.push_back(
            {"fill left open",
             s,
             {{70, 30, QColor(0, 0, 255)}, {30, 70, kWhite}, {85, 80, QColor(0, 0, 255)}}});
    }
    {
        // A square inside a square in one fill leaves a hole: fills go by the even-odd rule.
        Script s;
        s.Call("_root", "beginFill", {N(0x008000)});
        s.Square("_root", 10, 10, 80).Square("_root", 30, 30, 40).Call("_root", "endFill");
        cases.push_back({"even-odd hole",
                         s,
                         {{20, 20, QColor(0, 128, 0)}, {50, 50, kWhite}, {95, 95, kWhite}}});
    }
    {
        // Black to white across the stage's width: the box matrix spans 0..100 px.
        Script s;
        s.Call("_root", "beginGradientFill",
               {S("linear"), Arr({N(0x000000), N(0xFFFFFF)}), Arr({N(100), N(100)}),
                Arr({N(0), N(255)}),
                Obj({{"matrixType", S("box")},
                     {"x", N(0)},
                     {"y", N(0)},
                     {"w", N(100)},
                     {"h", N(100)},
                     {"r", N(0)}})});
        s.Square("_root", 0, 0, 100).Call("_root", "endFill");
        cases.push_back({"linear gradient in a box",
                         s,
                         {{1, 50, QColor(3, 3, 3), 6},
                          {50, 50, QColor(128, 128, 128), 6},
                          {25, 10, QColor(64, 64, 64), 6},
                          {98, 90, QColor(252, 252, 252), 6}}});
    }
    {
        // Turned a quarter turn clockwise, the same box runs black to white downwards.
        Script s;
        s.Call("_root", "beginGradientFill",
               {S("linear"), Arr({N(0x000000), N(0xFFFFFF)}), Arr({N(100), N(100)}),
                Arr({N(0), N(255)}),
                Obj({{"matrixType", S("box")},
                     {"x", N(0)},
                     {"y", N(0)},
                     {"w", N(100)},
                     {"h", N(100)},
                     {"r", N(1.5707963267948966)}})});
        s.Square("_root", 0, 0, 100).Call("_root", "endFill");
        cases.push_back({"turned linear gradient",
                         s,
                         {{50, 1, QColor(3, 3, 3), 6},
                          {10, 50, QColor(128, 128, 128), 6},
                          {90, 98, QColor(252, 252, 252), 6}}});
    }
    {
        // A bitmap of a red and a blue pixel, scaled ten times, repeats across the fill
        // unsmoothed; translated by 10 px, red starts at x = 10.
        Script s;
        s.New("bmp", "flash.display.BitmapData", {N(2), N(1), B(false), N(0xFF0000)})
            .Call("bmp", "setPixel", {N(1), N(0), N(0x0000FF)})
            .Call("_root", "beginBitmapFill",
                  {Var("bmp"), Obj({{"a", N(10)},
                                    {"b", N(0)},
                                    {"c", N(0)},
                                    {"d", N(10)},
                                    {"tx", N(10)},
                                    {"ty", N(0)}})});
        s.Square("_root", 0, 0, 60).Call("_root", "endFill");
        cases.push_back({"repeating bitmap fill",
                         s,
                         {{5, 30, QColor(0, 0, 255)},
                          {15, 30, QColor(255, 0, 0)},
                          {25, 30, QColor(0, 0, 255)},
                          {35, 5, QColor(255, 0, 0)},
                          {45, 5, QColor(0, 0, 255)},
                          {70, 30, kWhite}}});
    }
    {
        // A radial gradient in a box around (50, 50), 80 px across: its first colour at the
        // centre, the last from 40 px out (padded).
        Script s;
        s.Call("_root", "beginGradientFill",
               {S("radial"), Arr({N(0xFF0000), N(0x0000FF)}), Arr({N(100), N(100)}),
                Arr({N(0), N(255)}),
                Obj({{"matrixType", S("box")},
                     {"x", N(10)},
                     {"y", N(10)},
                     {"w", N(80)},
                     {"h", N(80)},
                     {"r", N(0)}})});
        s.Square("_root", 0, 0, 100).Call("_root", "endFill");
        cases.push_back({"radial gradient in a box",
                         s,
                         {{50, 50, QColor(255, 0, 0), 8},
                          {50, 70, QColor(128, 0, 128), 8},
                          {95, 50, QColor(0, 0, 255)},
                          {3, 3, QColor(0, 0, 255)}}});
    }
    {
        // A thick line painted with a gradient: red at its left end, blue at its right.
        Script s;
        s.Call("_root", "lineStyle", {N(10), N(0x000000), N(100)})
            .Call("_root", "lineGradientStyle",
                  {S("linear"), Arr({N(0xFF0000), N(0x0000FF)}), Arr({N(100), N(100)}),
                   Arr({N(0), N(255)}),
                   Obj({{"matrixType", S("box")},
                        {"x", N(0)},
                        {"y", N(0)},
                        {"w", N(100)},
                        {"h", N(100)},
                        {"r", N(0)}})})
            .Call("_root", "moveTo", {N(10), N(50)})
            .Call("_root", "lineTo", {N(90), N(50)});
        cases.push_back({"gradient line",
                         s,
                         {{10, 50, QColor(230, 0, 25), 8},
                          {50, 48, QColor(128, 0, 128), 8},
                          {90, 52, QColor(25, 0, 230), 8},
                          {50, 57, kWhite}}});
    }
    {
        // Ten pixels wide with round caps: 5 px either side and past each end.
        Script s;
        s.Call("_root", "lineStyle", {N(10), N(0x0000FF), N(100)})
            .Call("_root", "moveTo", {N(20), N(50)})
            .Call("_root", "lineTo", {N(80), N(50)});
        cases.push_back({"thick stroke",
                         s,
                         {{50, 50, QColor(0, 0, 255)},
                          {50, 46, QColor(0, 0, 255)},
                          {17, 50, QColor(0, 0, 255)},
                          {50, 57, kWhite},
                          {12, 50, kWhite}}});
    }
    {
        // Width 0 is a one-pixel hairline, also in a clip scaled four times and in the layer
        // of a clip with a blend mode, which holds the hairline's pixels too.
        Script s;
        s.Call("_root", "createEmptyMovieClip", {S("c"), N(1)})
            .Set("c", "_xscale", 400)
            .Set("c", "_yscale", 400)
            .Call("_root", "lineStyle", {N(0), N(0x000000), N(100)})
            .Call("_root", "moveTo", {N(10), N(20.5)})
            .Call("_root", "lineTo", {N(90), N(20.5)})
            .Call("c", "lineStyle", {N(0), N(0x000000), N(100)})
            .Call("c", "moveTo", {N(2.5), N(15.125)})
            .Call("c", "lineTo", {N(22.5), N(15.125)})
            .Call("_root", "createEmptyMovieClip", {S("d"), N(2)})
            .Set("d", "blendMode", S("multiply"))
            .Call("d", "lineStyle", {N(0), N(0x000000), N(100)})
            .Call("d", "moveTo", {N(10), N(80.5)})
            .Call("d", "lineTo", {N(90), N(80.5)});
        cases.push_back({"hairlines",
                         s,
                         {{50, 80, QColor(0, 0, 0), 40},
                          {50, 82, kWhite},
                          {50, 20, QColor(0, 0, 0), 40},
                          {50, 22, kWhite},
                          {50, 18, kWhite},
                          {50, 60, QColor(0, 0, 0), 40},
                          {50, 62, kWhite},
                          {50, 58, kWhite}}});
    }
    {
        // A curve from (10, 90) to (90, 90) bending to (50, 10) reaches y = 50 at its middle
        // and y = 72.5 at x = 20; endFill closes it along y = 90.
        Script s;
        s.Call("_root", "beginFill", {N(0x00FF00)})
            .Call("_root", "moveTo", {N(10), N(90)})
            .Call("_root", "curveTo", {N(50), N(10), N(90), N(90)})
            .Call("_root", "endFill");
        cases.push_back({"curve",
                         s,
                         {{50, 53, QColor(0, 255, 0)},
                          {50, 47, kWhite},
                          {20, 76, QColor(0, 255, 0)},
                          {20, 69, kWhite},
                          {50, 93, kWhite}}});
    }
    {
        // A stroke drawn with a fill lies on top of it; clear() takes away what came before.
        Script s;
        s.Call("_root", "beginFill", {N(0xFF0000)});
        s.Square("_root", 0, 0, 100).Call("_root", "endFill").Call("_root", "clear");
        s.Call("_root", "beginFill", {N(0xFF0000)}).Call("_root", "lineStyle", {N(4), N(0x0000FF)});
        s.Square("_root", 20, 20, 60).Call("_root", "endFill");
        cases.push_back({"stroke over its fill, after clear",
                         s,
                         {{5, 5, kWhite},
                          {50, 50, QColor(255, 0, 0)},
                          {20, 50, QColor(0, 0, 255)},
                          {50, 21, QColor(0, 0, 255)},
                          {90, 90, kWhite}}});
    }
    {
        // The root's drawing lies under its placed shape and under a clip it created, whose own
        // drawing shows through the clip's colour.
        Script s;
        s.Call("_root", "beginFill", {N(0xFF0000)});
        s.Square("_root", 0, 0, 100).Call("_root", "endFill");
        s.Call("_root", "createEmptyMovieClip", {S("c"), N(2)})
            .Call("c", "beginFill", {N(0x00FF00)});
        s.Square("c", 60, 60, 20).Call("c", "endFill").Set("c", "_alpha", 50);
        cases.push_back({"below children",
                         s,
                         {{10, 10, QColor(255, 0, 0)},
                          {30, 30, QColor(0, 0, 255)},
                          {70, 70, QColor(128, 128, 0), 4}},
                         true});
    }
    return cases;
}

TEST(DrawingRender, ScriptedShapesAsWorkedByHand) {
    for (const Case& c : Cases()) {
        const QImage image = RenderScript(c.script, c.withShape);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(test::PixelNear(image, p.x, p.y, p.color, p.tolerance))
                << c.name << " at " << p.x << ", " << p.y;
    }
}

// A drawing a script replaced is drawn anew by a renderer that kept a picture of the old one.
TEST(DrawingRender, ChangedDrawingIsNotTakenFromKeptPictures) {
    SwfWriter w(8, {0, 2000, 0, 2000});
    w.BackgroundColor({255, 255, 255, 255});
    // Gradients of one colour: worth keeping a picture of, and easy to tell apart.
    auto gradient = [](Script& s, double rgb) {
        s.Call("_root", "beginGradientFill",
               {S("linear"), Arr({N(rgb), N(rgb)}), Arr({N(100), N(100)}), Arr({N(0), N(255)}),
                Obj({{"matrixType", S("box")},
                     {"x", N(0)},
                     {"y", N(0)},
                     {"w", N(100)},
                     {"h", N(100)},
                     {"r", N(0)}})});
        s.Square("_root", 10, 10, 80).Call("_root", "endFill");
    };
    Script first;
    gradient(first, 0xFF0000);
    Script second;
    second.Call("_root", "clear");
    gradient(second, 0x0000FF);
    w.DoAction(first.Actions()).ShowFrame();
    w.DoAction(second.Actions()).ShowFrame();
    auto movie = std::make_shared<const swf::Movie>(swf::ReadMovie(w.FileBytes()));
    swf::Player player(movie);
    MovieRenderer renderer(movie);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(test::PixelNear(renderer.RenderFrame(player, QSize(100, 100)), 50, 50,
                                    QColor(255, 0, 0)));
    player.Tick();
    EXPECT_TRUE(
        test::PixelNear(renderer.RenderFrame(player, QSize(100, 100)), 50, 50, QColor(0, 0, 255)));
}

}  // namespace
}  // namespace fw
