#pragma once

// Names of keys as key-binding texts and scripts write them: the Windows virtual-key names without
// their "VK_" prefix, and single letters, digits and marks.

#include "vorn/core/String.h"

namespace Quodle {

// The virtual-key code of a key name (any letter case); 0 for an unknown name.
int GetKeyCodeFromName(const nstd::string& name);

} // namespace Quodle
