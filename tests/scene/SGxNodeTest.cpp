/*
 * Builds small scene graphs by hand and checks how groups keep their children and how path lookup
 * walks the links. The two group tests watch child order and reference counts. The search tests
 * share one tree from their fixture, which is rebuilt for each test and looked up by link names,
 * kind words or class. The last test goes one step further and drives an animation control found
 * through a path.
 */
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zeth;

namespace {

boost::intrusive_ptr<SGxName> Named(const char* name, const SGxNodePtr& child)
{
    boost::intrusive_ptr<SGxName> link(new SGxName(child));
    link->name = name;
    return link;
}

// Drops every child that is one of the given nodes.
class Dropper : public SGxSimpleVisitor {
public:
    // The raw pointers are only compared, so the visitor adds no references that would upset the
    // RefCount checks.
    explicit Dropper(std::initializer_list<SGxNode*> drop)
        : mDrop(drop)
    {
    }
    void visit(SGxLink& link) override
    {
        for (SGxNode* node : mDrop) {
            if (link.child.get() == node)
                link.child.reset();
        }
    }

private:
    std::vector<SGxNode*> mDrop;
};

TEST(SGxVecGroup, WalkDropsNulledChildrenKeepingOrder)
{
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    std::vector<SGxNodePtr> nodes;
    for (int i = 0; i < 5; ++i) {
        nodes.push_back(new SGxLink);
        group->AddChild(nodes.back());
    }
    // Of nodes 0 to 4 this drops 1 and 3, so 0, 2 and 4 must close up in that order.
    Dropper dropper { nodes[1].get(), nodes[3].get() };
    group->accept(dropper);
    ASSERT_EQ(group->Children().size(), 3u);
    EXPECT_EQ(group->Children()[0], nodes[0]);
    EXPECT_EQ(group->Children()[1], nodes[2]);
    EXPECT_EQ(group->Children()[2], nodes[4]);
    // The one reference left is the one in the nodes vector.
    EXPECT_EQ(nodes[1]->RefCount(), 1) << "the group let go of it";
}

TEST(SGxVecGroup, RemoveChildCountsEveryOccurrence)
{
    SGxVecGroup group;
    SGxNodePtr twice(new SGxLink), other(new SGxLink), absent(new SGxLink);
    group.AddChild(twice);
    group.AddChild(other);
    group.AddChild(twice);
    EXPECT_TRUE(group.HasChild(twice));
    // Both entries go in one call and the return value counts them; a node that is not a child
    // gives 0.
    EXPECT_EQ(group.RemoveChild(twice), 2);
    EXPECT_EQ(group.RemoveChild(absent), 0);
    EXPECT_FALSE(group.HasChild(twice));
    EXPECT_EQ(group.Children().size(), 1u);
    group.RemoveAllChildren();
    EXPECT_EQ(other->RefCount(), 1);
}

// Door: a group holding a position (over a colour) and an anima control; Hint: a scale.
class PathSearch : public ::testing::Test {
protected:
    // The fixture keeps its own pointer to each node it later compares, so a test can check
    // identity without walking the tree.
    PathSearch()
    {
        colour = new SGxColor(nullptr, Color(0xFFFFFFFF));
        position = new SGxPosition(Vector3 { 1, 2, 3 }, colour);
        control = new SGxAnimaControl(nullptr);
        control->control = new AnimaControl(0, 1, ClampMode::kConst, ClampMode::kConst);
        boost::intrusive_ptr<SGxVecGroup> door(new SGxVecGroup);
        door->AddChild(position);
        door->AddChild(control);
        scale = new SGx2dScreenScale(nullptr, { 1, 1 });
        root = new SGxVecGroup;
        root->AddChild(Named("Door", door));
        root->AddChild(Named("Hint", scale));
    }

    SGxNode* Find(const char* path, std::string* kind = nullptr)
    {
        // The lookup takes path by reference and moves it on to the matched kind word, so kind
        // must be copied after the call. It may not be null by then, as a std::string cannot be
        // assigned from a null pointer.
        SGxNode* node = FindNodeByPath(*root, path);
        if (kind)
            *kind = path;
        return node;
    }

    boost::intrusive_ptr<SGxVecGroup> root;
    boost::intrusive_ptr<SGxPosition> position;
    boost::intrusive_ptr<SGxColor> colour;
    boost::intrusive_ptr<SGxAnimaControl> control;
    boost::intrusive_ptr<SGx2dScreenScale> scale;
};

TEST_F(PathSearch, FindsNodesByNamesAndKindWords)
{
    struct Case {
        const char* path;
        SGxNode* node;
        const char* kind;
    };
    // Names and kind words match in either case, but a name must match whole: Doorway does not
    // find Door. A path that ends at a name gives the node under it, so Hint yields the scale. A
    // failed search leaves an empty kind.
    const Case cases[] = {
        { "Door/Position", position.get(), "Position" },
        { "door/POSITION", position.get(), "Position" },
        { "Door/Position/Diffuse", colour.get(), "Diffuse" },
        { "Door/Group/Diffuse", colour.get(), "Diffuse" },
        { "Door/AnimaControl", control.get(), "AnimaControl" },
        { "Hint/Scale", scale.get(), "Scale" },
        { "Hint", scale.get(), "Scale" },
        { "Group", root.get(), "Group" },
        { "Doorway/Position", nullptr, "" },
        { "Hint/Rotation", nullptr, "" },
    };
    for (const Case& c : cases) {
        std::string kind;
        EXPECT_EQ(Find(c.path, &kind), c.node) << c.path;
        EXPECT_EQ(kind, c.kind) << c.path;
    }
}

TEST_F(PathSearch, EmptyPathFindsAKindLinkButNoName)
{
    // With a null path the position matches itself and reports its own kind word.
    const char* path = nullptr;
    EXPECT_EQ(FindNodeByPath(*position, path), position.get());
    EXPECT_STREQ(path, "Position");
    // An empty path on a name link finds nothing, although a position hangs below it.
    path = "";
    boost::intrusive_ptr<SGxName> name = Named("Door", position);
    EXPECT_EQ(FindNodeByPath(*name, path), nullptr);
    EXPECT_STREQ(path, "");
}

TEST_F(PathSearch, FindNodeAsReturnsTheFirstOfItsClassBelowThePath)
{
    EXPECT_EQ(FindNodeAs<SGxColor>(*root, "Door"), colour.get());
    EXPECT_EQ(FindNodeAs<SGxAnimaControl>(*root, "Door/Group"), control.get());
    EXPECT_EQ(FindNodeAs<SGxAnimaControl>(*root, "Hint"), nullptr);

    boost::intrusive_ptr<SGxVecGroup> two(new SGxVecGroup);
    boost::intrusive_ptr<SGxPosition> first(new SGxPosition(Vector3 {}, nullptr));
    // The search goes depth first: the position under the visibility node wins over the later one
    // that sits directly in the group.
    two->AddChild(new SGxVisibility(first, 1.0f));
    two->AddChild(new SGxPosition(Vector3 {}, nullptr));
    EXPECT_EQ(FindNodeAs<SGxPosition>(*two, ""), first.get());
}

TEST_F(PathSearch, PlayAnimaByNameStartsAndStops)
{
    AnimaControl& anima = *control->control;
    PlayAnimaByName(root, "Door/AnimaControl", -1.0f);
    EXPECT_TRUE(anima.playing);
    EXPECT_FLOAT_EQ(anima.playRate, -1.0f);
    // A rate of zero stops the control and leaves playRate at the last value, here -1.
    PlayAnimaByName(root, "Door/AnimaControl", 0.0f);
    EXPECT_FALSE(anima.playing);
    EXPECT_FLOAT_EQ(anima.playRate, -1.0f);
    // A path that leads to no control and a null root are both ignored, so the stopped control
    // stays as it was.
    PlayAnimaByName(root, "Hint", 2.0f);
    PlayAnimaByName(nullptr, "Door/AnimaControl", 2.0f);
    EXPECT_FALSE(anima.playing);
    EXPECT_FLOAT_EQ(anima.playRate, -1.0f);
}

} // namespace
