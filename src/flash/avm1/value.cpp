// Conversions between numbers and strings the way the reference player does them.
#include "flash/avm1/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace fw::avm1 {

// Integers are printed directly with %.0f. Any other finite value is printed with %.14e to get 15
// significant digits, trailing zeros are dropped, and the digits are then laid out by exponent.
// For example, 0.000123 becomes 1.23000000000000e-04, giving digits "123" and exponent -4; the
// result is "0." followed by three zeros and "123".
std::string NumberToString(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return "0";
    // The limit admits magnitudes up to and including 2147483648. Larger whole numbers take the
    // digit path below, so 1e15 prints as "1e+15" and 1e14 as "100000000000000".
    if (d == std::trunc(d) && std::fabs(d) < 2147483648.0 + 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", d);
    // buf: [-]d.dddddddddddddde[+-]XX
    std::string s = buf;
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const auto e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    // This is the mantissa without its point: the leading digit plus the 14 fraction digits.
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    // Exponent form is used below -5 and from 15 up, so 1.5e-7 prints as "1.5e-7".
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // For 123.45 the digits are "12345" and the exponent is 2, so the first three digits form
        // the integer part: "123.45".
        const auto intDigits = static_cast<std::size_t>(exponent + 1);
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return out;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

}  // namespace

double StringToNumber(std::string_view s, int version) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    // Hex needs version 6, allows leading spaces but no sign, and needs at least one digit after
    // "0x". Any non-hex character, trailing spaces included, gives NaN. The value wraps modulo
    // 2^32 and is read as signed, so "0xFFFFFFFF" gives -1.
    if (version >= 6 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        std::uint32_t v = 0;
        std::size_t j = i + 2;
        if (j == s.size()) return nan;
        for (; j < s.size(); ++j) {
            const int dv = DigitValue(s[j]);
            if (dv >= 16) return nan;
            v = v * 16 + static_cast<std::uint32_t>(dv);
        }
        return static_cast<double>(static_cast<std::int32_t>(v));
    }
    // octal: a leading 0 and octal digits only, with a sign but no space before it
    const std::size_t o = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (version >= 6 && o + 1 < s.size() && s[o] == '0' &&
        s.find_first_not_of("01234567", o) == std::string_view::npos) {
        std::uint32_t v = 0;
        for (std::size_t j = o + 1; j < s.size(); ++j)
            v = v * 8 + static_cast<std::uint32_t>(s[j] - '0');
        const double d = static_cast<std::int32_t>(v);
        return s[0] == '-' ? -d : d;
    }
    // The digit count covers both the integer and fraction parts, so ".5" and "5." parse but "."
    // and "+" do not.
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) {
        // Up to version 4 a string with no digits is 0; later it is NaN.
        if (version <= 4) return 0;
        // "Infinity" is not a number literal here
        return nan;
    }
    // An exponent is consumed only if at least one digit follows. In "1e" the 'e' is left
    // unconsumed, so the string is NaN from version 5 and 1 in version 4.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
        if (expDigits) i = j;
    }
    // Up to version 4 trailing text is ignored, so "12abc" gives 12; later versions give NaN.
    if (i != s.size() && version > 4) return nan;
    const std::string text(s.substr(start, i - start));
    // strtod sees only the prefix already validated above, so its own wider syntax cannot apply.
    return std::strtod(text.c_str(), nullptr);
}

// NaN and infinities map to 0. Other values are truncated, reduced modulo 2^32 into [0, 2^32) and
// read as signed. For example, -1.5 becomes -1, then 4294967295, then -1.
std::int32_t ToInt32(double d) {
    if (!std::isfinite(d)) return 0;
    const double t = std::trunc(d);
    const double m = std::fmod(t, 4294967296.0);
    const auto u =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(m < 0 ? m + 4294967296.0 : m));
    return static_cast<std::int32_t>(u);
}

std::uint32_t ToUint32(double d) {
    return static_cast<std::uint32_t>(ToInt32(d));
}

// Other radixes work on the ToInt32 value, so fractions are dropped and 255 in radix 16 gives "ff"
// while -255 gives "-ff". The 64-bit value lets -2147483648 be negated without overflow.
std::string NumberToRadixString(double d, int radix) {
    if (radix == 10 || radix < 2 || radix > 36) return NumberToString(d);
    if (!std::isfinite(d)) return NumberToString(d);
    std::int64_t v = static_cast<std::int64_t>(ToInt32(d));
    const bool negative = v < 0;
    std::uint64_t u = static_cast<std::uint64_t>(negative ? -v : v);
    std::string out;
    do {
        const int digit = static_cast<int>(u % static_cast<unsigned>(radix));
        out.insert(out.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10));
        u /= static_cast<unsigned>(radix);
    } while (u);
    if (negative) out.insert(out.begin(), '-');
    return out;
}

// Only ASCII letters are folded; every other byte must match exactly.
bool NamesEqual(std::string_view a, std::string_view b, bool caseSensitive) {
    if (a.size() != b.size()) return false;
    if (caseSensitive) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

// Each lead byte counts once and a four-byte lead counts again. For example, "a" followed by a
// four-byte character gives 3.
std::size_t Utf8Length(std::string_view s) {
    // in UTF-16 code units, as the player counts: characters beyond the BMP count twice
    std::size_t n = 0;
    for (unsigned char c : s) {
        if (!IsContinuation(c)) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

// Each step skips one lead byte and its continuation bytes. The result is a byte offset, clamped
// to the string's size.
std::size_t Utf8Offset(std::string_view s, std::size_t i) {
    std::size_t at = 0;
    while (at < s.size() && i > 0) {
        ++at;
        while (at < s.size() && IsContinuation(static_cast<unsigned char>(s[at]))) ++at;
        --i;
    }
    return at;
}

std::string Utf8Substr(std::string_view s, std::size_t start, std::size_t count) {
    const std::size_t a = Utf8Offset(s, start);
    // The count is measured from a, so the end is also clamped to the string's size.
    const std::size_t b = a + Utf8Offset(s.substr(a), count);
    return std::string(s.substr(a, b - a));
}

// ok is false when i lies at or past the last character. A sequence cut short by the end of the
// string is decoded from the bytes present.
std::uint32_t Utf8CodeAt(std::string_view s, std::size_t i, bool& ok) {
    const std::size_t at = Utf8Offset(s, i);
    ok = at < s.size();
    if (!ok) return 0;
    const auto c = static_cast<unsigned char>(s[at]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The lead byte keeps only its payload bits. For C3 A9 that is 0x03, and (0x03 << 6) | 0x29
    // gives 0xE9.
    std::uint32_t code = extra == 3   ? (c & 0x07u)
                         : extra == 2 ? (c & 0x0Fu)
                         : extra == 1 ? (c & 0x1Fu)
                                      : c;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(extra) && at + k < s.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3Fu);
    return code;
}

// Codes from 0x10000 take four bytes, and masking keeps the lead byte within 0xF0..0xF7. For
// example, 0xE9 encodes as C3 A9.
std::string Utf8FromCode(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((code >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace fw::avm1
