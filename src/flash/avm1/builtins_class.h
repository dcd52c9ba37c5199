#pragma once
// Helpers for the built-in classes written in C++: packages under _global.flash, classes with a
// prototype, accessors and hidden native state.
#include <memory>
#include <string_view>
#include <vector>

#include "flash/avm1/builtins.h"

namespace fw::avm1 {

struct ClassParts {
    Object* ctor = nullptr;
    Object* proto = nullptr;
};

// _global.flash.<name>, created on first use; `flash` is hidden from code below SWF8.
Object* FlashPackage(Vm& vm, std::string_view name);
// A class on owner whose prototype inherits from base (Object.prototype when null).
ClassParts DefineClass(Vm& vm, Object* owner, std::string_view name, NativeFn ctor,
                       Object* base = nullptr);
// A virtual property (getter, optional setter) with the given flags.
void DefineAccessor(Vm& vm, Object* obj, std::string_view name, NativeFn get, NativeFn set,
                    std::uint32_t flags = kDontEnum);
// new flash.<package>.<cls>(args) through the class the script sees now.
Value NewFlashObject(Vm& vm, std::string_view package, std::string_view cls,
                     std::vector<Value> args);
// The constructor of flash.<package>.<cls>, or null.
Object* FlashClass(Vm& vm, std::string_view package, std::string_view cls);
// Number argument i, or fallback when it is absent.
double NumArg(Vm& vm, const std::vector<Value>& args, std::size_t i, double fallback);

// The numbers of a flash.geom.ColorTransform: multipliers r g b a, then offsets r g b a.
struct ColorTransformValues {
    bool valid = false;
    double v[8] = {1, 1, 1, 1, 0, 0, 0, 0};
};
ColorTransformValues ColorTransformOf(const Value& v);
Value MakeColorTransform(Vm& vm, const double (&v)[8]);

// Installers of the display and system classes, one file per family.
void InstallBitmapData(Vm& vm);
void InstallButton(Vm& vm);
void InstallClipDisplay(Vm& vm);
void InstallColor(Vm& vm);
void InstallContextMenu(Vm& vm);
void InstallDate(Vm& vm);
// flash.filters.DisplacementMapFilter, on the given BitmapFilter prototype.
void InstallDisplacementFilter(Vm& vm, Object* filterProto);
void InstallFilters(Vm& vm);
void InstallGeom(Vm& vm);
void InstallNetClasses(Vm& vm);
// SharedObject: kept in memory for the player's life.
void InstallSharedObject(Vm& vm);
void InstallSound(Vm& vm);
void InstallSystemClasses(Vm& vm);
void InstallTransform(Vm& vm);

template <class T>
T* DataOf(const Value& v) {
    Object* o = v.AsObject();
    return o ? dynamic_cast<T*>(o->data.get()) : nullptr;
}

}  // namespace fw::avm1
