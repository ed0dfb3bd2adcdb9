#include "MenuFixture.h"

#include "Gui/GuiVideoChoose.h"

using game_testing::MenuTest;

namespace {

class VideoMenuTest : public MenuTest {
protected:
    boost::intrusive_ptr<GuiVideoChoose> Open(std::initializer_list<const char*> seen)
    {
        if (Profiles().GetProfiles().empty()) {
            EXPECT_TRUE(Profiles().CreateProfile("ANNA", true));
        }
        auto& played = Profiles().EditCurrentProfile().mGameState.PlayedParallaxes;
        played.clear();
        for (const char* video : seen)
            played.push_back(video);
        boost::intrusive_ptr<GuiVideoChoose> menu(new GuiVideoChoose(&mOwner));
        EXPECT_TRUE(menu->LoadFromXml("guis/videomenu/videomenu.xml"));
        return menu;
    }
    static std::vector<std::string> Shown(const GuiVideoChoose& menu)
    {
        std::vector<std::string> names;
        for (const auto& button : menu.PageButtons())
            names.push_back(button->mVisible && !button->mDisabled ? button->Name().c_str() : "-");
        return names;
    }
};

} // namespace

TEST_F(VideoMenuTest, APlayerWhoSawNothingGetsTheIntro)
{
    boost::intrusive_ptr<GuiVideoChoose> menu = Open({});
    EXPECT_EQ(menu->PageCount(), 1);
    EXPECT_EQ(Shown(*menu), (std::vector<std::string> { "PX_intro", "-", "-" }));
}

// Seven videos in three slots make three pages; the pages slide over each other in the period, and
// nothing answers while a slide runs or past the first and last page.
TEST_F(VideoMenuTest, SlidesOverThreePages)
{
    boost::intrusive_ptr<GuiVideoChoose> menu = Open({ "a", "b", "c", "d", "e", "f", "g" });
    EXPECT_EQ(menu->PageCount(), 3);
    EXPECT_EQ(Shown(*menu), (std::vector<std::string> { "a", "b", "c" }));
    const int baseX = menu->PageButtons()[0]->mX;
    Click(*menu, "video_prev");
    EXPECT_FALSE(menu->IsSliding());

    Click(*menu, "video_next");
    EXPECT_TRUE(menu->IsSliding());
    EXPECT_EQ(menu->Page(), 1);
    menu->UpdateF(50.0f); // half the period: the eased slide is half way
    EXPECT_EQ(menu->PageButtons()[0]->mX, baseX - 300);
    EXPECT_EQ(menu->IncomingButtons()[0]->mX, baseX + 300);
    Click(*menu, "video_next");
    EXPECT_EQ(menu->Page(), 1) << "ignored while sliding";
    Click(*menu, "video_back");
    EXPECT_TRUE(mOwner.received.empty());
    menu->UpdateF(60.0f);
    EXPECT_FALSE(menu->IsSliding());
    EXPECT_EQ(Shown(*menu), (std::vector<std::string> { "d", "e", "f" }));
    EXPECT_EQ(menu->PageButtons()[0]->mX, baseX);

    Click(*menu, "video_next");
    menu->UpdateF(110.0f);
    EXPECT_EQ(Shown(*menu), (std::vector<std::string> { "g", "-", "-" }));
    Click(*menu, "video_next");
    EXPECT_FALSE(menu->IsSliding()) << "the last page";
    Click(*menu, "video_back");
    EXPECT_EQ(mOwner.received, std::vector<std::string> { "video_back" });
}

// An arrow shows only where it leads to a page: none for one page, then as the pages turn.
TEST_F(VideoMenuTest, ArrowsShowOnlyTowardsAPage)
{
    // "<" and ">" for the arrows shown, "-" for each one hidden.
    auto arrows = [](const GuiVideoChoose& menu) {
        auto shown = [&](const char* name, char mark) {
            const GuiNodeButton* arrow = menu.FindButton(name);
            return arrow->mVisible && !arrow->mDisabled ? mark : '-';
        };
        return std::string { shown("video_prev", '<'), shown("video_next", '>') };
    };
    boost::intrusive_ptr<GuiVideoChoose> one = Open({ "a", "b" });
    Quodle::WidgetManager::Instance()->AddWidget(one.get());
    EXPECT_EQ(arrows(*one), "--");

    boost::intrusive_ptr<GuiVideoChoose> menu = Open({ "a", "b", "c", "d", "e", "f", "g" });
    Quodle::WidgetManager::Instance()->AddWidget(menu.get());
    EXPECT_EQ(arrows(*menu), "->");
    Click(*menu, "video_next");
    EXPECT_EQ(arrows(*menu), "<>");
    menu->UpdateF(110.0f);
    Click(*menu, "video_next");
    EXPECT_EQ(arrows(*menu), "<-");
    menu->UpdateF(110.0f);
    Click(*menu, "video_prev");
    EXPECT_EQ(arrows(*menu), "<>");
}

// A grid without video buttons has no pages, and nothing divides by its slot count.
TEST_F(VideoMenuTest, AGridWithoutVideoButtonsHasNoPages)
{
    mData.Write("guis/videomenu/videomenu.xml",
        R"(<Widget><Grid clip_rect="0 0 10 10"><Button id="x" type="button"/></Grid></Widget>)");
    mData.Mount();
    boost::intrusive_ptr<GuiVideoChoose> menu = Open({ "a" });
    EXPECT_EQ(menu->PageCount(), 0);
    menu->NextPage();
    EXPECT_FALSE(menu->IsSliding());
}
