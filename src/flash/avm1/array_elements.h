#pragma once
// Array elements as the reference player keeps them: every index is a property of its own that
// may be missing (a hole) or carry flags, while the length is the size of the element vector.
// A dense array keeps no slots; they are created on the first hole, flag or out-of-order store.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flash/avm1/object.h"

namespace fw::avm1 {

// The index a name stands for when it is an element's canonical name ("7", not "07" or "7.0").
bool ElementIndex(std::string_view name, std::size_t& index);

bool HasElement(const Object& a, std::size_t i);
// Undefined for holes and past the end.
Value ElementAt(const Object& a, std::size_t i);
std::uint32_t ElementFlags(const Object& a, std::size_t i);
void SetElementFlags(Object& a, std::size_t i, std::uint32_t flags);

// Stores v at i, growing the array with holes; a read-only element keeps its value.
void PutElement(Object& a, std::size_t i, Value v);
// Leaves a hole at i; false when there is no element or it may not be deleted.
bool RemoveElement(Object& a, std::size_t i);
// New indices are holes; elements cut off go, except undeletable ones, which stay behind as
// plain properties of the array.
void SetArrayLength(Object& a, std::size_t n);
// Dense values created in index order, as a fresh array holds them.
void SetElements(Object& a, std::vector<Value> values);

// Enumerable elements, and those left behind past the length, as (creation id, name), oldest
// first.
std::vector<std::pair<std::uint64_t, std::string>> ElementNames(Object& a);

}  // namespace fw::avm1
