#pragma once

// The application properties as the game reads them: a property that is missing, or of another
// type, or read before the properties exist, gives the fallback.

#include "vorn/core/String.h"

namespace gamelib {

bool PropertyBool(const char* name, bool fallback = false);
nstd::string PropertyString(const char* name);
// Stores a bool property; nothing before the properties exist.
void SetPropertyBool(const char* name, bool value);

} // namespace gamelib
