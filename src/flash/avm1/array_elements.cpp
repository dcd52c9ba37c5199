// Holes, flags and creation order of array elements.
#include "flash/avm1/array_elements.h"

#include <algorithm>

namespace fw::avm1 {

namespace {

// Gives every element a slot; extra slots left by code that shrank the vector go.
void EnsureSlots(Object& a) {
    // Extra slots are cut first, so the loop only appends. Each new slot is present with no flags
    // and takes the next property id, so an element that had no slot counts as created now.
    if (a.slots.size() > a.elements.size()) a.slots.resize(a.elements.size());
    while (a.slots.size() < a.elements.size()) a.slots.push_back({true, 0, NextPropertyId()});
}

}  // namespace

bool ElementIndex(std::string_view name, std::size_t& index) {
    // Rejects empty names, leading zeros and more than 10 digits: "07" fails while "0" passes.
    // With ten digits at most, n cannot overflow 64 bits.
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return false;
    std::uint64_t n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // The largest accepted index is 4294967294, which is 2^32 - 2.
    if (n > 0xFFFFFFFEull) return false;
    index = static_cast<std::size_t>(n);
    return true;
}

bool HasElement(const Object& a, std::size_t i) {
    if (i >= a.elements.size()) return false;
    // An index past the slots vector counts as present, so a dense array with no slots has every
    // index below its size.
    return i >= a.slots.size() || a.slots[i].present;
}

Value ElementAt(const Object& a, std::size_t i) {
    return HasElement(a, i) ? a.elements[i] : Value();
}

std::uint32_t ElementFlags(const Object& a, std::size_t i) {
    // An element without a slot has flags 0.
    return HasElement(a, i) && i < a.slots.size() ? a.slots[i].flags : 0;
}

void SetElementFlags(Object& a, std::size_t i, std::uint32_t flags) {
    if (!HasElement(a, i)) return;
    EnsureSlots(a);
    a.slots[i].flags = flags;
}

void PutElement(Object& a, std::size_t i, Value v) {
    // With no slots, a store at exactly the size only pushes back: size 3 with i == 3 stays dense.
    if (a.slots.empty() && i == a.elements.size()) {  // appending keeps a dense array dense
        a.elements.push_back(std::move(v));
        return;
    }
    if (HasElement(a, i)) {
        // A read-only element silently keeps its old value.
        if (ElementFlags(a, i) & kReadOnly) return;
        a.elements[i] = std::move(v);
        return;
    }
    EnsureSlots(a);
    // A store past the end grows both vectors and fills the gap with holes (not present, flags 0,
    // id 0). For example, size 2 with i = 5 adds holes at 2..4.
    if (i >= a.elements.size()) {
        a.elements.resize(i + 1);
        a.slots.resize(i + 1, ElementSlot{false, 0, 0});
    }
    a.elements[i] = std::move(v);
    a.slots[i] = {true, 0, NextPropertyId()};
}

bool RemoveElement(Object& a, std::size_t i) {
    if (!HasElement(a, i) || (ElementFlags(a, i) & kDontDelete)) return false;
    EnsureSlots(a);
    a.elements[i] = Value();
    a.slots[i] = {false, 0, 0};
    return true;
}

void SetArrayLength(Object& a, std::size_t n) {
    if (n == a.elements.size()) return;
    EnsureSlots(a);
    for (std::size_t i = n; i < a.elements.size(); ++i) {
        // Only present, undeletable elements at n or beyond survive. Each moves to a named own
        // property that keeps its flags and id, so enumeration order holds.
        if (!a.slots[i].present || !(a.slots[i].flags & kDontDelete)) continue;
        Property& p = a.SetOwn(std::to_string(i), a.elements[i], true);
        p.flags = a.slots[i].flags;
        p.id = a.slots[i].id;
    }
    a.elements.resize(n);
    a.slots.resize(n, ElementSlot{false, 0, 0});
}

void SetElements(Object& a, std::vector<Value> values) {
    a.elements = std::move(values);
    // Clearing the slots makes every value present with no flags.
    a.slots.clear();
}

std::vector<std::pair<std::uint64_t, std::string>> ElementNames(Object& a) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    // A dense array lists its indices in order without consulting ids.
    if (a.slots.empty()) {
        for (std::size_t i = 0; i < a.elements.size(); ++i) out.emplace_back(i, std::to_string(i));
        return out;
    }
    EnsureSlots(a);
    for (std::size_t i = 0; i < a.elements.size(); ++i)
        if (a.slots[i].present && !(a.slots[i].flags & kDontEnum))
            out.emplace_back(a.slots[i].id, std::to_string(i));
    for (const Property& p : a.Properties()) {
        std::size_t i = 0;
        // Index-like names at or past the length are the elements that SetArrayLength left behind.
        if (!(p.flags & kDontEnum) && ElementIndex(p.name, i) && i >= a.elements.size())
            out.emplace_back(p.id, p.name);
    }
    // A stable sort by id gives creation order, and entries with equal ids keep their listed
    // order.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    return out;
}

}  // namespace fw::avm1
