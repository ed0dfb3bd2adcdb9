#pragma once

// The application properties as the game reads them: a property that is missing, or of another
// type, or read before the properties exist, gives the fallback.

#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/misc/Color.h"

namespace gamelib {

bool PropertyBool(const char* name, bool fallback = false);
nstd::string PropertyString(const char* name);
int PropertyInt(const char* name, int fallback);
float PropertyFloat(const char* name, float fallback);
Quodle::TPoint<int> PropertyPoint(const char* name, const Quodle::TPoint<int>& fallback);
// A colour is written as a rectangle of its red, green, blue and alpha.
Zeth::Color PropertyColor(const char* name, const Zeth::Color& fallback);
// Stores a bool property; nothing before the properties exist.
void SetPropertyBool(const char* name, bool value);

} // namespace gamelib
