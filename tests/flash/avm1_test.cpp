// The ActionScript machine: small action programs and what they trace, and the limits that
// keep untrusted scripts from hanging or exhausting the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flash/avm1/value.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/support/swf_writer.h"

using namespace fw::swf;
using namespace fw::swftest;

namespace {

// A tiny assembler of action records.
class Code {
public:
    // Appends record 0x96 holding one string: type byte 0, the bytes of s, then a NUL terminator.
    // Like every builder method here it returns *this, so calls chain left to right in the order
    // the values reach the stack.
    Code& Str(const std::string& s) {
        Record(0x96, [&](Bytes& p) {
            p.push_back(0);
            p.insert(p.end(), s.begin(), s.end());
            p.push_back(0);
        });
        return *this;
    }
    // Appends record 0x96 holding one double: type byte 6, then the eight bytes in the order this
    // reader expects, which is the high 32-bit half first and then the low half, each least
    // significant byte first.
    Code& Num(double d) {
        Record(0x96, [&](Bytes& p) {
            // memcpy copies the double's bit pattern into an integer without breaking aliasing
            // rules; for 1.0 the bits are 0x3FF0000000000000.
            std::uint64_t bits = 0;
            std::memcpy(&bits, &d, 8);
            p.push_back(6);
            // Traced for 1.0: the high half 0x3FF00000 gives 00 00 F0 3F and the low half gives 00
            // 00 00 00, so the payload is 06 00 00 F0 3F 00 00 00 00.
            for (int i = 4; i < 8; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
            for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        });
        return *this;
    }
    Code& Null() {
        // Type byte 2 with no value after it, so the record is the 3-byte header plus a 1-byte
        // payload.
        Record(0x96, [](Bytes& p) { p.push_back(2); });
        return *this;
    }
    Code& Undef() {
        // Type byte 3 with no value; tests use it where an explicit undefined must behave
        // differently from a missing argument.
        Record(0x96, [](Bytes& p) { p.push_back(3); });
        return *this;
    }
    // Appends a bare action code with no length field, so it fits only codes that carry no
    // payload; any code with a payload must go through Record.
    Code& Op(std::uint8_t code) {
        bytes_.push_back(code);
        return *this;
    }
    // Code 0x26 pops the top value, and each test reads what it printed from the player's trace.
    Code& Trace() { return Op(0x26); }
    // Jump or If by a byte offset from the end of the record.
    Code& Branch(std::uint8_t code, std::int16_t offset) {
        // The record is always 5 bytes (code, 2-byte length, 2-byte offset), which is why callers
        // add 5 when they compute offsets around a branch. The offset is stored as a little-endian
        // signed 16-bit value, so -5 becomes FB FF and lands on the first byte of this same
        // record.
        Record(code, [&](Bytes& p) {
            p.push_back(static_cast<std::uint8_t>(offset & 0xFF));
            p.push_back(static_cast<std::uint8_t>((offset >> 8) & 0xFF));
        });
        return *this;
    }
    // DefineFunction with a body given as code.
    Code& Function(const std::string& name, const std::vector<std::string>& params,
                   const Code& body) {
        // The payload is the name, a NUL, a 16-bit parameter count, each parameter name
        // NUL-terminated, then the 16-bit body size. The body bytes come after the record, not
        // inside it, so the record length covers only these header fields.
        Record(0x9B, [&](Bytes& p) {
            p.insert(p.end(), name.begin(), name.end());
            p.push_back(0);
            // Only the low byte of the count is written and the high byte is always 0, so this
            // helper handles at most 255 parameters.
            p.push_back(static_cast<std::uint8_t>(params.size()));
            p.push_back(0);
            for (const auto& s : params) {
                p.insert(p.end(), s.begin(), s.end());
                p.push_back(0);
            }
            // The body size is written little-endian; a 300-byte body (0x12C) gives 2C 01. The
            // high byte is cast to 8 bits, so bodies must stay under 65536 bytes.
            p.push_back(static_cast<std::uint8_t>(body.bytes_.size() & 0xFF));
            p.push_back(static_cast<std::uint8_t>(body.bytes_.size() >> 8));
        });
        // The body goes right after the record, where the reader takes the declared size as the
        // function's code; the outer sequence carries on after it.
        bytes_.insert(bytes_.end(), body.bytes_.begin(), body.bytes_.end());
        return *this;
    }
    Code& Reg(std::uint8_t r) {
        // Type byte 4, then the register number as one byte.
        Record(0x96, [&](Bytes& p) {
            p.push_back(4);
            p.push_back(r);
        });
        return *this;
    }
    // DefineFunction2 without parameters, with the given preload flags and register count.
    Code& Function2(const std::string& name, std::uint16_t flags, std::uint8_t registers,
                    const Code& body) {
        // The payload is the name, a NUL, a zero 16-bit parameter count, the register count, the
        // 16-bit preload flags little-endian, then the body size. No parameter entries are
        // written, so this layout is valid only while the count stays zero.
        Record(0x8E, [&](Bytes& p) {
            p.insert(p.end(), name.begin(), name.end());
            p.push_back(0);
            p.push_back(0);
            p.push_back(0);
            p.push_back(registers);
            p.push_back(static_cast<std::uint8_t>(flags & 0xFF));
            p.push_back(static_cast<std::uint8_t>(flags >> 8));
            p.push_back(static_cast<std::uint8_t>(body.bytes_.size() & 0xFF));
            p.push_back(static_cast<std::uint8_t>(body.bytes_.size() >> 8));
        });
        // As in Function, the body follows the record and is not counted in its length.
        bytes_.insert(bytes_.end(), body.bytes_.begin(), body.bytes_.end());
        return *this;
    }
    // Appends another sequence as raw bytes with no end marker, so a program built in pieces still
    // ends with the single terminator that Block adds.
    Code& Then(const Code& other) {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
        return *this;
    }
    // The byte count so far, used to work out branch offsets and the size of a With block.
    std::size_t Size() const { return bytes_.size(); }
    // Copies the bytes and appends the 0 that ends an action block, leaving the Code itself open
    // for more appends.
    Bytes Block() const {
        Bytes b = bytes_;
        b.push_back(0);
        return b;
    }

    // Any other record, its payload written by fill.
    template <class F>
    void Record(std::uint8_t code, F fill) {
        // The payload is built first so its size is known before the 3-byte header is written as
        // the code, then the low length byte, then the high byte. For example, Str("a") gives 96
        // 03 00 00 61 00.
        Bytes p;
        fill(p);
        bytes_.push_back(code);
        bytes_.push_back(static_cast<std::uint8_t>(p.size() & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(p.size() >> 8));
        bytes_.insert(bytes_.end(), p.begin(), p.end());
    }

private:
    // The raw action bytes, never terminated here; Block adds the end marker.
    Bytes bytes_;
};

// Runs frames, each with one action block, and returns the trace text.
std::string RunFrames(const std::vector<Code>& frames, int ticks = 1, std::uint8_t version = 8) {
    // Each Code goes into its own tag 12 followed by ShowFrame, so frame n of the movie runs
    // frames[n-1].
    SwfWriter w(version);
    for (const Code& c : frames) {
        w.RawTag(12, c.Block(), true);
        w.ShowFrame();
    }
    // Building the player already runs the first frame, since tests with ticks of 1 expect trace
    // output, so only ticks - 1 further Ticks follow. The movie is parsed back from the written
    // bytes, so the reader is exercised as well.
    Player p(std::make_shared<const Movie>(ReadMovie(w.FileBytes())));
    for (int i = 1; i < ticks; ++i) p.Tick();
    std::string out;
    // Each traced line gets a trailing newline, so expected strings end every line with "\n", and
    // a program that traces nothing gives an empty string.
    for (const auto& line : p.TakeTrace()) out += line + "\n";
    return out;
}

// Named action codes. Other codes appear as literals, and the case name or the program comment
// beside them shows what they are expected to do.
constexpr std::uint8_t kAdd2 = 0x47, kGetVar = 0x1C, kSetVar = 0x1D, kCallFunction = 0x3D,
                       kReturn = 0x3E, kLess2 = 0x48, kNot = 0x12, kIf = 0x9D, kJump = 0x99,
                       kGetMember = 0x4E, kCallMethod = 0x52, kInitArray = 0x42, kThrow = 0x2A;

}  // namespace

// Each pair is a double and the text the reference player prints for it. The cases pin at most 15
// significant digits and where exponent form starts: 1/3 keeps 15 threes, 2^53 has 16 digits so it
// rounds and switches to exponent form, 0.00001 stays plain while 0.000001 becomes 1e-6, and
// negative zero prints as 0.
TEST(Avm1Values, NumbersPrintAsTheReferencePlayerPrintsThem) {
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2147483648.0, "2147483648"},
        {123456789012345.0, "123456789012345"},
        {9007199254740992.0, "9.00719925474099e+15"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {-1.23234e68, "-1.23234e+68"},
        {-0.0, "0"},
        {1e15, "1e+15"},
        {-2.5, "-2.5"},
    };
    // Streaming d into the failure message shows which input failed.
    for (const auto& [d, text] : cases) EXPECT_EQ(fw::avm1::NumberToString(d), text) << d;
}

TEST(Avm1Values, StringsCountInUtf16Units) {
    const std::string emoji = "\xF0\x9F\x98\x8B";  // U+1F60B, a surrogate pair in UTF-16
    const std::string s = emoji + "a";
    // The emoji's four UTF-8 bytes count as two UTF-16 units, and "a" as one more, so the length
    // is 3, not 2 code points and not 5 bytes.
    EXPECT_EQ(fw::avm1::Utf8Length(s), 3u);
    bool ok = false;
    // Indexes 0 and 1 return the two surrogate halves of the emoji; ok is passed but not checked
    // here.
    EXPECT_EQ(fw::avm1::Utf8CodeAt(s, 0, ok), 0xD83Du);
    EXPECT_EQ(fw::avm1::Utf8CodeAt(s, 1, ok), 0xDE0Bu);
    EXPECT_EQ(fw::avm1::Utf8CodeAt(s, 2, ok), static_cast<std::uint32_t>('a'));
    // Substrings take a start and a count in UTF-16 units: (0, 2) gives the whole emoji and (2, 1)
    // gives "a".
    EXPECT_EQ(fw::avm1::Utf8Substr(s, 0, 2), emoji);
    EXPECT_EQ(fw::avm1::Utf8Substr(s, 2, 1), "a");
    // half a pair prints as the replacement character; the halves joined again print whole
    const std::string high = fw::avm1::Utf8Substr(s, 0, 1);
    const std::string low = fw::avm1::Utf8Substr(s, 1, 2);
    EXPECT_EQ(fw::avm1::Utf8ForOutput(high), "\xEF\xBF\xBD");
    EXPECT_EQ(fw::avm1::Utf8ForOutput(low), "\xEF\xBF\xBD"
                                            "a");
    EXPECT_EQ(fw::avm1::Utf8ForOutput(high + low), s);
}

TEST(Avm1Values, StringsBecomeNumbersByVersion) {
    // The version decides the parse: "12abc" is NaN from version 5, while version 4 reads its
    // leading 12. A hex prefix counts only from version 6.
    EXPECT_TRUE(std::isnan(fw::avm1::StringToNumber("12abc", 5)));
    EXPECT_EQ(fw::avm1::StringToNumber("12abc", 4), 12);
    EXPECT_EQ(fw::avm1::StringToNumber("0x10", 6), 16);
    EXPECT_TRUE(std::isnan(fw::avm1::StringToNumber("0x10", 5)));
    // A leading 0 reads as octal in version 6, so "010" is 8.
    EXPECT_EQ(fw::avm1::StringToNumber("010", 6), 8);
    // octal takes a sign but no leading space, and wraps at 32 bits before the sign applies
    EXPECT_EQ(fw::avm1::StringToNumber("-010", 7), -8);
    EXPECT_EQ(fw::avm1::StringToNumber(" 010", 7), 10);
    // Octal 037777777777 is 2^32 - 1, which wraps to -1 as a 32-bit value. With a minus sign the
    // wrap happens first and the sign then turns -1 into 1.
    EXPECT_EQ(fw::avm1::StringToNumber("037777777777", 7), -1);
    EXPECT_EQ(fw::avm1::StringToNumber("-037777777777", 7), 1);
    EXPECT_EQ(fw::avm1::StringToNumber(" 1.5e2", 7), 150);
    EXPECT_TRUE(std::isnan(fw::avm1::StringToNumber("", 7)));
}

// Each case is one action block run for one frame under its SWF version, 8 unless the case sets
// another, and the expected text is its whole trace.
TEST(Avm1Programs, TraceWhatSmallProgramsCompute) {
    struct Case {
        const char* name;
        Code code;
        std::string expected;
        std::uint8_t version = 8;
    };
    std::vector<Case> cases;
    // Operands are pushed left first; the numbers 1 and 2 add to 3, while a string operand
    // concatenates instead.
    cases.push_back({"add numbers", Code().Num(1).Num(2).Op(kAdd2).Trace(), "3\n"});
    cases.push_back({"concatenate", Code().Str("a").Num(2).Op(kAdd2).Trace(), "a2\n"});
    // In version 6, adding undefined to a string appends nothing, yet undefined traced on its own
    // still prints the word. From version 7 the sum already contains "undefined".
    cases.push_back({"undefined in SWF6 and 7",
                     Code().Str("x").Undef().Op(kAdd2).Trace().Undef().Trace(), "x\nundefined\n",
                     6});
    cases.push_back(
        {"undefined from SWF7", Code().Str("x").Undef().Op(kAdd2).Trace(), "xundefined\n", 7});
    // Under version 4 the result of code 0x0F on 1 and 2 is a boolean that traces as the digit 1.
    cases.push_back(
        {"SWF4 booleans print as digits", Code().Num(1).Num(2).Op(0x0F).Trace(), "1\n", 4});
    cases.push_back(
        {"variables", Code().Str("v").Num(5).Op(kSetVar).Str("v").Op(kGetVar).Trace(), "5\n"});
    // "a" converts to NaN, so comparing it with 1 gives undefined; the trace shows that result
    // after it passes through 0x44.
    cases.push_back({"less2 with NaN is undefined",
                     Code().Str("a").Num(1).Op(kLess2).Op(0x44).Trace(), "undefined\n"});
    {
        // The body reads x twice and combines the copies with 0x0C before returning, which turns 7
        // into 49.
        Code body;
        body.Str("x").Op(kGetVar).Str("x").Op(kGetVar).Op(0x0C).Op(kReturn);
        Code c;
        // A call pushes its arguments last first, then the count and the function name: 7, 1,
        // "sq".
        c.Function("sq", {"x"}, body).Num(7).Num(1).Str("sq").Op(kCallFunction).Trace();
        cases.push_back({"function call", c, "49\n"});
    }
    {
        // i = 0; while (i < 3) { trace(i); i++ }
        Code loopBody;
        // loopBody exists only to be measured. The same ops are written into c further down, so
        // the two sequences must stay byte-identical or the branch offsets miss.
        loopBody.Str("i").Op(kGetVar).Trace().Str("i").Str("i").Op(kGetVar).Op(0x50).Op(kSetVar);
        Code cond;
        // cond is measured in the same way and must match the condition written inline into c.
        cond.Str("i").Op(kGetVar).Num(3).Op(kLess2).Op(kNot);
        // The If jumps over the body and the 5-byte Jump that follows it, leaving the loop once
        // the negated test is true. Offsets count from the end of the If record.
        const auto bodySize = static_cast<std::int16_t>(loopBody.Size() + 5);
        Code c;
        c.Str("i").Num(0).Op(kSetVar);
        // From the end of the Jump, going back over the Jump (5 bytes), the body, the If (5 bytes)
        // and the condition lands on the condition's first byte, so each pass reads i again.
        const auto back = -static_cast<std::int16_t>(cond.Size() + 5 + loopBody.Size() + 5);
        c.Str("i").Op(kGetVar).Num(3).Op(kLess2).Op(kNot).Branch(kIf, bodySize);
        c.Str("i").Op(kGetVar).Trace().Str("i").Str("i").Op(kGetVar).Op(0x50).Op(kSetVar);
        c.Branch(kJump, back);
        cases.push_back({"loop", c, "0\n1\n2\n"});
    }
    // "-" and its count 1 are pushed first as join's arguments. The elements are pushed 3, 2, 1
    // with count 3 and build [1, 2, 3], because the first value popped becomes element 0.
    cases.push_back({"array join",
                     Code()
                         .Str("-")
                         .Num(1)
                         .Num(3)
                         .Num(2)
                         .Num(1)
                         .Num(3)
                         .Op(kInitArray)
                         .Str("join")
                         .Op(kCallMethod)
                         .Trace(),
                     "1-2-3\n"});
    // A string value answers the length member like an object: "hello" gives 5.
    cases.push_back(
        {"string length member", Code().Str("hello").Str("length").Op(kGetMember).Trace(), "5\n"});
    // After the throw the rest of this block is skipped, so "never" is never traced and the
    // warning is the only line.
    cases.push_back({"uncaught throw ends only the block",
                     Code().Str("boom").Op(kThrow).Str("never").Trace(),
                     "Warning: Uncaught exception, boom\n"});
    // Count 3 with only two values below it: nothing is popped, the result is undefined, and the
    // two strings stay on the stack to trace as b, then a.
    cases.push_back({"InitObject with a count past the stack gives undefined, pops nothing",
                     Code().Str("a").Str("b").Num(3).Op(0x43).Trace().Trace().Trace(),
                     "undefined\nb\na\n"});
    {
        Code c;
        // 0x3A, which the array-hole test names kDelete, tries to remove prototype from the
        // function f and traces the result.
        c.Function("f", {}, Code()).Str("f").Op(kGetVar).Str("prototype").Op(0x3A).Trace();
        cases.push_back({"a function's prototype cannot be deleted", c, "false\n"});
    }
    // a = {} and then a.__proto__ = a, using 0x4F (kSetMember in later tests). Reading a.foo then
    // walks a prototype chain that loops back on itself, the script stops, and neither the
    // lookup's result nor "never" is traced.
    cases.push_back({"a prototype loop stops the script",
                     Code()
                         .Str("a")
                         .Num(0)
                         .Op(0x43)
                         .Op(kSetVar)
                         .Str("a")
                         .Op(kGetVar)
                         .Str("__proto__")
                         .Str("a")
                         .Op(kGetVar)
                         .Op(0x4F)
                         .Str("a")
                         .Op(kGetVar)
                         .Str("foo")
                         .Op(kGetMember)
                         .Trace()
                         .Str("never")
                         .Trace(),
                     ""});
    {
        // o = {__proto__: {d: 20}, b: 20}; with (o) { var b = 10; var d = 10; } trace(o.b, o.d, d)
        Code body;
        body.Str("b").Num(10).Op(0x3C).Str("d").Num(10).Op(0x3C);
        Code c;
        // The inner {d: 20} is built first with count 1. Then "b", 20 and count 2 make the outer
        // object, whose __proto__ is that inner object.
        c.Str("o").Str("__proto__").Str("d").Num(20).Num(1).Op(0x43).Str("b").Num(20).Num(2);
        c.Op(0x43).Op(kSetVar).Str("o").Op(kGetVar);
        // Record 0x94 carries the body's size as a 16-bit payload, and the body follows it. The
        // With scope ends where that size says, so the traces after it run outside the With.
        c.Record(0x94, [&](Bytes& p) {
            p.push_back(static_cast<std::uint8_t>(body.Size()));
            p.push_back(0);
        });
        c.Then(body);
        // Traces o.b and o.d, then the timeline's d. The first 10 shows b was set on o itself, the
        // 20 shows the prototype's d was left alone, and the last 10 shows d went to the timeline
        // instead.
        for (const char* member : {"b", "d"})
            c.Str("o").Op(kGetVar).Str(member).Op(kGetMember).Trace();
        c.Str("d").Op(kGetVar).Trace();
        cases.push_back(
            {"DefineLocal in With: own properties only, else the timeline", c, "10\n20\n10\n"});
    }
    {
        // function f() { trace(ASnative(2, 0)()); }  f(); new f();
        Code body;
        // ASnative(2, 0) returns a function that is called through CallMethod with an empty method
        // name and no arguments, so the function value itself is called and its result traced.
        body.Num(0).Num(0).Num(2).Num(2).Str("ASnative").Op(kCallFunction).Str("");
        body.Op(kCallMethod).Trace();
        Code c;
        // f() runs with its result popped, then new f() through 0x40 (kNewObject in the array-hole
        // test). The traces show false for the plain call and true for the constructor call.
        c.Function("f", {}, body).Num(0).Str("f").Op(kCallFunction).Op(0x17);
        c.Num(0).Str("f").Op(0x40).Op(0x17);
        cases.push_back({"ASnative(2, 0) tells a constructor call", c, "false\ntrue\n"});
    }
    // Under version 5 each byte of the string literal is a character of its own, so the three-byte
    // literal has length 3. The trace prints those characters re-encoded as UTF-8.
    cases.push_back({"SWF5 text is in Windows-1252",
                     Code().Str("a\xC5\x80").Op(0x4C).Trace().Str("length").Op(kGetMember).Trace(),
                     "a\xC3\x85\xE2\x82\xAC\n3\n", 5});
    {
        // function g() { trace("g"); return v; }  addProperty("v", g, null); trace(v);
        Code body;
        body.Str("g").Trace().Str("v").Op(kGetVar).Op(kReturn);
        Code c;
        // The addProperty arguments go last first: the null setter, the getter g, the name "v",
        // then the count 3.
        c.Function("g", {}, body).Null().Str("g").Op(kGetVar).Str("v").Num(3);
        c.Str("addProperty").Op(kCallFunction).Op(0x17).Str("v").Op(kGetVar).Trace();
        std::string expected;
        // The getter reads v, which calls the getter again. The chain stops after 65 calls, the
        // innermost read gives undefined, and trace(v) prints it.
        for (int i = 0; i < 65; ++i) expected += "g\n";
        cases.push_back(
            {"a getter reading itself stops 65 deep with undefined", c, expected + "undefined\n"});
    }
    {
        // Object.registerClass with too few arguments, a non-function, and null
        auto reg = [](Code args, int count) {
            // Appends the count to the given argument code, calls Object.registerClass as a method
            // and traces its boolean result.
            return args.Num(count)
                .Str("Object")
                .Op(kGetVar)
                .Str("registerClass")
                .Op(kCallMethod)
                .Trace();
        };
        Code c;
        // Only a name with count 1, then class 12 for the name "a" (the class is pushed first,
        // being the second argument); both are refused.
        c.Then(reg(Code().Str("a"), 1)).Then(reg(Code().Num(12).Str("a"), 2));
        // A null class is accepted, giving the third line, true.
        c.Then(reg(Code().Null().Str("a"), 2));
        cases.push_back({"registerClass checks its class", c, "false\nfalse\ntrue\n"});
    }
    {
        // o = {__proto__: ["a"], length: 2, 1: "own"}; trace(o[0]); trace(o);
        Code c;
        // ["a"] is built first as the __proto__ value; then length is set to 2 and an own "1" is
        // added, and count 3 covers the three pairs.
        c.Str("o").Str("__proto__").Str("a").Num(1).Op(kInitArray).Str("length").Num(2);
        c.Str("1").Str("own").Num(3).Op(0x43).Op(kSetVar);
        // o[0] has no own value, so the array prototype answers "a". trace(o) joins own values
        // only: index 0 shows as undefined, then "own".
        c.Str("o").Op(kGetVar).Str("0").Op(kGetMember).Trace().Str("o").Op(kGetVar).Trace();
        cases.push_back({"an array prototype answers for elements; join reads own values", c,
                         "a\nundefined,own\n", 7});
    }
    // The codes pushed 82, 0, 80 arrive as the arguments (80, 0, 82), so the zero ends the string
    // after one character.
    cases.push_back({"fromCharCode stops at a zero code",
                     Code()
                         .Num(82)
                         .Num(0)
                         .Num(80)
                         .Num(3)
                         .Str("String")
                         .Op(kGetVar)
                         .Str("fromCharCode")
                         .Op(kCallMethod)
                         .Trace(),
                     "P\n"});
    // indexOf runs on the string "abc" with an argument count of 0.
    cases.push_back({"indexOf without arguments gives undefined",
                     Code().Num(0).Str("abc").Str("indexOf").Op(kCallMethod).Trace(),
                     "undefined\n"});
    cases.push_back({"AsBroadcaster is a function",
                     Code().Str("AsBroadcaster").Op(kGetVar).Op(0x44).Trace(), "function\n"});
    for (const Case& c : cases) EXPECT_EQ(RunFrames({c.code}, 1, c.version), c.expected) << c.name;
}

// Objects whose valueOf traces a letter, so a program shows the order of conversions.
Code NoisyObjects() {
    // Sets the globals l and r; adding 32 to the capital letter gives the lowercase ASCII name.
    // Each is an object whose valueOf traces its capital letter and returns 1, so both operands
    // convert to 1 and the trace shows which side was converted first.
    Code c;
    for (const char* letter : {"L", "R"}) {
        Code body;
        body.Str(letter).Trace().Num(1).Op(kReturn);
        // Pushes the variable name, "valueOf", the anonymous function and count 1, builds the
        // object with 0x43 and stores it.
        c.Str(std::string(1, static_cast<char>(letter[0] + 32)))
            .Str("valueOf")
            .Function("", {}, body)
            .Num(1)
            .Op(0x43)
            .Op(kSetVar);
    }
    return c;
}

TEST(Avm1Programs, OperandsConvertInTheReferencePlayersOrder) {
    struct Case {
        std::uint8_t op;
        const char* expected;
    };
    // The SWF4 arithmetic and Less convert the left operand first; Equals the right one.
    const Case cases[] = {{0x0A, "L\nR\n2\n"}, {0x0B, "L\nR\n0\n"},     {0x0C, "L\nR\n1\n"},
                          {0x0D, "L\nR\n1\n"}, {0x0F, "L\nR\nfalse\n"}, {0x0E, "R\nL\ntrue\n"}};
    // Each op gets fresh noisy objects and runs under version 6. With both values at 1, 0x0A gives
    // 2 and 0x0F gives false, while 0x0E converts R before L.
    for (const Case& c : cases) {
        Code code = NoisyObjects();
        code.Str("l").Op(kGetVar).Str("r").Op(kGetVar).Op(c.op).Trace();
        EXPECT_EQ(RunFrames({code}, 1, 6), c.expected) << "op " << int(c.op);
    }
}

TEST(Avm1Programs, ObjectsAsPrimitives) {
    struct Case {
        const char* name;
        Code code;
        const char* expected;
        std::uint8_t version = 6;
    };
    // l and r are the noisy objects that NoisyObjects defines; they are prepended to every case.
    const Code l = Code().Str("l").Op(kGetVar);
    const Code r = Code().Str("r").Op(kGetVar);
    const Code empty = Code().Num(0).Op(0x43);  // {}: valueOf gives the object itself
    const Code global = Code().Str("_global").Op(kGetVar);
    // An object whose valueOf yields itself cannot become a number. When it is the left side, the
    // right side is never converted, which is why no R appears in that case.
    const Case cases[] = {
        {"both sides convert, left first", Code(l).Then(r).Op(kLess2).Trace(), "L\nR\nfalse\n"},
        {"an object left makes it false before the right converts",
         Code(empty).Then(r).Op(kLess2).Trace(), "false\n"},
        {"an object right makes it false", Code(l).Then(empty).Op(kLess2).Trace(), "L\nfalse\n"},
        {"_global has no valueOf: undefined, 0 before SWF7", Code(global).Num(1).Op(kLess2).Trace(),
         "true\n"},
        {"_global has no valueOf: undefined, NaN from SWF7", Code(global).Num(1).Op(kLess2).Trace(),
         "undefined\n", 7},
        {"_global equals null", Code(global).Then(Code().Null()).Op(0x49).Trace(), "true\n"},
        {"{} does not equal null", Code(empty).Then(Code().Null()).Op(0x49).Trace(), "false\n"},
        {"_global is bare", Code(global).Str("toString").Op(kGetMember).Trace(), "undefined\n"},
        {"Function() gives a bare object", Code().Num(0).Str("Function").Op(kCallFunction).Trace(),
         "[type Object]\n"},
        {"Function(x) gives x", Code().Num(5).Num(1).Str("Function").Op(kCallFunction).Trace(),
         "5\n"},
    };
    // The noisy globals come first, so l and r exist; cases run under version 6 unless they set 7.
    for (const Case& c : cases) {
        Code code = NoisyObjects();
        code.Then(c.code);
        EXPECT_EQ(RunFrames({code}, 1, c.version), c.expected) << c.name;
    }
}

TEST(Avm1Programs, WhatAMethodSeesAsThisAndSuper) {
    struct Case {
        const char* name;
        std::uint16_t flags;
        Code body;
        const char* expected;
    };
    // Reads this by name. The flags decide whether that name resolves to the object or falls
    // through to the timeline, which prints as _level0.
    const Code traceThis = Code().Str("this").Op(kGetVar).Trace();
    const Case cases[] = {
        {"this is a variable", 0, traceThis, "[object Object]\n"},
        {"a preloaded this is no variable: the timeline answers", 0x01, traceThis, "_level0\n"},
        {"a suppressed this: the timeline answers", 0x02, traceThis, "_level0\n"},
        {"the preloaded this", 0x01, Code().Reg(1).Trace(), "[object Object]\n"},
        {"preloaded arguments are no variable", 0x04,
         Code().Str("arguments").Op(kGetVar).Op(0x44).Trace(), "undefined\n"},
        {"super of a method on the object itself starts past its prototype", 0,
         Code().Str("super").Op(kGetVar).Str("toString").Op(kGetMember).Op(0x44).Trace(),
         "undefined\n"},
    };
    // Each case's body becomes o.f, built with Function2 using the case's flags and 2 registers,
    // then called as a method with no arguments under version 7.
    for (const Case& c : cases) {
        // o = {f: function}; o.f();
        Code code;
        code.Str("o").Str("f").Function2("", c.flags, 2, c.body).Num(1).Op(0x43).Op(kSetVar);
        // The call pushes count 0, the object and the method name; its result is popped.
        code.Num(0).Str("o").Op(kGetVar).Str("f").Op(kCallMethod).Op(0x17);
        EXPECT_EQ(RunFrames({code}, 1, 7), c.expected) << c.name;
    }
}

TEST(Avm1Programs, ConversionsDoNotAskResolve) {
    // o = {__proto__: null, __resolve: function (n) { trace(n); }}; trace(o); trace(0 + o);
    Code resolver;
    // The resolver traces every name it is asked for, so any lookup routed through __resolve would
    // show up in the trace.
    resolver.Str("n").Op(kGetVar).Trace();
    Code resolverFn;
    resolverFn.Function("", {"n"}, resolver);
    Code code;
    // Builds o with two pairs: a null __proto__ and the resolver.
    code.Str("o").Str("__proto__").Null().Str("__resolve").Then(resolverFn).Num(2).Op(0x43);
    code.Op(kSetVar).Str("o").Op(kGetVar).Trace();
    code.Num(0).Str("o").Op(kGetVar).Op(kAdd2).Trace();
    // trace(o) and 0 + o print "[type Object]" and NaN, and no names are traced, so neither
    // conversion asked __resolve for toString or valueOf.
    EXPECT_EQ(RunFrames({code}, 1, 7), "[type Object]\nNaN\n");
}

TEST(Avm1Programs, ResolvePassesOverPrimitivesButNotObjects) {
    struct Case {
        const char* name;
        Code ownResolve;
        const char* expected;
    };
    const Case cases[] = {
        {"a number", Code().Num(42), "x\n"},
        {"a plain object", Code().Num(0).Op(0x43), "undefined\n"},
    };
    for (const Case& c : cases) {
        // o = {__proto__: {__resolve: function (n) { return n; }}, __resolve: ...}; trace(o.x)
        Code body;
        body.Str("n").Op(kGetVar).Op(kReturn);
        Code code;
        // The prototype is {__resolve: function (n) { return n; }}, so it returns the asked name.
        code.Str("o").Str("__proto__").Str("__resolve").Function("", {"n"}, body).Num(1);
        // The case's value becomes o's own __resolve. With a number there the lookup passes on to
        // the prototype's resolver and gives "x"; a plain object instead gives undefined.
        code.Op(0x43).Str("__resolve").Then(c.ownResolve).Num(2).Op(0x43).Op(kSetVar);
        code.Str("o").Op(kGetVar).Str("x").Op(kGetMember).Trace();
        EXPECT_EQ(RunFrames({code}, 1, 8), c.expected) << c.name;
    }
}

TEST(Avm1Programs, CallAndApplyWithoutThisRunOnTheGlobalObject) {
    // function f() { return this; }  f.call(null) == _global, f.apply() == _global
    Code body;
    body.Str("this").Op(kGetVar).Op(kReturn);
    for (const char* method : {"call", "apply"}) {
        Code code;
        // f.call and f.apply each get one null argument; the result is compared with _global by
        // 0x66, and true is traced.
        code.Function("f", {}, body).Null().Num(1).Str("f").Op(kGetVar).Str(method);
        code.Op(kCallMethod).Str("_global").Op(kGetVar).Op(0x66).Trace();
        EXPECT_EQ(RunFrames({code}, 1, 7), "true\n") << method;
    }
}

// The trace must match the reference player's text for each input.
TEST(Avm1Globals, ParseIntAndParseFloatReadTextAsTheReferencePlayerDoes) {
    struct Case {
        const char* fn;
        const char* text;
        double radix;  // 0: no radix argument
        const char* expected;
    };
    const Case cases[] = {
        {"parseInt", "077", 0, "63"},
        {"parseInt", "  077", 0, "77"},  // no octal after leading space
        {"parseInt", "-0100", 0, "-64"},
        {"parseInt", "0x-100", 0, "-256"},  // the sign comes after the prefix
        {"parseInt", " 0x100", 0, "0"},     // the prefix counts only at the start
        {"parseInt", "0x100", 36, "1296"},
        {"parseInt", "-0x100", 0, "NaN"},
        {"parseInt", "100", 1, "NaN"},
        {"parseFloat", ".1499999", 0, "0.1499999"},
        {"parseFloat", "1.2345.678", 0, "1.2345678"},
        {"parseFloat", "1.2345.6e50", 0, "1.23456"},
        {"parseFloat", "1e4294967297", 0, "10"},
        {"parseFloat", "10e-", 0, "10"},
        {"parseFloat", "Infinity", 0, "NaN"},
    };
    for (const Case& c : cases) {
        Code code;
        // A radix, when given, is the second argument, so it is pushed before the text and the
        // count becomes 2.
        if (c.radix != 0) code.Num(c.radix);
        code.Str(c.text).Num(c.radix != 0 ? 2 : 1).Str(c.fn).Op(kCallFunction).Trace();
        // The failure message names the function and the text.
        EXPECT_EQ(RunFrames({code}, 1, 8), std::string(c.expected) + "\n") << c.fn << " " << c.text;
    }
    // digit by digit, not correctly rounded: .1499999 is not the literal 0.1499999
    Code code;
    // parseFloat's result is compared with 0x66 against this exact double, which differs from the
    // literal 0.1499999, and the trace must be true.
    code.Str(".1499999").Num(1).Str("parseFloat").Op(kCallFunction).Num(0.14999990000000005);
    code.Op(0x66).Trace();
    EXPECT_EQ(RunFrames({code}, 1, 8), "true\n");
}

TEST(Avm1Programs, VirtualPropertiesAndBoxedStrings) {
    struct Case {
        const char* name;
        Code code;
        const char* expected;
    };
    Code ten;
    // The getter body: it always returns 10.
    ten.Num(10).Op(kReturn);
    // a = [1, 2, 3]
    const Code array = Code().Str("a").Num(3).Num(2).Num(1).Num(3).Op(kInitArray).Op(kSetVar);
    // Calls a.addProperty(name, getter[, setter]). With nullSetter, null is pushed first as the
    // third argument and the count is 3; otherwise the count is 2 with no setter. The boolean
    // result is traced.
    auto addProperty = [&](const char* name, bool nullSetter) {
        Code c;
        if (nullSetter) c.Null();
        c.Function("", {}, ten).Str(name).Num(nullSetter ? 3 : 2).Str("a").Op(kGetVar);
        return c.Str("addProperty").Op(kCallMethod).Trace();
    };
    // Pushes a and a member name, leaving the caller to add the read or the call.
    auto member = [](const char* name) { return Code().Str("a").Op(kGetVar).Str(name); };
    // s = new String("abc")
    const Code boxed = Code().Str("s").Str("abc").Num(1).Str("String").Op(0x40).Op(kSetVar);
    const Code sLength = Code().Str("s").Op(kGetVar).Str("length").Op(kGetMember).Trace();
    // Expected lines: addProperty's result first, then the reads. In the last case, deleting
    // length traces false and setting length to "x" reads back as x.
    const Case cases[] = {
        {"the setter must be given", Code(array).Then(addProperty("x", false)), "false\n"},
        {"a null setter makes it read-only",
         Code(array).Then(addProperty("x", true)).Then(member("x")).Op(kGetMember).Trace(),
         "true\n10\n"},
        {"a virtual length hides the array's; pop still sees the elements",
         Code(array)
             .Then(addProperty("length", true))
             .Then(member("length"))
             .Op(kGetMember)
             .Trace()
             .Num(0)
             .Then(member("pop"))
             .Op(kCallMethod)
             .Trace(),
         "true\n10\n3\n"},
        {"a String object's length is its own, writable but not deletable",
         Code(boxed)
             .Then(sLength)
             .Str("s")
             .Op(kGetVar)
             .Str("length")
             .Op(0x3A)
             .Trace()
             .Then(sLength)
             .Str("s")
             .Op(kGetVar)
             .Str("length")
             .Str("x")
             .Op(0x4F)
             .Then(sLength),
         "3\nfalse\n3\nx\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunFrames({c.code}, 1, 8), c.expected) << c.name;
}

TEST(Avm1Globals, MissingArgumentsDifferFromUndefinedOnes) {
    struct Case {
        const char* fn;
        bool withUndefined;
        const char* expected;
    };
    // SWF5: undefined converts to 0, a missing argument is NaN
    const Case cases[] = {{"isNaN", false, "true"},        {"isNaN", true, "false"},
                          {"isFinite", false, "false"},    {"isFinite", true, "true"},
                          {"Boolean", false, "undefined"}, {"Boolean", true, "false"}};
    // Run under version 5, where undefined converts to 0 but a missing argument is NaN. Boolean()
    // traces undefined and Boolean(undefined) traces false.
    for (const Case& c : cases) {
        Code code;
        if (c.withUndefined) code.Undef();
        code.Num(c.withUndefined ? 1 : 0).Str(c.fn).Op(kCallFunction).Trace();
        EXPECT_EQ(RunFrames({code}, 1, 5), std::string(c.expected) + "\n")
            << c.fn << (c.withUndefined ? "(undefined)" : "()");
    }
}

TEST(Avm1Programs, DottedPathsTryEachScopeUntilOneLeadsAllTheWay) {
    // _global.a = {b: {c: {d: "global"}}}; a = {b: "timeline"};
    Code setup;
    // Builds _global.a = {b: {c: {d: "global"}}} innermost first, each object made by 0x43 with
    // count 1, and sets it on _global through 0x4F.
    setup.Str("_global").Op(kGetVar).Str("a").Str("b").Str("c").Str("d").Str("global");
    setup.Num(1).Op(0x43).Num(1).Op(0x43).Num(1).Op(0x43).Op(0x4F);
    // a = {b: "timeline"} on the timeline, which is searched before _global.
    setup.Str("a").Str("b").Str("timeline").Num(1).Op(0x43).Op(kSetVar);
    auto get = [](const char* path) { return Code().Str(path).Op(kGetVar).Trace(); };
    Code code = setup;
    // a.b.c.d cannot go all the way through the timeline's a, whose b is a string, so the _global
    // path answers "global"; a.b still resolves on the timeline.
    code.Then(get("a.b.c.d")).Then(get("a.b"));
    // the timeline's a.b has no c: the assignment lands in _global's
    code.Str("a.b.c.d").Str("changed").Op(kSetVar).Then(get("a.b.c.d")).Then(get("a.b"));
    EXPECT_EQ(RunFrames({code}, 1, 8), "global\ntimeline\nchanged\ntimeline\n");
}

TEST(Avm1Programs, BroadcasterListenersMatchUndefinedAndNull) {
    auto call = [](const char* method, Code args, int count) {
        // Each call pushes its arguments, their count, the object b and the method name, and pops
        // the result.
        return args.Num(count).Str("b").Op(kGetVar).Str(method).Op(kCallMethod).Op(0x17);
    };
    Code code;
    // b = {}, then AsBroadcaster.initialize(b) gives it _listeners and the listener methods.
    code.Str("b").Num(0).Op(0x43).Op(kSetVar);
    code.Str("b").Op(kGetVar).Num(1).Str("AsBroadcaster").Op(kGetVar).Str("initialize");
    code.Op(kCallMethod).Op(0x17);
    // addListener() adds undefined; addListener(null) then matches that entry and replaces it,
    // leaving a single null.
    code.Then(call("addListener", Code(), 0)).Then(call("addListener", Code().Null(), 1));
    const Code listeners = Code().Str("b").Op(kGetVar).Str("_listeners").Op(kGetMember).Trace();
    code.Then(listeners);  // null replaced undefined
    code.Then(call("addListener", Code().Num(1), 1)).Then(call("addListener", Code().Null(), 1));
    code.Then(listeners);  // added again: moved to the end
    // removeListener(undefined) matches the null entry and removes it, leaving only 1.
    code.Then(call("removeListener", Code().Undef(), 1)).Then(listeners);
    EXPECT_EQ(RunFrames({code}, 1, 8), "null\n1,null\n1\n");
}

TEST(Avm1Programs, SettersSettingEachOtherNest65DeepPerProperty) {
    // o.a's setter sets o.b, o.b's setter sets o.a; each counts its calls in n
    auto setter = [](const char* other, const char* value) {
        // setter(other, value) builds a function of v that adds 1 to n and then sets o[other] =
        // value, which runs the other property's setter.
        Code body;
        body.Str("n").Str("n").Op(kGetVar).Num(1).Op(kAdd2).Op(kSetVar);
        body.Str("o").Op(kGetVar).Str(other).Str(value).Op(0x4F);
        return Code().Function("", {"v"}, body);
    };
    Code code;
    code.Str("n").Num(0).Op(kSetVar).Str("o").Num(0).Op(0x43).Op(kSetVar);
    for (const auto& [name, other] : {std::pair{"a", "b"}, std::pair{"b", "a"}}) {
        // For each property, the setter is pushed first as the third argument, then a getter that
        // returns 0, then the name.
        code.Then(setter(other, "x")).Function("", {}, Code().Num(0).Op(kReturn)).Str(name);
        // Count 3 and the addProperty call on o; the result is popped.
        code.Num(3).Str("o").Op(kGetVar).Str("addProperty").Op(kCallMethod).Op(0x17);
    }
    // Setting o.a to "start" begins the chain a, b, a, and so on. n ends at 130, that is 65 setter
    // calls for each of the two properties.
    code.Str("o").Op(kGetVar).Str("a").Str("start").Op(0x4F).Str("n").Op(kGetVar).Trace();
    EXPECT_EQ(RunFrames({code}, 1, 7), "130\n");
}

TEST(Avm1Programs, SuperCallsTheHomePrototypesConstructor) {
    // p = {__constructor__: function () { trace("base"); }, name: "p"};
    // o = {__proto__: p, f: function () { super(); trace(super.name); }}; o.f();
    Code base;
    base.Str("base").Trace();
    Code method;
    // super() with no arguments: CallMethod with an undefined method name calls the super value
    // itself, which runs p's __constructor__ and traces "base".
    method.Num(0).Str("super").Op(kGetVar).Undef().Op(kCallMethod).Op(0x17);
    method.Str("super").Op(kGetVar).Str("name").Op(kGetMember).Trace();
    Code code;
    // p is built from two pairs, __constructor__ and name.
    code.Str("p").Str("__constructor__").Function("", {}, base).Str("name").Str("p").Num(2);
    code.Op(0x43).Op(kSetVar);
    // o = {__proto__: p, f: method}, so o.f's home is o and super refers to p.
    code.Str("o").Str("__proto__").Str("p").Op(kGetVar).Str("f").Function("", {}, method);
    code.Num(2).Op(0x43).Op(kSetVar);
    code.Num(0).Str("o").Op(kGetVar).Str("f").Op(kCallMethod).Op(0x17);
    // super.name looks past p, the home: Object.prototype has no name
    EXPECT_EQ(RunFrames({code}, 1, 7), "base\nundefined\n");
}

TEST(Avm1Programs, SuperInAClipsClassMethodStartsFromWhereTheMethodWasFound) {
    // base = {f: function () { trace("base f"); }};
    // cls = {__proto__: base, f: function () { super.f(); trace("class f"); }};
    // mc = createEmptyMovieClip("mc", 1); mc.__proto__ = cls; mc.f();
    Code baseF;
    baseF.Str("base f").Trace();
    Code classF;
    classF.Num(0).Str("super").Op(kGetVar).Str("f").Op(kCallMethod).Op(0x17);
    classF.Str("class f").Trace();
    Code code;
    // base = {f: ...} with count 1.
    code.Str("base").Str("f").Function("", {}, baseF).Num(1).Op(0x43).Op(kSetVar);
    // cls has base as its __proto__ and its own f, which calls super.f() and then traces "class
    // f".
    code.Str("cls").Str("__proto__").Str("base").Op(kGetVar).Str("f").Function("", {}, classF);
    code.Num(2).Op(0x43).Op(kSetVar);
    // createEmptyMovieClip("mc", 1), with arguments pushed last first and count 2, returns the
    // clip, which is stored as mc.
    code.Str("mc").Num(1).Str("mc").Num(2).Str("createEmptyMovieClip").Op(kCallFunction);
    code.Op(kSetVar);
    // mc.__proto__ = cls. Calling mc.f() finds f on cls, so super starts at base, and "base f"
    // prints before "class f".
    code.Str("mc").Op(kGetVar).Str("__proto__").Str("cls").Op(kGetVar).Op(0x4F);
    code.Num(0).Str("mc").Op(kGetVar).Str("f").Op(kCallMethod).Op(0x17);
    EXPECT_EQ(RunFrames({code}, 1, 7), "base f\nclass f\n");
}

TEST(Avm1Programs, SortArguments) {
    struct Case {
        const char* name;
        Code args;  // pushed last first, with their count
        const char* expected;
    };
    const Case cases[] = {
        {"a string is neither comparator nor flags", Code().Str("x").Num(1), "undefined\n"},
        {"flags given twice: the second (numeric, ascending)", Code().Num(16).Num(2).Num(2),
         "1,3,10,NaN\n"},
        {"flags and undefined: the first (numeric)", Code().Undef().Num(16).Num(2), "1,3,10,NaN\n"},
    };
    for (const Case& c : cases) {
        // [10, 1, NaN, 3].sort(...)
        Code code;
        // The case's arguments go in first, below the array. Pushing 3, the variable NaN, 1, 10
        // and count 4 builds [10, 1, NaN, 3], since the first value popped becomes element 0.
        code.Then(c.args).Num(3).Str("NaN").Op(kGetVar).Num(1).Num(10).Num(4).Op(kInitArray);
        code.Str("sort").Op(kCallMethod).Trace();
        EXPECT_EQ(RunFrames({code}, 1, 8), c.expected) << c.name;
    }
}

TEST(Avm1Programs, ArrayHolesAreMissingElements) {
    constexpr std::uint8_t kDelete = 0x3A, kPop = 0x17, kNewObject = 0x40;
    auto hasOwn = [](const char* array, const char* index) {
        return Code()
            .Str(index)
            .Num(1)
            .Str(array)
            .Op(kGetVar)
            .Str("hasOwnProperty")
            .Op(kCallMethod)
            .Trace();
    };
    // a = [1, 2, 3]; delete a[1]; then the hole: no own element, the length kept, read as
    // undefined; b = new Array(2) has a length and no elements
    Code c;
    // a = [1, 2, 3], built from pushes 3, 2, 1 and count 3.
    c.Str("a").Num(3).Num(2).Num(1).Num(3).Op(kInitArray).Op(kSetVar);
    // delete a[1]; the boolean it returns is popped.
    c.Str("a").Op(kGetVar).Str("1").Op(kDelete).Op(kPop);
    c.Then(hasOwn("a", "1"));
    c.Str("a").Op(kGetVar).Str("length").Op(kGetMember).Trace();
    c.Str("a").Op(kGetVar).Trace();
    // b = new Array(2): argument 2, count 1, through kNewObject.
    c.Str("b").Num(2).Num(1).Str("Array").Op(kNewObject).Op(kSetVar);
    c.Then(hasOwn("b", "0"));
    c.Str("b").Op(kGetVar).Str("length").Op(kGetMember).Trace();
    // The hole has no own element, length stays 3, and join shows the hole as undefined. b has
    // length 2 but no element 0.
    EXPECT_EQ(RunFrames({c}, 1, 8), "false\n3\n1,undefined,3\nfalse\n2\n");
}

TEST(Avm1Programs, ArrayCalledOnItsHeirMakesItAnArray) {
    constexpr std::uint8_t kSetMember = 0x4F, kPop = 0x17;
    // P = {__proto__: Array.prototype, __constructor__: Array,
    //      init: function () { super(1, 2); }};
    // o = {}; o.__proto__ = P; o.init(); o.push(3): o is an array now
    Code init;
    // super(1, 2): pushes 2, 1 and count 2, then super with an undefined method name, so super is
    // called itself and the call reaches Array.
    init.Num(2).Num(1).Num(2).Str("super").Op(kGetVar).Undef().Op(kCallMethod).Op(kPop);
    Code c;
    // P = {__proto__: Array.prototype, __constructor__: Array, init: ...}, made by 0x43 with count
    // 3.
    c.Str("P").Str("__proto__").Str("Array").Op(kGetVar).Str("prototype").Op(kGetMember);
    c.Str("__constructor__").Str("Array").Op(kGetVar).Str("init").Function("", {}, init);
    c.Num(3).Op(0x43).Op(kSetVar);
    c.Str("o").Num(0).Op(0x43).Op(kSetVar);
    // o starts as a plain {} and gets P as its prototype before init runs.
    c.Str("o").Op(kGetVar).Str("__proto__").Str("P").Op(kGetVar).Op(kSetMember);
    c.Num(0).Str("o").Op(kGetVar).Str("init").Op(kCallMethod).Op(kPop);
    // o.push(3) adds after the two elements init created, so length is 3 and o joins as 1,2,3.
    c.Num(3).Num(1).Str("o").Op(kGetVar).Str("push").Op(kCallMethod).Op(kPop);
    c.Str("o").Op(kGetVar).Str("length").Op(kGetMember).Trace();
    c.Str("o").Op(kGetVar).Trace();
    // q = {f: Array}; q.f(4, 5) makes a new array and leaves q as it was
    c.Str("q").Str("f").Str("Array").Op(kGetVar).Num(1).Op(0x43).Op(kSetVar);
    c.Num(5).Num(4).Num(2).Str("q").Op(kGetVar).Str("f").Op(kCallMethod).Trace();
    c.Str("q").Op(kGetVar).Str("length").Op(kGetMember).Trace();
    EXPECT_EQ(RunFrames({c}, 1, 8), "3\n1,2,3\n4,5\nundefined\n");
}

// A button named "b" on the main timeline, then one action block; the trace text.
std::string RunWithButton(const Code& c, std::uint8_t version) {
    // Button 1, placed at depth 1 with the name b, then the block in the same frame. No Tick runs,
    // so the trace is what the first frame produced.
    SwfWriter w(version);
    Button b;
    b.id = 1;
    b.version = 2;
    w.DefineButton(b).PlaceNew(1, 1, {}, std::nullopt, "b");
    w.RawTag(12, c.Block(), true);
    w.ShowFrame();
    Player p(std::make_shared<const Movie>(ReadMovie(w.FileBytes())));
    std::string out;
    for (const auto& line : p.TakeTrace()) out += line + "\n";
    return out;
}

TEST(Avm1Programs, ClipsInsideAButtonSeeItAsTheirParentFromSwf6On) {
    // A sprite in the up state of button "b" traces where it is.
    Code c;
    // Traces the clip's own path, its parent, the parent's type through 0x44, and then the path
    // reached as _root.b.instance1.
    c.Str("this").Op(kGetVar).Trace();
    c.Str("_parent").Op(kGetVar).Trace();
    c.Str("_parent").Op(kGetVar).Op(0x44).Trace();
    c.Str("_root").Op(kGetVar).Str("b").Op(kGetMember).Str("instance1").Op(kGetMember).Trace();
    // run puts c into sprite 2, uses the sprite as button b's up state at depth 1, and returns the
    // first frame's trace for the given version.
    auto run = [&c](std::uint8_t version) {
        TimelineWriter sprite;
        sprite.RawTag(12, c.Block(), true);
        sprite.ShowFrame();
        SwfWriter w(version);
        w.DefineSprite(2, sprite);
        Button b;
        b.id = 1;
        b.version = 2;
        ButtonRecord up;
        up.up = true;
        up.characterId = 2;
        up.depth = 1;
        b.records = {up};
        w.DefineButton(b).PlaceNew(1, 1, {}, std::nullopt, "b").ShowFrame();
        Player p(std::make_shared<const Movie>(ReadMovie(w.FileBytes())));
        std::string out;
        for (const auto& line : p.TakeTrace()) out += line + "\n";
        return out;
    };
    // From version 6 the button is an object: it is the sprite's parent and it leads to the sprite
    // as a member.
    EXPECT_EQ(run(6), "_level0.b.instance1\n_level0.b\nobject\n_level0.b.instance1\n");
    // an SWF 5 button has no object: the clip holding it answers for it
    EXPECT_EQ(run(5), "_level0.b.instance1\n_level0\nmovieclip\nundefined\n");
}

TEST(Avm1Programs, ButtonsAnswerDisplayPropertiesByNameAndByNumber) {
    constexpr std::uint8_t kSetMember = 0x4F, kGetProperty = 0x22, kSetProperty = 0x23;
    Code c;
    // Sets b._x by name and reads it back as 10.
    c.Str("b").Op(kGetVar).Str("_x").Num(10).Op(kSetMember);
    c.Str("b").Op(kGetVar).Str("_x").Op(kGetMember).Trace();
    // Sets property number 0 to 20 and reads it back by number. Property 13 then reads back as b,
    // and _target gives /b.
    c.Str("b").Num(0).Num(20).Op(kSetProperty);
    c.Str("b").Num(0).Op(kGetProperty).Trace();
    c.Str("b").Num(13).Op(kGetProperty).Trace();
    c.Str("b").Op(kGetVar).Str("_target").Op(kGetMember).Trace();
    // getDepth on a button placed at depth 1 gives -16383.
    c.Num(0).Str("b").Op(kGetVar).Str("getDepth").Op(kCallMethod).Trace();
    c.Str("b").Op(kGetVar).Trace();
    EXPECT_EQ(RunWithButton(c, 8), "10\n20\nb\n/b\n-16383\n_level0.b\n");
}

TEST(Avm1Programs, FocusRectangleIsTheMoviesOnLevelsAndEachObjectsOwnElsewhere) {
    constexpr std::uint8_t kSetMember = 0x4F;
    // show traces target._focusrect; set assigns it the given string through 0x4F.
    auto show = [](Code& c, const std::string& target) {
        c.Str(target).Op(kGetVar).Str("_focusrect").Op(kGetMember).Trace();
    };
    auto set = [](Code& c, const std::string& target, const std::string& value) {
        c.Str(target).Op(kGetVar).Str("_focusrect").Str(value).Op(kSetMember);
    };
    Code c;
    show(c, "b");
    set(c, "b", "0");  // "0" is false
    show(c, "b");
    show(c, "_root");
    set(c, "_root", "test");  // no number: the setting stays
    show(c, "_root");
    set(c, "_root", "0");
    show(c, "_root");
    show(c, "b");
    // Assigning undefined returns b's setting to null, as it was at the start.
    c.Str("b").Op(kGetVar).Str("_focusrect").Undef().Op(kSetMember);
    show(c, "b");
    // Under version 6, b has its own setting, null at first, while _root reports the movie's
    // setting. "0" makes it false, and "test" leaves _root's setting at true.
    EXPECT_EQ(RunWithButton(c, 6), "null\nfalse\ntrue\ntrue\nfalse\nfalse\nnull\n");
    // SWF 5 code has one setting, read through any object as a number
    EXPECT_EQ(RunWithButton(c, 5), "1\n0\n0\n0\n0\n0\n0\n");
}

TEST(Avm1Limits, RunawayLoopStopsTheScriptAndTheMoviePlaysOn) {
    Code spin;
    // The Jump's offset of -5 lands on the Jump itself, so "before" is traced once and the loop
    // then spins until the player stops the script. The second frame still runs.
    spin.Str("before").Trace().Branch(kJump, -5);
    Code next;
    next.Str("next frame").Trace();
    EXPECT_EQ(RunFrames({spin, next}, 2), "before\nnext frame\n");
}

TEST(Avm1Limits, DeepRecursionIsCut) {
    Code body;
    // f calls itself with no end. The test requires only that the second frame still traces, not
    // any particular text after the cut.
    body.Num(0).Str("f").Op(kCallFunction).Op(kReturn);
    Code c;
    c.Function("f", {}, body).Num(0).Str("f").Op(kCallFunction).Op(0x17).Str("after").Trace();
    Code next;
    next.Str("next frame").Trace();
    const std::string out = RunFrames({c, next}, 2);
    EXPECT_NE(out.find("next frame"), std::string::npos) << out;
}

TEST(Avm1Limits, HugeStringsAreRefused) {
    // s = "x"; loop: s = s + s
    Code loop;
    // s = s + s, which doubles the string on each pass.
    loop.Str("s").Str("s").Op(kGetVar).Str("s").Op(kGetVar).Op(kAdd2).Op(kSetVar);
    Code c;
    // s starts as 16 characters, and the block then falls into the doubling loop.
    c.Str("s").Str("xxxxxxxxxxxxxxxx").Op(kSetVar).Then(loop);
    // The Jump goes back by the loop's size plus its own 5 bytes, to the loop's first byte, so the
    // doubling never ends on its own. Nothing in this block traces, so the only expected line is
    // the second frame's.
    c.Branch(kJump, -static_cast<std::int16_t>(loop.Size() + 5));
    Code next;
    next.Str("next frame").Trace();
    EXPECT_EQ(RunFrames({c, next}, 2), "next frame\n");
}

TEST(Avm1Player, TheQualityIsTheEmbeddingsUntilScriptsChangeIt) {
    // Frame 1 reads the quality the player was set up with; frame 2 sets _quality, frame 3
    // toggles it (low and high in turn) twice.
    Code first, second, third;
    // Frame 1 runs while the player is being built, before SetQuality is called, so its trace is
    // taken at the starting quality 2.
    first.Str("_quality").Op(kGetVar).Trace();
    second.Str("_quality").Str("low").Op(kSetVar);
    // 0x08 runs on each side of the read, so frame 3 traces the quality in between and ends where
    // it started.
    third.Op(0x08).Str("_quality").Op(kGetVar).Trace().Op(0x08);
    SwfWriter w(6);
    for (const Code* c : {&first, &second, &third}) {
        w.RawTag(12, c->Block(), true);
        w.ShowFrame();
    }
    Player p(std::make_shared<const Movie>(ReadMovie(w.FileBytes())));
    // The starting quality reads as 2 and traced as HIGH in frame 1.
    EXPECT_EQ(p.Quality(), 2);
    p.SetQuality(3);
    EXPECT_EQ(p.Quality(), 3);
    p.Tick();
    // Frame 2 set _quality to "low", which reads as 0.
    EXPECT_EQ(p.Quality(), 0);
    p.Tick();
    EXPECT_EQ(p.Quality(), 0);  // toggled to high, then back
    std::vector<std::string> lines = p.TakeTrace();
    // The first HIGH comes from frame 1 at quality 2 and the second from frame 3 between its two
    // toggles.
    EXPECT_EQ(lines, (std::vector<std::string>{"HIGH", "HIGH"}));
    p.SetQuality(9);
    // Setting 9 reads back as 3.
    EXPECT_EQ(p.Quality(), 3);
}
