/*
 * Checks a 2D transform whose mKind records which parts are in use: 0 for a plain move, then
 * scale, rotation, affine and projective. The kind decides how a transform is inverted and
 * combined, so the tests check it along with the mapped points. Samples supplies one transform of
 * each kind, and kProbes the points sent through them. Results are compared with a tolerance,
 * except where exact words matter.
 */
#include "vorn/render/Transform2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using V2 = TVector2<float>;

void ExpectNear(const V2& actual, const V2& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Compares the kind and the ten floats behind it bit by bit. This needs mKind to come first and
// the floats to follow without gaps; a change of member order or type breaks it. Unlike ==, it
// tells 0 from -0.
bool SameWords(const Transform2D& a, const Transform2D& b)
{
    return std::memcmp(&a.mKind, &b.mKind, sizeof(std::uint32_t) + 10 * sizeof(float)) == 0;
}

// One transform of every kind, each with a depth offset.
std::vector<Transform2D> Samples()
{
    // Rotation takes the cosine and the sine, and 0.6 and 0.8 form a valid pair as 0.36 + 0.64 =
    // 1. ScaleLinear does not change the kind, so kAffine has to be set by hand.
    Transform2D affine = Transform2D::Rotation({ 3, -2, 5 }, 0.6f, 0.8f);
    affine.ScaleLinear(2, 0.5f);
    affine.mKind = Transform2D::kAffine;
    Transform2D projective = Transform2D::Quad({ 10, 10 }, { 12, 60 }, { 70, 80 }, { 50, 5 });
    projective.mTz = 4;
    return {
        Transform2D(Vector3 { 7, -3, 2 }),
        Transform2D::Scale({ 10, 20, 1 }, 2, 4),
        Transform2D::Rotation({ 1, 2, 3 }, 0.6f, -0.8f),
        affine,
        projective,
    };
}

const V2 kProbes[] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 0.25f, 0.75f }, { -3, 2 } };

} // namespace

TEST(Transform2D, ConstructorsSetTheKindAndTheirParts)
{
    Transform2D identity;
    EXPECT_EQ(identity.mKind, 0u);
    ExpectNear(identity.Apply({ 3, 4 }), { 3, 4 });

    Transform2D moved(V2 { 5, 6 });
    EXPECT_EQ(moved.mKind, 0u);
    EXPECT_EQ(moved.mTz, 0);
    Vector3 p = Transform2D(Vector3 { 1, 2, 3 }).TransformPoint({ 1, 1, -10 });
    EXPECT_EQ(p, (Vector3 { 2, 3, -7 }));

    Transform2D scale = Transform2D::Scale({ 10, 20, 0 }, 2, 4);
    EXPECT_EQ(scale.mKind, Transform2D::kScale);
    ExpectNear(scale.Apply({ 1, 1 }), { 12, 24 });

    Transform2D quarter = Transform2D::Rotation({ 0, 0, 0 }, 0, 1);
    EXPECT_EQ(quarter.mKind, Transform2D::kRotation);
    ExpectNear(quarter.Apply({ 1, 0 }), { 0, 1 });
}

TEST(Transform2D, InvertedScaleAndRotationTakeTheirClosedForms)
{
    // The factors become 1/2 and 1/4, and the offsets -10/2 and -20/4, both -5.
    Transform2D scale = Transform2D::Scale({ 10, 20, 0 }, 2, 4);
    ASSERT_TRUE(scale.Invert());
    EXPECT_FLOAT_EQ(scale.mA, 0.5f);
    EXPECT_FLOAT_EQ(scale.mD, 0.25f);
    EXPECT_FLOAT_EQ(scale.mTx, -5);
    EXPECT_FLOAT_EQ(scale.mTy, -5);
    EXPECT_EQ(scale.mKind, Transform2D::kScale);

    Transform2D quarter = Transform2D::Rotation({ 0, 0, 0 }, 0, 1);
    Transform2D inverse = quarter;
    ASSERT_TRUE(inverse.Invert());
    // The inverse of a rotation is its transpose, so the two off-diagonal words just change places
    // and can be compared exactly.
    EXPECT_EQ(inverse.mB, quarter.mC);
    EXPECT_EQ(inverse.mC, quarter.mB);
}

TEST(Transform2D, InverseUndoesEveryKind)
{
    for (const Transform2D& t : Samples()) {
        SCOPED_TRACE(t.mKind);
        Transform2D inverse = t;
        ASSERT_TRUE(inverse.Invert());
        EXPECT_EQ(inverse.mKind, t.mKind);
        // Depth is only an offset in every kind, so its inverse is a change of sign, whatever the
        // other parts do.
        EXPECT_EQ(inverse.mTz, -t.mTz);
        for (const V2& p : kProbes)
            ExpectNear(inverse.Apply(t.Apply(p)), p, 1e-3f);
    }
}

TEST(Transform2D, SingularMatricesAreNotInvertedAndStayAsTheyWere)
{
    Transform2D flatScale = Transform2D::Scale({ 10, 20, 3 }, 0, 4);
    Transform2D flatAffine = Transform2D::Scale({ 1, 2, 0 }, 1, 1);
    // The rows are multiples of each other, so the determinant is 1 * 4 - 2 * 2 = 0. The kind is
    // set by hand to make Invert treat it as a general matrix.
    flatAffine.MultiplyLinear(1, 2, 2, 4);
    flatAffine.mKind = Transform2D::kAffine;
    // Maps every point to infinity: w = 0 everywhere.
    Transform2D flatProjective;
    flatProjective.mKind = Transform2D::kAffine | Transform2D::kProjective;
    flatProjective.mP2 = 0;

    for (const Transform2D& t : { flatScale, flatAffine, flatProjective }) {
        SCOPED_TRACE(t.mKind);
        Transform2D copy = t;
        EXPECT_FALSE(copy.Invert());
        // A refused inversion must not write anything, not even part of a result, so a caller can
        // go on using the transform.
        EXPECT_TRUE(SameWords(copy, t));
    }

    Transform2D linear = flatAffine;
    EXPECT_FALSE(linear.InvertLinear());
    EXPECT_TRUE(SameWords(linear, flatAffine));
}

TEST(Transform2D, MultiplyAppliesThisFirstThenTheOther)
{
    Transform2D scale = Transform2D::Scale({ 1, 2, 7 }, 2, 3);
    Transform2D rotation = Transform2D::Rotation({ 4, 5, 9 }, 0.6f, 0.8f);
    Transform2D product = scale.Multiply(rotation);
    // The kinds are combined as bits, and scale with rotation gives exactly kAffine. The depth
    // offsets 7 and 9 are not carried into the product, which has 0.
    EXPECT_EQ(product.mKind, Transform2D::kAffine);
    EXPECT_EQ(product.mTz, 0);

    for (const Transform2D& a : Samples())
        for (const Transform2D& b : Samples()) {
            Transform2D ab = a.Multiply(b);
            EXPECT_EQ(ab.mKind, a.mKind | b.mKind);
            for (const V2& p : kProbes)
                ExpectNear(ab.Apply(p), b.Apply(a.Apply(p)), 1e-2f);
        }
}

TEST(Transform2D, AParallelogramQuadIsAffine)
{
    Transform2D unit = Transform2D::Quad({ 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 });
    EXPECT_EQ(unit.mKind, Transform2D::kAffine);
    EXPECT_TRUE(SameWords(unit, [] {
        Transform2D t;
        t.mKind = Transform2D::kAffine;
        return t;
    }()));

    // Opposite corners have equal sums, 10 + 80 = 20 + 70 and 10 + 60 = 50 + 20, which makes this
    // a parallelogram and needs no perspective.
    Transform2D slanted = Transform2D::Quad({ 10, 10 }, { 20, 50 }, { 80, 60 }, { 70, 20 });
    EXPECT_EQ(slanted.mKind, Transform2D::kAffine);
    ExpectNear(slanted.Apply({ 1, 1 }), { 80, 60 });
}

TEST(Transform2D, AFreeQuadIsProjectiveAndHitsItsFourCorners)
{
    // Here the sums differ, 10 + 70 against 12 + 50, so the quad needs the projective part. The
    // corners belong to (0,0), (0,1), (1,1) and (1,0) of the unit square, in that order.
    const V2 p1 { 10, 10 }, p2 { 12, 60 }, p3 { 70, 80 }, p4 { 50, 5 };
    Transform2D quad = Transform2D::Quad(p1, p2, p3, p4);
    EXPECT_EQ(quad.mKind, Transform2D::kAffine | Transform2D::kProjective);
    ExpectNear(quad.Apply({ 0, 0 }), p1);
    ExpectNear(quad.Apply({ 0, 1 }), p2);
    ExpectNear(quad.Apply({ 1, 1 }), p3);
    ExpectNear(quad.Apply({ 1, 0 }), p4);
    // Straight lines stay straight: the middle of an edge lands on that edge.
    V2 mid = quad.Apply({ 0.5f, 0 });
    // The cross product of the edge and the way from p1 to the point is zero when both share a
    // line. The point need not halve the edge, because perspective moves it along.
    EXPECT_NEAR((mid.x - p1.x) * (p4.y - p1.y) - (mid.y - p1.y) * (p4.x - p1.x), 0, 1e-2f);
}

TEST(Transform2D, ADegenerateQuadGivesTheAllZeroProjectiveTransform)
{
    // The last three corners on one line.
    Transform2D quad = Transform2D::Quad({ 0, 5 }, { 1, 1 }, { 2, 2 }, { 3, 3 });
    // The kind still says projective, so the failure shows only in the words: even mP2, which is
    // not 0 in a usable transform such as the identity, is 0.
    EXPECT_EQ(quad.mKind, Transform2D::kAffine | Transform2D::kProjective);
    for (float word :
        { quad.mA, quad.mB, quad.mC, quad.mD, quad.mP0, quad.mP1, quad.mP2, quad.mTx, quad.mTy })
        EXPECT_EQ(word, 0);
}

TEST(Transform2D, LinearEditsComeBeforeTheExistingLinearPart)
{
    Transform2D t = Transform2D::Rotation({ 1, 1, 0 }, 0, 1);
    // The point (1, 1) is scaled to (2, 3), turned to (-3, 2) and then moved by (1, 1). The kind
    // stays kRotation although the matrix is no longer a pure rotation.
    t.ScaleLinear(2, 3);
    ExpectNear(t.Apply({ 1, 1 }), { 1 - 3, 1 + 2 });
    EXPECT_EQ(t.mKind, Transform2D::kRotation);

    Transform2D r = Transform2D::Scale({ 0, 0, 0 }, 2, 1);
    // The turn comes before the scale: (0, 1) turns to (-1, 0) and is then stretched to (-2, 0).
    // In the other order (1, 0) would end at (0, 2).
    r.RotateLinear(0, 1);
    ExpectNear(r.Apply({ 1, 0 }), { 0, 1 });
    ExpectNear(r.Apply({ 0, 1 }), { -2, 0 });
}
