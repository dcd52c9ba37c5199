// The two realms of the machine: movies of SWF 6 and older and movies of SWF 7 and later loaded
// into one player keep separate global objects, so that `_global`, Object.prototype and the
// other built-ins of one are not those of the other.
#include "flash/avm1/vm.h"

namespace fw::avm1 {

void Vm::SaveRealm(Realm& r) const {
    static_cast<Builtins&>(r) = *this;
    r.global = global_;
}

void Vm::LoadRealm(const Realm& r) {
    static_cast<Builtins&>(*this) = r;
    global_ = r.global;
}

void Vm::BuildRealm(int index, int version) {
    Realm& current = realms_[realm_];
    SaveRealm(current);
    const int savedVersion = version_;
    version_ = version;  // some built-ins exist from a version on
    LoadRealm(Realm{});
    try {
        InstallBuiltins();
        SaveRealm(realms_[index]);
    } catch (const ScriptAbort&) {
        // No room for a second set of built-ins: both kinds of code share the first.
        realms_[index] = current;
    }
    realms_[index].built = true;
    LoadRealm(current);
    version_ = savedVersion;
}

void Vm::SetVersion(int version) {
    version_ = version;
    const int index = RealmIndex(version);
    if (index == realm_) return;
    if (!realms_[index].built) BuildRealm(index, version);
    SaveRealm(realms_[realm_]);
    LoadRealm(realms_[index]);
    realm_ = index;
}

Object* Vm::ClipProtoFor(int version) {
    const int index = RealmIndex(version);
    if (index == realm_) return clipProto;
    if (!realms_[index].built) BuildRealm(index, version);
    return realms_[index].clipProto;
}

}  // namespace fw::avm1
