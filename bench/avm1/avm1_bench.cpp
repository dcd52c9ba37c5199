// Time per loop iteration of script-heavy ActionScript (arithmetic, string building, property
// access, function calls), each next to the same work written in plain C++ in the same run. The
// ratio is what one iteration of the script costs in iterations of the native loop; each script
// also prints its result, which must equal the native one. Last, the collector: frames that each
// make thousands of throwaway objects, played with the heap collected as usual, collected at
// every frame's end, and never collected (FRAMEWELD_AVM1_GC=off), the last being the reference.
//
//   bench_avm1 [--seconds S] [--only NAME]   (NAME: a loop's name or "collector")

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kIterations = 20000;  // per run; the machine allows 2 000 000 actions per frame

// Action codes used below.
enum : std::uint8_t {
    kAdd2 = 0x47,
    kCallFunction = 0x3D,
    kDefineFunction = 0x9B,
    kGetMember = 0x4E,
    kGetVariable = 0x1C,
    kIf = 0x9D,
    kIncrement = 0x50,
    kInitArray = 0x42,
    kInitObject = 0x43,
    kJump = 0x99,
    kLess2 = 0x48,
    kModulo = 0x3F,
    kMultiply = 0x0C,
    kNot = 0x12,
    kPush = 0x96,
    kReturn = 0x3E,
    kSetMember = 0x4F,
    kSetVariable = 0x1D,
    kStop = 0x07,
    kTrace = 0x26,
};

// A small assembler of action records with forward and backward branches.
class Asm {
public:
    Asm& Str(const std::string& s) {
        Bytes p{0};
        p.insert(p.end(), s.begin(), s.end());
        p.push_back(0);
        return Record(kPush, p);
    }
    Asm& Num(double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        Bytes p{6};
        for (int i = 4; i < 8; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return Record(kPush, p);
    }
    Asm& Op(std::uint8_t code) {
        bytes_.push_back(code);
        return *this;
    }
    Asm& Get(const std::string& name) { return Str(name).Op(kGetVariable); }
    Asm& Record(std::uint8_t code, const Bytes& payload) {
        bytes_.push_back(code);
        bytes_.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    std::size_t Here() const { return bytes_.size(); }
    // A branch to be aimed later: returns where its offset sits.
    std::size_t BranchForward(std::uint8_t code) {
        Record(code, {0, 0});
        return Here() - 2;
    }
    void AimHere(std::size_t at) { PutOffset(at, static_cast<int>(Here() - (at + 2))); }
    void BranchBack(std::uint8_t code, std::size_t target) {
        const std::size_t at = BranchForward(code);
        PutOffset(at, static_cast<int>(target) - static_cast<int>(at + 2));
    }
    // function name(params) { body }; an empty name leaves the function on the stack
    Asm& Function(const std::string& name, const std::vector<std::string>& params,
                  const Asm& body) {
        Bytes p(name.begin(), name.end());
        p.push_back(0);
        p.push_back(static_cast<std::uint8_t>(params.size()));
        p.push_back(0);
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
    // for (i = 0; i < count; i++) { body }
    Asm& Loop(int count, const std::function<void(Asm&)>& body) {
        Str("i").Num(0).Op(kSetVariable);
        const std::size_t top = Here();
        Get("i").Num(count).Op(kLess2).Op(kNot);
        const std::size_t exit = BranchForward(kIf);
        body(*this);
        Str("i").Get("i").Op(kIncrement).Op(kSetVariable);
        BranchBack(kJump, top);
        AimHere(exit);
        return *this;
    }
    const Bytes& Data() const { return bytes_; }

private:
    void PutOffset(std::size_t at, int offset) {
        bytes_[at] = static_cast<std::uint8_t>(offset & 0xFF);
        bytes_[at + 1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
    }
    Bytes bytes_;
};

// An uncompressed SWF 8 movie of one frame running `code`.
Bytes Movie(const Asm& code) {
    Bytes body;
    // stage rectangle: 15-bit fields 0, 11000, 0, 8000 twips
    std::uint64_t bits = 0;
    int used = 0;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            bits = (bits << 1) | ((v >> i) & 1);
            if (++used % 8 == 0) body.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        }
    };
    put(15, 5);
    for (std::uint32_t v : {0u, 11000u, 0u, 8000u}) put(v, 15);
    while (used % 8) put(0, 1);
    body.insert(body.end(), {0, 24, 1, 0});  // 24 frames per second, one frame
    Bytes action = code.Data();
    action.push_back(0);
    const auto length = static_cast<std::uint32_t>(action.size());
    body.push_back(static_cast<std::uint8_t>((12 << 6 | 0x3F) & 0xFF));  // DoAction, long form
    body.push_back(static_cast<std::uint8_t>((12 << 6 | 0x3F) >> 8));
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    body.insert(body.end(), action.begin(), action.end());
    body.insert(body.end(), {0x40, 0x00, 0x00, 0x00});  // ShowFrame, End
    Bytes file{'F', 'W', 'S', 8, 0, 0, 0, 0};
    file.insert(file.end(), body.begin(), body.end());
    const auto total = static_cast<std::uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    return file;
}

// Loads the movie and runs its frame (the script) once; returns what it traced.
std::string RunScript(const std::shared_ptr<const fw::swf::Movie>& movie) {
    fw::swf::Player player(movie);
    std::string out;
    for (const std::string& line : player.TakeTrace()) out += line;
    return out;
}

// Seconds per call of `step`, run until `seconds` have passed (at least 3 times).
double SecondsPerCall(double seconds, const std::function<void()>& step) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long long count = 0;
    double elapsed = 0;
    while (count < 3 || elapsed < seconds) {
        step();
        ++count;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed / static_cast<double>(count);
}

volatile double sink = 0;  // keeps the native loops from being optimised away

[[gnu::noinline]] double AddPair(double a, double b) {
    return a + b;
}

std::string Integer(double d) {
    return std::to_string(static_cast<long long>(d));
}

struct Workload {
    const char* name;
    Asm script;                           // traces its result
    std::function<std::string()> native;  // the same work, its result as the script prints it
};

std::vector<Workload> Workloads() {
    std::vector<Workload> w;
    {
        // s = (s + i * 3) % 1000003
        Asm a;
        a.Str("s").Num(0).Op(kSetVariable);
        a.Loop(kIterations, [](Asm& b) {
            b.Str("s").Get("s").Get("i").Num(3).Op(kMultiply).Op(kAdd2).Num(1000003).Op(kModulo);
            b.Op(kSetVariable);
        });
        a.Get("s").Op(kTrace);
        w.push_back({"arithmetic", a, [] {
                         double s = 0;
                         for (int i = 0; i < kIterations; ++i) s = std::fmod(s + i * 3.0, 1000003);
                         sink = s;
                         return Integer(s);
                     }});
    }
    {
        // t = "k" + i + ":" + i * 2; n += t.length
        Asm a;
        a.Str("n").Num(0).Op(kSetVariable);
        a.Loop(kIterations, [](Asm& b) {
            b.Str("t").Str("k").Get("i").Op(kAdd2).Str(":").Op(kAdd2);
            b.Get("i").Num(2).Op(kMultiply).Op(kAdd2).Op(kSetVariable);
            b.Str("n").Get("n").Get("t").Str("length").Op(kGetMember).Op(kAdd2).Op(kSetVariable);
        });
        a.Get("n").Op(kTrace);
        w.push_back({"string building", a, [] {
                         double n = 0;
                         for (int i = 0; i < kIterations; ++i) {
                             const std::string t =
                                 "k" + std::to_string(i) + ":" + std::to_string(i * 2);
                             n += static_cast<double>(t.size());
                         }
                         sink = n;
                         return Integer(n);
                     }});
    }
    {
        // o = {x: 0}; o.x = o.x + i; o["p" + i % 16] = i; result o.x + o.p5
        Asm a;
        a.Str("o").Str("x").Num(0).Num(1).Op(kInitObject).Op(kSetVariable);
        a.Loop(kIterations, [](Asm& b) {
            b.Get("o").Str("x").Get("o").Str("x").Op(kGetMember).Get("i").Op(kAdd2);
            b.Op(kSetMember);
            b.Get("o").Str("p").Get("i").Num(16).Op(kModulo).Op(kAdd2).Get("i").Op(kSetMember);
        });
        a.Get("o").Str("x").Op(kGetMember).Get("o").Str("p5").Op(kGetMember).Op(kAdd2);
        a.Op(kTrace);
        w.push_back({"property access", a, [] {
                         std::unordered_map<std::string, double> o{{"x", 0}};
                         for (int i = 0; i < kIterations; ++i) {
                             o["x"] = o["x"] + i;
                             o["p" + std::to_string(i % 16)] = i;
                         }
                         sink = o["x"];
                         return Integer(o["x"] + o["p5"]);
                     }});
    }
    {
        // function f(a, b) { return a + b; }  s = f(s, i)
        Asm body;
        body.Get("a").Get("b").Op(kAdd2).Op(kReturn);
        Asm a;
        a.Function("f", {"a", "b"}, body);
        a.Str("s").Num(0).Op(kSetVariable);
        a.Loop(kIterations, [](Asm& b) {
            b.Str("s").Get("i").Get("s").Num(2).Str("f").Op(kCallFunction).Op(kSetVariable);
        });
        a.Get("s").Op(kTrace);
        w.push_back({"function calls", a, [] {
                         double s = 0;
                         for (int i = 0; i < kIterations; ++i) s = AddPair(s, i);
                         sink = s;
                         return Integer(s);
                     }});
    }
    return w;
}

// Frames that make throwaway objects: onEnterFrame makes kGarbagePerFrame objects ({a: i, b: [i]}
// each makes two), kGarbageFrames times; 400 000 objects in all, which fit under the machine's
// limit even when nothing is collected.
constexpr int kGarbagePerFrame = 4000;
constexpr int kGarbageFrames = 100;

Bytes GarbageMovie() {
    Asm onEnterFrame;
    onEnterFrame.Loop(kGarbagePerFrame / 2, [](Asm& b) {
        b.Str("t").Str("a").Get("i").Str("b").Get("i").Num(1).Op(kInitArray).Num(2);
        b.Op(kInitObject).Op(kSetVariable);
    });
    onEnterFrame.Str("frames").Get("frames").Op(kIncrement).Op(kSetVariable);
    Asm a;
    a.Str("frames").Num(0).Op(kSetVariable);
    a.Str("onEnterFrame").Function("", {}, onEnterFrame).Op(kSetVariable).Op(kStop);
    return Movie(a);
}

// Plays the garbage frames with the collector in `mode` (unset: as usual); returns the
// player's script objects at the end.
std::size_t PlayGarbage(const std::shared_ptr<const fw::swf::Movie>& movie, const char* mode) {
    if (mode)
        setenv("FRAMEWELD_AVM1_GC", mode, 1);
    else
        unsetenv("FRAMEWELD_AVM1_GC");
    fw::swf::Player player(movie);
    for (int i = 0; i < kGarbageFrames; ++i) player.Tick();
    unsetenv("FRAMEWELD_AVM1_GC");
    return player.ScriptObjects();
}

void BenchCollector(double seconds) {
    const auto movie = std::make_shared<const fw::swf::Movie>(fw::swf::ReadMovie(GarbageMovie()));
    const double off = SecondsPerCall(seconds, [&] { PlayGarbage(movie, "off"); });
    std::printf("\ncollector: %d frames making %d objects each\n", kGarbageFrames,
                kGarbagePerFrame);
    std::printf("%-18s %14s %14s %10s\n", "mode", "ms/run", "objects left", "ratio");
    std::printf("%-18s %14.2f %14zu %10.2f\n", "never collected", off * 1e3,
                PlayGarbage(movie, "off"), 1.0);
    for (const auto& [name, setting] : {std::pair<const char*, const char*>{"collected", nullptr},
                                        {"every frame", "every-tick"}}) {
        // Clang does not let a lambda capture a structured binding.
        const char* mode = setting;
        const double t = SecondsPerCall(seconds, [&] { PlayGarbage(movie, mode); });
        std::printf("%-18s %14.2f %14zu %10.2f\n", name, t * 1e3, PlayGarbage(movie, mode),
                    t / off);
    }
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 1.0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::max(0.05, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
    }

    // Loading a movie (the built-in objects included) is measured apart and taken off.
    const auto empty = std::make_shared<const fw::swf::Movie>(fw::swf::ReadMovie(Movie(Asm())));
    const double load = SecondsPerCall(seconds, [&] { RunScript(empty); });
    std::printf("loading an empty movie: %.3f ms (taken off each script run)\n", load * 1e3);
    std::printf("%-18s %14s %14s %10s\n", "loop", "script ns/it", "C++ ns/it", "ratio");
    int failures = 0;
    for (const Workload& w : Workloads()) {
        if (!only.empty() && only != w.name) continue;
        const auto movie =
            std::make_shared<const fw::swf::Movie>(fw::swf::ReadMovie(Movie(w.script)));
        const std::string scriptResult = RunScript(movie);
        const std::string nativeResult = w.native();
        if (scriptResult != nativeResult) {
            std::printf("%-18s results differ: script %s, C++ %s\n", w.name, scriptResult.c_str(),
                        nativeResult.c_str());
            ++failures;
            continue;
        }
        const double script =
            std::max(0.0, SecondsPerCall(seconds, [&] { RunScript(movie); }) - load);
        const double native = SecondsPerCall(seconds, [&] { w.native(); });
        std::printf("%-18s %14.1f %14.1f %10.1f\n", w.name, script / kIterations * 1e9,
                    native / kIterations * 1e9, script / native);
    }
    if (only.empty() || only == "collector") BenchCollector(seconds);
    return failures ? 1 : 0;
}
