#pragma once

// What scripts see of the engine, bound after the machine's standard libraries: the root function
// "MsgBox", the value classes "Rect", "Vec2", "Vec3" and "Color", and the table "Gui" with the
// widget classes and property sets, and the table "VFS" with the XML reader and the file functions.

namespace Sqwrap {
class VM;
}

namespace Zeth::Gui {

// The host must be open.
void BindEngineScriptInterface(Sqwrap::VM& host);

} // namespace Zeth::Gui
