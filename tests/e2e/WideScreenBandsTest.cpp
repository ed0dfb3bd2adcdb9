// The bundled demo in full screen on a 1920 x 1080 screen, its wide-screen correction switched
// through the options window as a player does: the game at its own shape between two black
// bands, and the bands black at once after every switch, with nothing left in them of the pictures
// stretched over the whole screen before. The test runs itself a second time on an X server of
// its own; that run is the probe.

#include "compat/XvfbProbe.h"
#include "e2e/DemoGame.h"
#include "support/TempDir.h"

namespace {

using namespace compat_test;
using namespace demo_e2e;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// The 1024 x 768 game corrected to its shape: 1440 x 1080 in the middle of the screen.
constexpr int kBand = (kScreenWidth - kScreenHeight * 4 / 3) / 2;

const char* const kOptions = "guis/options/options.xml";

// The screen's pixels in the two bands beside the corrected game that are not black; -1 when no
// screenshot could be taken.
int LitInTheBands(const std::filesystem::path& folder)
{
    Picture screen;
    if (!game_testing::ScreenShot((folder / "screen.png").string(), screen) || screen.width != kScreenWidth
        || screen.height != kScreenHeight)
        return -1;
    int lit = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kBand; ++x) {
            lit += (screen.At(x, y) & 0xFFFFFFu) != 0;
            lit += (screen.At(kScreenWidth - 1 - x, y) & 0xFFFFFFu) != 0;
        }
    }
    return lit;
}

// Waits until the bands are black (or, with black false, until the stretched game lights them);
// false when 30 s pass first.
bool BandsBecome(bool black, const std::filesystem::path& folder)
{
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        const int lit = LitInTheBands(folder);
        if (lit >= 0 && (lit == 0) == black)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

void SwitchTheCorrectionAtFullHd()
{
    testing_support::TempDir user;
    testing_support::TempDir shots;
    DemoGame game(user.path());
    ASSERT_TRUE(game.Started());
    // A new player's full screen fills the screen until the options correct it.
    game.ShownAt(0, 0, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(game.SkipTheTitle(kNewPlayer));
    game.CreatePlayer(kPlayer);
    ASSERT_TRUE(game.Reach(kMenu));
    ASSERT_TRUE(BandsBecome(false, shots.path())) << "the stretched menu covers the screen\n"
                                                  << game.Report();

    const Picture menu = game.Screen();
    game.Click(Button("mainmenu/mainmenu.xml", "Options"));
    ASSERT_TRUE(game.Changes(menu, kWholeScreen, 0.1, kHang)) << "no options window\n" << game.Report();
    game.Settle(kWholeScreen, std::chrono::seconds(10));

    // On, off and on again: each switch shows at once in the whole screen, and the bands stay black
    // while the options window's pictures go on being drawn.
    const Point box = Button(kOptions, "check_box_WSC");
    for (const bool corrected : { true, false, true }) {
        SCOPED_TRACE(corrected ? "switched on" : "switched off");
        game.Click(box);
        if (corrected)
            game.ShownAt(kBand, 0, kScreenWidth - 2 * kBand, kScreenHeight);
        else
            game.ShownAt(0, 0, kScreenWidth, kScreenHeight);
        ASSERT_TRUE(BandsBecome(corrected, shots.path())) << game.Report();
    }
    for (int look = 0; look < 4; ++look) {
        EXPECT_EQ(LitInTheBands(shots.path()), 0) << "look " << look;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // Back in the menu, the game is drawn whole in its corrected place, and the bands are black.
    game.Click(Button(kOptions, "back"));
    ASSERT_TRUE(game.See(kMenu));
    EXPECT_EQ(LitInTheBands(shots.path()), 0);
    const Point exit = Button("mainmenu/mainmenu.xml", "Exit");
    ASSERT_TRUE(game.Reach(kQuitGame, [&] { game.Click(exit); }));
    game.Click(Button("guis/dialog_windows/quit_game.xml", "quit_game_ok"));
    EXPECT_EQ(game.Wait(), 1) << game.Report();
}

} // namespace

TEST(WideScreenBands, SwitchingTheCorrectionAtFullHdLeavesTheBandsBlack)
{
    RunOnVirtualDisplay(SwitchTheCorrectionAtFullHd, { "xdotool", "import", "xwininfo" }, "1920x1080x24",
        std::chrono::seconds(600));
}
