// Text fields from scripts: placed and script-made fields, their text and HTML, variable
// binding, formats over ranges and focus, checked through what small action programs trace
// and through what the display list then holds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

// Op writes these codes as bare bytes with no length field. The action format allows that because
// every one of them is below 0x80; codes at or above 0x80 must go through Record instead.
constexpr std::uint8_t kGetVar = 0x1C, kSetVar = 0x1D, kGetMember = 0x4E, kSetMember = 0x4F,
                       kCallMethod = 0x52, kNewObject = 0x40, kPop = 0x17, kTrace = 0x26;

// Action records built from a few script-like steps.
class Script {
public:
    // Pushes one string. The payload is type byte 0, the characters, then a closing NUL, so a
    // string that contains a NUL would be cut short when read back.
    Script& Str(const std::string& s) {
        Bytes p{0};
        p.insert(p.end(), s.begin(), s.end());
        p.push_back(0);
        return Record(0x96, p);
    }
    // Pushes one double with type byte 6. The eight bytes of its bit pattern are written high
    // 32-bit half first, then the low half, each half little-endian, which is the word order the
    // action format uses for doubles.
    Script& Num(double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        Bytes p{6};
        for (int i = 4; i < 8; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return Record(0x96, p);
    }
    // Pushes null with type byte 2 and no value bytes, as Selection.setFocus(null) needs below.
    Script& Null() { return Record(0x96, Bytes{2}); }
    Script& Op(std::uint8_t code) {
        bytes_.push_back(code);
        return *this;
    }
    // obj.prop
    Script& Get(const std::string& obj, const std::string& prop) {
        // The variable lookup turns the name into the object before the property name is pushed,
        // so GetMember finds the name on top and the object under it.
        return Str(obj).Op(kGetVar).Str(prop).Op(kGetMember);
    }
    // obj.prop = "value"
    Script& Set(const std::string& obj, const std::string& prop, const std::string& value) {
        // Leaves nothing on the stack, because SetMember consumes the object, the name and the
        // value, so Set and SetNum steps chain without a Pop.
        return Str(obj).Op(kGetVar).Str(prop).Str(value).Op(kSetMember);
    }
    Script& SetNum(const std::string& obj, const std::string& prop, double value) {
        return Str(obj).Op(kGetVar).Str(prop).Num(value).Op(kSetMember);
    }
    // obj.method(args...) with the arguments already pushed last to first.
    Script& Call(const std::string& obj, const std::string& method, int argc) {
        // The count goes below the object and method name. So replaceText(0, 5, "HELLO") is
        // written as Str("HELLO").Num(5).Num(0) and then Call(..., 3). The call's result stays on
        // the stack and must be popped or traced.
        return Num(argc).Str(obj).Op(kGetVar).Str(method).Op(kCallMethod);
    }
    Script& TraceGet(const std::string& obj, const std::string& prop) {
        return Get(obj, prop).Op(kTrace);
    }
    Script& TraceVar(const std::string& name) { return Str(name).Op(kGetVar).Op(kTrace); }
    // Returns a copy with a trailing zero byte that ends the action list, so the builder stays
    // open for more steps and Block can be taken more than once.
    Bytes Block() const {
        Bytes b = bytes_;
        b.push_back(0);
        return b;
    }

private:
    // Each record is the code byte, a 16-bit little-endian payload length, then the payload. For
    // example, Str("ab") gives the code, 4, 0, then 0, 'a', 'b', 0.
    Script& Record(std::uint8_t code, const Bytes& payload) {
        bytes_.push_back(code);
        bytes_.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    Bytes bytes_;
};

// Options for FieldMovie: the version written into the movie, plus the placed field's binding and
// starting text. The default is version 8 with both strings empty.
struct Stage {
    std::uint8_t version = 8;
    std::string variable;     // the placed field's variable, if any
    std::string initialText;  // and its text
};

// A movie with one edit text placed as "field" at depth 1 and one frame script.
Bytes FieldMovie(const Script& script, const Stage& stage = {}) {
    SwfWriter w(stage.version);
    EditText def;
    def.id = 1;
    def.bounds = {0, 2000, 0, 400};
    def.readOnly = true;
    def.variableName = stage.variable;
    def.initialText = stage.initialText;
    w.DefineEditText(def);
    // Placing character 1 at depth 1 under the name "field" lets scripts reach it as field and
    // _level0.field, and lets GetDisplayList().at(1) find it.
    w.PlaceNew(1, 1, {}, std::nullopt, "field");
    // The script is written before ShowFrame, so it belongs to frame 1 and comes after the
    // placement above.
    w.RawTag(12, script.Block(), true);
    w.ShowFrame();
    return w.FileBytes();
}

// Joins the collected trace lines, each followed by a newline. So every expected string ends in
// "\n", and an empty trace gives "".
std::string Run(Player& p) {
    std::string out;
    for (const auto& line : p.TakeTrace()) out += line + "\n";
    return out;
}

// Builds, reads and plays the movie with no Tick, so only what runs while the player is being
// constructed, frame 1 included, is traced.
std::string Trace(const Script& script, const Stage& stage = {}) {
    Player p(std::make_shared<const fw::swf::Movie>(ReadMovie(FieldMovie(script, stage))));
    return Run(p);
}

// One row of the table: a label printed on mismatch, the program, the exact trace it must give,
// and the stage it runs on.
struct Case {
    const char* name;
    Script script;
    std::string expected;
    Stage stage = {};
};

}  // namespace

TEST(Avm1TextFields, ScriptsSeeFieldsAsTheReferencePlayerShowsThem) {
    std::vector<Case> cases;
    // getDepth is called with a count of 0 pushed first. Placement depth 1 comes back as -16383,
    // that is 1 minus 16384.
    cases.push_back({"a placed field is found by name and prints as its path",
                     Script()
                         .TraceVar("field")
                         .TraceGet("field", "_name")
                         .Num(0)
                         .Str("field")
                         .Op(kGetVar)
                         .Str("getDepth")
                         .Op(kCallMethod)
                         .Op(kTrace),
                     "_level0.field\nfield\n-16383\n"});
    // multiline and html are both set before htmlText is assigned. The <br> becomes the line break
    // in the traced text, and &#65; comes out as A.
    cases.push_back({"HTML entities decode and <br> breaks a multiline field",
                     Script()
                         .SetNum("field", "multiline", 1)
                         .SetNum("field", "html", 1)
                         .Set("field", "htmlText", "a&amp;b<br>c&lt;&#65;")
                         .TraceGet("field", "text"),
                     "a&b\nc<A\n"});
    cases.push_back({"unknown tags are dropped and styles come back upper-case",
                     Script()
                         .SetNum("field", "html", 1)
                         .Set("field", "htmlText", "<foo>x</foo><b>y</b></i>")
                         .TraceGet("field", "text")
                         .TraceGet("field", "htmlText"),
                     "xy\n<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" "
                     "COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">x<B>y</B></FONT></P>\n"});
    // Opens 1000 levels of <font><b> but closes only a few, with stray closing tags in between;
    // both text runs, x and y, must still come through.
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<font><b>";
    deep += "x</b></i></p>y";
    cases.push_back({"tags nested deeper than the reader keeps still give their text",
                     Script()
                         .SetNum("field", "html", 1)
                         .Set("field", "htmlText", deep)
                         .TraceGet("field", "text"),
                     "xy\n"});
    // s starts as one character and is grown in the loop. The expected length 1048576 is 2^20,
    // half of the 2^21 characters assigned, so the field keeps only that many.
    Script huge;
    huge.Str("s").Str("x").Op(kSetVar);
    for (int i = 0; i < 21; ++i)  // 2^21 characters
        huge.Str("s").Str("s").Op(kGetVar).Str("s").Op(kGetVar).Op(0x47).Op(kSetVar);
    // Assigns s to field.text through SetMember, with the long string read from s only at this
    // point.
    huge.Str("field").Op(kGetVar).Str("text").Str("s").Op(kGetVar).Op(kSetMember);
    huge.TraceGet("field", "length");
    cases.push_back({"a field keeps a bounded amount of text", huge, "1048576\n"});
    // The pushes "HELLO", 5, 0 make the call replaceText(0, 5, "HELLO"). The first five characters
    // are swapped, and the length stays 11.
    cases.push_back({"replaceText swaps a range and keeps the rest",
                     Script()
                         .Set("field", "text", "hello world")
                         .Str("HELLO")
                         .Num(5)
                         .Num(0)
                         .Call("field", "replaceText", 3)
                         .Op(kPop)
                         .TraceGet("field", "text")
                         .TraceGet("field", "length"),
                     "HELLO world\n11\n"});
    // tf = new TextFormat() gets bold = true and is applied by setTextFormat(0, 2, tf).
    // getTextFormat over 0..2 then gives true, over the mixed 0..4 gives null, and over the
    // untouched 2..4 gives false.
    cases.push_back({"a format set over a range is seen by ranges inside and across it",
                     Script()
                         .Set("field", "text", "abcd")
                         .Str("tf")
                         .Num(0)
                         .Str("TextFormat")
                         .Op(kNewObject)
                         .Op(0x3C)
                         .Str("tf")
                         .Op(kGetVar)
                         .Str("bold")
                         .Num(1)
                         .Op(kSetMember)
                         .Str("tf")
                         .Op(kGetVar)
                         .Num(2)
                         .Num(0)
                         .Call("field", "setTextFormat", 3)
                         .Op(kPop)
                         .Num(2)
                         .Num(0)
                         .Call("field", "getTextFormat", 2)
                         .Str("bold")
                         .Op(kGetMember)
                         .Op(kTrace)
                         .Num(4)
                         .Num(0)
                         .Call("field", "getTextFormat", 2)
                         .Str("bold")
                         .Op(kGetMember)
                         .Op(kTrace)
                         .Num(4)
                         .Num(2)
                         .Call("field", "getTextFormat", 2)
                         .Str("bold")
                         .Op(kGetMember)
                         .Op(kTrace),
                     "true\nnull\nfalse\n"});
    // textColor 0xFF0000 is 16711680 in decimal. The expected trace shows that value still read
    // back after the text is assigned again.
    cases.push_back({"setting text replaces the format set before",
                     Script()
                         .Set("field", "text", "ab")
                         .SetNum("field", "textColor", 0xFF0000)
                         .Set("field", "text", "cd")
                         .TraceGet("field", "textColor"),
                     "16711680\n"});
    // The pushes read back as createTextField("made", 5, 0, 0, 10, 10). At version 8 the new field
    // is returned and traced, and its _width is the 10 that was passed.
    cases.push_back({"createTextField returns the field from SWF8",
                     Script()
                         .Num(10)
                         .Num(10)
                         .Num(0)
                         .Num(0)
                         .Num(5)
                         .Str("made")
                         .Num(6)
                         .Str("_root")
                         .Op(kGetVar)
                         .Str("createTextField")
                         .Op(kCallMethod)
                         .Op(kTrace)
                         .TraceGet("made", "_width"),
                     "_level0.made\n10\n"});
    // Same call on a version 7 movie: the call's result traces as undefined, yet made still
    // resolves to the new field.
    cases.push_back({"createTextField returns nothing before SWF8 but makes the field",
                     Script()
                         .Num(10)
                         .Num(10)
                         .Num(0)
                         .Num(0)
                         .Num(5)
                         .Str("made")
                         .Num(6)
                         .Str("_root")
                         .Op(kGetVar)
                         .Str("createTextField")
                         .Op(kCallMethod)
                         .Op(kTrace)
                         .TraceVar("made"),
                     "undefined\n_level0.made\n", Stage{7}});
    // Both removeTextField calls pass a count of 0. Afterwards made no longer resolves, while the
    // placed field still does.
    cases.push_back({"removeTextField removes script-made fields, not placed ones",
                     Script()
                         .Num(10)
                         .Num(10)
                         .Num(0)
                         .Num(0)
                         .Num(5)
                         .Str("made")
                         .Num(6)
                         .Str("_root")
                         .Op(kGetVar)
                         .Str("createTextField")
                         .Op(kCallMethod)
                         .Op(kPop)
                         .Num(0)
                         .Call("made", "removeTextField", 0)
                         .Op(kPop)
                         .Num(0)
                         .Call("field", "removeTextField", 0)
                         .Op(kPop)
                         .TraceVar("made")
                         .TraceVar("field"),
                     "undefined\n_level0.field\n"});
    // getEndIndex gives 3, the length of "abc", since focusing selects the whole text.
    // setFocus(null) then leaves getFocus returning null.
    cases.push_back({"focus goes to a field, selects its text and leaves on null",
                     Script()
                         .Set("field", "text", "abc")
                         .Str("field")
                         .Op(kGetVar)
                         .Call("Selection", "setFocus", 1)
                         .Op(kPop)
                         .Num(0)
                         .Call("Selection", "getFocus", 0)
                         .Op(kTrace)
                         .Num(0)
                         .Call("Selection", "getEndIndex", 0)
                         .Op(kTrace)
                         .Null()
                         .Call("Selection", "setFocus", 1)
                         .Op(kPop)
                         .Num(0)
                         .Call("Selection", "getFocus", 0)
                         .Op(kTrace),
                     "_level0.field\n3\nnull\n"});
    cases.push_back({"a bound field starts the variable with its own text",
                     Script().TraceVar("bound"), "start\n", Stage{8, "bound", "start"}});
    cases.push_back({"a bound field shows what is assigned to the variable",
                     Script().Str("bound").Num(42).Op(kSetVar).TraceGet("field", "text"), "42\n",
                     Stage{8, "bound", ""}});
    cases.push_back({"setting a bound field's text sets the variable",
                     Script().Set("field", "text", "typed").TraceVar("bound"), "typed\n",
                     Stage{8, "bound", "start"}});
    // The binding "_root.deep" names the variable deep on _root, so the initial text x is what
    // _root.deep traces.
    cases.push_back({"a binding path names a variable of another timeline",
                     Script().TraceGet("_root", "deep"), "x\n", Stage{8, "_root.deep", "x"}});
    // Every case gets its own movie and player, so nothing set by one row is seen by another; the
    // label is printed on mismatch.
    for (const Case& c : cases) EXPECT_EQ(Trace(c.script, c.stage), c.expected) << c.name;
}

TEST(Avm1TextFields, WhatScriptsSetIsWhatTheFieldShows) {
    const Script script = Script()
                              .Set("field", "text", "shown")
                              .SetNum("field", "border", 1)
                              .SetNum("field", "_width", 50);
    // Constructing the player runs frame 1, so what the script set is read from the display list
    // without a Tick.
    Player p(std::make_shared<const fw::swf::Movie>(ReadMovie(FieldMovie(script))));
    // As<EditText> gives null when the object at depth 1 is not a text field, so the ASSERT below
    // stops before the dereferences that follow it.
    const DisplayObject& obj = p.GetDisplayList().at(1);
    const auto* field = obj.As<EditText>();
    ASSERT_NE(field, nullptr);
    // The text a script assigned is what the display object's initialText now holds.
    EXPECT_EQ(field->initialText, "shown");
    EXPECT_TRUE(field->border);
    // _width is in pixels and bounds are in twips, 20 to the pixel, so 50 × 20 = 1000.
    EXPECT_EQ(field->bounds.xMax - field->bounds.xMin, 1000);
}

TEST(Avm1TextFields, ABoundFieldFollowsItsVariableAtTheEndOfEachFrame) {
    // Frame 2 changes the variable only; the field shows the new value without being touched.
    SwfWriter w(8);
    EditText def;
    def.id = 1;
    def.bounds = {0, 2000, 0, 400};
    def.variableName = "score";
    w.DefineEditText(def);
    w.PlaceNew(1, 1, {}, std::nullopt, "field");
    // Frame 1 sets score to 1. The player's constructor runs it, and the first check expects the
    // field to show "1".
    w.RawTag(12, Script().Str("score").Num(1).Op(kSetVar).Block(), true);
    w.ShowFrame();
    // Frame 2 sets score to 2 and does nothing to the field itself. The Tick below plays it, and
    // the field then reads "2".
    w.RawTag(12, Script().Str("score").Num(2).Op(kSetVar).Op(0x07).Block(), true);
    w.ShowFrame();
    Player p(std::make_shared<const fw::swf::Movie>(ReadMovie(w.FileBytes())));
    EXPECT_EQ(p.GetDisplayList().at(1).As<EditText>()->initialText, "1");
    p.Tick();
    EXPECT_EQ(p.GetDisplayList().at(1).As<EditText>()->initialText, "2");
}
