/*
 * Loads the picture part of object files from XML text and checks the node tree that comes out. An
 * element becomes a node, and its attributes become links wrapped around it in a fixed order, so
 * the tests walk from the outermost link inwards through child. Animations and particle systems
 * are read from further files, which a test writes to a temporary folder and mounts before
 * loading. Tests that involve time put a TestClock in place and call UpdateAnimaClock before they
 * load anything.
 */
#include "SceneTestSupport.h"

#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"
#include "support/TestClock.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/sg/AutoplayAnima.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxBVs.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxEllipse.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxPointTestVisitor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxProps.h"
#include "vorn/_zeth/sg/SGxRect.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/_zeth/sg/SGxUserProps.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

using namespace Zeth;

namespace {

// Object files read from text; container files, when a test needs them, from a mounted folder.
class ObjectFiles : public ::testing::Test {
protected:
    // The table goes only if Mount made one. This body runs before the members are destroyed, so
    // the folder still exists while it is being unmounted.
    ~ObjectFiles() override
    {
        if (mounted)
            vorn::vfs::DestroyMountTable();
    }

    void Mount()
    {
        vorn::vfs::CreateMountTable();
        // Set before the assertion, so that the table is destroyed even when mounting the folder
        // fails.
        mounted = true;
        ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(dir.path().string().c_str())));
    }

    // Wraps the picture in the sections LoadObjectFile expects and enters Object for it. The
    // archive's name matters: files that the picture refers to are looked for beside it, in
    // objects. The root is returned even when loading fails, so a test of failure has to ask for
    // loaded.
    SGxNodePtr Load(const std::string& picture, bool* loaded = nullptr)
    {
        std::istringstream input("<Object><SceneGraph><Resources/>" + picture + "</SceneGraph></Object>");
        VFS::LoaderXml archive(input, "objects\\door.obj.xml");
        archive.EnterSection("Object");
        SGxNodePtr root;
        bool ok = VFS::LoadObjectFile(archive, root, nullptr);
        archive.LeaveSection();
        if (loaded)
            *loaded = ok;
        return root;
    }

    // Gives null for a null node as well as for another type, so a test can assert on the result
    // alone. The pointer does not own the node; the tree must be held for as long as it is used.
    template <class T> T* As(const SGxNodePtr& node) { return dynamic_cast<T*>(node.get()); }

    testing_support::TempDir dir;
    bool mounted = false;
};

std::string Container(const std::string& slot)
{
    // An animation file with a single track that moves from (0, 0, 0) at time 0 to (10, 0, 0) at
    // time 1. The slot is the path to the animated value, seen from the node the animation is
    // bound to. The key list ends in an opened bracket without a key, and the loader has to accept
    // that.
    return "<Anima.Container><Anima.Container><Anima.Control><Clamp>Const , Const</Clamp><Range>0 , 1</Range>"
           "</Anima.Control><Animas><Anima slot='"
        + slot
        + "'><TypeId>Vec3.KeyFramed</TypeId><Clamp>Const , Const</Clamp><Range>0 , 1</Range>"
          "<KeyFrames><Keys>( 0 , 0 0 0 ) , ( 1 , 10 0 0 ) , (</Keys></KeyFrames></Anima></Animas>"
          "</Anima.Container></Anima.Container>";
}

TEST_F(ObjectFiles, AttributesWrapInTheirOrder)
{
    // The attributes are deliberately out of order: from the outside in, the links must be name,
    // props, position, scale and colour, whatever the order in the file.
    SGxNodePtr root = Load("<Text text='Hi' name='Label' pos='1 2 3' color='255 0 0 255' scale='2 2' "
                           "reject.pos='0 0 1'/>");
    auto* name = As<SGxName>(root);
    ASSERT_TRUE(name);
    EXPECT_STREQ(name->name.c_str(), "Label");
    auto* props = As<SGxProps>(name->child);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->factor[0], 0.0f);
    auto* position = As<SGxPosition>(props->child);
    ASSERT_TRUE(position);
    EXPECT_EQ(position->value, (Vector3 { 1, 2, 3 }));
    auto* scale = As<SGx2dScreenScale>(position->child);
    ASSERT_TRUE(scale);
    auto* colour = As<SGxColor>(scale->child);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->value, Color(255, 0, 0, 255));
    auto* text = As<SGxText>(colour->child);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->text.c_str(), "Hi");
    EXPECT_EQ(text->flags, 5u);
    EXPECT_EQ(text->colour, Color(255, 0, 0, 255)) << "the node has the colour too";

    EXPECT_TRUE(As<SGxText>(Load("<Text reject.pos='1 1 1'>Hello</Text>"))) << "no link for unit factors";
    EXPECT_STREQ(As<SGxText>(Load("<Text>Hello</Text>"))->text.c_str(), "Hello");
    // The alignment lcT gives the same flags as no align attribute at all.
    EXPECT_EQ(As<SGxText>(Load("<Text align='lcT'/>"))->flags, 5u);
    EXPECT_EQ(As<SGxText>(Load("<Text align='rb'/>"))->flags, 26u);
}

TEST_F(ObjectFiles, GlobalPositionsAreMadeRelative)
{
    // The group's origin is subtracted from the global position: (15, 20, 0) - (10, 20, 0) = (5,
    // 0, 0). A plain pos is already relative and stays as written.
    SGxNodePtr root = Load("<Group pos='10 20 0'><Text global_pos='15 20 0'/><Text pos='1 1 0'/></Group>");
    auto* outer = As<SGxPosition>(root);
    ASSERT_TRUE(outer);
    auto* group = As<SGxVecGroup>(outer->child);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Children().size(), 2u);
    EXPECT_EQ(As<SGxPosition>(group->Children()[0])->value, (Vector3 { 5, 0, 0 }));
    EXPECT_EQ(As<SGxPosition>(group->Children()[1])->value, (Vector3 { 1, 1, 0 }))
        << "siblings share their origin";
}

TEST_F(ObjectFiles, GroupsEndAtAnUnknownElement)
{
    // Frame is not a known element, so reading stops there and the Text after it is lost: two
    // children, not three. The radius 5.7 is cut to 5, not rounded to 6.
    SGxNodePtr root
        = Load("<Group><Text/><Primitive rect='0 0 10 10' elli='0 0 5.7'/><Frame/><Text/></Group>");
    auto* group = As<SGxVecGroup>(root);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Children().size(), 2u);
    auto* ellipse = As<SGxEllipse>(group->Children()[1]);
    ASSERT_TRUE(ellipse) << "both shapes given: the ellipse";
    EXPECT_EQ(ellipse->radiusX, 5.0f);
}

TEST_F(ObjectFiles, PrimitivesHoldTheirColourInsideTheirColourLink)
{
    // The fill packs alpha, red, green and blue from the top byte down: 128, 10, 20, 30 are 80,
    // 0A, 14, 1E in hexadecimal. Without a colour the fill is opaque white.
    SGxNodePtr root = Load("<Primitive rect='0 0 10 10' color='10 20 30 128'/>");
    auto* link = As<SGxColor>(root);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->value, Color(10, 20, 30, 128));
    auto* rect = As<SGxRect>(link->child);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->fill, 0x800A141Eu);
    root = Load("<Primitive elli='0 0 4'/>");
    auto* ellipse = As<SGxEllipse>(root);
    ASSERT_TRUE(ellipse) << "no colour, no link";
    EXPECT_EQ(ellipse->fill, 0xFFFFFFFFu);
}

TEST_F(ObjectFiles, CachedNodesAreShared)
{
    // cash.set stores the finished node with its links, here the name link around the text.
    // cash.get hands out that same object, and the second user's pos wraps it without moving the
    // first.
    SGxNodePtr root = Load("<Group><Text cash.set='3' name='Shared'/><Node cash.get='3' pos='5 0 0'/><Node "
                           "cash.get='4'/></Group>");
    auto* group = As<SGxVecGroup>(root);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Children().size(), 2u) << "an empty slot gives no node, which ends the group";
    auto* position = As<SGxPosition>(group->Children()[1]);
    ASSERT_TRUE(position);
    EXPECT_EQ(position->child, group->Children()[0]);
}

TEST_F(ObjectFiles, BoundingVolumesSitBetweenTheNodeAndItsLinks)
{
    // The BVs element is not counted as a child of the group but wrapped around it. Being inside
    // the position link it moves along, so (105, 5) is tested as (5, 5).
    SGxNodePtr root = Load("<Group pos='100 0 0'><BVs><Rect id='4'>0 0 10 10</Rect></BVs><Text/></Group>");
    auto* position = As<SGxPosition>(root);
    ASSERT_TRUE(position);
    auto* bvs = As<SGxBVs>(position->child);
    ASSERT_TRUE(bvs);
    EXPECT_TRUE(As<SGxVecGroup>(bvs->child));
    SGxPointTestVisitor hit(105, 5);
    root->accept(hit);
    EXPECT_EQ(hit.resultId, 4);
}

TEST_F(ObjectFiles, NodesTakeTheirFirstChildAndUserPropsTheirList)
{
    // Node keeps one content child and goes on looking only for a BVs, so B is dropped while the
    // volume after A is found. UserProps reads its elements as properties instead of nodes, and
    // Kind is found under the name kind.
    SGxNodePtr root = Load("<Group><Node name='N'><Text text='A'/><BVs><Rect id='2'>0 0 5 5</Rect></BVs>"
                           "<Text text='B'/></Node><UserProps name='Info'><Kind int='3'/></UserProps></Group>");
    auto* group = As<SGxVecGroup>(root);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Children().size(), 2u);
    auto* name = As<SGxName>(group->Children()[0]);
    ASSERT_TRUE(name);
    auto* bvs = As<SGxBVs>(name->child);
    ASSERT_TRUE(bvs) << "a BVs after the content still counts";
    auto* text = As<SGxText>(bvs->child);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->text.c_str(), "A") << "the second child is not read";
    SGxPointTestVisitor hit(1, 1);
    root->accept(hit);
    EXPECT_EQ(hit.resultId, 2);

    auto* info = As<SGxName>(group->Children()[1]);
    ASSERT_TRUE(info);
    auto* props = As<SGxUserProps>(info->child);
    ASSERT_TRUE(props);
    EXPECT_FALSE(props->child);
    EXPECT_EQ(props->properties.GetInt("kind"), 3);
}

TEST_F(ObjectFiles, FailuresAndUnknownResources)
{
    // Starts as true, so the check below passes only if the load really reported a failure.
    bool loaded = true;
    Load("<Unknown/>", &loaded);
    EXPECT_FALSE(loaded);
    std::istringstream none("<Object/>");
    VFS::LoaderXml archive(none, "objects\\none.obj.xml");
    SGxNodePtr root;
    EXPECT_FALSE(VFS::LoadObjectFile(archive, root, nullptr));

    // An unknown image id does not fail the load: the sprite is made without an image.
    SGxNodePtr sprite = Load("<XSprite image.id='IMAGE_NONE' name='S'/>", &loaded);
    EXPECT_TRUE(loaded);
    auto* name = As<SGxName>(sprite);
    ASSERT_TRUE(name);
    ASSERT_TRUE(As<SGxSprite>(name->child));
    EXPECT_FALSE(As<SGxSprite>(name->child)->image);
}

// A whole object file is its picture alone or holds it beside the game's own parts; nothing else
// counts as one.
TEST_F(ObjectFiles, AWholeFileIsItsPictureOrHoldsItsPictureAmongItsParts)
{
    const std::string picture = "<Resources/><Text text='A'/>";
    // The picture may be the root, with its first letter in either case, or a direct child of
    // Object with other parts before and after it. A picture one level deeper, inside Group, does
    // not count, nor does one whose element is never closed.
    const struct {
        std::string document;
        bool loads;
    } cases[] = {
        { "<SceneGraph>" + picture + "</SceneGraph>", true },
        { "<?xml version='1.0'?><!-- a lamp --><sceneGraph>" + picture + "</sceneGraph>", true },
        { "<Object><SceneGraph>" + picture + "</SceneGraph></Object>", true },
        { "<Object><State name='On'/><Links/><SceneGraph>" + picture + "</SceneGraph><Done/></Object>",
            true },
        { "<Object><State name='On'/></Object>", false },
        { "<Object><Group><SceneGraph>" + picture + "</SceneGraph></Group></Object>", false },
        { "<SceneGraph>" + picture, false },
        { "", false },
    };
    for (const auto& c : cases) {
        std::istringstream input(c.document);
        VFS::LoaderXml archive(input, "objects\\lamp.obj.xml");
        SGxNodePtr root;
        EXPECT_EQ(VFS::LoadObjectDocument(archive, root, nullptr), c.loads) << c.document;
        if (c.loads) {
            ASSERT_TRUE(As<SGxText>(root)) << c.document;
            EXPECT_STREQ(As<SGxText>(root)->text.c_str(), "A");
        }
    }
}

TEST_F(ObjectFiles, AnimasBindNowOrAfterTheTree)
{
    // The first track names a value of the bound node itself, the second a value of its child
    // Inner. That is why a group has to wait for its children before it can bind.
    dir.write("objects/slide.xml", Container("Position"));
    dir.write("objects/child.xml", Container("./Inner/Position"));
    Mount();
    testing_support::TestClock clock(100);
    UpdateAnimaClock();

    // On a leaf with a position: bound at once, below the position link, and started.
    SGxNodePtr text = Load("<Text pos='1 0 0' anima='slide'/>");
    auto* control = As<SGxAnimaControl>(text);
    ASSERT_TRUE(control && control->control);
    EXPECT_TRUE(control->control->playing);
    EXPECT_TRUE(As<SGxPosition>(control->child)->animator.HasAnimas());

    // On a sprite without an earlier link: nothing to bind to.
    SGxNodePtr sprite = Load("<XSprite anima='slide'/>");
    // The link is made all the same, but without a control, so users of an SGxAnimaControl must
    // expect null there.
    auto* bare = As<SGxAnimaControl>(sprite);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->control);

    // On a group: bound after its children exist.
    SGxNodePtr group = Load("<Group anima='child'><Text name='Inner' pos='0 0 0'/></Group>");
    auto* deferred = As<SGxAnimaControl>(group);
    ASSERT_TRUE(deferred && deferred->control);
    EXPECT_TRUE(deferred->control->playing);
    auto* inner = FindNodeAs<SGxPosition>(*group, "Inner");
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->animator.HasAnimas());

    // A slot resolved against the enclosing group.
    SGxNodePtr slotted
        = Load("<Group><Text name='Inner' pos='0 0 0'/><AnimaCtrl path='slide' slot='Inner'/></Group>");
    // AnimaCtrl adds a child of its own beside the node it animates. Its slot Inner is put before
    // the track's Position, and unlike the anima attribute it does not start the control.
    auto* withSlot = As<SGxVecGroup>(slotted);
    ASSERT_TRUE(withSlot);
    ASSERT_EQ(withSlot->Children().size(), 2u);
    auto* ctrl = As<SGxAnimaControl>(withSlot->Children()[1]);
    ASSERT_TRUE(ctrl && ctrl->control);
    EXPECT_FALSE(ctrl->control->playing);
    EXPECT_TRUE(FindNodeAs<SGxPosition>(*slotted, "Inner")->animator.HasAnimas());

    testing_support::MessageBoxRecorder boxes;
    EXPECT_FALSE(Load("<AnimaCtrl path='missing' slot='X'/>")) << "no container, no link";
    SGxNodePtr above = Load("<Group><AnimaCtrl path='slide' slot='../X'/></Group>");
    EXPECT_TRUE(As<SGxVecGroup>(above)->Children().empty()) << "a slot above the outermost group";
}

TEST_F(ObjectFiles, ParticleSystemsBesideTheObjectFile)
{
    dir.write(
        "objects/fx/smoke.xml", "<ParticleSystem><Params Rate='7' EmitterType='ellipse'/></ParticleSystem>");
    Mount();
    // The path is relative to the object file's folder and has no extension: fx/smoke is read from
    // objects/fx/smoke.xml. The bounds are full sizes while the emitter shape keeps half extents,
    // so 40 by 20 gives 20 by 10.
    SGxNodePtr root
        = Load("<PSystem path='fx/smoke' bounds='40 20'><BVs><Rect>0 0 5 5</Rect></BVs></PSystem>");
    auto* bvs = As<SGxBVs>(root);
    ASSERT_TRUE(bvs);
    auto* system = As<SGxPSys>(bvs->child);
    ASSERT_TRUE(system);
    EXPECT_FLOAT_EQ(system->definition.rates.rate, 7.0f);
    EXPECT_EQ(system->definition.emitter.shape->Extent(), (TVector2<float> { 20, 10 }));
    EXPECT_FALSE(Load("<PSystem path='fx/none'/>")) << "no file, no node";
}

TEST_F(ObjectFiles, AutoplayStartsTheSoundAfterItsDelay)
{
    testing_support::TestClock clock(100);
    UpdateAnimaClock();
    // No animation file is named here: autoplay alone makes the control and binds it to the sound.
    // The delay of 2 is stored as a start time of -2, and looped counts by being present.
    SGxNodePtr root = Load("<SoundSource autoplay='2' looped=''/>");
    auto* link = As<SGxAnimaControl>(root);
    ASSERT_TRUE(link && link->control);
    auto* sound = As<SGxSound>(link->child);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->looped);
    EXPECT_TRUE(sound->playControl.HasAnimas());
    AnimaControl& control = *link->control;
    EXPECT_FLOAT_EQ(control.localTime, -2.0f);

    std::vector<PlayableActionId> seen;
    for (int frame = 0; frame < 6; ++frame) {
        clock.Advance(20);
        UpdateAnimaClock();
        // Starts as an action that is not expected below, so a value Animate failed to write would
        // show. Only frames for which Animate returns true are kept, hence the size check before
        // the entries are read.
        PlayableActionId action = kRewound;
        if (sound->playControl.Animate(0.5f, action))
            seen.push_back(action);
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], kStop);
    EXPECT_EQ(seen[3], kPlay) << "2 time units after the start";
    EXPECT_FALSE(control.playing) << "playing once";
}

} // namespace
