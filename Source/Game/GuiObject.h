#pragma once

// The pictures of the interface (bars, pages, help pictures) are scene objects whose texts are
// keys of the common string table.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/String.h"

class StringTable;

// Loads the object file at path and fills its texts from texts (keys the table lacks keep their
// text); null when the file does not load.
Zeth::SGxNodePtr LoadTextedObject(const nstd::string& path, const StringTable* texts);
// The same with the common string table "STR_COMMON".
Zeth::SGxNodePtr LoadGuiObject(const nstd::string& path);
