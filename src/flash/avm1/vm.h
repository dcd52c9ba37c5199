#pragma once
// The ActionScript 1/2 machine: runs action blocks of SWF 4..10 files against a heap of script
// objects and a host that owns the display tree. Every limit that untrusted scripts could
// exhaust (stack, recursion, actions per tick, objects, string and array sizes) is bounded;
// hitting one stops the running block and the movie plays on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "flash/avm1/action_code.h"
#include "flash/avm1/host.h"
#include "flash/avm1/object.h"
#include "flash/avm1/player_settings.h"
#include "flash/avm1/value.h"

namespace fw::avm1 {

inline constexpr std::size_t kMaxStack = 100000;
inline constexpr int kMaxCallDepth = 256;
inline constexpr std::size_t kMaxActionsPerTick = 2000000;
// Live objects, with those made since the last collection: a tick that makes more stops.
inline constexpr std::size_t kMaxObjects = 500000;
// The heap is collected between ticks once it holds twice the objects the last collection
// kept, and never below this many.
inline constexpr std::size_t kMinCollectObjects = 50000;
// Bytes of new strings one tick may build (a loop of huge concatenations ends there).
inline constexpr std::size_t kMaxStringBytesPerTick = 256 << 20;
// Nesting of With, Try and calls inside one another.
inline constexpr int kMaxExecuteNesting = 600;
// Native stack the machine may use below its entry point: deep recursion stops here first,
// before the thread's stack runs out. Sanitizer builds have frames several times larger; their
// test runs (and fuzzing sessions) give the main thread a stack to match (ulimit -s 65536).
#if defined(__SANITIZE_ADDRESS__)
#define FW_AVM1_LARGE_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_AVM1_LARGE_FRAMES 1
#endif
#endif
#ifdef FW_AVM1_LARGE_FRAMES
inline constexpr std::size_t kMaxNativeStackBytes = 48 << 20;
#else
inline constexpr std::size_t kMaxNativeStackBytes = 4 << 20;
#endif
inline constexpr std::size_t kMaxStringBytes = 16 << 20;
// Getters, setters and watch() callbacks of one property running inside one another.
inline constexpr int kMaxAccessorDepth = 65;
inline constexpr std::size_t kMaxArrayLength = 1 << 22;

// N of a "_levelN" name (any case), or -1.
int LevelNumber(std::string_view name);
// The level a variable or member name reaches: "_level" or "_flash" and a number read as far as
// it goes (none is 0), wrapping at 32 bits; -1 for other names and negative numbers.
int LevelOfName(std::string_view name);
// 0-based frame of a 1-based frame number as the player takes it: wrapped to 32 bits, so that
// 2^32 + 2 is frame 2 and -2^31 (one before the lowest) the last frame; negative means none.
int FrameIndex(double frameNumber);

// A thrown script value on its way to a Try block.
struct ScriptThrow {
    Value value;
};
// A limit was hit: the running block stops.
struct ScriptAbort {
    std::string reason;
};

// The built-in prototypes and constructors scripts reach: one set for each realm (below).
struct Builtins {
    Object* objectProto = nullptr;
    Object* functionProto = nullptr;
    Object* arrayProto = nullptr;
    Object* stringProto = nullptr;
    Object* numberProto = nullptr;
    Object* booleanProto = nullptr;
    Object* clipProto = nullptr;
    Object* errorProto = nullptr;
    Object* dateProto = nullptr;
    Object* arrayCtor = nullptr;
    Object* objectCtor = nullptr;
    Object* xmlNodeCtor = nullptr;  // the original XMLNode, whose prototype parsed nodes get
};

class Vm : public Builtins {
public:
    Vm(Host& host, int swfVersion, std::uint32_t seed);
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    // Runs one block (frame script, init script, clip event) with the clip as base and `this`.
    void RunBlock(const swf::ActionCode& code, ClipId clip);
    // Calls clip.name() when the clip has such a method (onLoad, onEnterFrame, ...).
    void CallClipMethod(ClipId clip, std::string_view name);
    bool HasClipMethod(ClipId clip, std::string_view name);
    // Object.registerClass: classes by linkage name, one registry for SWF 6 and older code
    // (names in any case) and one for SWF 7 and later.
    void RegisterClass(std::string_view name, Object* ctor);
    // The class registered for the symbol a clip shows, in the registry of the clip's movie.
    Object* ClassOf(ClipId clip);
    // Gives a clip its class's prototype.
    void SetClipClass(ClipId clip, Object* ctor);
    // Registered AS2 class of a clip: sets the prototype, copies the init object's properties
    // and runs the constructor.
    void ConstructClip(ClipId clip, Object* ctor, const Value& init = {});
    // End of a tick: the operand stack and global registers are cleared, the budget renewed,
    // and the heap collected when it has grown enough (gc.cpp).
    void EndTick();
    // Frees every object no root reaches. Only where no native frame holds an object: between
    // ticks, with no script running (does nothing inside one).
    void Collect();
    std::size_t ObjectCount() const { return heap_.size(); }
    // Runs due interval and timeout callbacks up to the movie time.
    void RunTimers(double nowMs);
    void ForgetClip(ClipId clip);
    void Reseed(std::uint32_t seed) { random_.seed(seed); }
    bool Disabled() const { return disabled_; }
    // The running script function was called by `new`.
    bool InConstructor() const { return inConstructor_; }

    // ---- used by the built-ins ----
    Host& GetHost() { return host_; }
    int Version() const { return version_; }
    int MovieVersion() const { return movieVersion_; }
    // An empty clip's bounds come out in single precision: the main movie is SWF 8 or later, or
    // SWF 8 code has asked a clip for its bounds since (a state the player never resets).
    bool singlePrecisionNoBounds = false;
    bool CaseSensitive() const { return version_ >= 7; }
    Object* New(Kind kind = Kind::Plain, Object* proto = nullptr);
    Object* NewPlain();
    Object* NewArray(std::vector<Value> elements = {});
    Object* NewFunction(NativeFn fn, NativeFn construct = nullptr);
    Object* ClipObject(ClipId clip);
    Object* TextFieldObject(ClipId field);  // nullptr when the id names no live text field
    Object* ButtonObject(ClipId button);    // nullptr when the id names no live button
    // The script value of a clip, text field or button; a button of an SWF 5 movie has no object
    // of its own and the clip holding it answers. Undefined for anything else.
    Value DisplayValue(ClipId id);
    // Fields bound to variables show the variables' current values.
    void SyncTextFields();
    std::vector<ClipId> boundFields;
    Object* Global() { return global_; }

    std::string ToString(const Value& v);
    double ToNumber(const Value& v);
    bool ToBoolean(const Value& v);
    Value ToPrimitive(const Value& v, bool preferString = false);
    Object* ToObject(const Value& v);  // boxes primitives; nullptr for undefined/null
    std::string TypeOf(const Value& v);

    Value GetMember(const Value& obj, std::string_view name, Object** holder = nullptr);
    void SetMember(const Value& obj, std::string_view name, const Value& v);
    bool HasProperty(Object* obj, std::string_view name);
    bool DeleteMember(Object* obj, std::string_view name);
    Value Call(const Value& fn, const Value& self, std::vector<Value> args,
               Object* holder = nullptr);
    Value CallMethod(const Value& obj, std::string_view name, std::vector<Value> args);
    Value Construct(const Value& ctor, std::vector<Value> args);
    bool InstanceOf(const Value& v, Object* ctor);
    // The InstanceOf and CastOp actions: primitives on either side are coerced first.
    bool InstanceOfOp(const Value& v, const Value& ctor);
    Object* StoredPrototype(Object* ctor);
    ClipId ReachedClip(Object* clipObj);
    std::vector<std::string> EnumerableNames(Object* obj);
    // ASSetPropFlags version bits hide a property from code of older versions.
    bool HiddenByVersion(std::uint32_t flags) const;
    std::string ClipPath(ClipId clip, bool slashes);
    ClipId RootOf(ClipId clip);
    ClipId ResolveTarget(ClipId from, std::string_view path);
    double Random();  // 0 <= r < 1, from the seeded generator
    void Trace(const std::string& s);
    void CheckString(std::size_t bytes);

    struct Timer {
        int id = 0;
        Value fn;  // function, or the object whose method is called
        std::string method;
        double interval = 0;
        double due = 0;
        bool repeat = true;
        std::vector<Value> args;
    };
    std::vector<Timer> timers;
    int nextTimerId = 1;

    // Loads started by scripts (XML, LoadVars, loadVariables, movies). Each completes after the
    // scripts of the tick that started it: RunLoads reads the file through the host and hands
    // its bytes (none when the load failed) to `done`.
    struct Load {
        std::string url;
        std::function<void(Vm&, const std::optional<std::string>&)> done;
        bool read = true;         // false: a step that follows a load, with nothing to read
        std::vector<Value> keep = {};  // the objects `done` uses, kept from the collector
    };
    std::vector<Load> loads;
    void RunLoads();
    // loadVariables: name=value pairs of the file become variables of the clip.
    void LoadVariables(ClipId target, const std::string& url);
    // GetURL and GetURL2: loadVariables, loadMovie into a clip or a level (an empty address
    // unloads); browser windows do not open.
    void GetUrl(ClipId base, const std::string& url, const std::string& target, int flags);
    // State a family of built-ins keeps for the whole machine (local connections), by family.
    std::map<std::string, std::shared_ptr<NativeData>, std::less<>> familyState;
    PlayerSettings settings;

private:
    struct Context;
    enum class Flow : std::uint8_t { Normal, Return };

    void InstallBuiltins();
    // Code of SWF 6 and older and code of SWF 7 and later each see a global object of their own
    // with built-ins of their own; the second is made when code of its kind first needs it.
    struct Realm : Builtins {
        bool built = false;
        Object* global = nullptr;
    };
    static int RealmIndex(int version) { return version >= 7 ? 1 : 0; }
    void SaveRealm(Realm& r) const;
    void LoadRealm(const Realm& r);
    void BuildRealm(int index, int version);
    // Sets the version of the running code and switches to its realm.
    void SetVersion(int version);
    // The MovieClip prototype of the realm of a movie of this version.
    Object* ClipProtoFor(int version);
    Flow Execute(Context& c, std::size_t pc, std::size_t end);
    Value CallScript(Object* fn, const Value& self, std::vector<Value>& args, Object* holder);
    Value GetVariable(Context& c, std::string_view name);
    void SetVariable(Context& c, std::string_view name, const Value& v);
    Value ResolvePathValue(Context& c, std::string_view path, bool& ok);
    bool IsScopePath(std::string_view name) const;
    Value ScopePath(Context& c, std::string_view name, bool& found);
    Object* FindProperty(Object* obj, std::string_view name, Property** prop);
    Value ClipGet(Object* clipObj, std::string_view name, bool& found,
                  Object** holderOut = nullptr);
    bool ClipSet(Object* clipObj, std::string_view name, const Value& v);
    Value GetClipProperty(ClipId clip, int index);
    void SetClipProperty(ClipId clip, int index, const Value& v);
    void Goto(ClipId clip, const Value& frame, bool play, int bias = 0);
    Value PopValue();
    void Push(Value v);
    Object* MakeFunctionObject(std::shared_ptr<ScriptFunction> f);
    bool EqualsLoose(const Value& a, const Value& b);
    Value Compare(const Value& a, const Value& b);  // a < b: true, false or undefined
    Value Add2(const Value& a, const Value& b);
    void ReportUncaught(const Value& v);
    Value CallConversion(const Value& v, std::string_view name);
    // Counts the accessors of one property running inside one another.
    class AccessorGuard {
    public:
        AccessorGuard(Vm& vm, const Property* p, Object* holder, std::string_view name);
        ~AccessorGuard();
        AccessorGuard(const AccessorGuard&) = delete;
        AccessorGuard& operator=(const AccessorGuard&) = delete;
        bool Allowed() const { return allowed_; }

    private:
        Vm& vm_;
        std::pair<std::uint64_t, std::string> key_;
        bool allowed_ = false;
    };
    Value CallGetter(Object* holder, Property& p, const Value& self);
    void CallSetter(Object* holder, Property& p, const Value& self, const Value& v);

    Host& host_;
    int movieVersion_;
    int version_;
    std::mt19937 random_;
    std::vector<std::unique_ptr<Object>> heap_;
    std::size_t nextCollect_ = kMinCollectObjects;
    // FRAMEWELD_AVM1_GC=every-tick collects at every tick's end: tests run so to find objects
    // the collector is not told about. =off never collects, for benchmarks to compare with.
    bool collectEveryTick_ = false;
    Object* global_ = nullptr;
    Realm realms_[2];
    int realm_ = 0;
    std::unordered_map<ClipId, Object*> clips_;
    std::vector<Value> stack_;
    Value globalRegisters_[4];
    std::shared_ptr<const std::vector<std::string>> pool_;
    std::size_t actions_ = 0;
    std::size_t stringBytes_ = 0;
    int depth_ = 0;
    int nesting_ = 0;
    std::map<std::string, Object*> classes_[2];  // registerClass: SWF 6 and older, SWF 7 on
    std::uintptr_t stackBase_ = 0;
    bool disabled_ = false;
    std::map<std::pair<std::uint64_t, std::string>, int> accessorDepth_;
    bool constructNext_ = false;
    // The next script call is an accessor, a conversion or an event method.
    bool specialCall_ = false;
    Context* running_ = nullptr;  // the innermost block or function running
    bool inConstructor_ = false;
    Value pendingThrow_;
    bool hasPendingThrow_ = false;
    friend struct Builtins;
};

}  // namespace fw::avm1
