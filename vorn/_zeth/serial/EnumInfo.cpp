/*
 * Turns values into names and back by walking a block of zero-terminated names, one name for each
 * value.
 */
#include "vorn/_zeth/serial/EnumInfo.h"

#include <strings.h>

#include <cstring>

namespace VFS {

TheEnumInfo::TheEnumInfo(int minimum, int maximum, const char* names)
    : mMinimum(minimum)
    , mMaximum(maximum)
    , mNames(names)
{
}

const char* TheEnumInfo::NameOf(int value) const
{
    const char* name = mNames;
    // With a minimum of -1, value 1 skips two names. The value must not exceed the maximum, as
    // nothing else ends the walk.
    for (int position = value - mMinimum; position > 0; --position)
        name += std::strlen(name) + 1;
    return name;
}

int TheEnumInfo::ValueOf(const char* name) const
{
    const char* candidate = mNames;
    for (int value = mMinimum; value <= mMaximum; ++value) {
        if (strcasecmp(candidate, name) == 0)
            return value;
        candidate += std::strlen(candidate) + 1;
    }
    return mMaximum;
}

} // namespace VFS
