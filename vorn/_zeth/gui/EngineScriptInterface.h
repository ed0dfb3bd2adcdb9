#pragma once

// What scripts see of the engine, bound after the machine's standard libraries: the root function
// "MsgBox", the value classes "Rect", "Vec2", "Vec3" and "Color", and the table "Gui" with the
// widget classes and property sets, and the table "VFS" with the XML reader and the file functions.

#include "squirrel/include/squirrel.h"

#include <cstddef>

namespace Sqwrap {
class VM;
}

namespace Zeth::Gui {

// The steps a binding charges for looking a picture up by a path of that many bytes.
SQWork ImageLookupSteps(std::size_t pathBytes);

// The host must be open.
void BindEngineScriptInterface(Sqwrap::VM& host);

} // namespace Zeth::Gui
