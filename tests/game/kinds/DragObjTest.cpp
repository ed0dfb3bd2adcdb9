/*
 * Tests an object that is moved with the pointer, either freely or as a control whose position
 * becomes a progress from 0 to 1. A radius drag takes the progress from the pointer's angle about
 * the object, a linear drag from the distance along a line, and the third kind adds up turns from
 * one pointer position to the next. The progress then selects a state or sets an animation's time.
 * The tests feed points to DragTo or values to SetProgress and read the result from the object and
 * from the recorded events.
 */
#include "game/kinds/KindsFixture.h"

#include "GameObjects/Drag_Obj.h"
#include "GameObjects/SGxObjContainer.h"

#include "Game/GameObj_SelectionManager.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/Debug.h"

#include <gtest/gtest.h>

using namespace game_testing;

namespace {

// A lever at (200, 300) with five states that report themselves as task-list ids.
std::string Lever(const std::string& attributes)
{
    // Entering a state raises a task-list event with that state's id, so the recorder shows which
    // states were really entered, in order.
    std::string states;
    for (int i = 0; i < 5; ++i)
        states += "<State name=\"s" + std::to_string(i) + "\"><TaskList id=\"s" + std::to_string(i) + "\"/></State>";
    return R"(<GameObject name="Lever" )" + attributes + R"(>
        <Collision rect="190 290 20 20"><CollisionRect center="200 300" wh="20 20"/></Collision>)"
        + states + "</GameObject>";
}

class DragObjTest : public KindsTest {
protected:
    boost::intrusive_ptr<Drag_Obj> AddLever(const std::string& attributes)
    {
        boost::intrusive_ptr<Drag_Obj> lever = Add<Drag_Obj>(Lever(attributes), GameObject::kDragObj);
        Start();
        return lever;
    }
    std::string LastState() const
    {
        const auto& entered = recorder.Of<GameEvent_TaskList>();
        // Gives an empty string when no state has reported yet, because back() must not be called
        // on an empty list.
        return entered.empty() ? "" : entered.back().id.c_str();
    }
};

TEST_F(DragObjTest, ARadiusDragReadsThePointersAngleClockwiseFromStraightUp)
{
    struct Case {
        int offset;
        float x, y;
        float progress;
    };
    // The progress is the clockwise angle as a part of a full turn, less the offset. Straight up
    // without an offset reads 1, not 0. With an offset of 300, the left side gives 0.75 - 0.8333 =
    // -0.0833, which wraps to 0.9167.
    for (const Case& entry : {
             Case { 0, 200, 250, 1.0f },
             Case { 0, 250, 300, 0.25f },
             Case { 0, 200, 350, 0.5f },
             Case { 0, 150, 300, 0.75f },
             Case { 90, 200, 250, 0.75f },
             // Offsets past a quarter turn wrap round instead of going below 0.
             Case { 180, 200, 250, 0.5f },
             Case { 300, 150, 300, 0.9166667f },
             Case { 300, 200, 350, 0.6666667f },
         }) {
        boost::intrusive_ptr<Drag_Obj> wheel
            = AddLever("animation_control=\"true\" drag_type=\"radius_drag\" angle_offset=\"" + std::to_string(entry.offset) + "\"");
        const float progress = wheel->ProgressAt({ entry.x, entry.y });
        EXPECT_NEAR(progress, entry.progress, 1e-4f) << entry.offset << " at " << entry.x << "," << entry.y;
        EXPECT_GE(progress, 0.0f);
        EXPECT_LE(progress, 1.0f);
    }
}

TEST_F(DragObjTest, StateControlPicksTheStateOfTheProgressAndIgnoresValuesOutsideIt)
{
    boost::intrusive_ptr<Drag_Obj> lever = AddLever(R"(state_control="true" drag_type="radius_drag")");
    EXPECT_EQ(lever->GetStateRange().mY, 5);
    // With five states the index is the whole part of progress times five: 0.99 gives 4.95 and so
    // 4, and 0.45 gives 2.25 and so 2. A progress of 1 would give 5, which is held to the last
    // index, 4.
    for (const auto& [progress, state] : { std::pair { 0.99f, 4 }, { 1.0f, 4 }, { 0.0f, 0 }, { 0.45f, 2 } }) {
        lever->SetProgress(progress);
        EXPECT_EQ(lever->GetStateIndex(), state) << progress;
    }
    EXPECT_EQ(LastState(), "s2");
    // SetProgress drops a value outside 0 to 1 and keeps the old one; it does not move to the
    // nearest end.
    lever->SetProgress(1.2f);
    lever->SetProgress(-0.1f);
    EXPECT_EQ(lever->GetProgress(), 0.45f);
    EXPECT_EQ(lever->GetStateIndex(), 2);

    // A range within the states is kept; one past them ends at the last state.
    EXPECT_EQ(AddLever(R"(state_control="true" state_range="0 3")")->GetStateRange().mY, 3);
    // The range's second number lies one past the last state, so five states cap it at 5.
    EXPECT_EQ(AddLever(R"(state_control="true" state_range="1 9")")->GetStateRange().mY, 5);
}

TEST_F(DragObjTest, ALinearDragIsHeldToItsLengthAndItsEndSelectsTheLastState)
{
    boost::intrusive_ptr<Drag_Obj> slider
        = AddLever(R"(state_control="true" drag_type="linear_drag" length="100" angle="0")");
    slider->OnPress({ 200, 300 });
    // At angle 0 the line runs downwards from the object. y = 350 is 50 of 100 pixels and gives
    // 0.5, y = 450 is held to 1 and y = 250 to 0. The movement passed in is zero, so the progress
    // comes from the point alone.
    for (const auto& [y, progress] : { std::pair { 350.0f, 0.5f }, { 450.0f, 1.0f }, { 250.0f, 0.0f }, { 450.0f, 1.0f } })
        slider->DragTo({ 200, y }, { 0, 0 });
    EXPECT_EQ(slider->GetProgress(), 1.0f);
    EXPECT_EQ(slider->GetStateIndex(), 4);
    // A control stays where it is.
    EXPECT_EQ(slider->GetPos(), (Vector3 { 200, 300, 0 }));

    // Turned by 90 degrees the slider runs to the left.
    boost::intrusive_ptr<Drag_Obj> turned
        = AddLever(R"(state_control="true" drag_type="linear_drag" length="100" angle="90")");
    // The point lies 50 pixels to the left, half of the length.
    turned->DragTo({ 150, 300 }, { 0, 0 });
    EXPECT_NEAR(turned->GetProgress(), 0.5f, 1e-5f);
}

TEST_F(DragObjTest, AWheelTurnedFromTheLastPointWrapsRound)
{
    boost::intrusive_ptr<Drag_Obj> wheel = AddLever(R"(state_control="true" drag_type="radius_drag_from_last_point")");
    wheel->SetProgress(0.3f);
    // The press sets the point from which the first step is measured; the progress itself stays at
    // 0.3.
    wheel->OnPress({ 200, 250 });
    // A full turn clockwise in eighth turns.
    for (const auto& [x, y] : { std::pair { 235.0f, 265.0f }, { 250.0f, 300.0f }, { 235.0f, 335.0f }, { 200.0f, 350.0f },
             { 165.0f, 335.0f }, { 150.0f, 300.0f }, { 165.0f, 265.0f }, { 200.0f, 250.0f } }) {
        // Each step adds 0.125. The sixth reaches 0.3 + 0.75 = 1.05, which has to wrap to 0.05,
        // and the last two bring it back to 0.3.
        wheel->DragTo({ x, y }, { 0, 0 });
        EXPECT_GE(wheel->GetProgress(), 0.0f);
        EXPECT_LE(wheel->GetProgress(), 1.0f);
    }
    EXPECT_NEAR(wheel->GetProgress(), 0.3f, 1e-3f);
}

TEST_F(DragObjTest, WithoutAControlTheObjectFollowsThePointer)
{
    boost::intrusive_ptr<Drag_Obj> box = AddLever("");
    box->OnPress({ 200, 300 });
    // With no control set, the drag moves the object and leaves its progress at 0.
    box->DragTo({ 230, 290 }, { 30, -10 });
    EXPECT_EQ(box->GetPos(), (Vector3 { 230, 290, 0 }));
    EXPECT_EQ(box->GetProgress(), 0.0f);
    // A finished object no longer moves.
    box->Finish();
    box->DragTo({ 260, 290 }, { 30, 0 });
    EXPECT_EQ(box->GetPos().x, 230.0f);
    EXPECT_EQ(recorder.Of<GameEvent_SetDeselect>().back().obj_name, "Hall.Lever");
}

TEST_F(DragObjTest, TheProgressDrivesTheAnimationTime)
{
    boost::intrusive_ptr<Drag_Obj> wheel
        = AddLever(R"(animation_control="true" drag_type="radius_drag" start_progress="0.25")");
    boost::intrusive_ptr<Zeth::SGxAnimaControl> control(new Zeth::SGxAnimaControl(new Zeth::SGxVecGroup));
    control->control = new Zeth::AnimaControl(2.0f, 6.0f, {}, {});
    wheel->SetSceneObject(new SGxObjContainer(new Zeth::SGxPosition(Vector3 { 200, 300, 0 }, control)));
    // The animation runs from 2 to 6, a span of 4, and the time counts from its start: 0.25 of 4
    // is 1. The start progress takes effect as soon as the scene object is set, before any drag.
    EXPECT_EQ(control->control->time, 1.0f);
    wheel->DragTo({ 200, 350 }, { 0, 0 });
    // Straight down is half a turn, so the time becomes 0.5 of 4, which is 2.
    EXPECT_EQ(control->control->time, 2.0f);
}

TEST_F(DragObjTest, ASavedGameKeepsThePlaceAndProgressUnlessTheObjectAsksNot)
{
    boost::intrusive_ptr<Drag_Obj> lever = AddLever(R"(state_control="true" start_progress="0.5")");
    EXPECT_EQ(lever->GetStateIndex(), 2);
    // Place and progress are both moved away from their starting values, so a restored lever can
    // be told from a new one.
    lever->SetProgress(0.9f);
    lever->SetPos({ 210, 320, 1 });
    GameObject::Progress saved;
    lever->SaveProgress(saved);

    boost::intrusive_ptr<Drag_Obj> restored = AddLever(R"(state_control="true" start_progress="0.5")");
    restored->LoadProgress(saved);
    EXPECT_EQ(restored->GetPos(), (Vector3 { 210, 320, 1 }));
    // Loaded again, it does not go back to its start progress.
    restored->LoadResources();
    EXPECT_EQ(restored->GetProgress(), 0.9f);
    EXPECT_EQ(restored->GetStateIndex(), 4);

    boost::intrusive_ptr<Drag_Obj> fresh
        = AddLever(R"(state_control="true" start_progress="0.5" dont_load_progress_from_save="true")");
    // The attribute makes the lever keep its own start progress although the same save is loaded.
    fresh->LoadProgress(saved);
    EXPECT_EQ(fresh->GetProgress(), 0.5f);
}

TEST_F(DragObjTest, AMissingLengthOfALinearDragIsReportedToDevelopers)
{
    AddLever(R"(state_control="true" drag_type="linear_drag")");
    EXPECT_TRUE(app->errors.empty());
    vorn::gDeveloperMode = true;
    AddLever(R"(state_control="true" drag_type="linear_drag")");
    AddLever(R"(state_control="true" drag_type="linear_drag" length="80")");
    vorn::gDeveloperMode = false;
    // One message for three levers: the first was made outside developer mode and the third has
    // its length.
    EXPECT_EQ(app->errors, std::vector<std::string> { "Lever: Parameter \"length\" is not specified on xml file" });
}

} // namespace
