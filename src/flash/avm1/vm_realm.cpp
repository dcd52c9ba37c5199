// The two realms of the machine: movies of SWF 6 and older and movies of SWF 7 and later loaded
// into one player keep separate global objects, so that `_global`, Object.prototype and the
// other built-ins of one are not those of the other.
#include "flash/avm1/vm.h"

namespace fw::avm1 {

void Vm::SaveRealm(Realm& r) const {
    r.global = global_;
    r.objectProto = objectProto;
    r.functionProto = functionProto;
    r.arrayProto = arrayProto;
    r.stringProto = stringProto;
    r.numberProto = numberProto;
    r.booleanProto = booleanProto;
    r.clipProto = clipProto;
    r.errorProto = errorProto;
    r.dateProto = dateProto;
    r.arrayCtor = arrayCtor;
    r.objectCtor = objectCtor;
    r.xmlNodeCtor = xmlNodeCtor;
}

void Vm::LoadRealm(const Realm& r) {
    global_ = r.global;
    objectProto = r.objectProto;
    functionProto = r.functionProto;
    arrayProto = r.arrayProto;
    stringProto = r.stringProto;
    numberProto = r.numberProto;
    booleanProto = r.booleanProto;
    clipProto = r.clipProto;
    errorProto = r.errorProto;
    dateProto = r.dateProto;
    arrayCtor = r.arrayCtor;
    objectCtor = r.objectCtor;
    xmlNodeCtor = r.xmlNodeCtor;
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
