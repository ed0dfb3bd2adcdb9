/*
 * Checks how the XML elements of a level become layers, links and puzzle settings, and how links
 * become containers that place a picture or a particle system in the scene. Loading a link takes
 * its attributes and puts the level's name before object names; MakeContainer then opens the named
 * file under the location's folder. Tests of attributes alone work on XML strings, while those
 * that make containers from links write files to a temporary directory and must mount it first.
 */
#include "TestGameApp.h"
#include "XmlArchive.h"

#include "AnimaInfo.h"
#include "GameObjects/JigsawPuzzleInfo.h"
#include "GameObjects/PSysContainer.h"
#include "GameObjects/SGxObjContainer.h"
#include "GameObjects/ToSGxObj.h"

#include "gamelib/LoadXmlObjectOnce.h"
#include "support/TempDir.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <cmath>

using game_testing::XmlArchive;

namespace {

// Wraps the attributes in a single Anima element. The prefix is empty, so names come back as
// written.
AnimaInfo ReadLayer(const std::string& attributes)
{
    XmlArchive archive("<Anima " + attributes + "/>");
    AnimaInfo info;
    info.Load(*archive, 3, "");
    return info;
}

TEST(AnimaInfoTest, ReadsALayerWithItsDefaultsAndRules)
{
    AnimaInfo layer = ReadLayer(R"(path="anims/bird" rows="0" cols="-2" animation="pingpong" angle="180")");
    // A layer without a name goes by its path.
    EXPECT_EQ(layer.name, "anims/bird");
    // Counts below one are raised to one: the 0 rows and the -2 columns both become 1.
    EXPECT_EQ(layer.rows, 1);
    EXPECT_EQ(layer.cols, 1);
    // Without a frame rate the animation mode is not read.
    EXPECT_EQ(layer.animationMode, AnimaInfo::kPlayOnce);
    // Angles are written in degrees and kept in radians, so 180 becomes pi.
    EXPECT_NEAR(layer.angle, 3.14159265f, 1e-5f);
    XmlArchive same(R"(<Anima path="anims/bird"/>)");
    AnimaInfo first;
    AnimaInfo second;
    first.Load(*same, 0, "");
    second.Load(*same, 1, "");
    // The element is the same and only the second argument differs, which is enough to keep the
    // keys of two layers with one path apart.
    EXPECT_NE(first.key, second.key);

    AnimaInfo full = ReadLayer(R"(name="Gull" path="anims/bird" fps="12" animation="PingPong" rot_type="bounce"
        rot_sector="90" blend="add" pos="1 2 3" speed="4 5" pivot="6 7" rect="1 2 3 4" invis="true" rows="2" cols="3")");
    EXPECT_EQ(full.name, "Gull");
    EXPECT_EQ(full.animationMode, AnimaInfo::kPingPong);
    EXPECT_EQ(full.rotationType, AnimaInfo::kBounce);
    EXPECT_NEAR(full.rotationSector, 1.5707963f, 1e-5f);
    EXPECT_EQ(full.blend, AnimaInfo::kBlendAdd);
    EXPECT_EQ(full.position, (Vector3 { 1, 2, 3 }));
    EXPECT_EQ(full.speed, (TVector2<float> { 4, 5 }));
    EXPECT_EQ(full.pivot, (TVector2<float> { 6, 7 }));
    // Unlike the puzzle's area below, a layer's rectangle is taken as written and not by its
    // centre.
    EXPECT_EQ(full.rect, (Quodle::TRect<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(full.invisible, 1);
    EXPECT_EQ(full.rows * full.cols, 6);
    EXPECT_EQ(ReadLayer(R"(fps="5" animation="looped" blend="mul")").animationMode, AnimaInfo::kLooped);
}

TEST(AnimaInfoTest, LinksBindToTheGivenObjectOrToTheLayersOwnName)
{
    XmlArchive archive(R"(<Anima name="Smoke" parent="Chimney" path="fx/smoke"/>)");
    // With no object given, the link is named after the layer itself, "Hall" and "Smoke" joined by
    // a dot.
    AnimaLink level = AnimaInfo::LoadLink(*archive, "Hall", "", "", 0);
    EXPECT_EQ(level.name, "Hall.Smoke");
    EXPECT_EQ(level.info->parent, "Hall.Chimney");
    AnimaLink object = AnimaInfo::LoadLink(*archive, "Hall", "", "Hall.Stove", 0);
    // The given object's name already carries the level's prefix and is used as it stands; the
    // layer keeps its own name in the info.
    EXPECT_EQ(object.name, "Hall.Stove");
    EXPECT_EQ(object.info->name, "Hall.Smoke");
}

TEST(JigsawPuzzleInfoTest, ReadsItsAreaByItsCentreAndRefusesWhatItCannotRunWith)
{
    game_testing::TestGameApp app;
    XmlArchive good(R"(<JigsawPuzzleMode delta="8" speed="3" type="rotation" auto_solve_obj_name="Corner"
        auto_solve_obj_pos="1 2 3" rect="512 384 200 100"/>)");
    JigsawPuzzleInfo info;
    EXPECT_TRUE(info.Load(*good, "Hall", "Hall"));
    // The file gives the centre 512, 384 and the size 200 by 100, so the corner is 512 - 100 = 412
    // and 384 - 50 = 334.
    EXPECT_EQ(info.rect, (Quodle::TRect<int> { 412, 334, 200, 100 }));
    EXPECT_EQ(info.autoSolveObjName, "Hall.Corner");
    EXPECT_TRUE(info.rotation);
    EXPECT_TRUE(app.errors.empty());

    XmlArchive bad(R"(<JigsawPuzzleMode delta="0" speed="2" auto_solve_obj_pos="1 2 3"/>)");
    JigsawPuzzleInfo refused;
    EXPECT_FALSE(refused.Load(*bad, "Hall", "Hall"));
    // After the refusal delta holds 1 and not the 0 that was written.
    EXPECT_EQ(refused.delta, 1);
    const std::vector<std::string> expected
        = { "Hall: JigsawPuzzleMode -> delta is wrong", "Hall: JigsawPuzzleMode -> rect is wrong" };
    EXPECT_EQ(app.errors, expected);
    // Each of the two errors asks to quit, and the first does not end the checks: the missing
    // rectangle is reported after the wrong delta. The missing auto_solve_obj_name is not
    // reported.
    EXPECT_EQ(app.quitRequests, 2);
}

TEST(SGxObjContainerTest, TurnsAboutTheObjectsPositionAndIgnoresWhatItCannotMove)
{
    // This node has no position node above it, so the container has nothing to move: both setters
    // are ignored and the rectangle is a fixed one off the screen.
    Zeth::SGxNodePtr loose(new Zeth::SGxVecGroup);
    SGxObjContainer bare(loose);
    EXPECT_EQ(bare.GetRect(), (Quodle::TRect<int> { -300, -300, 10, 10 }));
    bare.SetPosition({ 5, 5, 5 });
    bare.SetAngle(1.0f);
    EXPECT_EQ(bare.GetPosition(), (Vector3 {}));
    EXPECT_EQ(bare.GetAngle(), 0.0f);
    EXPECT_FALSE(bare.HasOwnColoring());

    boost::intrusive_ptr<Zeth::SGxPosition> placed(new Zeth::SGxPosition(Vector3 { 40.7f, 30.2f, 2.0f }, loose));
    SGxObjContainer turned(placed);
    // The position loses its fraction, 40.7 to 40 and 30.2 to 30, and the size is 10 by 10 as for
    // the bare node.
    EXPECT_EQ(turned.GetRect(), (Quodle::TRect<int> { 40, 30, 10, 10 }));
    turned.SetAngle(1.0f);
    EXPECT_NEAR(turned.GetAngle(), 1.0f, 1e-6f);
    // The turn sits between the position and the object.
    ASSERT_TRUE(dynamic_cast<Zeth::SGx2dScreenOri*>(placed->child.get()));
    EXPECT_EQ(static_cast<Zeth::SGx2dScreenOri*>(placed->child.get())->child, loose);
}

class LinkFiles : public ::testing::Test {
protected:
    // Runs before the directory member is destroyed, so the mount table goes while the mounted
    // folder still exists.
    ~LinkFiles() override { vorn::vfs::DestroyMountTable(); }
    // Call it after writing the test's files. A failed assertion in here ends only this helper,
    // and the test body goes on.
    void Mount()
    {
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(dir.path().string().c_str())));
    }
    testing_support::TempDir dir;
};

// Object files come in two forms: the picture among the game's parts, and the picture alone.
TEST_F(LinkFiles, SceneObjectLinksLoadTheirFileAtTheirPosition)
{
    // A box of 20 by 20 from the picture's own origin; the hit tests below depend on that size.
    const std::string picture = "<Resources/><Group><BVs><Rect>0 0 20 20</Rect></BVs><Text/></Group>";
    dir.write("locations/Manor/Hall/objs/door.obj.xml",
        "<Object><SceneGraph>" + picture + "</SceneGraph></Object>");
    dir.write("locations/Manor/Hall/objs/lamp.obj.xml", "<SceneGraph>" + picture + "</SceneGraph>");
    Mount();
    XmlArchive archive(R"(<SGxObject name="Door" path="objs/door.obj" pos="100 50 3"/>)");
    ToSGxObjPtr link = ToSGxObj::Load(*archive, "Hall", "");
    EXPECT_EQ(link->name, "Hall.Door");

    // One link is used for both forms, with only its path changed, so position and name stay the
    // same.
    for (const char* path : { "objs/door.obj", "objs/lamp.obj" }) {
        link->path = path;
        Object_ContainerPtr container = link->MakeContainer("locations\\Manor\\Hall\\", nullptr);
        ASSERT_TRUE(container) << path;
        EXPECT_EQ(container->GetPosition(), (Vector3 { 100, 50, 3 }));
        // Taken from the position 100, 50, this point is at 10, 10 and inside the box; the next is
        // at 30, 10 and past its width of 20.
        EXPECT_TRUE(container->HitTest({ 110, 60 }));
        EXPECT_FALSE(container->HitTest({ 130, 60 }));
        // The game's panels and windows read the same files.
        Zeth::SGxNodePtr panel;
        // The extension is added by hand here, while the link finds the file from a path without
        // it.
        VFS::LoadXmlObjectOnce(panel, "locations/Manor/Hall/" + nstd::string(path) + ".xml", nullptr);
        EXPECT_TRUE(panel) << path;
    }

    // A missing file gives an empty container, so callers have to check the result.
    link->path = "objs/missing";
    EXPECT_FALSE(link->MakeContainer("locations\\Manor\\Hall\\", nullptr));
}

TEST_F(LinkFiles, ParticleLinksArePlacedByTheirRectangleAndSwitchedByReactions)
{
    dir.write("locations/Manor/Hall/fx/sparks.xml", "<ParticleSystem><Params Rate='5'/></ParticleSystem>");
    Mount();
    XmlArchive archive(R"(<PSystem name="Sparks" path="fx/sparks" rect="10 20 30 40" z="5"/>)");
    ToSGxObjPtr link = PSysToSGxObj::Load(*archive, "Hall", "Hall.Fire");
    EXPECT_EQ(link->name, "Hall.Fire");
    // The first two numbers of the rectangle are the position itself, with no halving of the size,
    // and the depth comes from the z attribute.
    EXPECT_EQ(link->position, (Vector3 { 10, 20, 5 }));
    EXPECT_EQ(static_cast<PSysToSGxObj&>(*link).size, (TVector2<float> { 30, 40 }));

    Object_ContainerPtr container = link->MakeContainer("locations\\Manor\\Hall\\", nullptr);
    ASSERT_TRUE(container);
    auto& particles = static_cast<PSysContainer&>(*container);
    auto& node = static_cast<Zeth::SGxPSys&>(*container->GetNode());
    EXPECT_EQ(container->GetPosition(), (Vector3 { 10, 20, 5 }));
    // Particles take no clicks, not even at their own position.
    EXPECT_FALSE(container->HitTest({ 10, 20 }));

    container->SetParticleState(1, 0);
    container->SetParticleState(0, 1);
    EXPECT_FALSE(particles.IsRunning());
    EXPECT_TRUE(node.stopped);
    // Cleared by hand to see whether the same call stops the node again; it must not, as the
    // container is already stopped.
    node.stopped = false;
    container->SetParticleState(0, 1);
    EXPECT_FALSE(node.stopped) << "stopped once";
    node.stopped = true;
    // With both arguments 1 a stopped system starts and clears the node's flag, and the repeated
    // call leaves it running.
    container->SetParticleState(1, 1);
    EXPECT_TRUE(particles.IsRunning());
    EXPECT_FALSE(node.stopped);
    container->SetParticleState(1, 1);
    EXPECT_TRUE(particles.IsRunning());
}

} // namespace
