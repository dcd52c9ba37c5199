// Date: a time value in milliseconds since 1970 (UTC) with calendar fields in UTC or in the
// local time of the process's time zone. Unlike ECMAScript the value is not clipped to
// +-8.64e15, as the reference player keeps it: any finite time has calendar fields, worked out
// in 32-bit integers the way the reference player does (a value out of their range, infinity
// included, becomes the lowest integer).
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

#include "flash/avm1/builtins_class.h"

namespace fw::avm1 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMsPerDay = 86400000.0;
constexpr double kMaxTimeMs = 8.64e15;
// "Now" when the movie starts: a converter must print the same dates on every run, so the
// clock starts at a fixed instant (3 Feb 2001, 22:20:06 UTC) and advances with the movie.
constexpr double kMovieStartMs = 981152406000.0;

double Day(double t) {
    return std::floor(t / kMsPerDay);
}
double TimeWithinDay(double t) {
    const double r = std::fmod(t, kMsPerDay);
    return r < 0 ? r + kMsPerDay : r;
}
double DayFromYear(double y) {
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}
bool IsLeap(double y) {
    return std::fmod(y, 4) == 0 && (std::fmod(y, 100) != 0 || std::fmod(y, 400) == 0);
}
// The processor's conversion to a 32-bit integer: toward zero, and the lowest integer for NaN,
// the infinities and anything out of range.
std::int32_t ToInt32Saturated(double d) {
    if (!(d >= -2147483648.0 && d < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}
// A field from its remainder: a negative one (the lowest integer too) is moved up by one period.
double Wrapped(double remainder, std::int32_t period) {
    const std::int32_t r = ToInt32Saturated(remainder);
    return r < 0 ? static_cast<double>(r) + period : r;
}
double YearFromTime(double t) {
    const std::int32_t estimate = ToInt32Saturated(std::floor(t / (kMsPerDay * 365.2425)));
    double y = static_cast<double>(estimate) + 1970;
    // an estimate out of range stays where it is, as the reference player leaves it
    if (estimate == std::numeric_limits<std::int32_t>::min() || !std::isfinite(t)) return y;
    // the estimate is off by a year at most; a few steps bound the search whatever rounding does
    for (int i = 0; i < 4 && DayFromYear(y) * kMsPerDay > t; ++i) --y;
    for (int i = 0; i < 4 && DayFromYear(y + 1) * kMsPerDay <= t; ++i) ++y;
    return y;
}
const int kMonthStart[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

struct Fields {
    double year, month, date, day, hours, minutes, seconds, ms;
};

// Whole hours since 1970. Before 1970 the reference player's count is the time multiplied by
// the (rounded down) reciprocal of an hour: near -8.64e15 the last millisecond of an hour
// already counts as the next one.
double HoursSince1970(double t) {
    return t < 0 ? std::floor(t * (1.0 / 3600000)) : std::floor(t / 3600000);
}

// Calendar fields of a time that is not NaN.
Fields Split(double t) {
    Fields f{};
    f.year = YearFromTime(t);
    const int leap = IsLeap(f.year) ? 1 : 0;
    const std::int32_t inYear = ToInt32Saturated(Day(t) - DayFromYear(f.year));
    int m = 0;
    while (m < 11 && inYear >= kMonthStart[leap][m + 1]) ++m;
    f.month = m;
    f.date = static_cast<double>(inYear) - kMonthStart[leap][m] + 1;
    f.day = Wrapped(std::fmod(Day(t) + 4, 7), 7);
    f.hours = Wrapped(std::fmod(HoursSince1970(t), 24), 24);
    f.minutes = Wrapped(std::fmod(std::floor(t / 60000), 60), 60);
    f.seconds = Wrapped(std::fmod(std::floor(t / 1000), 60), 60);
    f.ms = Wrapped(std::fmod(t, 1000), 1000);
    return f;
}

// The year is taken as a 32-bit integer (NaN and the infinities as the lowest one); a month that
// is not finite gives NaN; the other fields carry infinities and NaN through.
double MakeDay(double year, double month, double date) {
    if (!std::isfinite(month)) return kNaN;
    const double y = ToInt32Saturated(year) + std::floor(std::trunc(month) / 12);
    double m = std::fmod(std::trunc(month), 12);
    if (m < 0) m += 12;
    return DayFromYear(y) + kMonthStart[IsLeap(y) ? 1 : 0][static_cast<int>(m)] + std::trunc(date) -
           1;
}

double MakeTime(double h, double m, double s, double ms) {
    return std::trunc(h) * 3600000 + std::trunc(m) * 60000 + std::trunc(s) * 1000 + std::trunc(ms);
}

// Offset of local time from UTC at the UTC instant t, from the process's time zone.
double LocalOffset(double t) {
    if (!std::isfinite(t)) return 0;
    double seconds = std::floor(t / 1000);
    seconds = std::fmin(std::fmax(seconds, -6.7e10), 6.7e10);
    const auto when = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&when, &tm)) return 0;
    return static_cast<double>(tm.tm_gmtoff) * 1000;
}
double ToLocal(double t) {
    return t + LocalOffset(t);
}
double ToUtc(double local) {
    return local - LocalOffset(local - LocalOffset(local));
}

double TimeOf(const Value& self, bool& ok) {
    Object* o = self.AsObject();
    ok = o && o->kind == Kind::Date;
    return ok && o->primitive.IsNumber() ? o->primitive.AsNumber() : kNaN;
}

double Now(Vm& vm) {
    return kMovieStartMs + std::floor(vm.GetHost().TimeMs());
}

std::string Pad2(double v) {
    const int i = ToInt32Saturated(v);
    return (i < 10 ? "0" : "") + std::to_string(i);
}

std::string DateString(double t) {
    if (!std::isfinite(t)) return "Invalid Date";
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const double offset = LocalOffset(t);
    const Fields f = Split(t + offset);
    const int minutes = static_cast<int>(std::fabs(offset) / 60000);
    std::string out = std::string(days[static_cast<int>(f.day)]) + " " +
                      months[static_cast<int>(f.month)] + " " + NumberToString(f.date) + " " +
                      Pad2(f.hours) + ":" + Pad2(f.minutes) + ":" + Pad2(f.seconds) + " GMT" +
                      (offset < 0 ? "-" : "+") + Pad2(minutes / 60) + Pad2(minutes % 60) + " " +
                      NumberToString(f.year);
    return out;
}

// Time value from year, month and optional day, hours, minutes, seconds, ms (years below 100
// count from 1900).
double FromParts(Vm& vm, const std::vector<Value>& args) {
    double v[7] = {kNaN, 0, 1, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 7 && i < args.size(); ++i) v[i] = vm.ToNumber(args[i]);
    double year = v[0];
    if (std::isfinite(year) && std::trunc(year) <= 99) year = 1900 + std::trunc(year);
    return MakeDay(year, v[1], v[2]) * kMsPerDay + MakeTime(v[3], v[4], v[5], v[6]);
}

Value DateFn(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    bool constructing = false;
    for (Object* p = o ? o->proto : nullptr; p; p = p->proto)
        if (p == vm.dateProto) {
            constructing = o->kind == Kind::Plain || o->kind == Kind::Date;
            break;
        }
    if (!constructing) return Value(DateString(Now(vm)));
    double t = Now(vm);
    if (args.size() == 1) {
        t = vm.ToNumber(args[0]);
    } else if (args.size() > 1) {
        t = ToUtc(FromParts(vm, args));
    }
    o->kind = Kind::Date;
    o->primitive = Value(t);
    return {};
}

Value DateUtc(Vm& vm, const Value&, std::vector<Value>& args) {
    if (args.size() < 2) return {};
    return Value(FromParts(vm, args));
}

// Getters: field of the local or UTC calendar.
template <int Field, bool Utc>
Value DateGet(Vm&, const Value& self, std::vector<Value>&) {
    bool ok = false;
    const double t = TimeOf(self, ok);
    if (!ok) return {};
    if (std::isnan(t)) return Value(kNaN);
    const Fields f = Split(Utc ? t : ToLocal(t));
    const double values[] = {f.year,    f.month,   f.date, f.day,        f.hours,
                             f.minutes, f.seconds, f.ms,   f.year - 1900};
    return Value(values[Field]);
}

Value GetTime(Vm&, const Value& self, std::vector<Value>&) {
    bool ok = false;
    const double t = TimeOf(self, ok);
    return ok ? Value(t) : Value();
}

Value GetTimezoneOffset(Vm&, const Value& self, std::vector<Value>&) {
    bool ok = false;
    const double t = TimeOf(self, ok);
    if (!ok) return {};
    // the difference of the two times as doubles: far from 1970 it carries their rounding
    return Value((t - ToLocal(t)) / 60000);
}

Value SetTimeValue(const Value& self, double t) {
    Object* o = self.AsObject();
    o->primitive = Value(t);
    return Value(t);
}

Value SetTime(Vm& vm, const Value& self, std::vector<Value>& args) {
    bool ok = false;
    TimeOf(self, ok);
    if (!ok) return {};
    const double t = std::trunc(vm.ToNumber(Arg(args, 0)));
    return SetTimeValue(self, std::fabs(t) <= kMaxTimeMs ? t : kNaN);
}

// Setters take the first field they change and the finer ones after it, as optional arguments.
enum SetField { kSetYear, kSetMonth, kSetDate, kSetHours, kSetMinutes, kSetSeconds, kSetMs };

template <int First, bool Utc, bool ShortYear = false>
Value DateSet(Vm& vm, const Value& self, std::vector<Value>& args) {
    bool ok = false;
    double t = TimeOf(self, ok);
    if (!ok) return {};
    if (!std::isfinite(t)) return SetTimeValue(self, kNaN);
    const double base = Utc ? t : ToLocal(t);
    const Fields f = Split(base);
    double v[7] = {f.year, f.month, f.date, f.hours, f.minutes, f.seconds, f.ms};
    const int last = First <= kSetDate ? kSetDate : kSetMs;
    for (int i = First, a = 0; i <= last; ++i, ++a) {
        if (a == 0 || static_cast<std::size_t>(a) < args.size()) {
            double given = vm.ToNumber(Arg(args, static_cast<std::size_t>(a)));
            // setMinutes takes its fields as 32-bit integers (NaN and the infinities as the
            // lowest one) and setMonth a NaN month as January; elsewhere they make the date NaN
            if (First == kSetMinutes) given = ToInt32Saturated(given);
            if (First == kSetMonth && i == kSetMonth && std::isnan(given)) given = 0;
            v[i] = given;
        }
        if (First == kSetDate) break;
    }
    if (ShortYear && std::isfinite(v[0]) && std::trunc(v[0]) >= 0 && std::trunc(v[0]) <= 99)
        v[0] = 1900 + std::trunc(v[0]);
    // a date setter keeps the time of day as it is
    const double time = First <= kSetDate ? TimeWithinDay(base) : MakeTime(v[3], v[4], v[5], v[6]);
    const double local = MakeDay(v[0], v[1], v[2]) * kMsPerDay + time;
    const double r = Utc ? local : ToUtc(local);
    // unlike the constructor, a setter keeps the time within +-8.64e15
    return SetTimeValue(self, std::fabs(r) <= kMaxTimeMs ? r : kNaN);
}

Value DateToString(Vm&, const Value& self, std::vector<Value>&) {
    bool ok = false;
    const double t = TimeOf(self, ok);
    if (!ok) return Value("[object Object]");
    return Value(DateString(t));
}

}  // namespace

void InstallDate(Vm& vm) {
    const ClassParts c = DefineClass(vm, vm.Global(), "Date", DateFn);
    vm.dateProto = c.proto;
    DefineNative(vm, c.ctor, "UTC", DateUtc);
    Object* p = c.proto;
    DefineNative(vm, p, "getFullYear", DateGet<0, false>);
    DefineNative(vm, p, "getYear", DateGet<8, false>);
    DefineNative(vm, p, "getMonth", DateGet<1, false>);
    DefineNative(vm, p, "getDate", DateGet<2, false>);
    DefineNative(vm, p, "getDay", DateGet<3, false>);
    DefineNative(vm, p, "getHours", DateGet<4, false>);
    DefineNative(vm, p, "getMinutes", DateGet<5, false>);
    DefineNative(vm, p, "getSeconds", DateGet<6, false>);
    DefineNative(vm, p, "getMilliseconds", DateGet<7, false>);
    DefineNative(vm, p, "getUTCFullYear", DateGet<0, true>);
    DefineNative(vm, p, "getUTCYear", DateGet<8, true>);
    DefineNative(vm, p, "getUTCMonth", DateGet<1, true>);
    DefineNative(vm, p, "getUTCDate", DateGet<2, true>);
    DefineNative(vm, p, "getUTCDay", DateGet<3, true>);
    DefineNative(vm, p, "getUTCHours", DateGet<4, true>);
    DefineNative(vm, p, "getUTCMinutes", DateGet<5, true>);
    DefineNative(vm, p, "getUTCSeconds", DateGet<6, true>);
    DefineNative(vm, p, "getUTCMilliseconds", DateGet<7, true>);
    DefineNative(vm, p, "getTime", GetTime);
    DefineNative(vm, p, "valueOf", GetTime);
    DefineNative(vm, p, "getTimezoneOffset", GetTimezoneOffset);
    DefineNative(vm, p, "setTime", SetTime);
    DefineNative(vm, p, "setFullYear", DateSet<kSetYear, false>);
    DefineNative(vm, p, "setYear", DateSet<kSetYear, false, true>);
    DefineNative(vm, p, "setMonth", DateSet<kSetMonth, false>);
    DefineNative(vm, p, "setDate", DateSet<kSetDate, false>);
    DefineNative(vm, p, "setHours", DateSet<kSetHours, false>);
    DefineNative(vm, p, "setMinutes", DateSet<kSetMinutes, false>);
    DefineNative(vm, p, "setSeconds", DateSet<kSetSeconds, false>);
    DefineNative(vm, p, "setMilliseconds", DateSet<kSetMs, false>);
    DefineNative(vm, p, "setUTCFullYear", DateSet<kSetYear, true>);
    DefineNative(vm, p, "setUTCMonth", DateSet<kSetMonth, true>);
    DefineNative(vm, p, "setUTCDate", DateSet<kSetDate, true>);
    DefineNative(vm, p, "setUTCHours", DateSet<kSetHours, true>);
    DefineNative(vm, p, "setUTCMinutes", DateSet<kSetMinutes, true>);
    DefineNative(vm, p, "setUTCSeconds", DateSet<kSetSeconds, true>);
    DefineNative(vm, p, "setUTCMilliseconds", DateSet<kSetMs, true>);
    DefineNative(vm, p, "toString", DateToString);
}

}  // namespace fw::avm1
