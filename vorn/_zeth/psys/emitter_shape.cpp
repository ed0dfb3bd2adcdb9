/*
 * Chooses the point-drawing policy by an exact, case-sensitive name, with the rectangle also for a
 * null name, and works out the band that the policies draw from.
 */
#include "vorn/_zeth/psys/emitter_shape.h"

#include "vorn/_zeth/psys/ellipse_random.h"
#include "vorn/_zeth/psys/emitter_shape_t.h"
#include "vorn/_zeth/psys/mask_random.h"
#include "vorn/_zeth/psys/rectangle_random.h"

#include <cstring>

namespace Zeth {

boost::intrusive_ptr<emitter_shape> emitter_shape::Create(const char* type, const Sizes& sizes)
{
    if (type && std::strcmp(type, "ellipse") == 0)
        return new emitter_shape_t<ellipse_random>(sizes);
    if (type && std::strcmp(type, "mask") == 0)
        return new emitter_shape_t<mask_random>(sizes);
    return new emitter_shape_t<rectangle_random>(sizes);
}

void emitter_geometry::Set(float width, float height, float newRatio)
{
    // Width 100 and ratio 0.4 give c = 20 and a = 30; a + c is the half-width 50 again.
    ratio = newRatio;
    c = width / 2 * ratio;
    d = height / 2 * ratio;
    a = width / 2 - c;
    b = height / 2 - d;
}

} // namespace Zeth
