#pragma once

namespace Quodle {

// The image and font kinds of the resource manifest and of object-file resource sections register
// themselves from static objects. A static library only links the object files that something
// refers to, so the application calls this once at start-up to keep those registrations.
void LinkShellResourceKinds();

} // namespace Quodle
