/*
 * Feeds small XML texts to LoadResourcesSection and checks how BindTo hangs the resulting animas
 * on the animators of a scene tree. The slot of an entry is a path of node names that ends in a
 * kind word, and where its search starts depends on what the entry before it found. The fixture
 * builds one tree and keeps pointers to its nodes, so a test can look at an animator without
 * walking the tree. Tests that play must move the clock between Play and animate, since a control
 * advances at most once per clock value.
 */
#include "SceneTestSupport.h"

#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"
#include "support/TestClock.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/sg/AnimaContainer.h"
#include "vorn/_zeth/sg/LoadResourcesSection.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

using namespace Zeth;

namespace {

// Builds one entry with fixed mapping and the given slot, type and keys. Callers end the key text
// with " , (", the opening of a key that never follows.
std::string Anima(const std::string& slot, const std::string& type, const std::string& keys)
{
    return "<Anima slot='" + slot + "'><Anima.Control/><TypeId>" + type
        + "</TypeId><Clamp>Const , Const</Clamp><Range>0 , 1</Range><KeyFrames><Keys>" + keys
        + "</Keys></KeyFrames></Anima>";
}

// Wraps the entries in the two nested elements the loader expects. The shared control gets
// PlayRate 2 and Looped, which differ from the Const mapping of the entries, so a test can tell
// that its settings were read from here.
std::string ContainerFile(const std::string& animas)
{
    return "<Anima.Container><Resources/><Anima.Container>"
           "<Anima.Control PlayRate='2'><Clamp>Const , Looped</Clamp><Range>0 , 1</Range></Anima.Control>"
           "<Animas>"
        + animas + "</Animas></Anima.Container></Anima.Container>";
}

// Returns whatever was read even when the reading failed, so that tests can inspect a partial
// container; success is reported separately through loaded, which may be null. The XML text is
// gone by the time the caller sees the container.
AnimaContainerPtr Load(const std::string& text, bool* loaded = nullptr)
{
    scene_test::XmlText xml(text);
    AnimaContainerPtr container;
    bool ok = LoadResourcesSection(xml.archive(), container, "Anima.Container");
    if (loaded)
        *loaded = ok;
    return container;
}

// Door: position over a scale over a colour; Lamp: a visibility.
class ContainerBinding : public ::testing::Test {
protected:
    ContainerBinding()
    {
        // The clock member is constructed before this body runs, so the anima clock starts from
        // the test clock's 5000.
        Zeth::UpdateAnimaClock();
        // The chain is built from the leaf up, because each link takes its child in the
        // constructor.
        colour = new SGxColor(nullptr, Color(0xFFFFFFFF));
        scale = new SGx2dScreenScale(colour, { 1, 1 });
        position = new SGxPosition(Vector3 { 0, 0, 7 }, scale);
        visibility = new SGxVisibility(nullptr, 1.0f);
        boost::intrusive_ptr<SGxName> door(new SGxName(position));
        // The names are what the slot paths match: "./Door/Position" first looks for this node,
        // then for a position below it.
        door->name = "Door";
        boost::intrusive_ptr<SGxName> lamp(new SGxName(visibility));
        lamp->name = "Lamp";
        root = new SGxVecGroup;
        root->AddChild(door);
        root->AddChild(lamp);
    }

    // Without a new clock value a control would ignore the next animate call.
    void NextFrame()
    {
        clock.Advance(20);
        Zeth::UpdateAnimaClock();
    }

    testing_support::TestClock clock { 5000 };
    boost::intrusive_ptr<SGxVecGroup> root;
    // The tree shares these nodes; the extra pointers give the tests direct access to each
    // animator and value.
    boost::intrusive_ptr<SGxPosition> position;
    boost::intrusive_ptr<SGx2dScreenScale> scale;
    boost::intrusive_ptr<SGxColor> colour;
    boost::intrusive_ptr<SGxVisibility> visibility;
};

TEST_F(ContainerBinding, EntriesFindTheirNodesAndPlayTogether)
{
    bool loaded = false;
    // The second slot is a lone kind and the third has no "./", so both are looked up from the
    // node that the entry before them found, which lies below Door.
    AnimaContainerPtr container
        = Load(ContainerFile(Anima("./Door/Position", "Vec2.KeyFramed", "( 0 , 0 0 ) , ( 1 , 10 20 ) , (")
                   + Anima("Scale", "Vec2.KeyFramed", "( 0 , 1 1 ) , ( 1 , 3 3 ) , (")
                   + Anima("Lamp/Visibility", "Float.KeyFramed", "( 0 , 0 ) , ( 1 , 1 ) , (")),
            &loaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(container->entries.size(), 3u);
    EXPECT_FLOAT_EQ(container->control->playRate, 2.0f);
    EXPECT_EQ(container->control->modeAfter, ClampMode::kLooped);

    // The returned control is the one the entries share, so a single Play starts every bound
    // anima.
    boost::intrusive_ptr<AnimaControl> control = container->BindTo(*root);
    ASSERT_EQ(control, container->control);
    EXPECT_TRUE(position->animator.HasAnimas());
    EXPECT_TRUE(scale->animator.HasAnimas()) << "a bare kind word applies to the previous entry's node";
    EXPECT_FALSE(visibility->animator.HasAnimas()) << "the previous node has no visibility below it";

    control->Play();
    NextFrame();
    // A step of 0.25 at play rate 2 puts the local time at 0.5, halfway between the keys: x goes
    // from 0 to 10 and gives 5, y from 0 to 20 and gives 10.
    EXPECT_TRUE(position->animate(0.25f));
    EXPECT_FLOAT_EQ(position->value.x, 5.0f);
    EXPECT_FLOAT_EQ(position->value.y, 10.0f);
    EXPECT_FLOAT_EQ(position->value.z, 7.0f) << "a 2-D anima leaves the depth";
    // Same frame, same control: this call must not advance the time again. At 0.5 the scale is
    // halfway from 1 to 3, so 2; a second advance would reach 1.0 and give 3.
    EXPECT_TRUE(scale->animate(0.25f));
    EXPECT_FLOAT_EQ(scale->value.x, 2.0f);
}

TEST_F(ContainerBinding, FirstEntryWithoutDotIsFoundFromTheRoot)
{
    // The first slot has no earlier node to start from, so it is searched from the root. The
    // second finds nothing and clears the starting point, which leaves the bare "Position" unbound
    // although the tree has a position.
    AnimaContainerPtr container
        = Load(ContainerFile(Anima("Lamp/Visibility", "Float.KeyFramed", "( 0 , 0 ) , ( 1 , 1 ) , (")
            + Anima("Missing/Position", "Vec3.KeyFramed", "( 0 , 0 0 0 ) , (")
            + Anima("Position", "Vec3.KeyFramed", "( 0 , 0 0 0 ) , (")));
    ASSERT_TRUE(container);
    container->BindTo(*root);
    EXPECT_TRUE(visibility->animator.HasAnimas());
    EXPECT_FALSE(position->animator.HasAnimas()) << "after a miss there is no previous node";
}

TEST_F(ContainerBinding, WrongValueTypeIsReportedAndNotBound)
{
    // Created before the load and the binding, so the count of one below covers both: the load
    // reports nothing or the check fails.
    testing_support::MessageBoxRecorder boxes;
    // The path leads to an existing node, but its value is a float and the anima produces a
    // colour.
    AnimaContainerPtr container
        = Load(ContainerFile(Anima("./Lamp/Visibility", "RGBA.KeyFramed", "( 0 , 0 0 0 0 ) , (")));
    ASSERT_TRUE(container);
    container->BindTo(*root);
    EXPECT_FALSE(visibility->animator.HasAnimas());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("RTNEVER"), std::string::npos);
}

TEST(AnimaContainer, PlayControlOfASoundSource)
{
    boost::intrusive_ptr<SGxSound> sound(new SGxSound(nullptr, false));
    boost::intrusive_ptr<SGxName> hint(new SGxName(sound));
    hint->name = "Hint";
    // This type needs no keys, and the container has no control element of its own.
    AnimaContainerPtr container = Load("<Anima.Container><Anima.Container><Animas>"
                                       "<Anima slot='./Hint/PlayControl'><TypeId>AnimaPlayable</TypeId>"
                                       "<Clamp>Const , Const</Clamp><Range>0 , 1</Range></Anima>"
                                       "</Animas></Anima.Container></Anima.Container>");
    ASSERT_TRUE(container);
    ASSERT_EQ(container->entries.size(), 1u);
    // The root passed in is itself the node called "Hint", so the first name of a path may match
    // the root and not only nodes below it.
    container->BindTo(*hint);
    EXPECT_TRUE(sound->playControl.HasAnimas());
}

TEST(AnimaContainer, ReadingRulesAndFailures)
{
    bool loaded = true;
    AnimaContainerPtr empty = Load(ContainerFile(""), &loaded);
    ASSERT_TRUE(loaded);
    boost::intrusive_ptr<SGxNode> node(new SGxLink);
    EXPECT_TRUE(empty->BindTo(*node)) << "an empty list still gives its control";

    // Entry "a" is complete before the type of "b" is rejected, so the container keeps one entry
    // while the load as a whole reports failure.
    AnimaContainerPtr partial = Load(ContainerFile(Anima("a", "Float.KeyFramed", "( 0 , 1 ) , (")
                                         + Anima("b", "Sound.KeyFramed", "( 0 , 1 ) , (")),
        &loaded);
    EXPECT_FALSE(loaded) << "an unknown type ends the reading";
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->entries.size(), 1u);

    // An outer element without the inner container is a failure, and so is a text whose root
    // element has another name.
    Load("<Anima.Container><Resources/></Anima.Container>", &loaded);
    EXPECT_FALSE(loaded);
    Load("<Other/>", &loaded);
    EXPECT_FALSE(loaded);

    // Without "Anima.Control" the control keeps its first settings.
    AnimaContainerPtr bare
        = Load("<Anima.Container><Anima.Container><Animas/></Anima.Container></Anima.Container>");
    ASSERT_TRUE(bare && bare->control);
    EXPECT_FLOAT_EQ(bare->control->end, 0.0f);
    EXPECT_EQ(bare->control->modeBefore, ClampMode::kConst);
}

TEST(AnimaContainer, LoadsFilesBesideTheObjectFile)
{
    testing_support::TempDir dir;
    // The file lies in a folder next to the object file; the reference used below leaves out both
    // "objects/" and ".xml".
    dir.write("objects/anims/door.xml", ContainerFile(Anima("./Door", "Float.KeyFramed", "( 0 , 1 ) , (")));
    // The mount table has to exist before a folder can be mounted, and it is taken down at the end
    // so that later tests do not see this folder.
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(dir.path().string().c_str())));
    scene_test::XmlText object("<Object/>");
    // The archive's name supplies the base folder: "anims/door" seen from "objects/door.obj.xml"
    // becomes "objects/anims/door.xml".
    object.archive().SetName(vorn::Path("objects/door.obj.xml"));

    AnimaContainerPtr container;
    EXPECT_TRUE(LoadAnimaContainer(object.archive(), "anims/door", container));
    ASSERT_TRUE(container);
    EXPECT_EQ(container->entries.size(), 1u);

    testing_support::MessageBoxRecorder boxes;
    // The container still holds the first result here. A failed load must empty it, so that a
    // caller cannot go on with stale entries, and must report once.
    EXPECT_FALSE(LoadAnimaContainer(object.archive(), "anims/none", container));
    EXPECT_FALSE(container);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    vorn::vfs::DestroyMountTable();
}

} // namespace
