/*
 * Checks which bounding volume a screen point hits, from single shapes up to whole node trees.
 * LoadBVs turns a piece of XML into an SGxBVs node, and HitId sends a point test visitor through a
 * tree and returns the id it found, 0 for a miss. On the way down the visitor converts the point
 * into each link's frame, so shapes are tested in their own coordinates.
 */
#include "SceneTestSupport.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxBVs.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPointTestVisitor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zeth;

namespace {

boost::intrusive_ptr<SGxBVs> LoadBVs(const std::string& inner, const std::string& attributes = "")
{
    scene_test::XmlText xml("<BVs " + attributes + ">" + inner + "</BVs>");
    xml.archive().EnterSection("BVs");
    boost::intrusive_ptr<SGxBVs> bvs(new SGxBVs);
    EXPECT_TRUE(bvs->Load(xml.archive()));
    xml.archive().LeaveSection();
    return bvs;
}

int HitId(SGxNode& root, float x, float y)
{
    SGxPointTestVisitor visitor(x, y);
    root.accept(visitor);
    return visitor.resultId;
}

TEST(SGxBVs, EdgesAndRimsAreInside)
{
    // Rect and Elli give a centre and half extents: the rectangle spans x 5 to 15 and y 7 to 13.
    // The point (43, 11.5) misses the ellipse because 9/16 + 2.25/4 = 1.125 is above 1.
    auto bvs = LoadBVs("<Rect id='2'>10 10 5 3</Rect><Elli id='3'>40 10 4 2</Elli>"
                       "<Poly id='4'>0 20 0 30 10 30 10 20</Poly>");
    struct Case {
        float x, y;
        int id;
    };
    const Case cases[] = {
        { 15, 13, 2 }, { 5, 7, 2 }, { 15.5f, 10, 0 }, // rectangle corner and beyond
        { 44, 10, 3 }, { 40, 12, 3 }, { 43, 11.5f, 0 }, // ellipse rim
        { 5, 25, 4 }, { 0, 25, 4 }, { 10, 30, 4 }, { 11, 25, 0 }, // polygon edge and vertex
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitId(*bvs, c.x, c.y), c.id) << c.x << ", " << c.y;
}

TEST(SGxBVs, PolygonWindingAndCw)
{
    // Without an id a shape reports 1. The default winding goes along y first; the reverse order
    // hits nothing unless cw is present, even with an empty value.
    EXPECT_EQ(HitId(*LoadBVs("<Poly>0 0 0 10 10 10 10 0</Poly>"), 5, 5), 1);
    EXPECT_EQ(HitId(*LoadBVs("<Poly>0 0 10 0 10 10 0 10</Poly>"), 5, 5), 0);
    EXPECT_EQ(HitId(*LoadBVs("<Poly cw=''>0 0 10 0 10 10 0 10</Poly>"), 5, 5), 1);
    EXPECT_EQ(HitId(*LoadBVs("<Poly pos='100 0'>0 0 0 10 10 10 10 0</Poly>"), 105, 5), 1);
}

TEST(SGxBVs, UnusableShapesAreDropped)
{
    // Too few points, an odd number of coordinates, a rectangle of three numbers and an unknown
    // element: each is left out, yet Load still succeeds.
    auto bvs = LoadBVs("<Poly>0 0 0 10</Poly><Poly>0 0 0 10 10 10 10</Poly><Rect>1 2 3</Rect><Unknown/>");
    EXPECT_TRUE(bvs->root.shapes.empty());
    EXPECT_EQ(bvs->root.right - bvs->root.left, 0.0f);
    EXPECT_EQ(bvs->root.bottom, 0.0f);
    EXPECT_EQ(HitId(*bvs, 0, 0), 0);
}

TEST(SGxBVs, ListsPassTheirIdOnAndHaveTheirOwnFrame)
{
    // The turned rectangle covers x 98 to 102 and y -10 to 10. Both shapes contain (100, 9), so
    // the earlier one answers, with its list's id 7 instead of its own 1.
    auto bvs = LoadBVs("<BVs id='7' pos='100 0' rot='90d'><Rect id='1'>0 0 10 2</Rect></BVs>"
                       "<Rect id='9'>100 0 50 50</Rect>");
    // The nested list is turned by 90 degrees: its long side runs along y.
    EXPECT_EQ(HitId(*bvs, 100, 9), 7);
    EXPECT_EQ(HitId(*bvs, 109, 0), 9) << "outside the turned list, the second shape";
    EXPECT_EQ(HitId(*bvs, 0, 0), 0);
    EXPECT_FLOAT_EQ(bvs->root.left, 50);
    EXPECT_FLOAT_EQ(bvs->root.bottom, 50);
}

TEST(SGxPointTestVisitor, CarriesThePointThroughLinks)
{
    // Half extents of 10 by 5 become 5 by 10 after the turn and 10 by 10 after the scale. With the
    // two links swapped they would be 5 by 20, and (110, 50) would miss.
    auto bvs = LoadBVs("<Rect id='5'>0 0 10 5</Rect>");
    // Position (100, 50), then scale 2 along x, then a quarter turn.
    boost::intrusive_ptr<SGxNode> root(new SGxPosition(Vector3 { 100, 50, 0 },
        new SGx2dScreenScale(new SGx2dScreenOri(bvs, std::acos(-1.0f) / 2), { 2, 1 })));
    struct Case {
        float x, y;
        int id;
    };
    // In the turned frame the rectangle's long side runs along screen y; the scale doubles x.
    const Case cases[] = { { 100, 50, 5 }, { 110, 50, 5 }, { 100, 60, 5 }, { 100, 61, 0 }, { 111, 50, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(HitId(*root, c.x, c.y), c.id) << c.x << ", " << c.y;
}

TEST(SGxPointTestVisitor, TransparentSubtreesAreNotHit)
{
    auto bvs = LoadBVs("<Rect id='5'>0 0 10 10</Rect>");
    // Only an alpha or visibility of exactly 0 hides the volume; the smallest alpha above it, 1,
    // still lets it be hit.
    EXPECT_EQ(HitId(*boost::intrusive_ptr<SGxNode>(new SGxColor(bvs, Color(255, 255, 255, 0))), 0, 0), 0);
    EXPECT_EQ(HitId(*boost::intrusive_ptr<SGxNode>(new SGxColor(bvs, Color(255, 255, 255, 1))), 0, 0), 5);
    EXPECT_EQ(HitId(*boost::intrusive_ptr<SGxNode>(new SGxVisibility(bvs, 0.0f)), 0, 0), 0);
    EXPECT_EQ(HitId(*boost::intrusive_ptr<SGxNode>(new SGxVisibility(bvs, 0.5f)), 0, 0), 5);
}

TEST(SGxPointTestVisitor, FirstVolumeInTreeOrderWinsAndRecordsItsLink)
{
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    auto first = LoadBVs("<Rect id='3'>0 0 10 10</Rect>");
    group->AddChild(first);
    group->AddChild(LoadBVs("<Rect id='4'>0 0 20 20</Rect>"));
    SGxPointTestVisitor visitor(5, 5);
    group->accept(visitor);
    EXPECT_EQ(visitor.resultId, 3);
    EXPECT_EQ(visitor.hitNode, first.get());
    EXPECT_EQ(HitId(*group, 15, 15), 4);
}

} // namespace
