#pragma once

// The names by which content chooses a cursor: the built-in cursors' and the custom names that the
// cursors of the resource group "Cursors" add, in the order the group lists them.

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

namespace Quodle {

// Indexes 0 to 12 are the built-in cursors; the custom names follow.
inline constexpr int kBuiltInCursors = 13;

// The index that the name chooses: a leading "IMAGE_CUSTOM_", then a leading "CURSOR_", is skipped
// and the rest compared with the built-in names; else the whole name with the custom names, the
// i-th (from 0) giving 13 + i. Any case; -1 for no cursor, and for a null or empty name.
int CursorIndexAmong(const char* name, const vorn::vector<nstd::string>& customNames);

} // namespace Quodle
