/*
 * Checks a level transition in two ways: by calling its arithmetic directly, and by drawing it on
 * a real render device and reading pixels back. A drawing test installs the device, starts the
 * transition with an old and a new level, moves time on with Update and samples the frame composed
 * by Frame(). The device has to be in place before Start, because the zoom and ripple effects have
 * their picture of the old level as soon as Start returns. Durations come from global tunables,
 * which the fixture sets before each test and restores afterwards.
 */
#include "game/interface/InterfaceFixture.h"

#include "Game/TransitionLevel.h"
#include "Settings/GameTunables.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/render/TriVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A level that fills the screen with one colour.
class PlainLevel : public Quodle::Widget {
public:
    explicit PlainLevel(const Zeth::Color& colour)
        : Quodle::Widget(-1)
        , mColour(colour)
    {
        Resize(0, 0, 1024, 768);
    }
    void Draw(Quodle::Graphics& g) override
    {
        g.SetColor(mColour);
        g.FillRect(0, 0, 1024, 768);
    }

private:
    Zeth::Color mColour;
};

// A level whose upper half is red and lower half green.
class BandedLevel : public Quodle::Widget {
public:
    BandedLevel()
        : Quodle::Widget(-1)
    {
        Resize(0, 0, 1024, 768);
    }
    void Draw(Quodle::Graphics& g) override
    {
        g.SetColor({ 200, 0, 0, 255 });
        g.FillRect(0, 0, 1024, 384);
        g.SetColor({ 0, 200, 0, 255 });
        g.FillRect(0, 384, 1024, 384);
    }
};

class TransitionLevelTest : public game_testing::InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        // Starting from default tunables keeps a value changed by another test from leaking in;
        // the two set next give the round numbers that the expected times and scales rest on.
        gGameTunables = GameTunables();
        gGameTunables.TransitionLevelTime = 2.0f;
        gGameTunables.TransitionScalePivate = 2.0f;
        StartGame();
    }
    void TearDown() override
    {
        // The transition stops while its device still exists, and the app's raw pointer is cleared
        // before the reset below frees what it points to.
        mTransition.Stop();
        if (mApp)
            mApp->mRender = nullptr;
        mRender.reset();
        gGameTunables = GameTunables();
        InterfaceTest::TearDown();
    }

    // The fixture owns the device and the app only borrows it. Tests that merely advance time or
    // call the static arithmetic do without it.
    void UseSoftwareDevice()
    {
        mRender = std::make_unique<Quodle::D3DInterface>(nullptr);
        ASSERT_EQ(mRender->Init(nullptr, 1024, 768, true, nullptr), vorn::Render::RESULT_OK);
        mApp->mRender = mRender.get();
    }

    // The new level under the transition, as the location board draws them.
    compat::d3d8::PresentedFrame Frame()
    {
        EXPECT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
        {
            // The inner braces end the life of the Graphics object before the scene is closed.
            Quodle::Graphics g(mRender.get());
            mNew.Draw(g);
            mTransition.Draw(g);
        }
        mRender->EndScene(nullptr);
        return compat::d3d8::ReadPresentedFrame();
    }

    // Pixels are stored row by row, so (10, 10) in a frame 1024 wide is index 10250. The mask
    // drops the top byte, leaving red, green and blue to compare.
    static std::uint32_t At(const compat::d3d8::PresentedFrame& frame, int x, int y)
    {
        return frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 0xFFFFFFu;
    }

    // Sides 1 to 4 choose a slide; side 0 leaves the choice to the effect, where 0 zooms the old
    // picture. The negative default time means that the duration is taken from the tunables. Pivot
    // and effect position are both the centre of the 1024 by 768 screen.
    static GameEvent_JumpLevel Jump(std::int32_t side, std::int32_t effect = 0, float time = -1.0f)
    {
        GameEvent_JumpLevel jump;
        jump.level_name = "Cellar";
        jump.side = side;
        jump.effect = effect;
        jump.effect_time = time;
        jump.pivot = { 512.0f, 384.0f };
        jump.effect_pos = { 512, 384 };
        return jump;
    }

    std::unique_ptr<Quodle::D3DInterface> mRender;
    // Old is pure red and new pure blue, so each channel of a blended pixel tells how much of one
    // level shows. Both are declared before the transition that is given their addresses, and so
    // are destroyed after it.
    PlainLevel mOld { { 200, 0, 0, 255 } };
    PlainLevel mNew { { 0, 0, 200, 255 } };
    TransitionLevel mTransition;
};

} // namespace

TEST_F(TransitionLevelTest, SlidesEaseBothLevelsAcrossTheScreen)
{
    // The easing is 3p^2 - 2p^3: at 0.5 that is 0.75 - 0.25 = 0.5.
    EXPECT_FLOAT_EQ(TransitionLevel::Ease(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(TransitionLevel::Ease(1.0f), 1.0f);
    struct Case {
        std::int32_t side;
        float p;
        Quodle::TPoint<int> newLevel;
        Quodle::TPoint<int> oldLevel;
    };
    const Case cases[] = {
        { 1, 0.5f, { -512, 0 }, { 512, 0 } },
        { 2, 0.5f, { 0, -384 }, { 0, 384 } },
        { 3, 0.5f, { 512, 0 }, { -512, 0 } },
        { 4, 0.5f, { 0, 384 }, { 0, -384 } },
        { 1, 0.0f, { -1024, 0 }, { 0, 0 } },
        { 3, 1.0f, { 0, 0 }, { -1024, 0 } },
        // 3(0.25)^2 - 2(0.25)^3 = 0.15625 of the way.
        { 4, 0.25f, { 0, 648 }, { 0, -120 } },
    };
    for (const Case& c : cases) {
        Quodle::TPoint<int> newLevel;
        Quodle::TPoint<int> oldLevel;
        // The side names the edge where the new level enters: 1 left, 2 top, 3 right, 4 bottom.
        // The two offsets stay one screen apart. For side 4 at 0.25 the old level has moved up
        // 0.15625 * 768 = 120, and the new one is at 768 - 120 = 648.
        TransitionLevel::SlideOffsets(c.side, c.p, newLevel, oldLevel);
        EXPECT_EQ(newLevel, c.newLevel) << c.side << " at " << c.p;
        EXPECT_EQ(oldLevel, c.oldLevel) << c.side << " at " << c.p;
    }
}

TEST_F(TransitionLevelTest, ItEndsOnTheUpdateAfterItsTimeIsUp)
{
    vorn::vector<nstd::string> steps;
    mTransition.Start(&mOld, &mNew, steps, Jump(1));
    EXPECT_FLOAT_EQ(mTransition.GetDuration(), 2.0f) << "no effect time: the setting";
    EXPECT_TRUE(mTransition.Update(1.5f));
    // The sum of 3.0 is clamped to the duration of 2.0 and the update still reports running, so
    // the final position can be drawn before the next update ends it.
    EXPECT_TRUE(mTransition.Update(1.5f));
    EXPECT_FLOAT_EQ(mTransition.GetTime(), 2.0f);
    EXPECT_TRUE(mTransition.IsRunning());
    EXPECT_FALSE(mTransition.Update(0.01f));
    EXPECT_FALSE(mTransition.IsRunning());

    mTransition.Start(&mOld, &mNew, steps, Jump(2, 0, 0.5f));
    EXPECT_FLOAT_EQ(mTransition.GetDuration(), 0.5f);
    // A duration of nothing ends at the first update, with nothing divided by it.
    gGameTunables.TransitionLevelTime = 0.0f;
    mTransition.Start(&mOld, &mNew, steps, Jump(1));
    EXPECT_FALSE(mTransition.Update(0.01f));
    EXPECT_FALSE(mTransition.IsRunning());
}

TEST_F(TransitionLevelTest, TheSlideDrawsBothLevelsAtTheirOffsets)
{
    UseSoftwareDevice();
    vorn::vector<nstd::string> steps;
    mTransition.Start(&mOld, &mNew, steps, Jump(1));
    // One second of two is half way: the new level covers x from -512 to 511 and the old one
    // starts at 512, so the samples at 100 and 900 fall on different levels.
    mTransition.Update(1.0f);
    const compat::d3d8::PresentedFrame frame = Frame();
    // The new level comes in from the left, the old one leaves to the right.
    EXPECT_EQ(At(frame, 100, 300), 0x0000C8u);
    EXPECT_EQ(At(frame, 900, 300), 0xC80000u);
}

TEST_F(TransitionLevelTest, TheOldLevelsPictureZoomsAndFadesOverTheNewOne)
{
    UseSoftwareDevice();
    vorn::vector<nstd::string> steps;
    mTransition.Start(&mOld, &mNew, steps, Jump(0));
    ASSERT_TRUE(mTransition.GetPicture());
    compat::d3d8::PresentedFrame frame = Frame();
    EXPECT_EQ(At(frame, 512, 384), 0xC80000u) << "the picture, whole";
    mTransition.Update(1.0f);
    frame = Frame();
    // Half way: alpha 128, scaled 1.5 about the centre, which still covers the screen.
    const std::uint32_t mixed = At(frame, 10, 10);
    // Red is about 200 * 128 / 255 = 100, and the blue below keeps the remaining half, also about
    // 100; the tolerance absorbs rounding.
    EXPECT_NEAR(static_cast<int>(mixed >> 16), 100, 3);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 100, 3);
}

// The screen-sized render target outlives a transition: no change of level makes and frees one.
TEST_F(TransitionLevelTest, ALaterTransitionDrawsItsOldLevelIntoTheEarliersPicture)
{
    UseSoftwareDevice();
    vorn::vector<nstd::string> steps;
    mTransition.Start(&mOld, &mNew, steps, Jump(0));
    const Quodle::Image* first = mTransition.GetPicture().get();
    ASSERT_TRUE(first);
    // Reaching the full time does not end the transition; the small update after it does, and that
    // gives up the picture.
    mTransition.Update(2.0f);
    mTransition.Update(0.1f);
    ASSERT_FALSE(mTransition.IsRunning());
    EXPECT_FALSE(mTransition.GetPicture());
    // The levels swap roles, so a picture still holding the first transition's content would show
    // red instead of blue.
    mTransition.Start(&mNew, &mOld, steps, Jump(0));
    EXPECT_EQ(mTransition.GetPicture().get(), first);
    EXPECT_EQ(At(Frame(), 512, 384), 0x0000C8u) << "the level left this time, not the one before";
}

TEST_F(TransitionLevelTest, WithoutARenderTargetNoPictureEffectRuns)
{
    UseSoftwareDevice();
    // The device counts as lost only during Start, so the picture cannot be made and the
    // transition does not run. Clearing the flag at once keeps it from affecting teardown.
    compat::d3d8::SetDeviceLost(true);
    vorn::vector<nstd::string> steps;
    mTransition.Start(&mOld, &mNew, steps, Jump(0));
    compat::d3d8::SetDeviceLost(false);
    EXPECT_FALSE(mTransition.IsRunning());
    EXPECT_FALSE(mTransition.GetPicture());
}

TEST_F(TransitionLevelTest, TheRippleBendsInnerVerticesAndGreysAll)
{
    constexpr int columns = 4;
    constexpr int rows = 4;
    std::vector<vorn::TriVertex> grid((columns + 1) * (rows + 1));
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= columns; ++j) {
            vorn::TriVertex& v = grid[static_cast<std::size_t>(i * (columns + 1) + j)];
            v.x = static_cast<float>(j * 10);
            v.y = static_cast<float>(i * 10);
            v.color = 0x80FFFFFFu;
        }
    }
    // Ripple changes the vertices in place by adding to their positions, so the starting grid is
    // kept for comparison.
    const std::vector<vorn::TriVertex> flat = grid;
    const float t = 0.3f;
    TransitionLevel::Ripple(grid.data(), columns, rows, 2.0f, 2.0f, t, false);
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= columns; ++j) {
            const std::size_t k = static_cast<std::size_t>(i * (columns + 1) + j);
            const float dx = static_cast<float>(j) - 2.0f;
            const float dy = static_cast<float>(i) - 2.0f;
            // The added 0.1 keeps the division below from dividing by zero at the centre vertex,
            // which stays put because dx and dy are 0.
            const float d = std::sqrt(dx * dx + dy * dy) + 0.1f;
            const bool inner = j >= 1 && j < columns && i >= 1 && i < rows;
            // Border vertices get no shift, so the picture's outline stays straight. For column 1,
            // row 2, d is 1.1 and a about -4.41; with dx = -1, x moves from 10 to about 14.41.
            const float a = inner ? std::cos(d * 0.6f + t * 10.0f) * (std::fabs(std::sin(t * 0.6f) * 20.0f) + 2.0f) / d
                                  : 0.0f;
            EXPECT_NEAR(grid[k].x, flat[k].x + a * dx, 1e-3f) << j << "," << i;
            EXPECT_NEAR(grid[k].y, flat[k].y + a * dy, 1e-3f) << j << "," << i;
            const auto grey = static_cast<std::uint32_t>(static_cast<int>(std::cos(t * 9.0f - d * 1.2f) * 54.0f + 200.0f));
            EXPECT_EQ(grid[k].color, 0x80000000u | grey << 16 | grey << 8 | grey) << j << "," << i;
        }
    }
    // The strong ripple greys darker at the centre's crest.
    TransitionLevel::Ripple(grid.data(), columns, rows, 2.0f, 2.0f, 0.0f, true);
    // Index 12 is the centre, row 2 * 5 + column 2. There cos(-0.12) * 104 + 150 is about 253.2,
    // cut to 253; the grey is written afresh, not multiplied into the earlier one.
    EXPECT_EQ(grid[12].color & 0xFFu, static_cast<std::uint32_t>(static_cast<int>(std::cos(-0.12f) * 104.0f + 150.0f)));
}

TEST_F(TransitionLevelTest, TheRipplePictureFadesOutInItsLastThird)
{
    UseSoftwareDevice();
    vorn::vector<nstd::string> steps;
    mTransition.Start(&mOld, &mNew, steps, Jump(0, GameEvent_JumpLevel::kScreenWithAdd, 3.0f));
    ASSERT_TRUE(mTransition.GetPicture());
    mTransition.Update(1.0f);
    compat::d3d8::PresentedFrame frame = Frame();
    // Still opaque: the picture's red, tinted grey by the waves.
    EXPECT_GT(At(frame, 5, 5) >> 16 & 0xFF, 100u);
    EXPECT_EQ(At(frame, 5, 5) & 0xFF, 0u);
    // The time is now 2.99 of 3 seconds, so hardly any of the picture is left over the blue of
    // 200.
    mTransition.Update(1.99f);
    frame = Frame();
    EXPECT_GT(At(frame, 5, 5) & 0xFF, 190u) << "almost gone: the new level shows";
}

// The picture's texture may be larger than the screen (a power-of-two height): the grid still
// shows the whole picture, from its top row to its bottom one.
TEST_F(TransitionLevelTest, TheRippleShowsTheWholePictureOverTheScreen)
{
    UseSoftwareDevice();
    BandedLevel old;
    vorn::vector<nstd::string> steps;
    mTransition.Start(&old, &mNew, steps, Jump(0, GameEvent_JumpLevel::kScreenWithAdd, 3.0f));
    mTransition.Update(0.03f); // the waves move the vertices by about two pixels
    const compat::d3d8::PresentedFrame frame = Frame();
    // Rows 360 and 410 lie over 20 pixels from the colour edge at 384, well beyond the waves'
    // reach. Stretching a texture 1024 high over the 768 rows would move that edge to row 288 and
    // turn row 300 green.
    for (const int y : { 20, 300, 360 })
        EXPECT_GT(At(frame, 512, y) >> 16 & 0xFF, 100u) << "red at row " << y;
    for (const int y : { 410, 600, 740, 765 })
        EXPECT_GT(At(frame, 512, y) >> 8 & 0xFF, 100u) << "green at row " << y;
}
