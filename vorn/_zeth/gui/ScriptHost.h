#pragma once

// The script machine in which the scripts of factory-made widgets run. The application sets it once
// its machine is open and clears it before closing the machine; while none is set, widgets are
// built without scripts.

namespace Sqwrap {
class VM;
}

namespace Zeth::Gui {

Sqwrap::VM* ScriptHost();
void SetScriptHost(Sqwrap::VM* host);

} // namespace Zeth::Gui
