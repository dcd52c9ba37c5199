// Property storage: a vector keeps creation order; big objects also get a hash index.
#include "flash/avm1/object.h"

#include <atomic>

namespace fw::avm1 {

namespace {
// Below this many properties a lookup scans the vector; from the twelfth property on, an index of
// exact names is also kept.
constexpr std::size_t kIndexFrom = 12;
// Starts at 1, so an id of 0 never names a created property or element.
std::atomic<std::uint64_t> nextPropertyId{1};
}  // namespace

std::uint64_t NextPropertyId() {
    return nextPropertyId++;
}

// Rebuilt whole because an erase shifts every later position; an empty index tells FindOwn and
// SetOwn there is none.
void Object::Reindex() {
    index_.clear();
    if (props_.size() < kIndexFrom) return;
    for (std::size_t i = 0; i < props_.size(); ++i) index_.emplace(props_[i].name, i);
}

// The index holds exact names, so a case-insensitive miss still falls back to the scan: "Foo"
// finds "foo" only there.
Property* Object::FindOwn(std::string_view name, bool caseSensitive) {
    if (!index_.empty()) {
        auto it = index_.find(std::string(name));
        if (it != index_.end()) return &props_[it->second];
        if (caseSensitive) return nullptr;
    }
    for (Property& p : props_)
        if (NamesEqual(p.name, name, caseSensitive)) return &p;
    return nullptr;
}

Property& Object::SetOwn(std::string_view name, Value v, bool caseSensitive) {
    if (Property* p = FindOwn(name, caseSensitive)) {
        p->value = std::move(v);
        p->getter = p->setter = nullptr;
        return *p;
    }
    props_.push_back(Property{std::string(name), std::move(v)});
    props_.back().id = NextPropertyId();
    if (!index_.empty())
        index_.emplace(props_.back().name, props_.size() - 1);
    else if (props_.size() >= kIndexFrom)
        Reindex();
    return props_.back();
}

// Only the first matching name counts: when it is kDontDelete the call fails without looking at
// later case variants.
bool Object::DeleteOwn(std::string_view name, bool caseSensitive) {
    for (std::size_t i = 0; i < props_.size(); ++i) {
        if (!NamesEqual(props_[i].name, name, caseSensitive)) continue;
        if (props_[i].flags & kDontDelete) return false;
        props_.erase(props_.begin() + static_cast<std::ptrdiff_t>(i));
        Reindex();
        return true;
    }
    return false;
}

}  // namespace fw::avm1
