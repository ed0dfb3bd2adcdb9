/*
 * Tests points against a rotated ellipse and measures its bounding box; cos and sin must belong to
 * the same angle.
 */
#include "vorn/_zeth/sg/CollisionEllipse.h"

#include <cmath>

TVector2<float> CollisionEllipse::GetExtents() const
{
    float bs = radiusB * sin;
    float ac = radiusA * cos;
    float bc = radiusB * cos;
    float as = radiusA * sin;
    return { std::sqrt(bs * bs + ac * ac), std::sqrt(bc * bc + as * as) };
}

bool CollisionEllipse::Contains(const TVector2<float>& point) const
{
    float dx = point.x - centreX;
    float dy = point.y - centreY;
    float u = cos * dx + sin * dy;
    float v = cos * dy - sin * dx;
    float a2 = radiusA * radiusA;
    float b2 = radiusB * radiusB;
    // This is u²/a² + v²/b² <= 1 multiplied by a²b², which avoids the divisions.
    return a2 * b2 >= v * v * a2 + u * u * b2;
}
