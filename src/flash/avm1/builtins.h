#pragma once
// Installers of the built-in classes and functions, one file per family.
#include "flash/avm1/vm.h"

namespace fw::avm1 {

// Defines a hidden native method on obj.
Object* DefineNative(Vm& vm, Object* obj, std::string_view name, NativeFn fn);
Value Arg(const std::vector<Value>& args, std::size_t i);

void InstallObjectAndFunction(Vm& vm);
void InstallArray(Vm& vm);
void InstallStringNumberBoolean(Vm& vm);
void InstallMath(Vm& vm);
void InstallGlobals(Vm& vm);
void InstallMovieClip(Vm& vm);

// Loads of XML and LoadVars: the file's text reaches target.onData on completion (undefined
// when it failed); getBytesLoaded and getBytesTotal report the progress.
void StartDataLoad(Vm& vm, Object* target, std::string url);
Value LoadGetBytesLoaded(Vm& vm, const Value& self, std::vector<Value>& args);
Value LoadGetBytesTotal(Vm& vm, const Value& self, std::vector<Value>& args);
void InstallLoadVars(Vm& vm);
void InstallXml(Vm& vm);

}  // namespace fw::avm1
