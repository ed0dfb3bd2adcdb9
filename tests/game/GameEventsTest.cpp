/*
 * Checks how a reaction's XML children become a GameEvents record and what running that record
 * raises. LoadReaction parses a fragment with a given owner, level and folder; the tests then read
 * the typed lists directly or call Execute and look at what a GameEventRecorder caught. Loading
 * fills in defaults, qualifies names and rejects bad values, while Execute walks the lists in an
 * order of its own. The recorder has to exist before Execute, because it catches raises only while
 * it is connected.
 */
#include "GameEventRecorder.h"
#include "TestGameApp.h"
#include "XmlArchive.h"

#include "GameObjects/GameEvents.h"

#include "vorn/core/Debug.h"

#include <gtest/gtest.h>

using game_testing::GameEventRecorder;
using game_testing::TestGameApp;
using game_testing::XmlArchive;

namespace {

// The children are wrapped in one root element for LoadActions to read. The archive is gone once
// this returns, so the tests see only what the record took from it. With the defaults, plain names
// come out as "Hall.X" and dialog paths start with "locations\Manor\".
GameEvents LoadReaction(const std::string& children, const char* owner = "Door", const char* level = "Hall",
    const char* folder = "locations\\Manor\\")
{
    XmlArchive archive("<MouseUp>" + children + "</MouseUp>");
    GameEvents events;
    events.LoadActions(*archive, owner, level, folder);
    return events;
}

TEST(GameEventsTest, RunsTheListsInTheirFixedOrderWhateverTheFileOrder)
{
    // One element for each of the 25 expected kinds, written in exactly the reverse of the order
    // they must be raised in, so an Execute that followed the file would fail at the first entry.
    // Parallax comes out as GameEvent_MM and SetOrbMode as GameEvent_VisualMode.
    GameEvents events = LoadReaction(R"(
        <LocationExit delay="2"/>
        <Destroy level_name="Hall"/>
        <ShowSGxObj path="a"/>
        <SetHideGUIButton id="hint"/>
        <SetShowHUD show="true"/>
        <SetCursorMode name="c"/>
        <SetOrbMode name="Lens"/>
        <SetDeselect obj_name="Key"/>
        <SetSelect obj_name="Key"/>
        <SetDecapture obj_name="Box"/>
        <SetDiaryState page_name="P"/>
        <SetPhoto name="Vase"/>
        <SetPuzzleMode/>
        <SkipPoint level_name="Hall"/>
        <SetHintState name="h"/>
        <TaskList id="t"/>
        <Parallax path="p"/>
        <SetContainer name="Box" open="true"/>
        <Jump level_name="Attic"/>
        <BeltPackItem id="key"/>
        <Dialog_ChoiceList id="c"/>
        <Dialog path="d1.xml"/>
        <SetDone/>
        <SetState state_name="open"/>
        <LocationSetState location_name="Garden"/>)");

    GameEventRecorder recorder;
    events.Execute();

    const std::vector<std::string> expected = { "GameEvent_LocationChageState", "GameEvent_ChangeState",
        "GameEvent_setDone", "GameEvent_Dialog", "GameEvent_DialogChoiceList", "GameEvent_BeltPack",
        "GameEvent_JumpLevel", "GameEvent_Container", "GameEvent_MM", "GameEvent_TaskList", "GameEvent_HintState",
        "GameEvent_SkipPoint", "GameEvent_SetPuzzleMode", "GameEvent_setPhoto", "GameEvent_setDiaryState",
        "GameEvent_Decapture", "GameEvent_SetSelected", "GameEvent_SetDeselect", "GameEvent_VisualMode",
        "GameEvent_CursorMode", "GameEvent_ShowHUD", "GameEvent_HideGUIButton", "GameEvent_ShowSGxObj",
        "GameEvent_Destroy", "GameEvent_LocationExit" };
    EXPECT_EQ(recorder.Kinds(), expected);

    // A record is only read by running it: a second run raises everything again.
    events.Execute();
    EXPECT_EQ(recorder.Kinds().size(), 2 * expected.size());
}

TEST(GameEventsTest, ActionsOfOneListKeepTheirFileOrder)
{
    // Three lists interleaved: the two jump elements share one list, and so do the two mode
    // elements, so each pair has to come out in file order even though the lists run one after
    // another.
    GameEvents events = LoadReaction(R"(
        <SetState obj_name="B" state_name="1"/>
        <JumpPopup level_name="Safe" do="open"/>
        <SetVisualMode name="Light"/>
        <SetState obj_name="A" state_name="2"/>
        <Jump level_name="Attic"/>
        <SetOrbMode name="Lens"/>)");

    GameEventRecorder recorder;
    events.Execute();

    const auto& states = recorder.Of<GameEvent_ChangeState>();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].obj_name, "Hall.B");
    EXPECT_EQ(states[1].obj_name, "Hall.A");
    const auto& jumps = recorder.Of<GameEvent_JumpLevel>();
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_EQ(jumps[0].level_name, "Safe");
    EXPECT_EQ(jumps[0].popup_open, 1);
    EXPECT_EQ(jumps[1].level_name, "Attic");
    EXPECT_EQ(jumps[1].popup_open, 0);
    const auto& modes = recorder.Of<GameEvent_VisualMode>();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].name, "Light");
    // SetOrbMode stores its name with ".Orb" appended, which tells it from a visual mode of the
    // same name.
    EXPECT_EQ(modes[1].name, "Lens.Orb");
}

TEST(GameEventsTest, EmptyRecordRaisesNothingAndLocationExitAloneRaisesOnce)
{
    GameEventRecorder recorder;
    GameEvents().Execute();
    EXPECT_TRUE(recorder.Kinds().empty());

    GameEvents exitOnly;
    exitOnly.hasLocationExit = true;
    exitOnly.Execute();
    EXPECT_EQ(recorder.Kinds(), std::vector<std::string> { "GameEvent_LocationExit" });
}

TEST(GameEventsTest, NamesAreQualifiedWithTheLevelUnlessTheyHoldADot)
{
    struct Case {
        const char* name;
        const char* level;
        const char* expected;
    };
    // A name with a dot keeps its own level, an empty level puts nothing in front, and an empty
    // name stays empty instead of turning into "Hall.".
    for (const Case& c : { Case { "Door", "Hall", "Hall.Door" }, Case { "Cellar.Door", "Hall", "Cellar.Door" },
             Case { "Door", "", "Door" }, Case { "", "Hall", "" } })
        EXPECT_EQ(QualifyName(c.name, c.level), c.expected) << c.name << " in " << c.level;

    // The owner is "Wardrobe" here, so the SetState and SetDone without obj_name show what they
    // fall back to: the owner itself, qualified like a written name to "Hall.Wardrobe".
    GameEvents events = LoadReaction(R"(
        <SetState obj_name="Door" state_name="open"/>
        <SetState obj_name="Cellar.Door"/>
        <SetState/>
        <SetDone/>
        <SetSelect obj_name="Key"/>
        <SetDecapture obj_name="Box"/>
        <SetPhoto name="Vase"/>
        <SetContainer name="Chest" open="false"/>
        <SetPuzzleMode/>
        <LocationSetState obj_name="Statue"/>)",
        "Wardrobe");
    ASSERT_EQ(events.setStates.size(), 3u);
    EXPECT_EQ(events.setStates[0].obj_name, "Hall.Door");
    EXPECT_EQ(events.setStates[1].obj_name, "Cellar.Door");
    EXPECT_EQ(events.setStates[2].obj_name, "Hall.Wardrobe");
    EXPECT_EQ(events.setDones[0].obj_name, "Hall.Wardrobe");
    EXPECT_EQ(events.selects[0].obj_name, "Hall.Key");
    EXPECT_EQ(events.selects[0].delay, 0.0f);
    EXPECT_EQ(events.decaptures[0].obj_name, "Hall.Box");
    EXPECT_EQ(events.decaptures[0].delay, 0.0f);
    EXPECT_EQ(events.photos[0].name, "Hall.Vase");
    EXPECT_EQ(events.containers[0].name, "Hall.Chest");
    // SetPuzzleMode was given no level, so it takes the one the record was loaded for.
    EXPECT_EQ(events.puzzleModes[0].level_name, "Hall");
    // Location state changes name objects of another location: left as written.
    EXPECT_EQ(events.locationSetStates[0].obj_name, "Statue");
}

TEST(GameEventsTest, ReadsEachActionWithItsDefaultsAndRules)
{
    GameEvents events = LoadReaction(R"(
        <SetDiaryState page_name="Page3" story_page="true" open="true"/>
        <SetDiaryState page_name="Page3"/>
        <SetShowHUD/>
        <Dialog path="d1.xml" hide="true"/>
        <Dialog/>
        <Dialog_ChoiceList id="ask" path="c.xml"/>
        <SetVisualMode name="A" command="change_image" img_front="f.png"/>
        <SetVisualMode name="B" command="change_image" front_z="0.25"/>
        <SetVisualMode name="C" show="true"/>
        <SetVisualMode name="D" show="true" show_linza="false" flashlight_state="turn_off"/>
        <SetVisualMode name="E" command="animation" anima_name="spin" play_rate="0.5"/>
        <SetVisualMode name="F" command="group_hide" group_name="g"/>
        <BeltPackItem id="a" do="die"/>
        <BeltPackItem id="b" do="animation" anima_name="glint" play_rate="2"/>
        <BeltPackItem id="c" do="unknown" anima_name="ignored"/>
        <Jump level_name="L" screen_with_add="screen_with_add" effect_pos="3 4" effect_modify_type="ModifyC" play_jump_sound="false" effect_time="0.5"/>
        <Jump level_name="M" screen_with_add="yes"/>
        <SetCursorMode name="m"/>)");

    ASSERT_EQ(events.diaryStates.size(), 2u);
    EXPECT_EQ(events.diaryStates[0].page_name, "_story.Page3");
    EXPECT_EQ(events.diaryStates[0].open, 1);
    EXPECT_EQ(events.diaryStates[1].page_name, "Page3");
    EXPECT_EQ(events.diaryStates[1].open, 0);

    ASSERT_EQ(events.showHUDs.size(), 1u);
    EXPECT_EQ(events.showHUDs[0].show, 0);
    EXPECT_EQ(events.showHUDs[0].period, 1.0f);

    ASSERT_EQ(events.dialogs.size(), 2u);
    EXPECT_EQ(events.dialogs[0].path, "locations\\Manor\\Dialogs\\d1.xml");
    EXPECT_EQ(events.dialogs[0].hide, 1);
    // With no path the folder prefix is still added, so the result is the bare Dialogs folder and
    // not an empty string.
    EXPECT_EQ(events.dialogs[1].path, "locations\\Manor\\Dialogs\\");
    EXPECT_EQ(events.dialogChoiceLists[0].path, "locations\\Manor\\Dialogs\\c.xml");
    EXPECT_EQ(events.dialogChoiceLists[0].enable, 1);

    struct Mode {
        std::int32_t command;
        std::int32_t value;
        const char* text;
    };
    // One row per mode, A to F. Fractions are stored in thousandths: front_z 0.25 becomes 250 and
    // play_rate 0.5 becomes 500, while A, without front_z, gets -100000. C with only show gives 3;
    // D adds two attributes and gets 2 | 16, which is 18, so 1 is dropped and 16 added. The text
    // holds the image, animation or group name, whichever the command uses.
    const Mode modes[] = { { 4, -100000, "f.png" }, { 4, 250, "" }, { 1, 3, "" }, { 1, 2 | 16, "" },
        { 2, 500, "spin" }, { 3, 0, "g" } };
    ASSERT_EQ(events.visualModes.size(), std::size(modes));
    for (std::size_t i = 0; i < std::size(modes); ++i) {
        EXPECT_EQ(events.visualModes[i].command, modes[i].command) << events.visualModes[i].name.c_str();
        EXPECT_EQ(events.visualModes[i].value, modes[i].value) << events.visualModes[i].name.c_str();
        EXPECT_EQ(events.visualModes[i].text, modes[i].text) << events.visualModes[i].name.c_str();
    }

    ASSERT_EQ(events.beltPackItems.size(), 3u);
    EXPECT_EQ(events.beltPackItems[0].action, GameEvent_BeltPack::kDie);
    EXPECT_EQ(events.beltPackItems[1].action, GameEvent_BeltPack::kAnimation);
    EXPECT_EQ(events.beltPackItems[1].anima_name, "glint");
    EXPECT_EQ(events.beltPackItems[1].play_rate, 2.0f);
    // An unknown do value falls back to kBorn, and its anima_name is ignored, so the field stays
    // empty although the file gives one.
    EXPECT_EQ(events.beltPackItems[2].action, GameEvent_BeltPack::kBorn);
    EXPECT_EQ(events.beltPackItems[2].anima_name, "");

    ASSERT_EQ(events.jumps.size(), 2u);
    // The effect is chosen when the attribute's value repeats its own name; the "yes" of the
    // second jump leaves kNoEffect.
    EXPECT_EQ(events.jumps[0].effect, GameEvent_JumpLevel::kScreenWithAdd);
    EXPECT_EQ(events.jumps[0].effect_pos, (Quodle::TPoint<int> { 3, 4 }));
    EXPECT_EQ(events.jumps[0].effect_modify_type, GameEvent_JumpLevel::kModifyC);
    EXPECT_EQ(events.jumps[0].play_jump_sound, 0);
    EXPECT_EQ(events.jumps[0].effect_time, 0.5f);
    EXPECT_EQ(events.jumps[1].effect, GameEvent_JumpLevel::kNoEffect);
    EXPECT_EQ(events.jumps[1].play_jump_sound, 1);
    EXPECT_EQ(events.jumps[1].effect_time, -1.0f);

    EXPECT_EQ(events.cursorModes[0].enable, 0);
}

TEST(GameEventsTest, ALaterLocationExitOverwritesOnlyWhatItGives)
{
    // Both elements write into the one exit. The second gives only a delay, so that goes from 1 to
    // 3, show_text stays 1 from the first, and wait_mouse_click, given by neither, keeps its
    // default of 1.
    GameEvents events = LoadReaction(R"(<LocationExit show_text="true" delay="1"/><LocationExit delay="3"/>)");
    GameEventRecorder recorder;
    events.Execute();
    const auto& exits = recorder.Of<GameEvent_LocationExit>();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].show_text, 1);
    EXPECT_EQ(exits[0].delay, 3.0f);
    EXPECT_EQ(exits[0].wait_mouse_click, 1);
}

TEST(GameEventsTest, ContainerActionsReportMissingOpenAndOutOfRangePermissionDelays)
{
    TestGameApp app;
    // Exchange returns the old flag, which is put back right after loading and before the first
    // ASSERT, so a failing check cannot leave developer mode on for later tests.
    bool developer = vorn::gDeveloperMode.exchange(true);
    // Chest lacks open and Box has an unreadable one; Safe has a permission delay of 12, past the
    // limit; Desk has exactly 10, the largest accepted value.
    GameEvents events = LoadReaction(R"(
        <SetContainer name="Chest" delay="2" close_permission_delay="3"/>
        <SetContainer name="Box" open="maybe" delay="2"/>
        <SetContainer name="Safe" open="true" delay="2" close_permission_delay="12"/>
        <SetContainer name="Desk" open="1" close_permission_delay="10"/>)",
        "Wardrobe");
    vorn::gDeveloperMode = developer;

    ASSERT_EQ(events.containers.size(), 4u);
    // Without a readable "open" the action is kept as a close, and nothing more is read.
    for (int i : { 0, 1 }) {
        EXPECT_EQ(events.containers[i].open, 0);
        EXPECT_EQ(events.containers[i].delay, 0.0f);
        EXPECT_EQ(events.containers[i].close_permission_delay, 0.0f);
    }
    EXPECT_EQ(events.containers[1].name, "Hall.Box");
    EXPECT_EQ(events.containers[2].open, 1);
    EXPECT_EQ(events.containers[2].delay, 2.0f);
    // Only the field out of range is dropped to 0; the open and delay of the same element stay.
    EXPECT_EQ(events.containers[2].close_permission_delay, 0.0f);
    EXPECT_EQ(events.containers[3].close_permission_delay, 10.0f);

    // Loading goes on after each problem, so the messages come in file order. The first two name
    // the owner, the third the container as written, and Desk adds none.
    const std::vector<std::string> expected = { "Wardrobe: ChangeContainer -> attribute 'open' is wrong",
        "Wardrobe: ChangeContainer -> attribute 'open' is wrong",
        "Container 'Safe': close_permission_delay must be 0-10 seconds" };
    EXPECT_EQ(app.errors, expected);
}

TEST(GameEventsTest, LoadActionsIsFalseWithoutAnyActionElement)
{
    XmlArchive archive(R"(<State><Sound path="a"/><PSys state="play"/><Unknown/></State>)");
    GameEvents events;
    EXPECT_FALSE(events.LoadActions(*archive, "Door", "Hall", ""));

    // One action among other elements is enough. The same record is loaded again, and its single
    // SetDone shows that the first load added none.
    XmlArchive mixed(R"(<State><Sound path="a"/><SetDone/></State>)");
    EXPECT_TRUE(events.LoadActions(*mixed, "Door", "Hall", ""));
    EXPECT_EQ(events.setDones.size(), 1u);
}

} // namespace
