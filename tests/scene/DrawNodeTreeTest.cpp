/*
 * Draws small scene trees and checks the order of drawing, the state that links pass down and the
 * time each node is advanced by. Probe nodes stand at the leaves and record what reaches them,
 * while the renderer discards its input. Collect runs the sorting visitor alone, for tests that
 * need only the drawing parameters; DrawNodeTree runs the whole pass, including the holder's
 * pending time. The probes of a test write to one log, so its order is the order of drawing.
 */
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "support/TestClock.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/sg/DrawSortVisitor.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxUserNode.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/_zeth/sg/SGxWidgetBase.h"
#include "vorn/render/RenderInterface.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Zeth;

namespace {

// Swallows all output; results are observed through the probes instead.
class NullRender : public vorn::Render {
public:
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params&, std::uint32_t, int, const vorn::TriVertex*) override { }
};

// Records its draws into a shared log, and the steps it was advanced by.
class Probe : public SGxUserNode {
public:
    // The log is borrowed and must outlive the probe; here it is a member of the fixture.
    Probe(int id, std::vector<int>* log, float z = 0)
        : mId(id)
        , mLog(log)
        , mZ(z)
    {
    }
    // A node's own depth adds to that of the links above it: in LinksShapeTheInheritedState 4 here
    // and 1 from a link make 5.
    void getPosition(Vector3& position) override { position = Vector3 { 0, 0, mZ }; }
    // Keeps each step, so tests can check both how often a node was advanced and by how much.
    void update(float step) override { steps.push_back(step); }
    bool isVisible() override { return visible; }
    void render(vorn::Render&, const SGxDrawItem& item) override
    {
        // The id shows the order among probes, while the copied parameters show the state this
        // probe inherited.
        mLog->push_back(mId);
        drawn.push_back(item.params);
    }

    bool visible = true;
    std::vector<float> steps;
    std::vector<SpriteDrawParams> drawn;

private:
    int mId;
    std::vector<int>* mLog;
    float mZ;
};

struct Holder : SGxWidgetBase {
    // The scene stays empty in tests that hand a root to DrawNodeTree directly, hence the check.
    void VisitScene(SGxVisitor& visitor) override
    {
        if (scene)
            scene->accept(visitor);
    }
    SGxNodePtr scene;
};

class DrawNodeTreeTest : public ::testing::Test {
protected:
    // The depth goes to the link and the probe's own stays 0, so the sorting is tested on
    // inherited depth.
    boost::intrusive_ptr<Probe> Add(int id, float z, SGxVecGroup& group)
    {
        boost::intrusive_ptr<Probe> probe(new Probe(id, &log, 0));
        group.AddChild(new SGxPosition(Vector3 { 0, 0, z }, probe));
        return probe;
    }

    // Begin sets the starting state and has to come before the walk; sorting needs the complete
    // list and comes after it. The items are copied out because the visitor dies on return.
    std::vector<SGxDrawItem> Collect(SGxNode& root)
    {
        DrawSortVisitor visitor;
        visitor.Begin(0.0f, SpriteDrawParams());
        root.accept(visitor);
        visitor.SortItems();
        return { visitor.Items().begin(), visitor.Items().end() };
    }

    // Declared before graphics, which takes its address: members are constructed in order of
    // declaration.
    NullRender render;
    Quodle::Graphics graphics { &render };
    std::vector<int> log;
};

TEST_F(DrawNodeTreeTest, DeeperItemsAreDrawnFirst)
{
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    Add(0, 0, *group);
    Add(5, 5, *group);
    Add(-2, -2, *group);
    Holder holder;
    holder.scene = group;
    // With a null root the tree drawn is the one the holder's VisitScene offers.
    DrawNodeTree(holder, &graphics, nullptr);
    EXPECT_EQ(log, (std::vector<int> { 5, 0, -2 }));
}

TEST_F(DrawNodeTreeTest, SortOrdersManyItemsByDepth)
{
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    std::vector<boost::intrusive_ptr<Probe>> probes;
    // More than the visitor holds in itself.
    for (int i = 0; i < 700; ++i)
        probes.push_back(Add(i, static_cast<float>((i * 7919) % 61 - 30), *group));
    std::vector<SGxDrawItem> items = Collect(*group);
    ASSERT_EQ(items.size(), 700u);
    // Depths run from -30 to 30, so 700 items share many of them. The strict comparison accepts
    // equal depths in any order.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const SGxDrawItem& a, const SGxDrawItem& b) {
        return a.params.transform.mTz > b.params.transform.mTz;
    }));
}

TEST_F(DrawNodeTreeTest, LinksShapeTheInheritedState)
{
    boost::intrusive_ptr<Probe> probe(new Probe(1, &log, 4));
    // The inner offset is scaled before the outer one is added: x is 10 + 2 * 3 = 16 and y is 20 +
    // 3 * 4 = 32. Depth is summed without scaling: 1 + 0 + 4 = 5.
    SGxNodePtr root(new SGxPosition(Vector3 { 10, 20, 1 },
        new SGx2dScreenScale(
            new SGxPosition(Vector3 { 3, 4, 0 }, new SGxColor(probe, Color(255, 128, 255, 255))), { 2, 3 })));
    std::vector<SGxDrawItem> items = Collect(*root);
    ASSERT_EQ(items.size(), 1u);
    const SpriteDrawParams& params = items[0].params;
    EXPECT_FLOAT_EQ(params.transform.mTx, 16.0f);
    EXPECT_FLOAT_EQ(params.transform.mTy, 32.0f);
    EXPECT_FLOAT_EQ(params.transform.mTz, 5.0f) << "depths add up";
    EXPECT_EQ(params.transform.mKind, Transform2D::kScale);
    EXPECT_EQ(params.colour, Color(255, 128, 255, 255));
}

TEST_F(DrawNodeTreeTest, TransparentSubtreesAreSkipped)
{
    struct Case {
        SGxNodePtr (*wrap)(const SGxNodePtr&);
        int alpha; // -1: not drawn
    };
    // Alpha is cut off, not rounded: 0.5 * 255 = 127.5 gives 127, and 0.003 * 255 = 0.765 gives 0,
    // which drops the whole subtree. A negative visibility counts as fully transparent.
    const Case cases[] = {
        { [](const SGxNodePtr& n) -> SGxNodePtr { return new SGxVisibility(n, 0.5f); }, 127 },
        { [](const SGxNodePtr& n) -> SGxNodePtr { return new SGxVisibility(n, 0.003f); }, -1 },
        { [](const SGxNodePtr& n) -> SGxNodePtr { return new SGxVisibility(n, -1.0f); }, -1 },
        { [](const SGxNodePtr& n) -> SGxNodePtr { return new SGxColor(n, Color(255, 255, 255, 0)); }, -1 },
        { [](const SGxNodePtr& n) -> SGxNodePtr { return new SGxColor(n, Color(255, 255, 255, 128)); }, 128 },
    };
    for (const Case& c : cases) {
        boost::intrusive_ptr<Probe> probe(new Probe(1, &log));
        SGxNodePtr root = c.wrap(probe);
        std::vector<SGxDrawItem> items = Collect(*root);
        if (c.alpha < 0) {
            EXPECT_TRUE(items.empty());
        } else {
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0].params.colour.alpha, c.alpha);
        }
    }
}

TEST_F(DrawNodeTreeTest, PendingTimeBecomesTheStep)
{
    boost::intrusive_ptr<Probe> probe(new Probe(1, &log));
    Holder holder;
    struct Case {
        float pending;
        float step;
    };
    // Pending time is in hundredths of a second. 25 would be 0.25 but is capped at 0.1, while 4
    // gives 0.04. Each draw uses the time up and leaves zero.
    for (Case c : { Case { 25, 0.1f }, Case { 4, 0.04f } }) {
        holder.pending = c.pending;
        DrawNodeTree(holder, &graphics, probe.get());
        EXPECT_FLOAT_EQ(probe->steps.back(), c.step);
        EXPECT_EQ(holder.pending, 0.0f);
    }
    probe->visible = false;
    DrawNodeTree(holder, &graphics, probe.get());
    EXPECT_EQ(probe->steps.size(), 2u) << "an invisible node is not advanced";
}

TEST_F(DrawNodeTreeTest, SeveralTreesOfAHolderAllAdvanceByTheFrame)
{
    boost::intrusive_ptr<Probe> first(new Probe(1, &log));
    boost::intrusive_ptr<Probe> second(new Probe(2, &log));
    Holder holder;
    holder.pending = 4;
    // The pending time may be cleared only after the last tree; cleared after the first, it would
    // leave the second with a step of zero. The null entry adds nothing to the log here, as the
    // holder has no scene.
    DrawNodeTrees(holder, &graphics, { first.get(), nullptr, second.get() });
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));
    ASSERT_EQ(second->steps.size(), 1u);
    EXPECT_FLOAT_EQ(first->steps[0], 0.04f);
    EXPECT_FLOAT_EQ(second->steps[0], 0.04f) << "not only the first tree moves";
    EXPECT_EQ(holder.pending, 0.0f);
}

TEST_F(DrawNodeTreeTest, EmptyClipDrawsNothingAndKeepsTheTime)
{
    boost::intrusive_ptr<Probe> probe(new Probe(1, &log));
    Quodle::Graphics clipped(graphics);
    // A clip of zero width. The pass ends before the pending time is used, so the 7 is still there
    // for the next draw.
    clipped.ClipRect({ 0, 0, 0, 10 });
    Holder holder;
    holder.pending = 7;
    DrawNodeTree(holder, &clipped, probe.get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(holder.pending, 7.0f);
}

TEST_F(DrawNodeTreeTest, DrawingAdvancesAnimatedLinks)
{
    // The test clock must be in place before the update that reads it.
    testing_support::TestClock clock(100);
    UpdateAnimaClock();
    class Slide : public AnimaOf<Vector3> {
    public:
        bool LoadKeys(VFS::IOArchive&) override { return true; }
        // The factor of 100 turns a small step into a clearly measurable shift in x.
        void Value(Vector3& out) override { out = Vector3 { control->localTime * 100, 0, 0 }; }
    };
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, ClampMode::kConst, ClampMode::kConst));
    boost::intrusive_ptr<Slide> slide(new Slide);
    slide->SetControl(control.get());
    boost::intrusive_ptr<Probe> probe(new Probe(1, &log));
    boost::intrusive_ptr<SGxPosition> position(new SGxPosition(Vector3 {}, probe));
    position->animator.Bind(slide.get());
    control->Play();
    // The clock has to move after Play, or the control would take the draw as belonging to the
    // same frame and not advance.
    clock.Advance(20);
    UpdateAnimaClock();
    Holder holder;
    holder.pending = 5;
    DrawNodeTree(holder, &graphics, position.get());
    ASSERT_EQ(probe->drawn.size(), 1u);
    // A pending 5 is a step of 0.05, and the local time of 0.05 times 100 gives 5. The probe sees
    // it in the same pass, so a link is animated before its state is handed down.
    EXPECT_FLOAT_EQ(probe->drawn[0].transform.mTx, 5.0f);
}

} // namespace
