#pragma once

// An emitter shape made of the band geometry and a policy that draws points from it.

#include "vorn/_zeth/psys/emitter_shape.h"

namespace Zeth {

template <class Policy> class emitter_shape_t : public emitter_shape {
public:
    explicit emitter_shape_t(const Sizes& sizes)
        : policy(sizes)
    {
        geometry.Set(sizes.width, sizes.height, sizes.ratio);
    }

    Color ColorAt(const Point& point) const override { return policy.ColorAt(point); }
    Point RandomPoint() override { return policy.RandomPoint(geometry); }
    boost::intrusive_ptr<emitter_shape> Clone() const override { return new emitter_shape_t(*this); }
    void SetSize(float width, float height) override
    {
        geometry.Set(width, height, geometry.ratio);
        policy.Resize(width, height);
    }
    Point Extent() const override { return geometry.Extent(); }

    emitter_geometry geometry;
    Policy policy;
};

} // namespace Zeth
