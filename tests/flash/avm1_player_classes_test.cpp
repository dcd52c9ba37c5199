// The player's classes beyond the core language (flash.geom, Date, Stage, ExternalInterface,
// clip geometry and the drawing API), run as small action programs and checked by what they
// trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

// Expressions that emit the actions computing their value.
struct E {
    // Appending an E emits its whole expression again, so each use is evaluated anew: d in the
    // date test builds a new Date for each of its four traces, and each case gets fresh rectangles
    // from r1 and r2.
    std::function<void(Bytes&)> emit;
};

// One action record: the code, then the payload length as two bytes with the low byte first, then
// the payload. For example, a three-byte payload after code 0x96 gives 96 03 00 followed by the
// three bytes.
void Record(Bytes& out, std::uint8_t code, const Bytes& payload) {
    out.push_back(code);
    out.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
    out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
}

// Pushes one string. The payload is the zero type byte, the characters and a closing zero, so a
// string holding a zero byte would end early.
E Str(const std::string& s) {
    return {[s](Bytes& out) {
        Bytes p{0};
        p.insert(p.end(), s.begin(), s.end());
        p.push_back(0);
        Record(out, 0x96, p);
    }};
}

// Pushes a double as type byte 6, then the high 32 bits, then the low 32 bits, each half low byte
// first. For example, 1.0, whose bits are 0x3FF0000000000000, becomes 00 00 F0 3F 00 00 00 00.
E Num(double d) {
    return {[d](Bytes& out) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        Bytes p{6};
        for (int i = 4; i < 8; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        Record(out, 0x96, p);
    }};
}

// Pushes the name and then the get-variable action, the same 0x1C as kGetVariable in the collector
// test.
E Var(const std::string& name) {
    return {[name](Bytes& out) {
        Str(name).emit(out);
        out.push_back(0x1C);
    }};
}

// Emits the object, then the member name, then the get-member action, which consumes both and
// leaves the member's value.
E Member(E obj, const std::string& name) {
    return {[obj, name](Bytes& out) {
        obj.emit(out);
        Str(name).emit(out);
        out.push_back(0x4E);
    }};
}

// A dotted path: the first name is a variable, the rest members.
E Path(const std::string& dotted) {
    // Splits at each dot. For the last part, find gives npos, and substr with a length of npos
    // minus start takes the rest of the string. "flash.geom.Point" gives flash, geom and Point; an
    // empty string gives one empty name.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dot = dotted.find('.', start);
        parts.push_back(dotted.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // The first part is read as a variable, and each later part wraps the expression so far in a
    // member read. So "Stage.align" looks up Stage and then reads its align member.
    E e = Var(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) e = Member(e, parts[i]);
    return e;
}

// Pushes the arguments last first and then their count, the order in which the call and construct
// actions take them. For {a, b} it emits b, a, then 2.
void PushArgs(Bytes& out, const std::vector<E>& args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) it->emit(out);
    Num(static_cast<double>(args.size())).emit(out);
}

// new <dotted class>(args)
E New(const std::string& dotted, std::vector<E> args = {}) {
    // With no dot the class is looked up by name, as for New("Date"). Otherwise the object at the
    // path before the last dot is pushed, then the last name, so "flash.geom.Point" pushes
    // flash.geom and "Point" for the new-method action.
    return {[dotted, args](Bytes& out) {
        PushArgs(out, args);
        const auto dot = dotted.rfind('.');
        if (dot == std::string::npos) {
            Str(dotted).emit(out);
            out.push_back(0x40);  // NewObject
            return;
        }
        Path(dotted.substr(0, dot)).emit(out);
        Str(dotted.substr(dot + 1)).emit(out);
        out.push_back(0x53);  // NewMethod
    }};
}

// The method name ends on top of the stack, with the object under it and the counted arguments
// beneath that.
E Call(E obj, const std::string& method, std::vector<E> args = {}) {
    return {[obj, method, args](Bytes& out) {
        PushArgs(out, args);
        obj.emit(out);
        Str(method).emit(out);
        out.push_back(0x52);  // CallMethod
    }};
}

// Statements.
using Stmt = std::function<void(Bytes&)>;

// The trace action consumes the value, so the statement leaves the stack as it found it.
Stmt Trace(E e) {
    return [e](Bytes& out) {
        e.emit(out);
        out.push_back(0x26);
    };
}
// The name goes in before the value because the set-variable action takes the value from the top
// and the name from beneath it.
Stmt Let(const std::string& name, E e) {
    return [name, e](Bytes& out) {
        Str(name).emit(out);
        e.emit(out);
        out.push_back(0x1D);
    };
}
// Object, then name, then value: the set-member action takes all three and pushes nothing.
Stmt SetMember(E obj, const std::string& name, E value) {
    return [obj, name, value](Bytes& out) {
        obj.emit(out);
        Str(name).emit(out);
        value.emit(out);
        out.push_back(0x4F);
    };
}
// Pops the expression's result so the stack stays balanced between statements; used for calls run
// only for their effect.
Stmt Do(E e) {
    return [e](Bytes& out) {
        e.emit(out);
        out.push_back(0x17);  // Pop
    };
}

// Each call builds its own movie and Player, so nothing a case sets, shared objects and clips
// included, carries into another case.
std::string Run(const std::vector<Stmt>& program, std::uint8_t version = 8) {
    Bytes code;
    for (const Stmt& s : program) s(code);
    // A zero byte ends the action block, as Asm::Block does in the collector test.
    code.push_back(0);
    SwfWriter w(version);
    w.RawTag(12, code, true);
    w.ShowFrame();
    // No Tick is called. The trace read below holds only what the player produced while being
    // constructed, which must include the first frame's actions for any case to print anything.
    Player p(std::make_shared<const Movie>(ReadMovie(w.FileBytes())));
    std::string out;
    for (const auto& line : p.TakeTrace()) out += line + "\n";
    return out;
}

// expected is the whole trace, one line per trace action with a newline after each; name labels
// the expectation when it fails.
struct Case {
    const char* name;
    std::vector<Stmt> program;
    const char* expected;
};

// EXPECT_EQ keeps going after a mismatch, so every case runs and each failure is reported with its
// own name.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Run(c.program), c.expected) << c.name;
}

// Runs with the process's time zone set to a fixed one, restoring the old one afterwards.
class TimeZone {
public:
    // Saves any current TZ before overwriting it, then calls tzset so the C library reloads its
    // zone rules before any local time is computed.
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // Puts back the saved TZ, or removes TZ when there was none, then reloads with tzset so later
    // tests see the process's own zone again.
    ~TimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset at construction, which is what chooses between restoring and
    // unsetting.
    std::optional<std::string> old_;
};

}  // namespace

TEST(Avm1PlayerClasses, GeometryClassesComputeAsTheReferencePlayer) {
    // r1 spans 0..10 and r2 spans 5..15 on both axes, so they overlap in 5..10: the intersection
    // is (5,5,5,5) and the union is (0,0,15,15).
    const E r1 = New("flash.geom.Rectangle", {Num(0), Num(0), Num(10), Num(10)});
    const E r2 = New("flash.geom.Rectangle", {Num(5), Num(5), Num(10), Num(10)});
    // contains excludes the right edge, so (10,5) is false. Setting left to 4 keeps right at 10,
    // which gives a width of 6. scale(2,3) then translate(10,20) maps (1,1) to (2,3) and then to
    // (12,23). Inverting diagonal 2 and 4 with offsets 6 and 8 gives 0.5, 0.25, -6*0.5 = -3 and
    // -8*0.25 = -2. The singular matrix has determinant 1*4 - 2*2 = 0 and becomes the identity.
    RunCases({
        {"rectangle intersection",
         {Trace(Call(r1, "intersection", {r2}))},
         "(x=5, y=5, w=5, h=5)\n"},
        {"rectangle union", {Trace(Call(r1, "union", {r2}))}, "(x=0, y=0, w=15, h=15)\n"},
        {"disjoint rectangles intersect empty",
         {Trace(Call(r1, "intersection",
                     {New("flash.geom.Rectangle", {Num(20), Num(20), Num(1), Num(1)})}))},
         "(x=0, y=0, w=0, h=0)\n"},
        {"contains is half open",
         {Trace(Call(r1, "contains", {Num(0), Num(0)})),
          Trace(Call(r1, "contains", {Num(10), Num(5)}))},
         "true\nfalse\n"},
        {"setting left keeps the right edge",
         {Let("r", r1), SetMember(Var("r"), "left", Num(4)), Trace(Var("r")),
          Trace(Member(Var("r"), "right"))},
         "(x=4, y=0, w=6, h=10)\n10\n"},
        {"bottomRight is a point", {Trace(Member(r2, "bottomRight"))}, "(x=15, y=15)\n"},
        {"matrix translate then transformPoint",
         {Let("m", New("flash.geom.Matrix")), Do(Call(Var("m"), "scale", {Num(2), Num(3)})),
          Do(Call(Var("m"), "translate", {Num(10), Num(20)})),
          Trace(Call(Var("m"), "transformPoint", {New("flash.geom.Point", {Num(1), Num(1)})})),
          Trace(Var("m"))},
         "(x=12, y=23)\n(a=2, b=0, c=0, d=3, tx=10, ty=20)\n"},
        {"matrix invert undoes it",
         {Let("m", New("flash.geom.Matrix", {Num(2), Num(0), Num(0), Num(4), Num(6), Num(8)})),
          Do(Call(Var("m"), "invert")), Trace(Var("m"))},
         "(a=0.5, b=0, c=0, d=0.25, tx=-3, ty=-2)\n"},
        {"singular matrix inverts to identity",
         {Let("m", New("flash.geom.Matrix", {Num(1), Num(2), Num(2), Num(4), Num(0), Num(0)})),
          Do(Call(Var("m"), "invert")), Trace(Var("m"))},
         "(a=1, b=0, c=0, d=1, tx=0, ty=0)\n"},
        {"gradient box",
         {Let("m", New("flash.geom.Matrix")),
          Do(Call(Var("m"), "createGradientBox",
                  {Num(1638.4), Num(819.2), Num(0), Num(5), Num(5)})),
          Trace(Var("m"))},
         "(a=1, b=0, c=0, d=0.5, tx=824.2, ty=414.6)\n"},
        {"point distance and polar",
         {Trace(Call(Path("flash.geom.Point"), "distance",
                     {New("flash.geom.Point", {Num(0), Num(0)}),
                      New("flash.geom.Point", {Num(3), Num(4)})})),
          Trace(Call(Path("flash.geom.Point"), "polar", {Num(2), Num(0)}))},
         "5\n(x=2, y=0)\n"},
        {"colour transform offsets from rgb",
         {Let("c", New("flash.geom.ColorTransform")), SetMember(Var("c"), "rgb", Num(0x102030)),
          Trace(Var("c")), Trace(Member(Var("c"), "rgb"))},
         "(redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=1, "
         "redOffset=16, greenOffset=32, blueOffset=48, alphaOffset=0)\n1056816\n"},
        {"colour transform concat",
         {Let("c", New("flash.geom.ColorTransform",
                       {Num(0.5), Num(1), Num(1), Num(1), Num(10), Num(0), Num(0), Num(0)})),
          Do(Call(Var("c"), "concat",
                  {New("flash.geom.ColorTransform",
                       {Num(0.5), Num(1), Num(1), Num(1), Num(100), Num(0), Num(0), Num(0)})})),
          Trace(Member(Var("c"), "redMultiplier")), Trace(Member(Var("c"), "redOffset"))},
         "0.25\n60\n"},
    });
}

TEST(Avm1PlayerClasses, DatesFollowTheProcessTimeZone) {
    // In a POSIX TZ string the offset's sign is inverted, so -5:45 means 5 h 45 min east of UTC,
    // and getTimezoneOffset gives -345.
    const TimeZone zone("<+0545>-5:45");
    // Months count from 0, so this is 29 February 2004 at 23:30 local time: a Sunday (getDay 0)
    // and 17:45 UTC, hence getUTCHours 17.
    const E d = New("Date", {Num(2004), Num(1), Num(29), Num(23), Num(30)});
    // Year 99 reads as 1999, and UTC(1970,0,2) is one day, 86400000 ms. setMonth(13) on 31 January
    // 2000 gives February 2001, day 31, which rolls past its 28 days to 3 March (year 2001, month
    // 2, date 3). getTime keeps 1.5 while getMilliseconds truncates to 1.
    RunCases({
        {"local fields and printing",
         {Trace(d), Trace(Call(d, "getDay")), Trace(Call(d, "getUTCHours")),
          Trace(Call(d, "getTimezoneOffset"))},
         "Sun Feb 29 23:30:00 GMT+0545 2004\n0\n17\n-345\n"},
        {"two-digit years are of the 1900s",
         {Trace(Call(New("Date", {Num(99), Num(0)}), "getFullYear"))},
         "1999\n"},
        {"UTC builds a time value",
         {Trace(Call(Path("Date"), "UTC", {Num(1970), Num(0), Num(2)}))},
         "86400000\n"},
        {"month overflow carries into the year",
         {Let("d", New("Date", {Num(2000), Num(0), Num(31)})),
          Do(Call(Var("d"), "setMonth", {Num(13)})), Trace(Call(Var("d"), "getFullYear")),
          Trace(Call(Var("d"), "getMonth")), Trace(Call(Var("d"), "getDate"))},
         "2001\n2\n3\n"},
        {"time values keep fractions",
         {Trace(Call(New("Date", {Num(1.5)}), "getTime")),
          Trace(Call(New("Date", {Num(1.5)}), "getMilliseconds"))},
         "1.5\n1\n"},
        {"an invalid date", {Trace(New("Date", {Num(std::nan(""))}))}, "Invalid Date\n"},
    });
}

TEST(Avm1PlayerClasses, StageAndExternalInterfaceAnswerWithoutAWindow) {
    // Recognised align letters come back in the order L T R B whatever their case, and a string
    // with none gives an empty line. "NOSCALE" matches noScale regardless of case, while unknown
    // "stretch" falls back to showAll. _unescapeXML replaces only lower-case entities, and only
    // once, so "&amp;amp;" becomes "&amp;" and "&Lt;" stays. Volume 42.9 truncates to 42.
    RunCases({
        {"stage size is the movie's",
         {Trace(Path("Stage.width")), Trace(Path("Stage.height"))},
         "200\n150\n"},
        {"align letters in a fixed order",
         {SetMember(Path("Stage"), "align", Str("bRtl")), Trace(Path("Stage.align")),
          SetMember(Path("Stage"), "align", Str("xyz")), Trace(Path("Stage.align"))},
         "LTRB\n\n"},
        {"unknown scale modes fall back to showAll",
         {SetMember(Path("Stage"), "scaleMode", Str("NOSCALE")), Trace(Path("Stage.scaleMode")),
          SetMember(Path("Stage"), "scaleMode", Str("stretch")), Trace(Path("Stage.scaleMode"))},
         "noScale\nshowAll\n"},
        {"xml escaping round trip",
         {Trace(Call(Path("flash.external.ExternalInterface"), "_escapeXML", {Str("<a&'\">")})),
          Trace(Call(Path("flash.external.ExternalInterface"), "_unescapeXML",
                     {Str("&lt;&amp;amp;&Lt;")}))},
         "&lt;a&amp;&apos;&quot;&gt;\n<&amp;&Lt;\n"},
        {"no container", {Trace(Path("flash.external.ExternalInterface.available"))}, "false\n"},
        {"sandbox of a local file",
         {Trace(Path("System.security.sandboxType"))},
         "localWithFile\n"},
        {"sound volume truncates",
         {Let("s", New("Sound")), Do(Call(Var("s"), "setVolume", {Num(42.9)})),
          Trace(Call(Var("s"), "getVolume"))},
         "42\n"},
    });
}

// The clips are drawn at run time, so all bounds come from drawn paths. In the blend-mode case, 3
// reads back as multiply, and "Screen", which does not match a name's case, leaves the mode
// unchanged.
TEST(Avm1PlayerClasses, DrawnClipsHaveBoundsInEverySpace) {
    // A filled square with its top-left corner at (x, y) in the clip's own coordinates, traced
    // clockwise and closed by endFill.
    auto square = [](const std::string& clip, double x, double y, double side) {
        std::vector<Stmt> s;
        s.push_back(Do(Call(Var(clip), "beginFill", {Num(0xFF0000)})));
        s.push_back(Do(Call(Var(clip), "moveTo", {Num(x), Num(y)})));
        s.push_back(Do(Call(Var(clip), "lineTo", {Num(x + side), Num(y)})));
        s.push_back(Do(Call(Var(clip), "lineTo", {Num(x + side), Num(y + side)})));
        s.push_back(Do(Call(Var(clip), "lineTo", {Num(x), Num(y + side)})));
        s.push_back(Do(Call(Var(clip), "endFill")));
        return s;
    };
    // Every case starts from a fresh clip mc at depth 1 on _root, with the square at (10,20) of
    // side 30, so its own bounds are 10 20 40 50 and its size is 30 by 30.
    auto with = [&](std::vector<Stmt> tail) {
        std::vector<Stmt> p = {
            Let("mc", Call(Var("_root"), "createEmptyMovieClip", {Str("mc"), Num(1)}))};
        for (Stmt& s : square("mc", 10, 20, 30)) p.push_back(s);
        for (Stmt& s : tail) p.push_back(s);
        return p;
    };
    // b is emitted again for each of the four fields, so a getBounds call inside it runs four
    // times.
    auto rect = [](E b) {
        return Trace({[b](Bytes& out) {
            // xMin yMin xMax yMax joined by spaces
            auto part = [&](const char* n) { Member(b, n).emit(out); };
            // After the first field, each piece is pushed and then joined to the text so far by
            // the action that follows it; the string keeps growing on the stack until trace takes
            // it.
            part("xMin");
            Str(" ").emit(out);
            out.push_back(0x47);
            part("yMin");
            out.push_back(0x47);
            Str(" ").emit(out);
            out.push_back(0x47);
            part("xMax");
            out.push_back(0x47);
            Str(" ").emit(out);
            out.push_back(0x47);
            part("yMax");
            out.push_back(0x47);
        }});
    };
    // _x 100 and _xscale 200 map 10..40 to 100+20 = 120 and 100+80 = 180, a width of 60. Setting
    // _width to 90 on a 30-wide drawing gives xscale 90/30*100 = 300. With _x 5 and _yscale 50,
    // (10,10) maps to (15,5) and back. In the shape-flag case, (70,31) lies about 0.7 from the
    // closing line from (90,50) to (60,20), inside the 4-wide stroke; (50,30) is inside the box
    // but outside both outlines.
    RunCases({
        {"size of the drawing", with({Trace(Path("mc._width")), Trace(Path("mc._height"))}),
         "30\n30\n"},
        {"own bounds", with({rect(Call(Var("mc"), "getBounds"))}), "10 20 40 50\n"},
        {"bounds in the parent after a move and scale",
         with({SetMember(Var("mc"), "_x", Num(100)), SetMember(Var("mc"), "_xscale", Num(200)),
               rect(Call(Var("mc"), "getBounds", {Var("_root")})), Trace(Path("mc._width"))}),
         "120 20 180 50\n60\n"},
        {"setting the width scales",
         with({SetMember(Var("mc"), "_width", Num(90)), Trace(Path("mc._xscale"))}), "300\n"},
        // The player sets the content's own x axis even when a quarter turn lays it upright.
        {"a quarter-turned clip's width sets its x scale",
         with({SetMember(Var("mc"), "_rotation", Num(90)), SetMember(Var("mc"), "_width", Num(60)),
               Trace(Path("mc._xscale")), Trace(Path("mc._yscale"))}),
         "200\n100\n"},
        // Nothing drawn: the player's no-bounds value, exact in the clip's own space and in
        // single precision once carried into another clip's space in an SWF 8 movie.
        {"clear forgets the drawing",
         with({Do(Call(Var("mc"), "clear")), Trace(Path("mc._width")),
               rect(Call(Var("mc"), "getBounds")),
               rect(Call(Var("mc"), "getBounds", {Var("_root")}))}),
         "0\n6710886.35 6710886.35 6710886.35 6710886.35\n"
         "6710886.4 6710886.4 6710886.4 6710886.4\n"},
        {"points between the clip and the stage",
         with({SetMember(Var("mc"), "_x", Num(5)), SetMember(Var("mc"), "_yscale", Num(50)),
               Let("p", New("Object")), SetMember(Var("p"), "x", Num(10)),
               SetMember(Var("p"), "y", Num(10)), Do(Call(Var("mc"), "localToGlobal", {Var("p")})),
               Trace(Member(Var("p"), "x")), Trace(Member(Var("p"), "y")),
               Do(Call(Var("mc"), "globalToLocal", {Var("p")})), Trace(Member(Var("p"), "x")),
               Trace(Member(Var("p"), "y"))}),
         "15\n5\n10\n10\n"},
        {"a flip reads back as a negative scale, not a half turn",
         with({SetMember(Var("mc"), "_xscale", Num(-50)), Trace(Path("mc._xscale")),
               Trace(Path("mc._rotation")), Trace(Path("mc._width"))}),
         "-50\n0\n15\n"},
        {"hit test against the bounds",
         with({Trace(Call(Var("mc"), "hitTest", {Num(15), Num(25)})),
               Trace(Call(Var("mc"), "hitTest", {Num(5), Num(25)}))}),
         "true\nfalse\n"},
        // A fill left open closes back along a line stroked with the pen's line when the pen
        // moves away; the shape flag tests the outlines, not the drawing's box.
        {"hit test with the shape flag against what was drawn",
         with({Do(Call(Var("mc"), "lineStyle", {Num(4)})),
               Do(Call(Var("mc"), "beginFill", {Num(0xFF)})),
               Do(Call(Var("mc"), "moveTo", {Num(60), Num(20)})),
               Do(Call(Var("mc"), "lineTo", {Num(90), Num(20)})),
               Do(Call(Var("mc"), "lineTo", {Num(90), Num(50)})),
               Do(Call(Var("mc"), "moveTo", {Num(0), Num(0)})),
               Trace(Call(Var("mc"), "hitTest", {Num(15), Num(25), Num(1)})),
               Trace(Call(Var("mc"), "hitTest", {Num(80), Num(25), Num(1)})),
               Trace(Call(Var("mc"), "hitTest", {Num(70), Num(31), Num(1)})),
               Trace(Call(Var("mc"), "hitTest", {Num(62), Num(45), Num(1)})),
               Trace(Call(Var("mc"), "hitTest", {Num(50), Num(30), Num(1)}))}),
         "true\ntrue\ntrue\nfalse\nfalse\n"},
        {"blend modes by name and number",
         with({Trace(Member(Var("mc"), "blendMode")), SetMember(Var("mc"), "blendMode", Num(3)),
               Trace(Member(Var("mc"), "blendMode")),
               SetMember(Var("mc"), "blendMode", Str("Screen")),
               Trace(Member(Var("mc"), "blendMode")), SetMember(Var("mc"), "blendMode", Str("add")),
               Trace(Member(Var("mc"), "blendMode"))}),
         "normal\nmultiply\nmultiply\nadd\n"},
    });
}

TEST(Avm1PlayerClasses, FiltersKeepTheirRangesAndReachTheClip) {
    // Pushes the items last first with their count, as PushArgs does for calls, then builds the
    // array with the init-array action.
    auto arrayOf = [](std::vector<E> items) {
        return E{[items](Bytes& out) {
            PushArgs(out, items);
            out.push_back(0x42);  // InitArray
        }};
    };
    const std::vector<Stmt> clip = {
        Let("mc", Call(Var("_root"), "createEmptyMovieClip", {Str("mc"), Num(1)}))};
    // Both clip cases start from a fresh empty clip and append their own statements after it.
    auto withClip = [&](std::vector<Stmt> tail) {
        std::vector<Stmt> p = clip;
        p.insert(p.end(), tail.begin(), tail.end());
        return p;
    };
    // BlurFilter(300, -5, 20) clamps to 255, 0 and 15. A color of -1 keeps its low 24 bits,
    // 16777215, and alpha 0.5 is held as a byte, reading back as 127/255. "Inner", in the wrong
    // case, falls back to full. The clip's filters drop the plain Object, leaving length 1, and
    // setting the clone's blurX to 9 leaves the original at 4.
    RunCases({
        {"blur ranges",
         {Let("f", New("flash.filters.BlurFilter", {Num(300), Num(-5), Num(20)})),
          Trace(Member(Var("f"), "blurX")), Trace(Member(Var("f"), "blurY")),
          Trace(Member(Var("f"), "quality"))},
         "255\n0\n15\n"},
        {"glow defaults",
         {Let("f", New("flash.filters.GlowFilter")), Trace(Member(Var("f"), "color")),
          Trace(Member(Var("f"), "blurX")), Trace(Member(Var("f"), "strength"))},
         "16711680\n6\n2\n"},
        {"colours are 24 bits and alphas bytes",
         {Let("f", New("flash.filters.DropShadowFilter")), SetMember(Var("f"), "color", Num(-1)),
          SetMember(Var("f"), "alpha", Num(0.5)), Trace(Member(Var("f"), "color")),
          Trace(Member(Var("f"), "alpha"))},
         "16777215\n0.498039215686275\n"},
        {"bevel types",
         {Let("f", New("flash.filters.BevelFilter")), Trace(Member(Var("f"), "type")),
          SetMember(Var("f"), "type", Str("outer")), Trace(Member(Var("f"), "type")),
          SetMember(Var("f"), "type", Str("Inner")), Trace(Member(Var("f"), "type"))},
         "inner\nouter\nfull\n"},
        {"clones are independent",
         {Let("f", New("flash.filters.BlurFilter")), Let("g", Call(Var("f"), "clone")),
          SetMember(Var("g"), "blurX", Num(9)), Trace(Member(Var("f"), "blurX")),
          Trace(Member(Var("g"), "blurX"))},
         "4\n9\n"},
        {"a clip keeps only filter objects and hands out copies",
         withClip({SetMember(
                       Var("mc"), "filters",
                       arrayOf({New("flash.filters.BlurFilter", {Num(2), Num(3)}), New("Object")})),
                   Trace(Member(Member(Var("mc"), "filters"), "length")),
                   Trace(Member(Member(Member(Var("mc"), "filters"), "0"), "blurY"))}),
         "1\n3\n"},
        {"a fresh clip has no filters",
         withClip({Trace(Member(Member(Var("mc"), "filters"), "length"))}), "0\n"},
    });
}

TEST(Avm1PlayerClasses, TransformsViewAClipsMatrixAndColour) {
    // mc sits at _x 10 with _alpha 50, and kid inside it at _y 5 with _xscale 200. So kid's own
    // matrix is a=2, ty=5, the concatenated one adds mc's tx of 10, and alpha is 0.5 only through
    // the parent.
    const std::vector<Stmt> setup = {
        Let("mc", Call(Var("_root"), "createEmptyMovieClip", {Str("mc"), Num(1)})),
        Let("kid", Call(Var("mc"), "createEmptyMovieClip", {Str("kid"), Num(1)})),
        SetMember(Var("mc"), "_x", Num(10)),
        SetMember(Var("mc"), "_alpha", Num(50)),
        SetMember(Var("kid"), "_y", Num(5)),
        SetMember(Var("kid"), "_xscale", Num(200))};
    auto with = [&](std::vector<Stmt> tail) {
        std::vector<Stmt> p = setup;
        p.insert(p.end(), tail.begin(), tail.end());
        return p;
    };
    // Writing a matrix with offsets 7 and 8 through transform sets _x 7 and _y 8 and resets
    // _xscale to 100. An alpha multiplier of 0.25 reads back as _alpha 25.
    RunCases({
        {"own and concatenated matrices",
         with({Trace(Path("kid.transform.matrix")),
               Trace(Path("kid.transform.concatenatedMatrix"))}),
         "(a=2, b=0, c=0, d=1, tx=0, ty=5)\n(a=2, b=0, c=0, d=1, tx=10, ty=5)\n"},
        {"colour through the parents",
         with({Trace(Member(Path("kid.transform.concatenatedColorTransform"), "alphaMultiplier")),
               Trace(Member(Path("kid.transform.colorTransform"), "alphaMultiplier"))}),
         "0.5\n1\n"},
        {"setting a matrix moves the clip",
         with(
             {Let("t", Path("kid.transform")),
              SetMember(Var("t"), "matrix",
                        New("flash.geom.Matrix", {Num(1), Num(0), Num(0), Num(1), Num(7), Num(8)})),
              Trace(Path("kid._x")), Trace(Path("kid._y")), Trace(Path("kid._xscale"))}),
         "7\n8\n100\n"},
        {"setting a colour transform",
         with({Let("t", Path("kid.transform")),
               SetMember(Var("t"), "colorTransform",
                         New("flash.geom.ColorTransform",
                             {Num(1), Num(1), Num(1), Num(0.25), Num(0), Num(0), Num(0), Num(0)})),
               Trace(Path("kid._alpha"))}),
         "25\n"},
    });
}

TEST(Avm1PlayerClasses, ColorTintsItsTarget) {
    // c targets the clip by reference and byPath by the path string "mc", so the first case checks
    // that both reach the same clip.
    const std::vector<Stmt> setup = {
        Let("mc", Call(Var("_root"), "createEmptyMovieClip", {Str("mc"), Num(1)})),
        Let("c", New("Color", {Var("mc")})), Let("byPath", New("Color", {Str("mc")}))};
    auto with = [&](std::vector<Stmt> tail) {
        std::vector<Stmt> p = setup;
        p.insert(p.end(), tail.begin(), tail.end());
        return p;
    };
    // 0x336699 is 3368601, and after setRGB the red multiplier reads 0. In setTransform, aa 40
    // reads back as _alpha 39.84375, which is 102/256 of full, while rb comes back as set and the
    // unset ga stays 100.
    RunCases({
        {"setRGB is read back by a Color on the same clip's path",
         with({Do(Call(Var("c"), "setRGB", {Num(0x336699)})), Trace(Call(Var("byPath"), "getRGB")),
               Trace(Member(Path("mc.transform.colorTransform"), "redMultiplier"))}),
         "3368601\n0\n"},
        {"transforms in percent",
         with({Let("t", New("Object")), SetMember(Var("t"), "aa", Num(40)),
               SetMember(Var("t"), "rb", Num(-20)), Do(Call(Var("c"), "setTransform", {Var("t")})),
               Trace(Path("mc._alpha")), Trace(Member(Call(Var("c"), "getTransform"), "rb")),
               Trace(Member(Call(Var("c"), "getTransform"), "ga"))}),
         "39.84375\n-20\n100\n"},
    });
}

TEST(Avm1PlayerClasses, BitmapDataKeepsPremultipliedPixels) {
    // A 3 by 2 bitmap filled with 0. The transparent flag goes in through a push record built here
    // rather than through Num, so it is not passed as a double.
    auto bmd = [](bool transparent) {
        return New("flash.display.BitmapData",
                   {Num(3),
                    Num(2),
                    {[transparent](Bytes& out) {
                        Record(out, 0x96, {5, static_cast<std::uint8_t>(transparent)});
                    }},
                    Num(0)});
    };
    auto rect = [](double x, double y, double w, double h) {
        return New("flash.geom.Rectangle", {Num(x), Num(y), Num(w), Num(h)});
    };
    // setPixel32 0xAABBCCDD reads back 0xAABBCCDC, which is -1430532900 signed, with blue one step
    // lower; getPixel drops alpha, giving 0xBBCCDC = 12307676. The opaque bitmap reads 0x12345678
    // back as 0xFF345678, or -13347208. threshold changes only (0,0), whose 0xFF808080 exceeds
    // 0xFF000000 while the filled pixels equal it, to 65280. scroll(1,1) copies (0,0) to (1,1) and
    // leaves (0,0) at 7.
    RunCases({
        {"colours under low alpha lose precision as the reference player's do",
         {Let("b", bmd(true)), Do(Call(Var("b"), "setPixel32", {Num(0), Num(0), Num(0xAABBCCDD)})),
          Trace(Call(Var("b"), "getPixel32", {Num(0), Num(0)})),
          Trace(Call(Var("b"), "getPixel", {Num(0), Num(0)}))},
         "-1430532900\n12307676\n"},
        {"an opaque bitmap ignores alpha",
         {Let("b", bmd(false)), Do(Call(Var("b"), "setPixel32", {Num(1), Num(1), Num(0x12345678)})),
          Trace(Call(Var("b"), "getPixel32", {Num(1), Num(1)}))},
         "-13347208\n"},
        {"fillRect clips to the bitmap",
         {Let("b", bmd(false)),
          Do(Call(Var("b"), "fillRect", {rect(-5, 1, 100, 100), Num(0xFF0000)})),
          Trace(Call(Var("b"), "getPixel", {Num(2), Num(1)})),
          Trace(Call(Var("b"), "getPixel", {Num(2), Num(0)}))},
         "16711680\n0\n"},
        {"threshold counts what it changed",
         {Let("b", bmd(false)), Do(Call(Var("b"), "setPixel", {Num(0), Num(0), Num(0x808080)})),
          Trace(Call(Var("b"), "threshold",
                     {Var("b"), Member(Var("b"), "rectangle"), New("flash.geom.Point"), Str(">"),
                      Num(0xFF000000), Num(0xFF00FF00), Num(0xFFFFFFFF)})),
          Trace(Call(Var("b"), "getPixel", {Num(0), Num(0)}))},
         "1\n65280\n"},
        {"scroll moves pixels and keeps the uncovered ones",
         {Let("b", bmd(false)), Do(Call(Var("b"), "setPixel", {Num(0), Num(0), Num(7)})),
          Do(Call(Var("b"), "scroll", {Num(1), Num(1)})),
          Trace(Call(Var("b"), "getPixel", {Num(1), Num(1)})),
          Trace(Call(Var("b"), "getPixel", {Num(0), Num(0)}))},
         "7\n7\n"},
        {"a disposed bitmap answers -1",
         {Let("b", bmd(true)), Do(Call(Var("b"), "dispose")), Trace(Member(Var("b"), "width")),
          Trace(Call(Var("b"), "getPixel", {Num(0), Num(0)}))},
         "-1\n-1\n"},
        {"sizes beyond the limit make no bitmap",
         {Trace(Member(New("flash.display.BitmapData", {Num(3000), Num(1)}), "width"))},
         "-1\n"},
    });
}

TEST(Avm1PlayerClasses, SharedObjectsLastAsLongAsThePlayer) {
    // Calls the class method getLocal on SharedObject with whatever arguments the case gives,
    // including none.
    auto local = [](std::vector<E> args) { return Call(Path("SharedObject"), "getLocal", args); };
    // Each case gets its own player, so "game" starts empty in every case. Within one player, a
    // second getLocal("game") returns the same object, hence 7. The local path "/" gives another
    // object, whose score is undefined, and clear leaves data as an empty object.
    RunCases({
        {"one object per name, its data kept",
         {Let("so", local({Str("game")})), SetMember(Path("so.data"), "score", Num(7)),
          Trace(Call(Var("so"), "flush")),
          Trace(Member(Member(local({Str("game")}), "data"), "score"))},
         "true\n7\n"},
        {"another local path is another object",
         {SetMember(Member(local({Str("game")}), "data"), "score", Num(7)),
          Trace(Member(Member(local({Str("game"), Str("/")}), "data"), "score"))},
         "undefined\n"},
        {"names with reserved characters, or none, give null",
         {Trace(local({Str("a b")})), Trace(local({Str("x:y")})), Trace(local({}))},
         "null\nnull\nnull\n"},
        {"clear empties data",
         {Let("so", local({Str("game")})), SetMember(Path("so.data"), "score", Num(7)),
          Do(Call(Var("so"), "clear")), Trace(Path("so.data.score")), Trace(Path("so.data"))},
         "undefined\n[object Object]\n"},
    });
}
