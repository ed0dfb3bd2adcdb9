/*
 * Feeds short scene texts to the reader of a level's events and checks what it keeps, what it
 * drops and what it reports. ReadScene() stands in for the level file's loader: it names the
 * level, walks the children of the scene and offers each to one of the two readers. Names without
 * a level's prefix gain "Hall." on the way in, which most of the expectations turn on.
 */
#include "Game/ContainerInfo.h"
#include "Game/LevelEvents.h"
#include "game/GameEventRecorder.h"
#include "game/TestGameApp.h"
#include "game/XmlArchive.h"

#include "vorn/_zeth/serial/ArchiveSection.h"

#include <gtest/gtest.h>

namespace {

using game_testing::GameEventRecorder;
using game_testing::TestGameApp;
using game_testing::XmlArchive;

// Offers every child of a "Scene" text to the reader the level file uses for it.
LevelEvents ReadScene(const std::string& children, const char* reader = "Load")
{
    LevelEvents events;
    // Must be set before reading, since the names in the text are completed with it.
    events.levelName = "Hall";
    events.levelFolder = "locations\\Manor\\Hall\\";
    XmlArchive archive("<Scene>" + children + "</Scene>");
    VFS::ArchiveSection child(*archive);
    for (child.EnterNext(); child; child.Next()) {
        // Whatever name other than "Load" is passed selects the dialog point reader. Both return
        // whether the element was theirs.
        const bool taken = std::string(reader) == "Load" ? events.Load(*archive) : events.LoadDialogPoint(*archive);
        EXPECT_TRUE(taken) << archive->GetSectionName();
    }
    return events;
}

TEST(LevelEvents, ALaterTriggerReplacesAnEarlierOneAndAnEmptyOneRemovesIt)
{
    // Each trigger has one slot. The second MouseEnter takes the place of the first and is not
    // merged with it, and the second Enter, with no known action in it, empties its slot.
    LevelEvents events = ReadScene(R"(
        <MouseEnter><SetState obj_name="Lamp" state_name="on"/></MouseEnter>
        <MouseEnter><SetState obj_name="Lamp" state_name="off"/></MouseEnter>
        <Enter><SetDone obj_name="Door"/></Enter>
        <Enter><Unknown/></Enter>
        <SkipPoint><SetSkipPoint level_name="Hall"/></SkipPoint>)");
    ASSERT_TRUE(events.triggers[LevelEvents::kMouseEnter]);
    EXPECT_EQ(events.triggers[LevelEvents::kMouseEnter]->setStates[0].state_name, "off");
    EXPECT_FALSE(events.triggers[LevelEvents::kEnter]) << "a trigger without actions is absent";
    EXPECT_FALSE(events.triggers[LevelEvents::kLeave]);

    GameEventRecorder recorder;
    events.Run(LevelEvents::kMouseEnter);
    // Running a trigger that is absent does nothing, so the recorder sees only the one state
    // change.
    events.Run(LevelEvents::kEnter);
    ASSERT_EQ(recorder.Of<GameEvent_ChangeState>().size(), 1u);
    EXPECT_EQ(recorder.Of<GameEvent_ChangeState>()[0].obj_name, "Hall.Lamp");

    LevelEvents other;
    XmlArchive archive("<Scene><GameObjects/></Scene>");
    VFS::ArchiveSection child(*archive);
    child.EnterNext();
    EXPECT_FALSE(other.Load(*archive)) << "elements of the level reader are left to it";
    EXPECT_EQ(other.disable_apply_blinking, 0);
    EXPECT_EQ(other.cursor_id, -1);
}

TEST(LevelEvents, HintNamesAreQualifiedOnceAndBadEntriesAreReported)
{
    // Collects the errors reported while reading, so it has to exist before the scene is read.
    TestGameApp app;
    LevelEvents events = ReadScene(R"(
        <Hint><HiddensObject name="Vase"/><HiddensObject name="Vase"/><HiddensObject/><HiddensObject name="Attic.Key"/></Hint>
        <Photos>
            <Photo name="Clock" path="photos/clock"><SetDone obj_name="Clock"/></Photo>
            <Photo name="Mirror"/>
            <Photo name="Vase" path="photos/vase"/>
        </Photos>)");
    // Four entries give two names: the repeated Vase is held once, the nameless one is reported,
    // and Attic.Key keeps the prefix it came with.
    EXPECT_EQ(events.hiddenObjects, (std::set<nstd::string> { "Hall.Vase", "Attic.Key" }));
    // The Mirror has no path and is left out, so the Vase moves up to index 1. It has no actions,
    // hence no events.
    ASSERT_EQ(events.photos.size(), 2u);
    EXPECT_EQ(events.photos[0].name, "Hall.Clock");
    ASSERT_TRUE(events.photos[0].events);
    EXPECT_EQ(events.photos[0].events->setDones[0].obj_name, "Hall.Clock");
    EXPECT_FALSE(events.photos[1].events);
    EXPECT_EQ(app.errors, (std::vector<std::string> { "Hall: Hint-> HiddensObject -> 'name' is empty",
                              "Hall: Photo -> 'name' or 'path' is empty" }));
}

TEST(LevelEvents, DialogPointsNeedActionsAndContainersAreRead)
{
    LevelEvents events = ReadScene(R"(
        <DialogPoint text_id="DLG_1"><SetState obj_name="Door" state_name="open"/></DialogPoint>
        <DialogPoint text_id="DLG_2"><Nothing/></DialogPoint>
        <Container name="Drawer" rect="100 100 41 60" open_start_pos="130 90" opening_on_top="true">
            <Object name="Key"/><Object name="Attic.Coin"/>
            <Open><SetDone obj_name="Drawer"/></Open>
            <Close/>
        </Container>
        <Container name="Safe.Box"/>)",
        "LoadDialogPoint");
    ASSERT_EQ(events.dialogPoints.size(), 1u);
    // A dialog point's text id is kept as written, without the level's prefix.
    EXPECT_EQ(events.dialogPoints[0].name, "DLG_1");
    ASSERT_EQ(events.containers.size(), 2u);

    const ContainerInfo& drawer = *events.containers[0];
    EXPECT_EQ(drawer.name, "Hall.Drawer");
    // The corner is the centre less half the size in whole numbers: 100 - 41 / 2 = 80 and 100 - 60
    // / 2 = 70.
    EXPECT_EQ(drawer.rect, (Quodle::TRect<int> { 80, 70, 41, 60 })) << "the file gives the centre";
    // The start is kept relative to the centre: 130 - 100 = 30 and 90 - 100 = -10.
    EXPECT_EQ(drawer.openStart, (Quodle::TPoint<int> { 30, -10 }));
    EXPECT_TRUE(drawer.opening_on_top);
    // This flag and the action list Close are separate members: the flag is set although the file
    // does not give it, while the empty Close element leaves no list.
    EXPECT_TRUE(drawer.close);
    ASSERT_EQ(drawer.objects.size(), 2u);
    EXPECT_EQ(drawer.objects[0], "Hall.Key");
    EXPECT_EQ(drawer.objects[1], "Attic.Coin");
    EXPECT_TRUE(drawer.HasObject("Hall.Key"));
    EXPECT_TRUE(drawer.Open);
    EXPECT_FALSE(drawer.Close) << "an action list without actions is left out";

    const ContainerInfo& safe = *events.containers[1];
    EXPECT_EQ(safe.name, "Safe.Box");
    EXPECT_EQ(safe.rect, (Quodle::TRect<int> { 0, 0, 300, 300 })) << "no rect: the fallback";
}

} // namespace
