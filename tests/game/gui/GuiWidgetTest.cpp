/*
 * Builds GuiWidget windows from small XML descriptions and checks what they hold and where their
 * button names go. The window tests write their descriptions through mData, mount them and only
 * then load them. A window is given a plain pointer to its opener: mOwner for a top window, the
 * window itself for a sub-window, and what OnButton is told travels along that pointer. The last
 * test needs no window: it asks CreateCommonButton for buttons placed inside a parent rectangle.
 */
#include "game/GameData.h"
#include "support/LogCapture.h"
#include "support/MessageBoxRecorder.h"

#include "Gui/CheckBoxButton.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiWidget.h"
#include "Gui/SliderButton.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Stands in for the opener of a window and keeps the names it is sent, in order, copied so that
// they can be compared after the call.
struct Owner : Gui_MenuParent {
    void OnMenu(const nstd::string& name) override { received.emplace_back(name.c_str()); }
    std::vector<std::string> received;
};

// The windows are locals of the test bodies, so they are released before the fixture goes and the
// plain &mOwner they were given stays valid for them.
class GuiWidgetTest : public testing::Test {
protected:
    game_testing::GameData mData;
    testing_support::MessageBoxRecorder mBoxes;
    Owner mOwner;
};

} // namespace

// One button per "Button" with an id, of the class its type names, and one text window per
// "Message" with a text; every button's id goes to the owner.
TEST_F(GuiWidgetTest, BuildsButtonsAndMessagesAndPassesIdsOn)
{
    // The third button has a type but no id, and the second message has an empty text. Both must
    // leave nothing behind: seven buttons and two messages in the text give six buttons and one
    // text window.
    mData.Write("guis/w.xml", R"(<Widget>
  <Button id="plain" rect="100 100 20 20"/>
  <Button id="named" type="button" rect="100 100 20 20"/>
  <Button type="check_box" rect="100 100 20 20"/>
  <Button id="box" type="check_box" rect="100 100 20 20"/>
  <Button id="radio" type="radio_box" rect="100 100 20 20"/>
  <Button id="slider" type="slider" rect="100 100 20 20"/>
  <Button id="fill" type="filling_button" rect="100 100 20 20"/>
  <Message id="m" text="HELLO" text_pos="300 200" font_id="FONT_X"/>
  <Message id="none" text="" text_pos="0 0"/>
</Widget>)");
    mData.Mount();
    boost::intrusive_ptr<GuiWidget> window(new GuiWidget(&mOwner));
    ASSERT_TRUE(window->LoadFromXml("guis/w.xml"));
    std::vector<std::string> kinds;
    for (const GuiNodeButtonPtr& button : window->Buttons()) {
        // typeid of a reference to a polymorphic object gives its real class, so a check box is
        // told from a plain button although the list holds GuiNodeButtonPtr.
        const GuiNodeButton& node = *button;
        kinds.push_back(std::string(node.Name().c_str()) + ":" + typeid(node).name());
    }
    EXPECT_EQ(kinds,
        (std::vector<std::string> { std::string("plain:") + typeid(GuiNodeButton).name(),
            std::string("named:") + typeid(GuiNodeButton).name(),
            std::string("box:") + typeid(CheckBoxButton).name(),
            std::string("radio:") + typeid(CheckBoxButton).name(),
            std::string("slider:") + typeid(SliderButton).name(),
            std::string("fill:") + typeid(FillingButton).name() }));
    EXPECT_EQ(window->mWidth, 1024);
    // Asserted, not just expected, because Messages()[0] is read next.
    ASSERT_EQ(window->Messages().size(), 1u) << "a message without text makes no window";
    const Quodle::TRect<int>& box = window->Messages()[0]->TextBox();
    EXPECT_EQ(Quodle::TPoint<int>(box.mX + box.mWidth / 2, box.mY + box.mHeight / 2),
        Quodle::TPoint<int>(300, 200));
    window->OnButton("plain");
    EXPECT_EQ(mOwner.received, std::vector<std::string> { "plain" });
}

// A section the window does not know is said as content, naming the file and the section, and
// skipped: the rest of the description is read. So is a description that does not parse.
TEST_F(GuiWidgetTest, UnknownSectionsAreSkippedMissingFilesAndEmptyDescriptions)
{
    testing_support::LogCapture log;
    mData.Write("guis/bad.xml", R"(<Widget><Button id="a"/><Stray/><Button id="b"/></Widget>)");
    mData.Write("guis/cut.xml", R"(<Widget><Button id="a"/><Butt)");
    mData.Write("guis/empty.xml", R"(<Other/>)");
    mData.Mount();
    boost::intrusive_ptr<GuiWidget> window(new GuiWidget(&mOwner));
    EXPECT_TRUE(window->LoadFromXml("guis/bad.xml"));
    EXPECT_TRUE(mBoxes.boxes().empty()) << "no assertion";
    EXPECT_EQ(window->Buttons().size(), 2u) << "the buttons after the unknown section are read";
    EXPECT_NE(log.Text().find("Content error: guis/bad.xml: GuiWidget: BAD SECTION \"Stray\", skipped\n"),
        std::string::npos)
        << log.Text();
    boost::intrusive_ptr<GuiWidget> cut(new GuiWidget(&mOwner));
    // Only the report is checked for the cut description; what the load returns for it is left
    // open.
    cut->LoadFromXml("guis/cut.xml");
    EXPECT_NE(log.Text().find("Content error: guis/cut.xml\n"), std::string::npos) << log.Text();
    // A file that is not there fails the load, while one that parses but has another root element
    // counts as loaded.
    EXPECT_FALSE(window->LoadFromXml("guis/missing.xml"));
    EXPECT_TRUE(window->LoadFromXml("guis/empty.xml"));
}

// With "swap_widgets" a sub-window takes the window's buttons off it until it answers; without,
// the buttons stay.
TEST_F(GuiWidgetTest, SubWindowsHideTheButtonsOnlyWhenTheWindowSwapsThem)
{
    mData.Write(
        "guis/swap.xml", R"(<Widget swap_widgets="true"><Button id="a" rect="10 10 20 20"/></Widget>)");
    mData.Write("guis/keep.xml", R"(<Widget><Button id="a" rect="10 10 20 20"/></Widget>)");
    mData.Mount();
    for (bool swap : { true, false }) {
        boost::intrusive_ptr<GuiWidget> window(new GuiWidget(&mOwner));
        ASSERT_TRUE(window->LoadFromXml(swap ? "guis/swap.xml" : "guis/keep.xml"));
        // The pointer is used again after the sub-window has closed, so the window must keep its
        // buttons alive while they are off it.
        GuiNodeButton* button = window->FindButton("a");
        // The sub-window's owner is the window, so its OnButton below reaches the window and not
        // mOwner. The test's own reference keeps the sub-window alive after the window drops it,
        // so HasWidget can still be asked about it.
        boost::intrusive_ptr<GuiWidget> sub(new GuiWidget(window.get()));
        window->SetSubWindow(sub.get());
        EXPECT_TRUE(window->HasWidget(sub.get()));
        EXPECT_EQ(window->HasWidget(button), !swap);
        EXPECT_EQ(window->ButtonsHidden(), swap);
        sub->OnButton("anything");
        EXPECT_FALSE(window->HasWidget(sub.get()));
        EXPECT_EQ(window->SubWindow(), nullptr);
        EXPECT_TRUE(window->HasWidget(button));
        EXPECT_FALSE(window->ButtonsHidden());
    }
    EXPECT_TRUE(mOwner.received.empty()) << "the sub-window answered its opener";
}

// A common button's "rect" centre moves by the parent's origin and the anchor its "rel" picks.
TEST_F(GuiWidgetTest, CommonButtonsArePlacedByTheirAnchors)
{
    // "lt" is given twice, and the first one must win: the second, anchored right and bottom,
    // would land at 490, 340 and not at 100, 50.
    mData.Write("guis/common_buttons/common_buttons.xml", R"(<Buttons>
  <Button id="lt" rect="0 0 40 20"/>
  <Button id="lt" rel="RB" rect="0 0 10 10"/>
  <Button id="rt" rel="RT" rect="0 0 40 20"/>
  <Button id="rb" rel="RB" rect="5 5 40 20"/>
  <Button id="cc" rel="CC" rect="0 0 40 20"/>
  <Button id="lc" rel="LC" rect="0 0 40 20"/>
  <Button id="cb" rel="CB" rect="0 0 40 20"/>
</Buttons>)");
    mData.Mount();
    const Quodle::TRect<int> parent { 100, 50, 400, 300 };
    // The anchors keep the button inside the parent. For "rb" the right edge is 100 + 400 = 500,
    // less the width 40, plus the offset 5: x = 465; y = 50 + 300 - 20 + 5 = 335. For "cc" x = 100
    // + (400 - 40) / 2 = 280.
    const struct {
        const char* id;
        int x;
        int y;
    } cases[] = { { "lt", 100, 50 }, { "rt", 460, 50 }, { "rb", 465, 335 }, { "cc", 280, 190 },
        { "lc", 100, 190 }, { "cb", 280, 330 } };
    for (const auto& c : cases) {
        GuiNodeButtonPtr button = CreateCommonButton(nullptr, c.id, parent);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(Quodle::TPoint<int>(button->mX, button->mY), Quodle::TPoint<int>(c.x, c.y)) << c.id;
    }
    // A parent without width drops the anchor on both axes, though its height is 300. What is left
    // is origin plus centre less half the size: 100 + 5 - 20 = 85 and 50 + 5 - 10 = 45.
    GuiNodeButtonPtr unplaced = CreateCommonButton(nullptr, "rb", Quodle::TRect<int> { 100, 50, 0, 300 });
    EXPECT_EQ(Quodle::TPoint<int>(unplaced->mX, unplaced->mY), Quodle::TPoint<int>(85, 45))
        << "no size, no anchor";
    EXPECT_EQ(CreateCommonButton(nullptr, "nothing", parent), nullptr);
}
