#pragma once

// The areas of an object that react to the pointer when its picture does not: rotated rectangles
// and rotated ellipses, with the box that holds them all. They decide the object's hit test, depth
// and rectangle, and are outlined for developers.

#include "vorn/_zeth/sg/CollisionEllipse.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace Quodle {
class Graphics;
}
namespace VFS {
class IOArchive;
}

// A rectangle turned about its centre; x and y are the corner of the unturned rectangle.
struct CollisionRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float cos = 1.0f;
    float sin = 0.0f;

    TVector2<float> GetExtents() const;
    // The edges are outside.
    bool Contains(const TVector2<int>& point) const;
};

class CollisionShapes {
public:
    // Reads the children of the archive's current "Collision" element. A shape without a usable
    // "center" or "wh" is reported under the owner's name and ends the game; it is still added
    // with what could be read.
    bool Load(VFS::IOArchive& archive, const nstd::string& ownerName);
    // Whether a shape with that centre and size lies where its sums stay in range: the centre within
    // a few screens of the origin, the size from nothing to a few screens (NaN is neither). Readers
    // refuse the others.
    static bool InRange(const TVector2<float>& centre, const TVector2<float>& size);
    // Angles in radians.
    void AddRect(const TVector2<int>& centre, const TVector2<int>& size, float angle);
    void AddEllipse(const TVector2<int>& centre, float angle, const TVector2<float>& size);
    bool HitTest(const TVector2<int>& point) const;
    void Draw(Quodle::Graphics& g, const TVector2<int>& offset, const Zeth::Color& fill, const Zeth::Color& border) const;

    bool IsEmpty() const { return mRects.empty() && mEllipses.empty(); }
    // -1, -1, -1, -1 without shapes.
    const Quodle::TRect<int>& GetBounds() const { return mBounds; }
    const vorn::vector<CollisionRect>& Rects() const { return mRects; }
    const vorn::vector<CollisionEllipse>& Ellipses() const { return mEllipses; }

private:
    // Grows the bounds by the box of a new shape (centre and half extents).
    void Merge(const TVector2<int>& centre, const TVector2<float>& extents);

    vorn::vector<CollisionRect> mRects;
    vorn::vector<CollisionEllipse> mEllipses;
    Quodle::TRect<int> mBounds { -1, -1, -1, -1 };
};

// The collision of a game object: its shapes, the rectangle that stands for the object when one is
// given ("rect"), and its depth among overlapping objects.
class ObjCollision : public Zeth::GCRefable {
public:
    // Reads the archive's current "Collision" element.
    bool Load(VFS::IOArchive& archive, const nstd::string& ownerName);

    CollisionShapes shapes;
    Quodle::TRect<int> rect { -1, -1, -1, -1 };
    float depth = 0.0f;
    bool depthGiven = false;
};

using ObjCollisionPtr = boost::intrusive_ptr<ObjCollision>;
