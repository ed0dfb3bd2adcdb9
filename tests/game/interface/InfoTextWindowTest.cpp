/*
 * Builds three text windows on different box styles and compares them, drawn together, with one
 * stored picture. The styles and the font come from the fixture, so StartGame must run before
 * Init.
 */
#include "game/interface/InterfaceFixture.h"

#include "Game/InfoTextWindow.h"

#include "vorn/_quodle/app/Graphics.h"

namespace {

class InfoTextWindowTest : public game_testing::InterfaceTest { };

TEST_F(InfoTextWindowTest, FramedTextCentredOnAPoint)
{
    StartGame();
    InfoTextWindow tiled;
    // The marks between carets recolour part of the text and then return to the window's own
    // colour.
    tiled.Init("AB VA BAB ^FF8040^AVA B^oldclr^ VV AAB BA", "DIALOG", "FONT_TEST", Zeth::Color(255, 255, 255, 255),
        60.0f, kAlignCentre);
    tiled.SetCenter({ 64, 40 });
    ASSERT_NE(tiled.Frame()->Frame(), nullptr);
    EXPECT_EQ(tiled.TextBox().mWidth, 68);

    InfoTextWindow halfInset;
    halfInset.Init("VAB\nA", "LOOSE", "FONT_TEST", Zeth::Color(255, 220, 120, 255), 0.0f, kAlignRight);
    halfInset.SetCenter({ 64, 104 });

    // Without a box style of its own the window writes only its text.
    InfoTextWindow bare;
    bare.Init("BAB", "NONE", "FONT_TEST", Zeth::Color(120, 255, 120, 255), 0.0f, kAlignLeft);
    bare.SetCenter({ 64, 136 });
    EXPECT_EQ(bare.Frame()->Frame(), nullptr);

    // The windows share the centre line x = 64 and are stacked at y = 40, 104 and 136, so one
    // picture covers them all.
    const auto frame = DrawFrame(128, 152, [&](Quodle::Graphics& g) {
        tiled.Draw(g);
        halfInset.Draw(g);
        bare.Draw(g);
    });
    EXPECT_TRUE(MatchesGolden("info_window", frame));
}

} // namespace
