// Driftwood: Tidewater's harbour (tests/e2e/tidewater) with a pier listed before its quay, a hint
// button and cursors of its own (tests/e2e/driftwood), all in the one group "Cursors", without the
// standard and large sets. Played through the real window under Xvfb: the pier's steps to the quay
// show their own cursor, which points right, and the jump hint on the pier is turned to the right
// by it; on the quay the lantern shows its own cursor, and the ladder to the pier (listed before
// the quay) and the door to the cabin (listed after it) the default jump cursor. Each cursor is a
// square of one colour, found in the window's pixels at the pointer.
// The test runs itself a second time on an X server of its own; that run is the probe.

#include "e2e/HandWrittenGame.h"
#include "e2e/TidewaterData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using namespace hand_written;

constexpr std::uint32_t kPierColour = 0xFF466E5Au;
constexpr std::uint32_t kJumpColour = 0xFFF0283Cu;
constexpr std::uint32_t kJumpRightColour = 0xFF2850F0u;
// The jump hint's bar.
constexpr std::uint32_t kHintColour = 0xFFFF00FFu;
constexpr std::uint32_t kLanternColour = 0xFF3CF028u;
constexpr int kCursorSize = 32;

std::filesystem::path Fixture()
{
    return tidewater::FixtureOf("driftwood");
}

const GameFiles& Files()
{
    static const GameFiles files({ Fixture(), tidewater::Fixture() });
    return files;
}

Point Thing(const std::string& level, const std::string& name)
{
    return Files().Thing("locations/Harbour/" + level + "/gameobjects.xml", name);
}

void Stage(const std::filesystem::path& files)
{
    std::filesystem::copy(tidewater::Fixture(), files, std::filesystem::copy_options::recursive);
    tidewater::WritePictures(files);
    std::filesystem::copy(Fixture(), files,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    tidewater::Write(files / "locations/Harbour/Pier/back.png", tidewater::Canvas(1024, 768, kPierColour));
    tidewater::Write(files / "cursors/jump.png", tidewater::Canvas(kCursorSize, kCursorSize, kJumpColour));
    tidewater::Write(
        files / "cursors/jump_right.png", tidewater::Canvas(kCursorSize, kCursorSize, kJumpRightColour));
    tidewater::Write(
        files / "cursors/lantern.png", tidewater::Canvas(kCursorSize, kCursorSize, kLanternColour));
}

// The pointer on a thing, until the cursor's square shows around it (its hotspot is its middle).
::testing::AssertionResult ShowsCursor(
    WatchedRun& game, Point at, std::uint32_t colour, const std::string& what)
{
    game.MoveTo(at);
    return game.Await(
        what,
        [&](const Picture& screen) {
            return Near(screen.At(at.x, at.y), colour) && Near(screen.At(at.x - 12, at.y - 12), colour)
                && Near(screen.At(at.x + 12, at.y + 12), colour);
        },
        [&] {
            game.Park();
            game.MoveTo(at);
        });
}

// The box around every pixel of the hint's colour; empty when none shows.
Box HintBox(const Picture& screen)
{
    int left = screen.width, top = screen.height, right = -1, bottom = -1;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (screen.At(x, y) == kHintColour) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? Box {} : Box { left, top, right - left + 1, bottom - top + 1 };
}

} // namespace

TEST(DriftwoodPlayThrough, ObjectsAndExitsShowTheGamesOwnCursors)
{
    RunUnderXvfb([] {
        const tidewater::DataFolder data(tidewater::DataFolder::Form::LooseFiles, Stage, "driftwood.pak");
        const testing_support::TempDir user;
        WatchedRun game(data.Path(), user.path());
        ASSERT_TRUE(game.Started());
        ASSERT_NO_FATAL_FAILURE(CreateThePlayer(game, Files(), "ANNA", tidewater::kMenuColour));
        ASSERT_NO_FATAL_FAILURE(
            StartTheStory(game, Files(), "the pier", { tidewater::kSkyX, tidewater::kSkyY }, kPierColour));

        const Point steps = Thing("Pier", "Steps");
        ASSERT_TRUE(ShowsCursor(game, steps, kJumpRightColour, "the steps' own cursor"));
        // Nothing to do on the pier: the hint points at the steps, its upright bar turned to the
        // right by their cursor.
        const Point hint = Files().Button("guis/game_gui/game_gui.xml", "hint");
        game.Click(hint);
        game.Park();
        Box shown;
        EXPECT_TRUE(game.Await(
            "the jump hint turned to the right",
            [&](const Picture& screen) {
                shown = HintBox(screen);
                return shown.w > 0 && shown.w > 2 * shown.h;
            },
            [&] {
                game.Click(hint);
                game.Park();
            }))
            << "the hint's box: " << shown.w << " x " << shown.h;
        game.Click(steps);
        game.Park();
        ASSERT_TRUE(game.AwaitColour(
            "the quay", { tidewater::kSkyX, tidewater::kSkyY }, tidewater::kQuaySkyColour, [&] {
                game.Click(steps);
                game.Park();
            }));
        ASSERT_TRUE(game.Settle("the quay"));
        EXPECT_TRUE(ShowsCursor(game, Thing("Quay", "Lantern"), kLanternColour, "the lantern's own cursor"));
        EXPECT_TRUE(ShowsCursor(game, Thing("Quay", "Ladder"), kJumpColour,
            "the jump cursor of the ladder to the pier, listed before"));
        EXPECT_TRUE(ShowsCursor(game, Thing("Quay", "Door"), kJumpColour,
            "the jump cursor of the door to the cabin, listed after"));
        EXPECT_EQ(testing_support::TempDir::read(game.PlayerFolder() / "error_list.txt"), "")
            << game.Report();
    });
}
