#pragma once

// A 2-D placement: a 3 x 3 homogeneous matrix with a kind word that tells which parts of it are
// not trivial, so that applying and inverting can take short cuts. Plain value, single precision
// throughout.
//
//   x' = (a x + b y + tx) / w,  y' = (c x + d y + ty) / w,  w = p0 x + p1 y + p2
//
// The kind bits are a promise: without kProjective, p = (0, 0, 1) and w is never computed; kind 0
// has the identity as linear part; kScale alone has b = c = 0; kRotation alone has a rotation
// [cos, -sin; sin, cos]. tz is a depth offset carried along and added to a point's z.

#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"

#include <cstdint>

class Transform2D {
public:
    static constexpr std::uint32_t kScale = 1;
    static constexpr std::uint32_t kRotation = 2; // also any shear
    static constexpr std::uint32_t kProjective = 4;
    static constexpr std::uint32_t kAffine = kScale | kRotation;

    Transform2D() = default;
    explicit Transform2D(const Vector3& translation)
        : mTx(translation.x)
        , mTy(translation.y)
        , mTz(translation.z)
    {
    }
    explicit Transform2D(const TVector2<float>& translation)
        : mTx(translation.x)
        , mTy(translation.y)
    {
    }

    static Transform2D Scale(const Vector3& translation, float sx, float sy);
    // (cos, sin) must be a unit pair.
    static Transform2D Rotation(const Vector3& translation, float cos, float sin);
    // Maps the unit square onto the quadrilateral: (0, 0) to p1, (0, 1) to p2, (1, 1) to p3 and
    // (1, 0) to p4. A parallelogram gives an affine transform, any other quad a projective one; a
    // degenerate quad gives an all-zero projective transform, which is not to be drawn with.
    static Transform2D Quad(const TVector2<float>& p1, const TVector2<float>& p2, const TVector2<float>& p3,
        const TVector2<float>& p4);

    TVector2<float> Apply(const TVector2<float>& point) const
    {
        float x = mA * point.x + mB * point.y + mTx;
        float y = mC * point.x + mD * point.y + mTy;
        if (mKind & kProjective) {
            float reciprocal = 1.0f / (mP0 * point.x + mP1 * point.y + mP2);
            x *= reciprocal;
            y *= reciprocal;
        }
        return { x, y };
    }
    Vector3 TransformPoint(const Vector3& point) const
    {
        TVector2<float> xy = Apply({ point.x, point.y });
        return { xy.x, xy.y, point.z + mTz };
    }

    // This transform applied first, then other; the kinds combine and tz is 0.
    Transform2D Multiply(const Transform2D& other) const;
    // Inverts in place; false for a singular matrix, which is then left as it was. The kind word
    // does not change.
    bool Invert();
    // The 2 x 2 part alone; false (nothing changed) when it is singular.
    bool InvertLinear();

    // These change the linear part only and leave the kind word to the caller.
    // A scale applied before the existing linear part.
    void ScaleLinear(float sx, float sy);
    // A rotation by a unit (cos, sin) pair applied before the existing linear part.
    void RotateLinear(float cos, float sin);
    // linear = linear x [a, b; c, d].
    void MultiplyLinear(float a, float b, float c, float d);

    std::uint32_t mKind = 0;
    float mA = 1, mB = 0;
    float mC = 0, mD = 1;
    float mP0 = 0, mP1 = 0, mP2 = 1;
    float mTx = 0, mTy = 0;
    float mTz = 0;

private:
    bool InvertProjective();
};
