#pragma once

namespace Zeth::Gui {

// The toolkit's resource kinds, "Gui.Widget" records of the resource manifest and "Props" and
// "Widget" entries of resource sections, and its script interface (added to every script machine
// opened with the engine's bindings) register themselves from static objects. A static library
// only links the object files that something refers to, so the application calls this once at
// start-up to keep those registrations.
void LinkGuiResourceKinds();

} // namespace Zeth::Gui
