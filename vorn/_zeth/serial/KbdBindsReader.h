#pragma once

// Reads the key bindings of a "Bindings" section (the archive's current section) into the global
// key-binding table; nothing when there is no table. Each "Bind" child names a key text ("key")
// and/or a typed sequence ("seq") and the application command ("cmd", with "param") it raises; a
// "Bind" without "cmd" removes the bindings of its key and sequence. The section's "cat" gives the
// category of all its bindings, and "devmode" makes them developer-mode bindings.

namespace VFS {
class IOArchive;
}

void ReadKeyBindings(VFS::IOArchive& archive);
