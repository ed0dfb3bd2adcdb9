/*
 * Tests the shape, text and sound nodes. Shapes and texts render into a recorder, and the tests
 * then read back the batches, vertices and colours of each draw call. The sound fixture starts a
 * device and steps a test clock, so that a node's play control can start and stop instances frame
 * by frame. The last two tests need no device: they check how a sound node is found by path and
 * how animas are bound to it.
 */
#include "support/MessageBoxRecorder.h"
#include "support/TestClock.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/anim/PlayableActionAnima.h"
#include "vorn/_zeth/sg/SGxEllipse.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxNodeAnimaHost.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxRect.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/SoundRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Zeth;

namespace {

// Keeps a copy of each draw call, so a later batch that reuses the caller's vertex buffer cannot
// change an earlier record. The colour is the render's current one at the moment of the draw.
class RecordingRender : public vorn::Render {
public:
    struct Call {
        std::uint32_t code;
        std::vector<vorn::TriVertex> vertices;
        Color colour;
    };
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params&, std::uint32_t code, int count, const vorn::TriVertex* vertices) override
    {
        calls.push_back({ code, { vertices, vertices + count }, mColor });
    }

    std::vector<Call> calls;
};

// The item's colour is multiplied into the shape's own, so the default opaque white leaves the
// shape's colour unchanged.
SGxDrawItem Item(SGxRenderNode& node, const Color& colour = Color(0xFFFFFFFFu))
{
    SGxDrawItem item { &node, SpriteDrawParams() };
    item.params.colour = colour;
    return item;
}

TEST(SGxPrim2d, RectangleAlignment)
{
    struct Case {
        int flags;
        float left, top;
    };
    // The low two bits align horizontally, the next two vertically. For the point 10, 10 and size
    // 20 x 10, value 0 centres (left 10 - 20 / 2 = 0, top 10 - 10 / 2 = 5), 1 starts at the point,
    // and 2 ends there (left 10 - 20 = -10, top 10 - 10 = 0).
    const Case cases[] = { { 0, 0, 5 }, { 1 | (1 << 2), 10, 10 }, { 2 | (2 << 2), -10, 0 } };
    for (const Case& c : cases) {
        SGxRect rect({ 10, 10, 20, 10 }, 0xFFFFFFFFu, c.flags, 0);
        vorn::TriVertex v[4];
        ASSERT_EQ(rect.GetVertices(v, 0, 4), 4);
        EXPECT_FLOAT_EQ(v[0].x, c.left) << c.flags;
        EXPECT_FLOAT_EQ(v[0].y, c.top) << c.flags;
        // Vertex 2 is the corner opposite vertex 0, so the pair gives the full size.
        EXPECT_FLOAT_EQ(v[2].x, c.left + 20) << c.flags;
        EXPECT_FLOAT_EQ(v[2].y, c.top + 10) << c.flags;
        // The case with flags 0 shows that the rectangle adds this bit itself.
        EXPECT_EQ(rect.flags & SGxPrim2d::kClosed, SGxPrim2d::kClosed);
    }
}

TEST(SGxPrim2d, EllipseDrawsInSharedBatches)
{
    RecordingRender render;
    boost::intrusive_ptr<SGxEllipse> ellipse(new SGxEllipse({ 50, 20 }, 100, 0, 0xFF00FF00u));
    ellipse->render(render, Item(*ellipse));
    ASSERT_EQ(render.calls.size(), 2u) << "fill only: the outline has no alpha";
    EXPECT_EQ(render.calls[0].code, 0x25u);
    EXPECT_EQ(render.calls[0].vertices.size(), 257u);
    // A continued fan repeats the first vertex and the last one of the batch before, or a wedge
    // would be missing at the seam. The two batches thus hold 257 + 146 - 2 = 401 different
    // vertices.
    EXPECT_EQ(render.calls[1].vertices.size(), 146u);
    EXPECT_NEAR(render.calls[1].vertices[1].x, render.calls[0].vertices[256].x, 1e-3f);
    EXPECT_FLOAT_EQ(render.calls[1].vertices[0].x, 50.0f) << "every fan starts at the first vertex";
    EXPECT_NEAR(render.calls[0].vertices[101].y, 20.0f, 1e-3f) << "a quarter turn after 100 segments";
    EXPECT_EQ(render.calls[0].colour, Color(0, 255, 0, 255));
    for (const vorn::TriVertex& v : render.calls[0].vertices)
        ASSERT_EQ(v.color, 0xFFFFFFFFu) << "the fan multiplies its vertex colours by the fill colour";
}

TEST(SGxPrim2d, OutlineClosesOnTheLastBatch)
{
    RecordingRender render;
    // The fill has no alpha, which leaves the outline as the single call.
    boost::intrusive_ptr<SGxRect> rect(new SGxRect({ 0, 0, 10, 10 }, 0, 1 | 4, 0x80FF0000u));
    rect->render(render, Item(*rect, Color(255, 255, 255, 128)));
    ASSERT_EQ(render.calls.size(), 1u);
    EXPECT_EQ(render.calls[0].code, 0x12u);
    // Four corners, and the first one again to close the line.
    ASSERT_EQ(render.calls[0].vertices.size(), 5u);
    EXPECT_FLOAT_EQ(render.calls[0].vertices[4].x, render.calls[0].vertices[0].x);
    EXPECT_EQ(render.calls[0].vertices[2].color, 0u);
    // The outline's alpha 0x80 is scaled by the item's: 128 * 128 / 255 gives 64.
    EXPECT_EQ(render.calls[0].colour, Color(255, 0, 0, 64));
}

TEST(SGxPrim2d, TransparentShapesAndTextsDrawNothing)
{
    RecordingRender render;
    // Fill and outline are both opaque here, so only the item's zero alpha can stop the drawing.
    boost::intrusive_ptr<SGxRect> rect(new SGxRect({ 0, 0, 10, 10 }, 0xFF000000u, 0, 0xFFFFFFFFu));
    rect->render(render, Item(*rect, Color(255, 255, 255, 0)));
    boost::intrusive_ptr<SGxText> empty(new SGxText("", 0));
    // This item is opaque white; it is the empty string that leaves nothing to draw.
    empty->render(render, Item(*empty));
    boost::intrusive_ptr<SGxText> hidden(new SGxText("Hello", 0));
    hidden->render(render, Item(*hidden, Color(255, 255, 255, 0)));
    EXPECT_TRUE(render.calls.empty());
}

// Runs each test at a known time, starting from 1000. The destructor body runs while the clock and
// the box recorder still exist, because members are destroyed after it. It stops the device before
// it updates the instances and clears the registry last, so no sound is carried over into the next
// test.
class SGxSoundTest : public ::testing::Test {
protected:
    SGxSoundTest() { UpdateAnimaClock(); }
    ~SGxSoundTest() override
    {
        vorn::sound::StopDevice();
        vorn::sound::UpdateInstances();
        vorn::sound::ClearSounds();
    }

    void NextFrame()
    {
        // The clock must move first, so that the update picks up the new time.
        clock.Advance(20);
        UpdateAnimaClock();
    }

    testing_support::MessageBoxRecorder boxes;
    testing_support::TestClock clock { 1000 };
};

TEST_F(SGxSoundTest, PlayControlStartsOneInstanceAtATime)
{
    ASSERT_TRUE(vorn::sound::StartDevice(nullptr, nullptr));
    boost::intrusive_ptr<SGxSound> node(
        new SGxSound(vorn::sound::GetSound("fx\\scene", vorn::sound::Sound::kEffects), true));
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 10, ClampMode::kConst, ClampMode::kConst));
    boost::intrusive_ptr<PlayableActionAnima> play(new PlayableActionAnima);
    // The node does not look at the control itself: playControl reads the bound anima, which
    // follows the control.
    play->SetControl(control.get());
    node->playControl.Bind(play.get());
    control->Play();
    NextFrame();
    node->Update(0.1f);
    vorn::sound::SoundInstancePtr first = node->instance.Lock();
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->mVolume, 1.0f);
    EXPECT_TRUE(first->mLoop);
    NextFrame();
    node->Update(0.1f);
    // While the instance is alive, another update keeps it and does not start a second one.
    EXPECT_EQ(node->instance.Lock().Get(), first.Get());

    vorn::sound::SoundInstanceHandle ended = node->instance;
    // Let go of our own pointer before the stop, so that it cannot hold the instance alive while
    // we wait for the handle to expire.
    first.Reset();
    vorn::sound::StopInstance(ended);
    // The instance ends some time after StopInstance returns, so poll for it. The deadline makes a
    // stuck instance fail the assertion below and not hang the run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (node->instance.Lock() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(node->instance.Lock());
    NextFrame();
    node->Update(0.1f);
    EXPECT_TRUE(node->instance.Lock()) << "a new instance after the last ended";

    control->Stop();
    NextFrame();
    node->Update(0.1f);
    // Stopping the control clears the handle itself, which is more than letting it expire.
    EXPECT_TRUE(node->instance.Empty());
    play->SetControl(nullptr);
}

TEST(SGxSound, FoundBySoundAndSubKey)
{
    boost::intrusive_ptr<SGxSound> sound(new SGxSound(nullptr, false));
    boost::intrusive_ptr<SGxName> hint(new SGxName(sound));
    hint->name = "Hint";
    struct Case {
        const char* path;
        const char* kind;
    };
    // A sub-key such as Volume comes back spelled as in the path, so the lower-case path gives
    // volume. PlayControl is found straight below the name, without the word Sound in between.
    const Case cases[] = { { "Hint/Sound/Volume", "Volume" }, { "hint/sound/volume", "volume" },
        { "Hint/Sound", "Sound" }, { "Hint/PlayControl", "PlayControl" } };
    for (const Case& c : cases) {
        const char* kind = c.path;
        EXPECT_EQ(FindNodeByPath(*hint, kind), sound.get()) << c.path;
        EXPECT_STREQ(kind, c.kind);
    }
    // A sub-key the sound does not have fails the whole path, even though Hint/Sound alone would
    // match.
    const char* none = "Hint/Sound/Echo";
    EXPECT_EQ(FindNodeByPath(*hint, none), nullptr);
}

TEST(SGxSound, HostBindsItsAnimators)
{
    // A float anima with a constant value, enough to be accepted where a float is expected.
    class Level : public AnimaOf<float> {
    public:
        bool LoadKeys(VFS::IOArchive&) override { return true; }
        void Value(float& out) override { out = 0.5f; }
    };
    boost::intrusive_ptr<SGxSound> sound(new SGxSound(nullptr, false));
    struct Case {
        const char* kind;
        AbstractAnimator* animator;
    };
    const Case cases[] = { { "Volume", &sound->volume }, { "pan", &sound->pan } };
    // The animator lists do not own their animas.
    std::vector<boost::intrusive_ptr<AbstractAnima>> held;
    for (const Case& c : cases) {
        held.push_back(new Level);
        // The host carries the kind word and the anima through the visit, and the node attaches
        // the anima to the animator of that name. Lower-case pan shows that case does not matter.
        SGxNodeAnimaHost host(c.kind, held.back());
        sound->accept(host);
        EXPECT_TRUE(host.IsBound()) << c.kind;
        EXPECT_TRUE(c.animator->HasAnimas()) << c.kind;
    }
    testing_support::MessageBoxRecorder boxes;
    // A float anima does not fit the play control, so it stays unbound and one message box reports
    // it. The recorder catches that box.
    SGxNodeAnimaHost wrongType("PlayControl", new Level);
    sound->accept(wrongType);
    EXPECT_FALSE(wrongType.IsBound());
    EXPECT_EQ(boxes.boxes().size(), 1u);
    held.push_back(new PlayableActionAnima);
    SGxNodeAnimaHost play("PlayControl", held.back());
    sound->accept(play);
    EXPECT_TRUE(sound->playControl.HasAnimas());
}

} // namespace
