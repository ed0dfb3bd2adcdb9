/*
 * Builds, combines and inverts plane transforms held as a 3 x 3 matrix with rows A B Tx, C D Ty
 * and P0 P1 P2, applied to column vectors. mKind tells which parts matter, so Invert can take a
 * short way for translations, scales and rotations and go through InvertProjective only when the
 * bottom row is in use. The depth offset mTz stays outside the matrix.
 */
#include "vorn/render/Transform2D.h"

#include <cmath>
#include <utility>

Transform2D Transform2D::Scale(const Vector3& translation, float sx, float sy)
{
    Transform2D t(translation);
    t.mKind = kScale;
    t.mA = sx;
    t.mD = sy;
    return t;
}

// cos and sin must belong to one angle, because Invert relies on the transpose being the inverse.
Transform2D Transform2D::Rotation(const Vector3& translation, float cos, float sin)
{
    Transform2D t(translation);
    t.mKind = kRotation;
    t.mA = cos;
    t.mB = -sin;
    t.mC = sin;
    t.mD = cos;
    return t;
}

// Maps the unit square onto the corners: (0, 0) to p1, (0, 1) to p2, (1, 1) to p3 and (1, 0) to
// p4. A parallelogram needs no bottom row and returns early as affine.
Transform2D Transform2D::Quad(const TVector2<float>& p1, const TVector2<float>& p2, const TVector2<float>& p3,
    const TVector2<float>& p4)
{
    Transform2D t(p1);
    t.mKind = kAffine;
    t.mA = p4.x - p1.x;
    t.mC = p4.y - p1.y;
    t.mB = p2.x - p1.x;
    t.mD = p2.y - p1.y;

    // How far p3 lies from the corner that would close a parallelogram.
    float sx = p1.x - p4.x + p3.x - p2.x;
    float sy = p1.y - p4.y + p3.y - p2.y;
    if (sx * sx + sy * sy <= 1e-10f)
        return t;

    t.mKind = kAffine | kProjective;
    float dx1 = p4.x - p3.x;
    float dy1 = p4.y - p3.y;
    float dx2 = p2.x - p3.x;
    float dy2 = p2.y - p3.y;
    float den = dy2 * dx1 - dx2 * dy1;
    // Zero when p2, p3 and p4 lie on one line. The matrix is then cleared, and Invert refuses it.
    if (den * den < 1e-20f) {
        t.mA = t.mB = t.mC = t.mD = 0;
        t.mP2 = 0;
        t.mTx = t.mTy = 0;
        return t;
    }
    float reciprocal = 1.0f / den;
    // For p1 (0, 0), p2 (0, 1), p3 (2, 2) and p4 (1, 0), sx and sy are 1, den is -3, and g and h
    // are both -1/3; (1, 1) then lands on (2, 2).
    float g = (dy2 * sx - dx2 * sy) * reciprocal;
    float h = (sy * dx1 - sx * dy1) * reciprocal;
    t.mP0 = g;
    t.mP1 = h;
    t.mA += g * p4.x;
    t.mC += g * p4.y;
    t.mB += h * p2.x;
    t.mD += h * p2.y;
    return t;
}

// The matrix product is other times this, so the result applies this transform first and other
// second.
Transform2D Transform2D::Multiply(const Transform2D& other) const
{
    const Transform2D& a = *this;
    const Transform2D& b = other;
    Transform2D r;
    r.mKind = a.mKind | b.mKind;
    r.mA = b.mA * a.mA + b.mB * a.mC + b.mTx * a.mP0;
    r.mB = b.mA * a.mB + b.mB * a.mD + b.mTx * a.mP1;
    r.mTx = b.mA * a.mTx + b.mB * a.mTy + b.mTx * a.mP2;
    r.mC = b.mC * a.mA + b.mD * a.mC + b.mTy * a.mP0;
    r.mD = b.mC * a.mB + b.mD * a.mD + b.mTy * a.mP1;
    r.mTy = b.mC * a.mTx + b.mD * a.mTy + b.mTy * a.mP2;
    r.mP0 = b.mP0 * a.mA + b.mP1 * a.mC + b.mP2 * a.mP0;
    r.mP1 = b.mP0 * a.mB + b.mP1 * a.mD + b.mP2 * a.mP1;
    r.mP2 = b.mP0 * a.mTx + b.mP1 * a.mTy + b.mP2 * a.mP2;
    return r;
}

// Leaves the matrix untouched when the determinant is too close to zero.
bool Transform2D::InvertLinear()
{
    float det = mA * mD - mC * mB;
    if (std::fabs(det) < 1e-10f)
        return false;
    float k = 1.0f / det;
    float a = mD * k;
    float b = -mB * k;
    float c = -mC * k;
    float d = mA * k;
    mA = a;
    mB = b;
    mC = c;
    mD = d;
    return true;
}

// On false the transform is unchanged.
bool Transform2D::Invert()
{
    if (mKind & kProjective)
        return InvertProjective();
    switch (mKind) {
    case 0:
        mTx = -mTx;
        mTy = -mTy;
        break;
    case kScale:
        if (mA == 0 || mD == 0)
            return false;
        mA = 1.0f / mA;
        mD = 1.0f / mD;
        // Uses the scale already inverted: scale 2 with offset 6 becomes scale 0.5 with offset -3,
        // which takes 8 back to 1.
        mTx = -mA * mTx;
        mTy = -mD * mTy;
        break;
    default: {
        if (mKind == kRotation)
            std::swap(mB, mC);
        else if (!InvertLinear())
            return false;
        // The new translation is the old one put through the inverted linear part and negated, so
        // the linear part has to be inverted first.
        float tx = mA * mTx + mB * mTy;
        float ty = mC * mTx + mD * mTy;
        mTx = -tx;
        mTy = -ty;
        break;
    }
    }
    // tz lies outside the matrix: undoing the depth offset is subtracting it, whatever the kind.
    mTz = -mTz;
    return true;
}

bool Transform2D::InvertProjective()
{
    // Block inversion of [L t; p p2] through the inverse of L.
    Transform2D inverse = *this;
    if (!inverse.InvertLinear())
        return false;
    float u = inverse.mA * mTx + inverse.mB * mTy;
    float v = inverse.mC * mTx + inverse.mD * mTy;
    float s = mP0 * u + mP1 * v - mP2;
    // Near zero the whole matrix is singular even though its linear part is not.
    if (s * s < 1e-20f)
        return false;
    float k = 1.0f / s;
    // Both products need the old mP0 and mP1, which are overwritten right after.
    float q0 = mP0 * inverse.mA + mP1 * inverse.mC;
    float q1 = mP0 * inverse.mB + mP1 * inverse.mD;
    mP0 = k * q0;
    mP1 = k * q1;
    mP2 = -k;
    mA = inverse.mA - k * u * q0;
    mB = inverse.mB - k * u * q1;
    mC = inverse.mC - k * v * q0;
    mD = inverse.mD - k * v * q1;
    mTx = k * u;
    mTy = k * v;
    mTz = -mTz;
    return true;
}

// Scales the columns, so the scaling acts before the present linear part; the translation stays.
void Transform2D::ScaleLinear(float sx, float sy)
{
    mA *= sx;
    mC *= sx;
    mB *= sy;
    mD *= sy;
}

void Transform2D::RotateLinear(float cos, float sin)
{
    MultiplyLinear(cos, -sin, sin, cos);
}

// Multiplies on the right, so the new factor acts first. All four results are computed before any
// is stored, as each old value is read twice.
void Transform2D::MultiplyLinear(float a, float b, float c, float d)
{
    float na = mA * a + mB * c;
    float nb = mA * b + mB * d;
    float nc = mC * a + mD * c;
    float nd = mC * b + mD * d;
    mA = na;
    mB = nb;
    mC = nc;
    mD = nd;
}
