/*
 * Checks how a sprite layer is built from its description and how it behaves afterwards: the chain
 * of nodes above the sprite, the lookup of its picture, its sprite parameters, links for tracks,
 * attached children, frames and rectangle. The fixture writes one strip picture and mounts the
 * data before a test body runs, because a BoardAnima has looked for its picture by the time its
 * constructor returns. Each test changes fields of a fresh description first and then builds the
 * animation from it. The last two tests reach the same animation through a BoardAnimaContainer.
 */
#include "game/GameData.h"
#include "game/TestGameApp.h"
#include "support/GoldenImage.h"
#include "support/MessageBoxRecorder.h"

#include "Misc/BoardAnima.h"
#include "Misc/BoardAnimaContainer.h"

#include "vorn/_zeth/anim/AbstractAnima.h"
#include "vorn/_zeth/sg/SGxSimpleSpriteRotater.h"
#include "vorn/_zeth/sg/SGxSpriteSimpleFramer.h"
#include "vorn/_zeth/sg/SGxSpriteTiler.h"
#include "vorn/misc/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

class BoardAnimaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An 80 x 40 strip of 2 rows and 4 columns: cels of 20 x 20.
        testing_support::Picture strip { 80, 40, std::vector<std::uint32_t>(80 * 40, 0xFF804020u) };
        // The file has to be written before the mount below. A fatal failure in SetUp also keeps
        // the test body from running without its picture.
        ASSERT_TRUE(testing_support::WritePng((mData.Dir() / "strip.png").string(), strip));
        mData.Mount();
    }

    // Gives a new description on each call, so a test can change its fields without touching
    // another layer. The 80 x 40 strip cut into 4 columns and 2 rows gives frames 0 to 7, and the
    // depth is 5 for every layer made here.
    static boost::intrusive_ptr<AnimaInfo> Layer(float x, float y)
    {
        boost::intrusive_ptr<AnimaInfo> info(new AnimaInfo);
        info->path = "strip.png";
        info->rows = 2;
        info->cols = 4;
        info->position = { x, y, 5.0f };
        return info;
    }

    // The kinds of node from the top down to the sprite, following the first child of groups.
    static std::vector<const char*> Chain(const Zeth::SGxNodePtr& top)
    {
        std::vector<const char*> kinds;
        Zeth::SGxNode* node = top.get();
        // Ends when a wrapper has no child, or at the first node that wraps nothing, which is put
        // down as "sprite" or "other".
        while (node) {
            if (auto* position = dynamic_cast<Zeth::SGxPosition*>(node)) {
                kinds.push_back("position");
                node = position->child.get();
            } else if (auto* rotation = dynamic_cast<Zeth::SGx2dScreenOri*>(node)) {
                kinds.push_back("rotation");
                node = rotation->child.get();
            } else if (auto* scale = dynamic_cast<Zeth::SGx2dScreenScale*>(node)) {
                kinds.push_back("scale");
                node = scale->child.get();
            } else if (auto* colour = dynamic_cast<Zeth::SGxColor*>(node)) {
                kinds.push_back("colour");
                node = colour->child.get();
            } else if (auto* visibility = dynamic_cast<Zeth::SGxVisibility*>(node)) {
                kinds.push_back("visibility");
                node = visibility->child.get();
            } else if (auto* group = dynamic_cast<Zeth::SGxVecGroup*>(node)) {
                kinds.push_back("group");
                // An empty group ends the walk, since front() may not be called on an empty list.
                // Only the first child is followed, so later children of a group never show in the
                // result.
                node = group->Children().empty() ? nullptr : group->Children().front().get();
            } else {
                kinds.push_back(dynamic_cast<Zeth::SGxSprite*>(node) ? "sprite" : "other");
                node = nullptr;
            }
        }
        return kinds;
    }

    // Asks the sprite to fill in the parameter objects it has; one it lacks stays null. The tests
    // use these pointers only while the animation that gave them is still in scope.
    static Zeth::SpriteParamSet Params(const BoardAnima& anima)
    {
        Zeth::SpriteParamSet params;
        anima.GetSprite()->CollectParams(params);
        return params;
    }

    game_testing::GameData mData;
    testing_support::MessageBoxRecorder mBoxes;
};

// A track container whose entries name the given kinds.
std::unique_ptr<Zeth::AnimaContainer> Tracks(std::initializer_list<const char*> paths)
{
    auto container = std::make_unique<Zeth::AnimaContainer>();
    // Each entry carries a path and a null pointer, so only the path can decide which link is made
    // for it.
    for (const char* path : paths)
        container->entries.push_back({ path, nullptr });
    return container;
}

} // namespace

TEST_F(BoardAnimaTest, APivotAwayFromTheCentreGetsAnInnerPositionToTurnAbout)
{
    boost::intrusive_ptr<AnimaInfo> near = Layer(100, 50);
    // Half a unit from the centre is too little to earn a second position node. The offset goes
    // into the outer position instead: 100 + 0.5 = 100.5, and the depth of 5 stays as it was.
    near->pivot = { 0.5f, 0.5f };
    BoardAnima centred(near);
    EXPECT_EQ(Chain(centred.GetTopNode()), (std::vector<const char*> { "position", "rotation", "sprite" }));
    auto* outer = static_cast<Zeth::SGxPosition*>(centred.GetTopNode().get());
    EXPECT_FLOAT_EQ(outer->value.x, 100.5f);
    EXPECT_FLOAT_EQ(outer->value.z, 5.0f);

    boost::intrusive_ptr<AnimaInfo> far = Layer(100, 50);
    // With the pivot 10 to the right, the outer position stands on the pivot at (110, 50) and the
    // inner one takes the sprite back by (-10, 0), so the rotation between them turns about the
    // pivot.
    far->pivot = { 10.0f, 0.0f };
    far->angle = 1.5707964f;
    BoardAnima swinging(far);
    EXPECT_EQ(Chain(swinging.GetTopNode()),
        (std::vector<const char*> { "position", "rotation", "position", "sprite" }));
    // Turned a quarter about the pivot at (110, 50): the sprite's centre goes from 10 left of it
    // to 10 above it.
    TVector2<float> at = swinging.GetSpritePosition();
    // A quarter turn takes the inner offset (-10, 0) to (0, -10), and adding (110, 50) gives (110,
    // 40). The tolerance is there because the cosine of a float quarter turn is not exactly zero.
    EXPECT_NEAR(at.x, 110.0f, 1e-3f);
    EXPECT_NEAR(at.y, 40.0f, 1e-3f);
    EXPECT_NEAR(swinging.GetAngle(), 1.5707964f, 1e-6f);
}

// A layer's picture is written relative to the level that lists it or from the data root, and is
// looked for in that order; in developer mode one found in neither goes to the error list.
TEST_F(BoardAnimaTest, ALayersPictureIsFoundBesideItsLevelFirstThenFromTheDataRoot)
{
    std::filesystem::create_directories(mData.Dir() / "locations/Manor/Hall");
    // It has the same file name as the strip in the data root but is 40 wide instead of 80, so the
    // width of the loaded image tells which of the two was taken.
    testing_support::Picture beside { 40, 10, std::vector<std::uint32_t>(40 * 10, 0xFF204080u) };
    ASSERT_TRUE(testing_support::WritePng((mData.Dir() / "locations/Manor/Hall/strip.png").string(), beside));
    mData.Mount();
    game_testing::TestGameApp app;

    // Hall has a strip of its own and must get it. Cellar has none, so the lookup falls back to
    // the data root and the path reported has no folder in front.
    const struct {
        const char* folder;
        int width;
        const char* found;
    } layers[] = {
        { "locations\\Manor\\Hall\\", 40, "locations\\Manor\\Hall\\strip.png" },
        { "locations\\Manor\\Cellar\\", 80, "strip.png" },
    };
    for (const auto& layer : layers) {
        boost::intrusive_ptr<AnimaInfo> info = Layer(0, 0);
        info->folder = layer.folder;
        BoardAnima anima(info);
        // Fatal, because the next line reads through the image pointer.
        ASSERT_TRUE(anima.GetSprite()->image) << layer.folder;
        EXPECT_EQ(anima.GetSprite()->image->mWidth, layer.width);
        EXPECT_EQ(anima.GetPicturePath(), layer.found);
    }

    boost::intrusive_ptr<AnimaInfo> lost = Layer(0, 0);
    lost->folder = "locations\\Manor\\Cellar\\";
    lost->name = "Cellar.Lamp";
    lost->path = "anims/lamp";
    BoardAnima quiet(lost);
    EXPECT_FALSE(quiet.GetSprite()->image);
    EXPECT_TRUE(app.errors.empty()) << "reported in developer mode only";
    // The flag is global, so it is on only while the second animation is built and is off again
    // before any check that could leave the test early.
    vorn::gDeveloperMode = true;
    BoardAnima reported(lost);
    vorn::gDeveloperMode = false;
    // Both animations lack the same picture, but only the one built in developer mode adds an
    // entry, which names the path and the layer.
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_NE(app.errors[0].find("anims/lamp"), std::string::npos);
    EXPECT_NE(app.errors[0].find("Cellar.Lamp"), std::string::npos);
}

TEST_F(BoardAnimaTest, SpriteParametersFollowTheirThresholds)
{
    boost::intrusive_ptr<AnimaInfo> slow = Layer(0, 0);
    // These values lie on the side of the thresholds where nothing is made: a speed of 0.2 gives
    // no mover and a scale of 0 gives no scale object. A rotation type and period are set, yet no
    // rotater comes of them; the busy layer below, which does get one, sets a sector too.
    slow->speed = { 0.2f, 0.2f };
    slow->scale = 0.0f;
    slow->rotationType = AnimaInfo::kCycle;
    slow->rotationPeriod = 2.0f;
    BoardAnima plain(slow);
    Zeth::SpriteParamSet params = Params(plain);
    EXPECT_EQ(params.mover, nullptr);
    EXPECT_EQ(params.scale, nullptr);
    EXPECT_EQ(params.tiler, nullptr);
    EXPECT_EQ(params.rotater, nullptr);
    // Checked before the cast below reads through it.
    ASSERT_NE(params.framer, nullptr);
    // The frame cycle starts anywhere among the 8 cels.
    float start = static_cast<Zeth::SGxSpriteSimpleFramer*>(params.framer)->position;
    EXPECT_GE(start, 0.0f);
    EXPECT_LT(start, 8.0f);

    boost::intrusive_ptr<AnimaInfo> busy = Layer(0, 0);
    // Just past the threshold: 0.3 gives a mover where 0.2 gave none.
    busy->speed = { 0.3f, 0.3f };
    busy->scale = 2.0f;
    busy->rect = { 0, 0, 200, 100 };
    busy->tileDistance = { 4.0f, 6.0f };
    busy->rotationType = AnimaInfo::kSine;
    busy->rotationPeriod = 2.0f;
    busy->rotationSector = 0.5f;
    busy->pivot = { 3.0f, 4.0f };
    BoardAnima moving(busy);
    // From here on the set holds the pointers of the second animation.
    params = Params(moving);
    ASSERT_NE(params.mover, nullptr);
    ASSERT_NE(params.tiler, nullptr);
    EXPECT_FLOAT_EQ(params.tiler->gapY, 6.0f);
    ASSERT_NE(params.rotater, nullptr);
    auto* rotater = static_cast<Zeth::SGxSimpleSpriteRotater*>(params.rotater);
    EXPECT_EQ(rotater->mode, AnimaInfo::kSine);
    EXPECT_FLOAT_EQ(rotater->pivotY, 4.0f);
    EXPECT_FLOAT_EQ(moving.GetScale().x, 2.0f);
    // The mover drifts by the layer's speed per second.
    params.mover->Update(*moving.GetSprite(), 10.0f);
    // The sprite starts at 0 and drifts 0.3 per second for 10 seconds, which makes 3.
    EXPECT_FLOAT_EQ(moving.GetSprite()->position.x, 3.0f);
}

TEST_F(BoardAnimaTest, TrackLinksAreMadeOnceBelowTheOuterPosition)
{
    BoardAnima anima(Layer(0, 0));
    // The paths are spelled with "./", ".\" or a prefix before the dot, and each still finds its
    // kind. Rotation and Position add nothing to the chain, which has both already, and Sound adds
    // no node either.
    anima.AddTrackLinks(*Tracks({ "./Scale", "Diffuse.Color", ".\\Visibility", "Rotation", "Position", "Sound" }));
    anima.AddTrackLinks(*Tracks({ "Scale", "Visibility" }));
    // The new links stand in the reverse of the order in which the tracks name them, with
    // visibility on top. The second container names two kinds that are already linked, so the
    // chain does not grow.
    EXPECT_EQ(Chain(anima.GetTopNode()),
        (std::vector<const char*> { "position", "visibility", "colour", "scale", "rotation", "sprite" }));
    // Steps down from the outer position through visibility to the colour node. The last cast is a
    // checked one, so another kind of node there shows as null.
    auto* colour = dynamic_cast<Zeth::SGxColor*>(
        static_cast<Zeth::SGxVisibility*>(static_cast<Zeth::SGxPosition*>(anima.GetTopNode().get())->child.get())
            ->child.get());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->value.alpha, 255);
    EXPECT_EQ(colour->value.red, 255);
}

TEST_F(BoardAnimaTest, ChildrenHangInOneGroupAndKeepTheirPlaceOnTheScreen)
{
    BoardAnima parent(Layer(100, 100));
    BoardAnima child(Layer(130, 110));
    parent.AttachChild(child);
    Zeth::SGxNodePtr extra(new Zeth::SGxVecGroup);
    parent.AddToLevelGroup(extra);
    EXPECT_EQ(Chain(parent.GetTopNode()), (std::vector<const char*> { "position", "rotation", "group", "sprite" }));
    // The group holds the parent's own sprite first, then the child's top node, then the node
    // added by hand.
    ASSERT_EQ(parent.GetChildGroup()->Children().size(), 3u);
    EXPECT_EQ(parent.GetChildGroup()->Children()[1], child.GetTopNode());
    EXPECT_EQ(parent.GetChildGroup()->Children()[2], extra);
    // The child's place was on the screen: it stays there, now through its parent.
    TVector2<float> at = child.GetSpritePosition();
    // Seen from the parent at (100, 100) the child now lies at (30, 10), and the two together give
    // the old place (130, 110).
    EXPECT_FLOAT_EQ(at.x, 130.0f);
    EXPECT_FLOAT_EQ(at.y, 110.0f);
    // Moving the child puts its sprite on the point, through its parent's place.
    child.MoveTo({ 10.0f, 20.0f });
    at = child.GetSpritePosition();
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    EXPECT_NEAR(at.y, 20.0f, 1e-3f);
    // Turning the parent carries the child round it.
    child.MoveTo({ 130.0f, 110.0f });
    // Half a turn takes the child's offset (30, 10) to (-30, -10), so it ends at (70, 90).
    parent.SetAngle(3.1415927f);
    at = child.GetSpritePosition();
    EXPECT_NEAR(at.x, 70.0f, 1e-3f);
    EXPECT_NEAR(at.y, 90.0f, 1e-3f);

    // A child placed relative to its parent keeps its numbers.
    parent.SetAngle(0.0f);
    boost::intrusive_ptr<AnimaInfo> relative = Layer(5, 5);
    // With this set, (5, 5) is read as an offset from the parent. The angle was put back to 0
    // above, so the place is the plain sum, (105, 105).
    relative->localPosition = 1;
    BoardAnima local(relative);
    parent.AttachChild(local);
    at = local.GetSpritePosition();
    EXPECT_NEAR(at.x, 105.0f, 1e-3f);
    EXPECT_NEAR(at.y, 105.0f, 1e-3f);
}

TEST_F(BoardAnimaTest, FramesAndRectangleComeFromTheCelGrid)
{
    BoardAnima anima(Layer(100, 50));
    // The position is the centre of a 20 x 20 cel, so the corner lies half a cel up and left: 100
    // - 10 = 90 and 50 - 10 = 40.
    EXPECT_EQ(anima.GetRect(), (Quodle::TRect<int> { 90, 40, 20, 20 }));
    anima.SetFrame(7);
    EXPECT_EQ(anima.GetFrame(), 7);
    // 8 is one past the last cel. A frame outside 0 to 7 is ignored, neither wrapped nor clamped,
    // so 7 stays.
    for (int bad : { 8, -1, -200 }) {
        anima.SetFrame(bad);
        EXPECT_EQ(anima.GetFrame(), 7) << bad;
    }
    // A place no int reaches (a file's or a script's) gives a rectangle at the screen's reach.
    for (const float far : { 3e38f, -3e38f, std::nanf("") }) {
        anima.MoveTo({ far, far });
        const Quodle::TRect<int> rect = anima.GetRect();
        // Adding half a cel turns the corner back into the centre, and it is the centre that must
        // stay within reach, for NaN as well.
        EXPECT_LE(std::abs(rect.mX + 10), vorn::kScreenReach) << far;
        EXPECT_LE(std::abs(rect.mY + 10), vorn::kScreenReach) << far;
    }

    boost::intrusive_ptr<AnimaInfo> missing = Layer(30, 40);
    missing->path = "nowhere.png";
    BoardAnima empty(missing);
    // Without a picture there is no cel size, so the rectangle is empty and its corner is the
    // position itself. Setting a frame must then do no harm.
    EXPECT_EQ(empty.GetRect(), (Quodle::TRect<int> { 30, 40, 0, 0 }));
    EXPECT_EQ(empty.GetFrame(), 0);
    empty.SetFrame(0);
    EXPECT_EQ(empty.GetFrame(), 0);
}

TEST_F(BoardAnimaTest, TheContainerMovesTheSpriteAndKeepsTheDepth)
{
    BoardAnimaContainer container(new BoardAnima(Layer(100, 50)), 1);
    EXPECT_TRUE(container.HasOwnColoring());
    Vector3 at = container.GetPosition();
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    EXPECT_FLOAT_EQ(at.z, 5.0f);
    container.SetPosition({ 300.0f, 200.0f, 7.0f });
    at = container.GetPosition();
    EXPECT_FLOAT_EQ(at.x, 300.0f);
    EXPECT_FLOAT_EQ(at.y, 200.0f);
    // The z of the new place replaces the layer's depth of 5.
    EXPECT_FLOAT_EQ(at.z, 7.0f);
    container.SetScale({ 0.5f, 3.0f });
    EXPECT_FLOAT_EQ(container.GetScale().y, 3.0f);
    EXPECT_EQ(container.GetInnerNode(), container.GetAnima()->GetSprite());
}

TEST_F(BoardAnimaTest, TheContainerIsHitStrictlyInsideTheAnimationsRectangle)
{
    // The cel of 20 by 20 about (100, 50): the rectangle 90, 40, 20, 20.
    BoardAnimaContainer container(new BoardAnima(Layer(100, 50)), 0);
    struct Case {
        float x, y;
        bool hit;
    };
    // The results fit a point cut to whole numbers and compared strictly with the edges at 90,
    // 110, 40 and 60: 109.9 becomes 109 and is inside, while 90.9 becomes 90, lies on the edge and
    // misses.
    for (const Case& entry : { Case { 100, 50, true }, Case { 91, 41, true }, Case { 109.9f, 59.9f, true },
             Case { 90.9f, 50, false }, Case { 110, 50, false }, Case { 100, 40, false }, Case { 100, 60, false } })
        EXPECT_EQ(container.HitTest({ entry.x, entry.y }), entry.hit) << entry.x << "," << entry.y;
    // The hit follows the picture when it moves.
    container.SetPosition({ 300.0f, 200.0f, 5.0f });
    EXPECT_TRUE(container.HitTest({ 300, 200 }));
    EXPECT_FALSE(container.HitTest({ 100, 50 }));
}
