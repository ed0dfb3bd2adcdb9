#pragma once

namespace Zeth::Gui {

// The factories of "Group" (also the empty type), "Button", "List" and "Checkbox" register
// themselves from static objects. A static library only links the object files that something
// refers to, so the application calls this once at start-up to keep those registrations.
void LinkWidgetFactories();

} // namespace Zeth::Gui
