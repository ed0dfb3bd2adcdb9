/*
 * Checks which points collision shapes hit, the bounds put around them, and how they are read from
 * XML. Shapes are given by centre, full size and angle, and the hit tests count from the centre
 * with half sizes. A shape lacking a value is reported as a content error with a quit request,
 * while one out of range is refused with a message box only. The last test covers the angle
 * helpers.
 */
#include "TestGameApp.h"
#include "XmlArchive.h"
#include "support/MessageBoxRecorder.h"

#include "GameObjects/CollisionShapes.h"
#include "GameObjects/Degrees.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The rectangle spans 80 to 120 and 90 to 110, and points on those lines miss. The ellipse has
// half axes 20 and 10, so (20, 0) lies exactly on the rim and hits, while (15, 8) gives 0.5625 +
// 0.64, more than 1, and misses.
TEST(CollisionShapesTest, RectangleEdgesAreOutsideAndEllipseRimsInside)
{
    CollisionShapes rect;
    rect.AddRect({ 100, 100 }, { 40, 20 }, 0.0f);
    EXPECT_TRUE(rect.HitTest({ 81, 91 }));
    EXPECT_FALSE(rect.HitTest({ 80, 100 }));
    EXPECT_FALSE(rect.HitTest({ 100, 90 }));
    EXPECT_FALSE(rect.HitTest({ 120, 100 }));

    CollisionShapes ellipse;
    ellipse.AddEllipse({ 0, 0 }, 0.0f, { 40.0f, 20.0f });
    EXPECT_TRUE(ellipse.HitTest({ 20, 0 }));
    EXPECT_TRUE(ellipse.HitTest({ 0, 10 }));
    EXPECT_FALSE(ellipse.HitTest({ 15, 8 }));
    // The bounds are left, top, width and height, with 2 added to each size: 40 + 2 and 20 + 2.
    EXPECT_EQ(ellipse.GetBounds(), (Quodle::TRect<int> { -20, -10, 42, 22 }));
}

TEST(CollisionShapesTest, TurnedShapesMeasureTheirTurnedExtents)
{
    CollisionShapes shapes;
    shapes.AddRect({ 0, 0 }, { 40, 20 }, DegreesToRadians(90.0f));
    // Extents are half sizes, so 20 by 10 becomes 10 by 20 after a quarter turn. The tolerance is
    // for the cosine of 90 degrees, which is not exactly 0 in floats.
    TVector2<float> extents = shapes.Rects()[0].GetExtents();
    EXPECT_NEAR(extents.x, 10.0f, 1e-4f);
    EXPECT_NEAR(extents.y, 20.0f, 1e-4f);
    // Turned upright, the long side runs down.
    EXPECT_TRUE(shapes.HitTest({ 0, 18 }));
    EXPECT_FALSE(shapes.HitTest({ 18, 0 }));
}

TEST(CollisionShapesTest, TheBoundsHoldEveryShapeButDoNotHitBetweenThem)
{
    CollisionShapes shapes;
    shapes.AddRect({ 10, 10 }, { 10, 10 }, 0.0f);
    shapes.AddEllipse({ 200, 100 }, 0.0f, { 20.0f, 20.0f });
    // The shapes reach from 5 to 210 across and from 5 to 110 down, which gives 205 + 2 and 105 +
    // 2. The point (100, 50) lies inside these bounds but in neither shape.
    EXPECT_EQ(shapes.GetBounds(), (Quodle::TRect<int> { 5, 5, 207, 107 }));
    EXPECT_FALSE(shapes.HitTest({ 100, 50 }));
    EXPECT_TRUE(shapes.HitTest({ 200, 100 }));

    CollisionShapes none;
    EXPECT_EQ(none.GetBounds(), (Quodle::TRect<int> { -1, -1, -1, -1 }));
    EXPECT_FALSE(none.HitTest({ -1, -1 }));
}

TEST(CollisionShapesTest, ReadsShapesAndReportsAShapeItCannotPlace)
{
    game_testing::TestGameApp app;
    game_testing::XmlArchive archive(R"(<Collision z="4" rect="1 2 3 4">
        <CollisionRect center="100 100" wh="40 20" angle="90"/>
        <CollisionEllipse center="0 0" wh="40 20"/>
        <CollisionRect center="5 5"/>
    </Collision>)");
    ObjCollision collision;
    collision.Load(*archive, "Hall.Door");

    EXPECT_TRUE(collision.depthGiven);
    EXPECT_EQ(collision.depth, 4.0f);
    EXPECT_EQ(collision.rect, (Quodle::TRect<int> { 1, 2, 3, 4 }));
    ASSERT_EQ(collision.shapes.Rects().size(), 2u);
    EXPECT_NEAR(collision.shapes.Rects()[0].sin, 1.0f, 1e-6f);
    // The rectangle without "wh" is reported, yet it stays in the list with a width of 0.
    EXPECT_EQ(collision.shapes.Rects()[1].width, 0);
    EXPECT_EQ(collision.shapes.Ellipses().size(), 1u);
    EXPECT_EQ(app.errors, std::vector<std::string> { "Hall.Door: wrong Collision (CollisionRect)" });
    EXPECT_EQ(app.quitRequests, 1);
}

// Coordinates and sizes up to 32768 are accepted, and so is a height of 0; negative sizes are not.
// Each refused shape gives one box in file order, so box 3 belongs to the first ellipse.
TEST(CollisionShapesTest, ShapesOutOfRangeAreRefusedWithADeveloperMessage)
{
    game_testing::TestGameApp app;
    testing_support::MessageBoxRecorder boxes;
    game_testing::XmlArchive archive(R"(<Collision>
        <CollisionRect center="2147483000 5" wh="10 10"/>
        <CollisionRect center="5 5" wh="2147483000 10"/>
        <CollisionRect center="5 5" wh="-10 10"/>
        <CollisionEllipse center="5 5" wh="3e38 3e38"/>
        <CollisionEllipse center="5 5" wh="-4 4"/>
        <CollisionEllipse center="-40000 5" wh="10 10"/>
        <CollisionRect center="-32768 32768" wh="32768 0"/>
        <CollisionEllipse center="5 5" wh="8 4"/>
    </Collision>)");
    ObjCollision collision;
    collision.Load(*archive, "Hall.Door");
    ASSERT_EQ(collision.shapes.Rects().size(), 1u) << "the one at the edge of the range";
    EXPECT_EQ(collision.shapes.Ellipses().size(), 1u);
    ASSERT_EQ(boxes.boxes().size(), 6u);
    EXPECT_EQ(boxes.boxes()[0].caption, "DBG_MSGBOX");
    EXPECT_NE(boxes.boxes()[0].text.find("Hall.Door: Collision (CollisionRect) center or wh out of range"),
        std::string::npos);
    EXPECT_NE(boxes.boxes()[3].text.find("(CollisionEllipse)"), std::string::npos);
    EXPECT_TRUE(app.errors.empty());
    EXPECT_EQ(app.quitRequests, 0);
}

// The arguments are lower bound, value and upper bound, and the upper bound is outside the range:
// 540 - 360 = 180 becomes -180. If both bounds are equal, that bound is the result.
TEST(DegreesTest, WrapsIntoTheRange)
{
    EXPECT_FLOAT_EQ(Zeth::WrapValue(-180.0f, 190.0f, 180.0f), -170.0f);
    EXPECT_FLOAT_EQ(Zeth::WrapValue(-180.0f, 540.0f, 180.0f), -180.0f);
    EXPECT_FLOAT_EQ(Zeth::WrapValue(-180.0f, -181.0f, 180.0f), 179.0f);
    EXPECT_FLOAT_EQ(Zeth::WrapValue(3.0f, 7.0f, 3.0f), 3.0f);
    // A far value wraps at once instead of stepping round after round.
    float far = Zeth::WrapValue(-180.0f, 1.0e30f, 180.0f);
    // Neighbouring floats near 1e30 lie much further apart than 360, so taking off one round would
    // not change the value at all.
    EXPECT_GE(far, -180.0f);
    EXPECT_LT(far, 180.0f);
    EXPECT_NEAR(DegreesToRadians(180.0f), 3.14159265f, 1e-5f);
}

} // namespace
