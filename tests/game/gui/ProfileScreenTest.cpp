#include "MenuFixture.h"
#include "game/interface/TestFont.h"

#include "Gui/GuiDeleteProfile.h"
#include "Gui/GuiNewProfile.h"
#include "Gui/GuiProfile.h"
#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"

#include "compat/win32/WinKeyboard.h"

#include <filesystem>
#include <fstream>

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

// A section the new-player window does not know, before its controls: said once as content naming
// the file and the section, and skipped; the window keeps its name field, OK and Cancel, and the
// first player is made.
TEST_F(ProfileScreenTest, AnUnknownSectionLeavesTheNewPlayerWindowItsControls)
{
    std::filesystem::copy(game_testing::FixturePath("menus") / "_datadirs", mData.Dir().path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    mData.Write("guis/profile/new_profile.xml", R"(<Widget>
  <Banner text="WELCOME"/>
  <Edit rect="362 300 300 40" max_chars="20" color_back="0 0 0 255" color_text="255 255 255 255"/>
  <Button id="ok" rect="450 500 100 40"/>
  <Button id="cancel" rect="580 500 100 40"/>
</Widget>)");
    mData.Mount();
    boost::intrusive_ptr<GuiProfile> screen = Open();
    auto* fresh = dynamic_cast<GuiNewProfile*>(screen->SubWindow());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh->Edit(), nullptr);
    ASSERT_NE(fresh->FindButton("cancel"), nullptr);
    ASSERT_NE(fresh->FindButton("ok"), nullptr);
    Type(*fresh, "anna");
    Click(*fresh, "ok");
    EXPECT_EQ(Profiles().GetCurrentProfileName(), "anna");
    EXPECT_EQ(mOwner.received, std::vector<std::string> { "back" });

    Click(*screen, "new_player");
    ASSERT_NE(dynamic_cast<GuiNewProfile*>(screen->SubWindow()), nullptr);
    const std::string said = "guis/profile/new_profile.xml: GuiWidget: BAD SECTION \"Banner\", skipped";
    EXPECT_EQ(testing_support::TempDir::read(mEnv.Path("error_list.txt")), said) << "said once, opened twice";
    BetweenFrames();
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_EQ(mBoxes.boxes()[0].text.rfind(said, 0), 0u) << mBoxes.boxes()[0].text;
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

// The field takes the letters its font draws, Latin-1 or not; a letter the font lacks, or one
// refused for want of room, is said under the field until the name changes.
TEST_F(ProfileScreenTest, TheNameFieldTakesTheFontsLettersAndSaysWhatItRefuses)
{
    boost::intrusive_ptr<GuiNewProfile> window(new GuiNewProfile(&mOwner));
    boost::intrusive_ptr<game_testing::TestFont> font(new game_testing::TestFont);
    font->utf8 = true;
    font->widths[0x141] = 0; // "\xc5\x81", a letter the font does not have
    GuiEditWidget& edit = *window->Edit();
    edit.SetTextFont(font);
    edit.mCharLimit = 3;
    for (char c : std::string("\xc3\xa9\xc5\x81"))
        edit.KeyChar(c);
    EXPECT_EQ(std::string(edit.mText.c_str()), "\xc3\xa9");
    EXPECT_TRUE(window->LetterRefused()) << "the font has no \xc5\x81";
    EXPECT_FALSE(window->NameFull());
    for (char c : std::string("\xc3\xbc"))
        edit.KeyChar(c);
    EXPECT_EQ(std::string(edit.mText.c_str()), "\xc3\xa9\xc3\xbc");
    EXPECT_FALSE(window->LetterRefused()) << "the name changed since";
    EXPECT_FALSE(window->NameFull());
    edit.KeyChar('a');
    edit.KeyChar('b');
    EXPECT_EQ(std::string(edit.mText.c_str()),
        "\xc3\xa9\xc3\xbc"
        "a");
    EXPECT_TRUE(window->NameFull()) << "the fourth letter found no room";
    EXPECT_FALSE(window->LetterRefused());
    edit.HandleKey(8, 0);
    EXPECT_FALSE(window->NameFull());
    EXPECT_EQ(std::string(edit.mText.c_str()), "\xc3\xa9\xc3\xbc");
}

// Players taken back into the list from their folders may outnumber the window's stripes: the list
// shows a run of them around the chosen one, the mouse wheel and the arrow keys (through the window
// manager, to the list that has the focus) move it, and a stripe chooses the name it shows.
TEST_F(ProfileScreenTest, PlayersBeyondTheStripesCanBeSeenChosenAndDeleted)
{
    for (const char* name : { "A", "B", "C", "D", "E" })
        ASSERT_TRUE(Profiles().CreateProfile(name, true));
    boost::intrusive_ptr<GuiProfile> screen = Open();
    GuiList& list = *screen->List();
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    auto checkedStripe = [&list] {
        for (std::size_t i = 0; i < list.Stripes().size(); ++i) {
            if (list.Stripes()[i]->IsChecked())
                return static_cast<int>(i);
        }
        return -1;
    };
    ASSERT_EQ(list.Size(), 5u);
    EXPECT_EQ(screen->Selected(), "E");
    EXPECT_EQ(list.Top(), 2) << "the current player is shown";
    EXPECT_EQ(checkedStripe(), 2);

    manager.MouseWheel(120);
    EXPECT_EQ(list.Top(), 1);
    EXPECT_EQ(checkedStripe(), -1) << "E is out of sight";
    for (int i = 0; i < 3; ++i)
        manager.MouseWheel(120);
    EXPECT_EQ(list.Top(), 0) << "no further than the first name";
    manager.KeyDown(VK_DOWN);
    EXPECT_EQ(screen->Selected(), "E") << "no name below the last";
    manager.KeyDown(VK_UP);
    EXPECT_EQ(screen->Selected(), "D");
    EXPECT_EQ(list.Top(), 1) << "the chosen name comes into sight";
    manager.MouseWheel(-120);
    manager.MouseWheel(-120);
    EXPECT_EQ(list.Top(), 2);

    list.OnCheck("0", true);
    EXPECT_EQ(screen->Selected(), "C");
    Click(*screen, "delete");
    Click(dynamic_cast<GuiWidget&>(*screen->SubWindow()), "delete_ok");
    std::vector<std::string> names;
    for (const UserProfile& profile : Profiles().GetProfiles())
        names.emplace_back(profile.Name.c_str());
    EXPECT_EQ(names, (std::vector<std::string> { "A", "B", "D", "E" }));

    // The list has the focus again once the question has gone.
    EXPECT_EQ(list.Top(), 1);
    manager.MouseWheel(120);
    EXPECT_EQ(list.Top(), 0);
    list.OnCheck("0", true);
    Click(*screen, "ok");
    EXPECT_EQ(Profiles().GetCurrentProfileName(), "A");
}

// In the game, a player's refused save goes where the run's other faults go: the error list, and one
// box of the application's.
TEST_F(ProfileScreenTest, ARefusedSaveIsInTheErrorListAndOneBox)
{
    ASSERT_TRUE(Profiles().CreateProfile("ANNA", true));
    ASSERT_TRUE(Profiles().SaveAll(true));
    Profiles().EditCurrentProfile().InGameTime = 7;
    ASSERT_TRUE(Profiles().SaveAll(false));
    const std::string file = mEnv.Path("0/Profile.xml");
    std::string text = testing_support::TempDir::read(file);
    text.replace(text.find("<InGameTime>7"), 13, "<InGameTime>8");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    ProfileManager::Create("Profiles.xml");
    EXPECT_EQ(Profiles().GetCurrentProfile().InGameTime, 0u) << "the save before it";
    const std::string told
        = "The last save of the player 'ANNA' could not be read; the game goes on from the "
          "save before it. The file that could not be read is kept as \""
        + file + ".corrupt\".";
    BetweenFrames();
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_EQ(mBoxes.boxes()[0].text, told + "\n\n\n     Continue showing errors?");
    EXPECT_EQ(testing_support::TempDir::read(mEnv.Path("error_list.txt")), told);
}
