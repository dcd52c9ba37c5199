// The collector of the machine's heap: marks what the roots reach (both realms' built-ins and
// globals, the clips' objects, registered classes, timers, loads, the operand stack and
// registers, the built-ins' shared state), then frees the rest. It runs between ticks only,
// where no native frame holds an object, so nothing else needs rooting.
#include "flash/avm1/gc.h"

#include <algorithm>

#include "flash/avm1/vm.h"
#include "flash/avm1/xml_node.h"

namespace fw::avm1 {

void Tracer::Mark(Object* o) {
    if (!o || o->marked) return;
    o->marked = true;
    pending_.push_back(o);
}

void Tracer::Drain() {
    while (!pending_.empty()) {
        const Object* o = pending_.back();
        pending_.pop_back();
        MarkEdges(*o);
    }
}

void Tracer::MarkEdges(const Object& o) {
    Mark(o.proto);
    for (const Property& p : o.Properties()) {
        Mark(p.value);
        Mark(p.getter);
        Mark(p.setter);
    }
    MarkAll(o.elements);
    Mark(o.primitive);
    Mark(o.superProto);
    Mark(o.superThis);
    MarkAll(o.interfaces);
    for (const auto& [name, callback] : o.watchers) Mark(callback);
    if (o.script) MarkAll(o.script->scope);
    if (o.data) o.data->Trace(*this);
    if (const XmlNodeData* x = o.xml.get()) {
        Mark(x->attributes);
        Mark(x->parent);
        MarkAll(x->children);
        Mark(x->childNodes);
        Mark(x->idMap);
    }
}

namespace {

// Every field of Builtins is an object pointer; one added there must be traced here.
static_assert(sizeof(Builtins) == 12 * sizeof(Object*), "trace the new built-in in MarkBuiltins");

void MarkBuiltins(Tracer& t, const Builtins& b) {
    for (Object* o : {b.objectProto, b.functionProto, b.arrayProto, b.stringProto, b.numberProto,
                      b.booleanProto, b.clipProto, b.errorProto, b.dateProto, b.arrayCtor,
                      b.objectCtor, b.xmlNodeCtor})
        t.Mark(o);
}

}  // namespace

void Vm::Collect() {
    if (nesting_ > 0 || depth_ > 0) return;
    Tracer t;
    MarkBuiltins(t, *this);
    t.Mark(global_);
    for (const Realm& r : realms_) {
        MarkBuiltins(t, r);
        t.Mark(r.global);
    }
    for (const auto& [id, o] : clips_) t.Mark(o);
    for (const auto& registry : classes_)
        for (const auto& [name, ctor] : registry) t.Mark(ctor);
    t.MarkAll(stack_);
    t.MarkAll(globalRegisters_);
    t.Mark(pendingThrow_);
    for (const Timer& timer : timers) {
        t.Mark(timer.fn);
        t.MarkAll(timer.args);
    }
    for (const Load& load : loads) t.MarkAll(load.keep);
    for (const auto& [family, state] : familyState)
        if (state) state->Trace(t);
    t.Drain();

    std::erase_if(heap_, [](const std::unique_ptr<Object>& o) {
        if (!o->marked) return true;
        o->marked = false;
        return false;
    });
    heap_.shrink_to_fit();
    // The next collection waits for the heap to double, keeping half the room left under the
    // limit for the ticks in between.
    const std::size_t live = heap_.size();
    nextCollect_ = std::max(kMinCollectObjects, 2 * live);
    if (live < kMaxObjects) nextCollect_ = std::min(nextCollect_, live + (kMaxObjects - live) / 2);
}

}  // namespace fw::avm1
