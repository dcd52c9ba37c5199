#pragma once
// Values of the ActionScript 1/2 machine and the conversions that need no script call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace fw::avm1 {

class Object;

struct Undefined {
    friend bool operator==(Undefined, Undefined) { return true; }
};
struct Null {
    friend bool operator==(Null, Null) { return true; }
};

// Objects live in the machine's heap; a value only refers to one.
class Value {
public:
    Value() = default;
    Value(Undefined) {}
    Value(Null) : v_(Null{}) {}
    Value(bool b) : v_(b) {}
    Value(double d) : v_(d) {}
    Value(int i) : v_(static_cast<double>(i)) {}
    // Strings are shared: copying a value never copies its text.
    Value(std::string s) : v_(std::make_shared<const std::string>(std::move(s))) {}
    Value(const char* s) : v_(std::make_shared<const std::string>(s)) {}
    Value(Object* o) : v_(o) {
        if (!o) v_ = Null{};
    }

    bool IsUndefined() const { return std::holds_alternative<Undefined>(v_); }
    bool IsNull() const { return std::holds_alternative<Null>(v_); }
    bool IsNullish() const { return IsUndefined() || IsNull(); }
    bool IsBool() const { return std::holds_alternative<bool>(v_); }
    bool IsNumber() const { return std::holds_alternative<double>(v_); }
    bool IsString() const { return std::holds_alternative<Text>(v_); }
    bool IsObject() const { return std::holds_alternative<Object*>(v_); }

    bool AsBool() const { return std::get<bool>(v_); }
    double AsNumber() const { return std::get<double>(v_); }
    const std::string& AsString() const { return *std::get<Text>(v_); }
    Object* AsObject() const { return IsObject() ? std::get<Object*>(v_) : nullptr; }

private:
    using Text = std::shared_ptr<const std::string>;
    std::variant<Undefined, Null, bool, double, Text, Object*> v_;
};

// Numbers as the reference player prints them: 15 significant digits, exponent form outside
// 1e-5 <= |x| < 1e15.
std::string NumberToString(double d);
// Strict decimal (SWF5+), with hexadecimal and octal forms from SWF6; NaN on failure.
double StringToNumber(std::string_view s, int version);
std::int32_t ToInt32(double d);
std::uint32_t ToUint32(double d);
// Number in a radix 2..36 as Number.toString(radix) prints it.
std::string NumberToRadixString(double d, int radix);

// Identifiers compare ignoring ASCII case up to SWF6.
bool NamesEqual(std::string_view a, std::string_view b, bool caseSensitive);
std::string AsciiLower(std::string_view s);

// UTF-8 helpers: strings are kept as UTF-8 and measured in characters.
std::size_t Utf8Length(std::string_view s);
// Byte offset of UTF-16 unit index i (clamped to the end).
std::size_t Utf8Offset(std::string_view s, std::size_t i);
std::string Utf8Substr(std::string_view s, std::size_t start, std::size_t count);
// UTF-16 unit i (one half of a surrogate pair for characters beyond the BMP).
std::uint32_t Utf8CodeAt(std::string_view s, std::size_t i, bool& ok);
// Text as it leaves the machine: surrogate halves joined, lone ones replaced by U+FFFD.
std::string Utf8ForOutput(std::string_view s);
std::string Utf8FromCode(std::uint32_t code);
// Text of SWF5 and older files is in the system code page (Windows-1252), not UTF-8.
std::string CodePageToUtf8(std::string_view s);

}  // namespace fw::avm1
