#pragma once
// Script objects: named properties in creation order with their flags, a prototype link and
// the extra state of the built-in kinds (arrays, functions, clips, boxed primitives).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "flash/avm1/action_code.h"
#include "flash/avm1/value.h"

namespace fw::avm1 {

class Tracer;  // flash/avm1/gc.h
class Vm;
struct XmlNodeData;  // flash/avm1/xml_node.h

enum PropFlag : std::uint32_t {
    kDontEnum = 1,
    kDontDelete = 2,
    kReadOnly = 4,
};

struct Property {
    std::string name;
    Value value;
    Object* getter = nullptr;  // addProperty: both set or the property is a plain value
    Object* setter = nullptr;
    std::uint32_t flags = 0;
    std::uint64_t id = 0;  // tells a property apart from a later one of the same name
};

// An array element's state besides its value; a hole is an index that has no element.
struct ElementSlot {
    bool present = true;
    std::uint32_t flags = 0;
    std::uint64_t id = 0;  // creation order, shared with properties' ids
};

// A fresh id for a property or element: ids grow in creation order.
std::uint64_t NextPropertyId();

enum class Kind : std::uint8_t {
    Plain,
    Array,
    Function,
    Clip,
    Boolean,
    Number,
    String,
    Date,
    Activation,
    Super,
};

// State of a built-in class kept out of the script's sight (bitmap pixels, transforms). State
// that refers to script objects reports them to the collector, or they are freed under it.
struct NativeData {
    virtual ~NativeData() = default;
    virtual void Trace(Tracer& tracer) const { (void)tracer; }
};

// Native functions get the machine, `this` and the arguments.
using NativeFn = Value (*)(Vm& vm, const Value& self, std::vector<Value>& args);

// The code and captured state of a function defined by DefineFunction(2).
struct ScriptFunction {
    swf::ActionCode code;
    std::size_t start = 0;
    std::size_t size = 0;
    std::string name;
    std::vector<std::pair<std::uint8_t, std::string>> params;  // register (0: named local), name
    std::uint8_t registerCount = 0;
    std::uint16_t flags = 0;
    bool isFunction2 = false;
    std::vector<Object*> scope;  // the chain when defined, outermost first
    std::shared_ptr<const std::vector<std::string>> pool;
    std::uint64_t baseClip = 0;
    std::string basePath;  // of the base clip when defined: a removed one is found again by it
    int version = 0;
};

class Object {
public:
    explicit Object(Kind k = Kind::Plain) : kind(k) {}

    Kind kind;
    Object* proto = nullptr;  // __proto__
    bool marked = false;      // reached by the running collection

    // Kind-specific state.
    std::vector<Value> elements;             // Array (flash/avm1/array_elements.h)
    std::vector<ElementSlot> slots;          // Array: per element, once any is not plain
    NativeFn native = nullptr;               // Function (native)
    NativeFn nativeConstruct = nullptr;      // Function called with new, when it differs
    std::shared_ptr<ScriptFunction> script;  // Function (script)
    std::uint64_t clip = 0;                  // Clip: the instance's serial
    Value primitive;  // Boolean, Number, String, Date (time value); Clip: its path when made
    Object* superProto = nullptr;     // Super: the home prototype of the method
    Value superThis;                  // Super: `this` of the method
    std::vector<Object*> interfaces;  // ImplementsOp on a prototype
    std::vector<std::pair<std::string, Object*>> watchers;  // watch(name, callback)
    std::shared_ptr<NativeData> data;                       // built-in classes' own state
    std::shared_ptr<XmlNodeData> xml;                       // XML and XMLNode instances

    // Own properties, in creation order.
    Property* FindOwn(std::string_view name, bool caseSensitive);
    const Property* FindOwn(std::string_view name, bool caseSensitive) const {
        return const_cast<Object*>(this)->FindOwn(name, caseSensitive);
    }
    // Creates or overwrites an own plain property, keeping the flags of an existing one.
    Property& SetOwn(std::string_view name, Value v, bool caseSensitive);
    bool DeleteOwn(std::string_view name, bool caseSensitive);
    const std::vector<Property>& Properties() const { return props_; }
    std::vector<Property>& Properties() { return props_; }
    bool IsCallable() const { return kind == Kind::Function; }

private:
    void Reindex();
    std::vector<Property> props_;
    std::unordered_map<std::string, std::size_t> index_;  // exact names, built for big objects
};

}  // namespace fw::avm1
