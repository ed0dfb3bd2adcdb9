#pragma once

// The pictures of the interface (bars, pages, help pictures) are scene objects whose texts are
// keys of the common string table.

#include "Game/LoadTextedObject.h"

// The object file at path with its texts from "STR_COMMON"; null when the file does not load.
Zeth::SGxNodePtr LoadGuiObject(const nstd::string& path);
