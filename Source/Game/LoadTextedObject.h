#pragma once

// Loads a scene object file with the resource manager's resources and fills its text nodes from a
// string table, so that the object shows the game's localised texts.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/String.h"

class StringTable;

// Null when the file does not open or load; without a table the object keeps its own texts.
Zeth::SGxNodePtr LoadTextedObject(const nstd::string& path, const StringTable* table);
