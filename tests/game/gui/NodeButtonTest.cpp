/*
 * Tests the buttons by themselves, with no window or widget manager: Load builds one from an XML
 * element, and the tests call the mouse and update methods directly. Because no manager tracks the
 * pointer, they set mHovered by hand before a release that should count. What a button tells its
 * owner ends up in the single log of Reports. Game events reach the buttons, and the Veto here,
 * through the event system, and UpdateF moves their time on.
 */
#include "game/ScopedProps.h"
#include "game/XmlArchive.h"

#include "Game/BoardEvents.h"
#include "Gui/CheckBoxButton.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiWidgetVisitor.h"
#include "Gui/SliderButton.h"
#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// One log for the three interfaces, so that the order between different kinds of report can be
// checked. std::to_string writes six decimals, so 1.0 is logged as "1.000000".
struct Reports : Gui_ButtonParent, Gui_CheckBoxParent, Gui_SliderParent {
    void OnButton(const nstd::string& name) override { log.push_back("button " + std::string(name.c_str())); }
    void OnCheck(const nstd::string& name, bool checked) override
    {
        log.push_back("check " + std::string(name.c_str()) + (checked ? " on" : " off"));
    }
    void OnSliderMove(const nstd::string& name, float value) override
    {
        log.push_back("move " + std::string(name.c_str()) + " " + std::to_string(value));
    }
    void OnSliderRelease(const nstd::string& name, float value) override
    {
        log.push_back("release " + std::string(name.c_str()) + " " + std::to_string(value));
    }
    std::vector<std::string> log;
};

// The button's class is named by the caller and the owners are deduced. The same Reports pointer
// may be passed twice, as it converts to whichever interface a constructor parameter takes. The
// archive lives only for the load, while the button is handed back.
template <class Button, class... Owners>
boost::intrusive_ptr<Button> Load(const std::string& element, Owners... owners)
{
    boost::intrusive_ptr<Button> button(new Button(owners...));
    game_testing::XmlArchive archive(element);
    button->LoadFromXml(*archive);
    return button;
}

// Refuses every click while it exists.
struct Veto : Zeth::Subscriber<GameEvent_MouseClick> {
    // The event is passed by reference, so the sender finds the cleared flag after raising it. The
    // count tells a click that was refused from one that was never raised.
    Veto() { Zeth::Generator<GameEvent_MouseClick>::Connect(this); }
    void OnEvent(GameEvent_MouseClick& click) override
    {
        click.allowed = 0;
        ++seen;
    }
    int seen = 0;
};

} // namespace

// The rectangle is the centre and size; without shapes the whole rectangle hits, with an ellipse
// only its inside (centres given from the button's centre).
TEST(NodeButton, HitsItsRectangleOrItsShapes)
{
    // The corner is the centre less half the size: 100 - 40 / 2 = 80 and 50 - 20 / 2 = 40. The
    // points tested below are counted from that corner, not from the screen's.
    auto plain = Load<GuiNodeButton>(R"(<Button id="b" rect="100 50 40 20"/>)", nullptr);
    EXPECT_EQ(Quodle::TRect<int>(plain->mX, plain->mY, plain->mWidth, plain->mHeight),
        Quodle::TRect<int>(80, 40, 40, 20));
    EXPECT_TRUE(plain->IsPointVisible(1, 1));
    EXPECT_TRUE(plain->IsPointVisible(38, 18));

    // The ellipse lies around 50, 50 with half axes 50 and 25, as "wh" is its full size. The point
    // 95, 50 is 45 to the side and hits; 50, 5 is 45 above, beyond 25, and misses.
    auto round = Load<GuiNodeButton>(R"(<Button id="b" rect="100 100 100 100">
  <Collisions><CollisionEllipse center="0 0" wh="100 50" angle="0"/></Collisions>
</Button>)",
        nullptr);
    EXPECT_TRUE(round->IsPointVisible(50, 50));
    EXPECT_TRUE(round->IsPointVisible(95, 50));
    EXPECT_FALSE(round->IsPointVisible(50, 5)) << "above the flat ellipse";
    EXPECT_FALSE(round->IsPointVisible(3, 3));
}

// A click is reported where it is let go, over the button, unless the location refuses it.
TEST(NodeButton, ReportsAReleaseOverItOnly)
{
    Reports owner;
    auto button = Load<GuiNodeButton>(R"(<Button id="hint" rect="50 50 100 100"/>)", &owner);
    button->MouseDown(5, 5, 0, 1);
    button->mHovered = false;
    // The hover flag decides, not the press: this release follows a press and is dropped, and the
    // next one, with the flag set, is reported without a new press.
    button->MouseUp(200, 200, 0, 1);
    EXPECT_TRUE(owner.log.empty());
    button->mHovered = true;
    button->MouseUp(5, 5, 0, 1);
    EXPECT_EQ(owner.log, std::vector<std::string> { "button hint" });

    Veto veto;
    // Reported as usual, since clickEvent is still off and the Veto is not asked. This is the
    // second of the two log entries counted at the end.
    button->MouseUp(5, 5, 0, 1);
    EXPECT_EQ(veto.seen, 0) << "only buttons that ask raise the click";
    button->clickEvent = true;
    button->MouseUp(5, 5, 0, 1);
    EXPECT_EQ(veto.seen, 1);
    EXPECT_EQ(owner.log.size(), 2u) << "the refused release is not reported";
}

// The event carries a button's name and the state wanted, 1 for hidden and 0 for shown. The change
// takes effect in UpdateF, so each event is followed by an update. The event with another name
// must change nothing, and a button that is hidden is disabled as well.
TEST(NodeButton, HideEventsOfItsNameStartATransitionToTheOtherState)
{
    auto button = Load<GuiNodeButton>(R"(<Button id="diary" rect="50 50 100 100"/>)", nullptr);
    Zeth::RaiseEvent(GameEvent_HideGUIButton { "diary", 0 });
    button->UpdateF(1.0f);
    EXPECT_TRUE(button->mVisible) << "already shown: nothing starts";
    Zeth::RaiseEvent(GameEvent_HideGUIButton { "other", 1 });
    button->UpdateF(1.0f);
    EXPECT_TRUE(button->mVisible);
    Zeth::RaiseEvent(GameEvent_HideGUIButton { "diary", 1 });
    button->UpdateF(1.0f);
    EXPECT_TRUE(button->IsHidden());
    EXPECT_FALSE(button->mVisible);
    EXPECT_TRUE(button->mDisabled);
}

// The first release checks the box and gives two reports, the check before the button. The second
// finds it checked and gives none; a radio box is not switched off by its own click.
TEST(CheckBoxButton, ARadioBoxThatIsCheckedIgnoresClicks)
{
    Reports owner;
    auto box = Load<CheckBoxButton>(R"(<Button id="casual" rect="50 50 100 100"/>)", &owner, &owner);
    box->SetRadio(true);
    box->mHovered = true;
    box->MouseUp(5, 5, 0, 1);
    box->MouseUp(5, 5, 0, 1);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(owner.log, (std::vector<std::string> { "check casual on", "button casual" }));
}

// The track is given from the button's centre; dragging reports moves, letting go a release, and
// a visitor sets only a new value inside 0 to 1.
TEST(SliderButton, DragsAlongItsTrackAndTakesValuesFromVisitors)
{
    Reports owner;
    // The button is 300 wide, so its centre is at 150 and the track runs from 50 to 250. Dragging
    // to 100 gives (100 - 50) / 200 = 0.25, and 500 lies past the end and is held at 1.
    auto slider = Load<SliderButton>(
        R"(<Button id="slider_m" rect="150 20 300 40" x0="-100" x1="100" y="0"/>)", &owner, &owner);
    slider->MouseDown(50, 20, 0, 1);
    slider->MouseDrag(100, 20, 0, 0);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    slider->MouseDrag(500, 20, 0, 0);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    slider->mHovered = true;
    slider->MouseUp(500, 20, 0, 1);
    ASSERT_EQ(owner.log.size(), 4u);
    EXPECT_EQ(owner.log[2], "release slider_m 1.000000");
    EXPECT_EQ(owner.log[3], "button slider_m");

    owner.log.clear();
    // The drag left the slider at 1.0, so 1.0 is refused as nothing new and the other two as out
    // of range. None of them may be reported.
    for (float value : { 1.5f, 1.0f, -0.1f }) {
        SliderVisitor set("slider_m", value);
        slider->Accept(set);
    }
    SliderVisitor other("slider_s", 0.5f);
    slider->Accept(other);
    EXPECT_TRUE(owner.log.empty());
    // An accepted value is reported as a move only, with no release.
    SliderVisitor set("slider_m", 0.5f);
    slider->Accept(set);
    EXPECT_EQ(owner.log, std::vector<std::string> { "move slider_m 0.500000" });
}

// A window description may give the track any numbers: its ends stop within the places a widget
// can have, and dragging gives values along it (the sanitizers catch an out-of-range conversion).
TEST(SliderButton, ATrackBeyondTheIntegersIsHeldWithinThem)
{
    Reports owner;
    for (const char* track : { R"(x0="-1e30" x1="1e30" y="2147483647")", R"(x0="nan" x1="inf" y="-2147483648")" }) {
        SCOPED_TRACE(track);
        auto slider = Load<SliderButton>(
            std::string(R"(<Button id="slider_m" rect="150 20 300 40" )") + track + "/>", &owner, &owner);
        slider->MouseDown(50, 20, 0, 1);
        // The pointer goes to both ends of int as well, where a distance to the track worked out
        // in int could overflow.
        for (int x : { std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max() }) {
            slider->MouseDrag(x, 20, 0, 0);
            // Only the range is checked. A NaN would fail too, as it compares false with both
            // bounds.
            EXPECT_GE(slider->GetValue(), 0.0f);
            EXPECT_LE(slider->GetValue(), 1.0f);
        }
    }
}

// Presses count only when the button is full; an event of its name empties it and it fills again.
TEST(FillingButton, FillsTakesPressesWhenFullAndEmptiesOnItsEvent)
{
    // Made before the button, so it outlives it.
    game_testing::ScopedProps props;
    Reports owner;
    auto hint = Load<FillingButton>(
        R"(<Button id="hint" type="filling_button" rect="50 50 100 100" enable_time="1.5"/>)", &owner);
    hint->SetFillTime(2.0f);
    hint->mHovered = true;
    // UpdateF counts in hundredths of a second: 100 is one second, half of the fill time of 2.
    hint->UpdateF(100.0f);
    EXPECT_FLOAT_EQ(hint->GetFillPercent(), 50.0f);
    hint->MouseDown(5, 5, 0, 1);
    hint->MouseUp(5, 5, 0, 1);
    EXPECT_TRUE(owner.log.empty());
    hint->UpdateF(100.0f);
    EXPECT_TRUE(hint->IsFull());
    // Full and ready are two steps: after 200 the button is full but not ready, and by 250 it is
    // both.
    EXPECT_FALSE(hint->IsReady());
    hint->UpdateF(50.0f);
    EXPECT_TRUE(hint->IsReady());
    hint->MouseUp(5, 5, 0, 1);
    EXPECT_EQ(owner.log, std::vector<std::string> { "button hint" });

    Zeth::RaiseEvent(GameEvent_Button { "hint", "used" });
    EXPECT_FALSE(hint->IsFull());
    EXPECT_FLOAT_EQ(hint->GetFillPercent(), 0.0f);
    // It fills from nothing again: 200 is the whole fill time in one update.
    hint->UpdateF(200.0f);
    EXPECT_TRUE(hint->IsFull());

    // Set while the button exists and obeyed at its next event, which now leaves the fill alone.
    props.Set("HintAlwaysSolid", true);
    Zeth::RaiseEvent(GameEvent_Button { "hint", "used" });
    EXPECT_TRUE(hint->IsFull());
}

// Times below 0 count as none, and reading how full the button is changes nothing of it.
TEST(FillingButton, TimesBelowZeroCountAsNoneAndReadingTheFillChangesNothing)
{
    game_testing::ScopedProps props;
    Reports owner;
    auto hint = Load<FillingButton>(
        R"(<Button id="hint" type="filling_button" rect="50 50 100 100" enable_time="-1" close_time="-2"/>)",
        &owner);
    hint->SetFillTime(-3.0f);
    // A hundredth of a second is enough for both steps here, where the positive times of the test
    // above kept them apart.
    hint->UpdateF(1.0f);
    EXPECT_TRUE(hint->IsFull()) << "no fill time: full at once";
    EXPECT_TRUE(hint->IsReady()) << "no enable time";
    // The result is dropped on purpose: the call is made to see that it leaves the missing fill
    // time as it is, which the refill in one short update then shows.
    hint->GetFillPercent();
    Zeth::RaiseEvent(GameEvent_Button { "hint", "used" });
    hint->UpdateF(1.0f);
    EXPECT_TRUE(hint->IsFull()) << "still without a fill time after its fill was read";
}
