#include "MenuFixture.h"
#include "game/interface/TestFont.h"

#include "Gui/GuiDeleteProfile.h"
#include "Gui/GuiNewProfile.h"
#include "Gui/GuiProfile.h"
#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"

#include <filesystem>

using game_testing::MenuTest;

namespace {

class ProfileScreenTest : public MenuTest {
protected:
    boost::intrusive_ptr<GuiProfile> Open()
    {
        boost::intrusive_ptr<GuiProfile> screen(new GuiProfile(&mOwner));
        Quodle::WidgetManager::Instance()->AddWidget(screen.get());
        return screen;
    }
    static bool Disabled(GuiWidget& window, const char* name) { return window.FindButton(name)->mDisabled; }
    static void Type(GuiNewProfile& window, const char* text)
    {
        window.Edit()->mText = text;
        window.AcceptText(0, text);
    }
};

} // namespace

// The first start: no player yet, so the new-player window opens at once and cannot be left without
// making one; then the player is chosen and the window answers "back".
TEST_F(ProfileScreenTest, AFirstRunMakesAProfileRefusesItsTwinAndDeletesIt)
{
    boost::intrusive_ptr<GuiProfile> screen = Open();
    auto* fresh = dynamic_cast<GuiNewProfile*>(screen->SubWindow());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Disabled(*fresh, "ok"));
    EXPECT_TRUE(Disabled(*fresh, "cancel"));
    EXPECT_FALSE(screen->HasWidget(screen->List())) << "the list leaves with the buttons";
    Type(*fresh, "  anna ");
    EXPECT_FALSE(Disabled(*fresh, "ok"));
    Click(*fresh, "ok");
    EXPECT_EQ(mOwner.received, std::vector<std::string> { "back" });
    EXPECT_EQ(Profiles().GetCurrentProfileName(), "anna");
    EXPECT_TRUE(std::filesystem::exists(mEnv.Path("0/Profile.xml")));

    Quodle::WidgetManager::Instance()->RemoveWidget(screen.get());
    mOwner.received.clear();
    screen = Open();
    EXPECT_EQ(screen->SubWindow(), nullptr);
    EXPECT_EQ(screen->Selected(), "anna");
    Click(*screen, "new_player");
    auto* twin = dynamic_cast<GuiNewProfile*>(screen->SubWindow());
    ASSERT_NE(twin, nullptr);
    EXPECT_FALSE(Disabled(*twin, "cancel"));
    Type(*twin, " ANNA ");
    EXPECT_TRUE(twin->NameRefused());
    EXPECT_TRUE(Disabled(*twin, "ok"));
    Type(*twin, "   ");
    EXPECT_TRUE(Disabled(*twin, "ok"));
    Click(*twin, "cancel");
    EXPECT_EQ(screen->SubWindow(), nullptr);
    EXPECT_TRUE(mOwner.received.empty());

    Click(*screen, "delete");
    auto* question = dynamic_cast<GuiDeleteProfile*>(screen->SubWindow());
    ASSERT_NE(question, nullptr);
    Click(*question, "delete_ok");
    EXPECT_TRUE(Profiles().GetProfiles().empty());
    EXPECT_EQ(screen->List()->Size(), 0u);
    EXPECT_TRUE(Disabled(*screen, "ok"));
    EXPECT_TRUE(Disabled(*screen, "delete"));
    EXPECT_FALSE(std::filesystem::exists(mEnv.Path("Profiles.xml")));
    EXPECT_TRUE(mEnv.Messages().empty());
}

// A name is the same name in any case of any of its letters, not only of A to Z; a letter that
// differs by its accent makes another name.
TEST_F(ProfileScreenTest, AnAccentedNameIsRefusedInCapitals)
{
    for (const char* name : { "Jos\xc3\xa9 M\xc3\xbcller", "\xc5\x81ucja" })
        Profiles().CreateOrSelectProfile(name);
    boost::intrusive_ptr<GuiNewProfile> window(new GuiNewProfile(&mOwner));
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {
        { "JOS\xc3\x89 M\xc3\x9cLLER", true }, // JOSÉ MÜLLER
        { " jos\xc3\xa9 m\xc3\x9cller", true },
        { "\xc5\x82UCJA", true }, // łUCJA
        { "Jose Muller", false },
        { "Jos\xc3\xa9 M\xc3\xbcller-Ko\xc5\x82", false },
    };
    for (const auto& c : cases) {
        Type(*window, c.typed);
        EXPECT_EQ(window->NameRefused(), c.refused) << c.typed;
        EXPECT_EQ(Disabled(*window, "ok"), c.refused) << c.typed;
    }
}

// A game that shows names in capitals shows every letter in its capital, not only A to Z.
TEST_F(ProfileScreenTest, TheNameFieldShowsEveryLetterInCapitalsWhenAskedTo)
{
    gamelib::SetPropertyBool("UserName_OnlyCapitalChar", true);
    boost::intrusive_ptr<GuiNewProfile> window(new GuiNewProfile(&mOwner));
    boost::intrusive_ptr<game_testing::TestFont> font(new game_testing::TestFont);
    font->utf8 = true;
    GuiEditWidget& edit = *window->Edit();
    edit.SetTextFont(font);
    edit.mText = "\xc5\x82ucja J\xc3\xb6rg"; // łucja Jörg
    Quodle::Graphics g;
    edit.Draw(g);
    gamelib::SetPropertyBool("UserName_OnlyCapitalChar", false);
    ASSERT_FALSE(font->runs.empty());
    EXPECT_EQ(font->runs.front().text, "\xc5\x81UCJA J\xc3\x96RG");
    EXPECT_EQ(std::string(edit.mText.c_str()), "\xc5\x82ucja J\xc3\xb6rg") << "the name is kept as typed";
}

TEST_F(ProfileScreenTest, NewPlayerIsDisabledWhenTheListIsFull)
{
    for (const char* name : { "A", "B", "C" })
        ASSERT_TRUE(Profiles().CreateProfile(name, true));
    boost::intrusive_ptr<GuiProfile> screen = Open();
    EXPECT_TRUE(Disabled(*screen, "new_player")) << "\"max_profiles\" is 3";
    EXPECT_EQ(screen->Selected(), "C");
    screen->List()->OnCheck("0", true);
    EXPECT_EQ(screen->Selected(), "A");
    Click(*screen, "ok");
    EXPECT_EQ(Profiles().GetCurrentProfileName(), "A");
}

// Declining to delete the player chosen in the list leaves that player chosen, not the current one.
TEST_F(ProfileScreenTest, CancellingADeletionKeepsThePlayerChosenForIt)
{
    for (const char* name : { "A", "B", "C" })
        ASSERT_TRUE(Profiles().CreateProfile(name, true));
    boost::intrusive_ptr<GuiProfile> screen = Open();
    screen->List()->OnCheck("1", true);
    Click(*screen, "delete");
    ASSERT_NE(dynamic_cast<GuiDeleteProfile*>(screen->SubWindow()), nullptr);
    Click(dynamic_cast<GuiWidget&>(*screen->SubWindow()), "delete_cancel");
    EXPECT_EQ(screen->SubWindow(), nullptr);
    EXPECT_EQ(screen->Selected(), "B");
    EXPECT_EQ(screen->List()->GetSelected(), "B");
    EXPECT_EQ(Profiles().GetCurrentProfileName(), "C") << "nothing was chosen yet";
    Click(*screen, "delete");
    Click(dynamic_cast<GuiWidget&>(*screen->SubWindow()), "delete_ok");
    EXPECT_EQ(Profiles().GetProfiles().size(), 2u);
    EXPECT_EQ(screen->Selected(), "C") << "after a deletion the current player is chosen again";
}

// Two blanks in a row are refused, and so is a character that would make the name 290 pixels wide.
TEST_F(ProfileScreenTest, TheNameFieldRefusesDoubleBlanksAndOverlongNames)
{
    boost::intrusive_ptr<GuiNewProfile> window(new GuiNewProfile(&mOwner));
    window->Edit()->SetTextFont(new game_testing::TestFont);
    window->Edit()->mCharLimit = -1;
    window->Edit()->mText = "AB ";
    window->Edit()->mCaret = 3;
    EXPECT_FALSE(window->AcceptChar(0, ' '));
    EXPECT_TRUE(window->AcceptChar(0, 'C'));
    window->Edit()->mText = nstd::string(std::string(48, 'A').c_str());
    window->Edit()->mCaret = 48;
    EXPECT_FALSE(window->AcceptChar(0, 'A')) << "6 pixels a letter: 49 letters are 294 pixels";
    window->Edit()->mText = nstd::string(std::string(47, 'A').c_str());
    EXPECT_TRUE(window->AcceptChar(0, 'A'));
}

// The field takes the letters its font draws, Latin-1 or not, and refuses one the font lacks; a
// letter refused for want of room is said under the field until the name changes.
TEST_F(ProfileScreenTest, TheNameFieldTakesTheFontsLettersAndSaysWhenItIsFull)
{
    boost::intrusive_ptr<GuiNewProfile> window(new GuiNewProfile(&mOwner));
    boost::intrusive_ptr<game_testing::TestFont> font(new game_testing::TestFont);
    font->utf8 = true;
    font->widths[0x141] = 0; // "\xc5\x81", a letter the font does not have
    GuiEditWidget& edit = *window->Edit();
    edit.SetTextFont(font);
    edit.mCharLimit = 3;
    for (char c : std::string("\xc3\xa9\xc5\x81\xc3\xbc"))
        edit.KeyChar(c);
    EXPECT_EQ(std::string(edit.mText.c_str()), "\xc3\xa9\xc3\xbc");
    EXPECT_FALSE(window->NameFull());
    edit.KeyChar('a');
    edit.KeyChar('b');
    EXPECT_EQ(std::string(edit.mText.c_str()),
        "\xc3\xa9\xc3\xbc"
        "a");
    EXPECT_TRUE(window->NameFull()) << "the fourth letter found no room";
    edit.HandleKey(8, 0);
    EXPECT_FALSE(window->NameFull());
    EXPECT_EQ(std::string(edit.mText.c_str()), "\xc3\xa9\xc3\xbc");
}
