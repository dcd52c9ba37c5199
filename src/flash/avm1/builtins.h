#pragma once
// Installers of the built-in classes and functions, one file per family.
#include "flash/avm1/vm.h"

namespace fw::avm1 {

// Defines a hidden native method on obj.
Object* DefineNative(Vm& vm, Object* obj, std::string_view name, NativeFn fn);
Value Arg(const std::vector<Value>& args, std::size_t i);
// URL encoding as the reference player writes it (escape(), variables of loads): everything but
// ASCII letters and digits as %XX.
std::string UrlEncode(std::string_view s);

void InstallObjectAndFunction(Vm& vm);
void InstallArray(Vm& vm);
void InstallStringNumberBoolean(Vm& vm);
void InstallMath(Vm& vm);
void InstallGlobals(Vm& vm);
void InstallMovieClip(Vm& vm);
// Date, flash.geom, flash.display, flash.filters, Stage, System and the other player classes.
void InstallPlayerClasses(Vm& vm);
void InstallText(Vm& vm);
void InstallTextFormat(Vm& vm);
void InstallTextSnapshot(Vm& vm);

// Text field objects: display properties (_x, _name, ...) and the path they print as.
bool TextFieldGet(Vm& vm, Object* obj, std::string_view name, Value& out);
bool TextFieldSet(Vm& vm, Object* obj, std::string_view name, const Value& v);
bool TextFieldPath(Vm& vm, Object* obj, std::string& out);
ClipId TextFieldId(const Value& v);  // 0 when v is no placed text field
// The numbered property a button or text field answers by `name` (any case): those of clips but
// the timeline's (_currentframe, _totalframes, _framesloaded, _droptarget); -1 for none.
int DisplayPropIndex(std::string_view name);
// Button objects: display properties (_x, _name, ...) and the path they print as; text fields
// share the focus rectangle setting through them.
bool ButtonGet(Vm& vm, Object* obj, std::string_view name, Value& out);
bool ButtonSet(Vm& vm, Object* obj, std::string_view name, const Value& v);
bool ButtonPath(Vm& vm, Object* obj, std::string& out);
ClipId ButtonId(Vm& vm, const Value& v);  // 0 when v is no live button
// _focusrect of a clip, button or field: one setting for the movie in SWF 5 code (a number, 1 or
// 0) and on level roots; later code gives other objects their own (null until set).
Value FocusRectOf(Vm& vm, ClipId id);
void SetFocusRectOf(Vm& vm, ClipId id, const Value& v);
// Focus leaves an object that was removed or hidden.
void CheckFocus(Vm& vm);

// Loads of XML and LoadVars: the file's text reaches target.onData on completion (undefined
// when it failed); getBytesLoaded and getBytesTotal report the progress.
void StartDataLoad(Vm& vm, Object* target, std::string url);
Value LoadGetBytesLoaded(Vm& vm, const Value& self, std::vector<Value>& args);
Value LoadGetBytesTotal(Vm& vm, const Value& self, std::vector<Value>& args);
void InstallLoadVars(Vm& vm);
void InstallXml(Vm& vm);
// Classes the player only names; installed last, where nothing else defined the name.
void InstallPlaceholders(Vm& vm);

}  // namespace fw::avm1
