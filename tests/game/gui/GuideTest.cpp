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
