#include "GameObjects/Degrees.h"

#include <cmath>

namespace Zeth {

float WrapValue(float low, float value, float high)
{
    float range = high - low;
    if (range == 0.0f)
        return low;
    // Computed in one step, so that a far value costs no more than a near one.
    float wrapped = value - range * std::floor((value - low) / range);
    return wrapped >= high ? low : wrapped;
}

} // namespace Zeth

float WrappedDegreesToRadians(float degrees)
{
    return DegreesToRadians(Zeth::WrapValue(-180.0f, degrees, 180.0f));
}
