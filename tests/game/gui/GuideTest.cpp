#include "MenuFixture.h"

#include "Gui/SG_Widget.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/gui/WidgetFactories.h"

using game_testing::MenuTest;

// The viewer keeps the page the guide last reported and puts its close button at the top right of
// the guide; a guide that does not load shows nothing.
TEST_F(MenuTest, TheGuideReopensAtItsLastPageAndAMissingOneShowsNothing)
{
    Zeth::Gui::LinkGuiResourceKinds();
    Zeth::Gui::LinkWidgetFactories();
    boost::intrusive_ptr<SG_Widget> guide(new SG_Widget);
    EXPECT_FALSE(guide->ShowGuide("guis/no_such_guide.gui.xml", 0));
    EXPECT_EQ(guide->PageWidget(), nullptr);

    ASSERT_TRUE(guide->ShowGuide("guis/guide.gui.xml", 0));
    Quodle::Widget* pages = guide->PageWidget();
    ASSERT_NE(pages, nullptr);
    pages->OnCommand("Page:5", pages);
    EXPECT_EQ(guide->CurrentPage(), 5);
    ASSERT_TRUE(guide->ShowGuide("guis/guide.gui.xml", 0));
    EXPECT_EQ(guide->CurrentPage(), 5);
    Quodle::Widget* close = guide->LastChild();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->mX, guide->PageWidget()->mX + guide->PageWidget()->mWidth - close->mWidth);

    guide->SetOwner(&mOwner);
    Click(dynamic_cast<GuiNodeButton*>(close));
    EXPECT_EQ(mOwner.received, std::vector<std::string> { "sg_close" });
}

// The guide's script hides its "next" arrow by the field on the last page: the pointer resting on
// the arrow is a hand no more once the guide reports the turn.
TEST_F(MenuTest, AnArrowTheGuideHidesUnderThePointerGivesBackTheArrowCursor)
{
    Zeth::Gui::LinkGuiResourceKinds();
    Zeth::Gui::LinkWidgetFactories();
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    boost::intrusive_ptr<SG_Widget> guide(new SG_Widget);
    ASSERT_TRUE(guide->ShowGuide("guis/guide.gui.xml", 0));
    manager.AddWidget(guide.get());
    Quodle::Widget* next = guide->PageWidget()->FindWidget(31);
    ASSERT_NE(next, nullptr);
    std::vector<int> cursors;
    auto appCursor = manager.mSetCursor;
    manager.mSetCursor = [&](int cursor) { cursors.push_back(cursor); };

    Quodle::TPoint<int> arrow = next->GetAbsPos();
    manager.MouseDrag(arrow.mX + 10, arrow.mY + 10);
    ASSERT_TRUE(next->mHovered);
    EXPECT_EQ(cursors, std::vector<int> { Quodle::Widget::kHandCursor });
    next->mVisible = false;
    guide->OnCommand("Page:3", guide->PageWidget());
    EXPECT_FALSE(next->mHovered);
    EXPECT_EQ(cursors, (std::vector<int> { Quodle::Widget::kHandCursor, Quodle::Widget::kArrowCursor }));
    manager.mSetCursor = appCursor;
}
