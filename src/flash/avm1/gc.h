#pragma once
// The marking side of the machine's collector (Vm::Collect in gc.cpp): whatever keeps script
// objects outside the properties of other objects (built-in state, timers, loads) reports them
// to a tracer, and everything a tracer never reaches is freed between ticks.
#include <vector>

#include "flash/avm1/value.h"

namespace fw::avm1 {

class Object;

class Tracer {
public:
    // Marks an object reached; its own references are followed by Drain.
    void Mark(Object* o);
    void Mark(const Value& v) { Mark(v.AsObject()); }
    template <class Range>
    void MarkAll(const Range& items) {
        for (const auto& item : items) Mark(item);
    }
    // Follows the references of everything marked until nothing new is reached. A work list
    // instead of recursion: a linked list a million long needs no native stack.
    void Drain();

private:
    void MarkEdges(const Object& o);
    std::vector<Object*> pending_;
};

}  // namespace fw::avm1
