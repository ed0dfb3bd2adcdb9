#pragma once

// The scenes and texts of the menus' windows and buttons.

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/String.h"

#include <boost/intrusive_ptr.hpp>

// The common string table "STR_COMMON"; null without a resource manager or the table.
boost::intrusive_ptr<StringTable> CommonStrings();
// An object file (path with its ending) through the resource manager; with texts set, its text
// nodes are filled from the common strings. Null when the file does not open or load.
Zeth::SGxNodePtr LoadGuiScene(const nstd::string& path, bool texts);
