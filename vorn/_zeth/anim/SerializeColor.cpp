/*
 * Passes a colour through four ints, so a short read never leaves it half changed.
 */
#include "vorn/_zeth/anim/SerializeColor.h"

namespace VFS {

bool SerializeValue(ValueIOStream& stream, Zeth::Color& value)
{
    int channels[4] = { value.red, value.green, value.blue, value.alpha };
    if (stream.Values(channels, 4) != 4)
        return false;
    if (stream.IsLoading())
        value = Zeth::Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

} // namespace VFS
