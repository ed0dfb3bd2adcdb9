#include "game/ResourceManifest.h"
#include "game/levels/LevelPictureFixture.h"

#include "GameObjects/Apply_Obj.h"
#include "GameObjects/Capture_Obj.h"
#include "GameObjects/JigsawPuzzle_Obj.h"
#include "GameObjects/Key_Obj.h"

#include "Game/CISpyObjList.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "vorn/_quodle/app/ShellResourceKinds.h"

#include "support/GoldenImage.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Point {
    int x, y;
};

// The workshop fixture: one bench holding one object of each kind (a jar collecting a bean and a
// coin, a hammer for the nail, a lock with a ring for a gear and a spring, a net for the moth, a
// lever, two hidden objects on the find list and a 2 by 2 jigsaw), played through the widget
// manager's mouse input on a clock that only the test moves.
class KindsSceneTest : public levels_test::LevelPictureTest {
protected:
    void SetUp() override
    {
        LevelPictureTest::SetUp();
        JigsawPuzzle_Obj::sMoved = false;
        MountData();
        Quodle::LinkShellResourceKinds();
        game_testing::LoadResourceGroup("Init");
        if (HasFatalFailure())
            return;
        mBoard = new Game_Board;
        ASSERT_TRUE(mBoard->LoadLocation("Workshop", mProgress));
        Show();
        // The location fades in from black.
        Run(2.0f);
    }

    virtual void MountData() { mData.MountFixture("workshop"); }

    Level_Board& Bench() const { return *mBoard->mLocationBoard->FindLevel("Bench"); }
    GameObject& Object(const char* name) const
    {
        GameObject* object = Bench().FindObject(name);
        EXPECT_TRUE(object) << name;
        return *object;
    }
    template <class T> T& Object(const char* name) const { return dynamic_cast<T&>(Object(name)); }

    // The game and the widgets advance by one 20 ms frame of the test clock.
    void Step()
    {
        mClock.Advance(20);
        Update(0.02f);
    }
    void Run(float seconds)
    {
        for (int frames = static_cast<int>(std::lround(seconds / 0.02f)); frames > 0; --frames)
            Step();
    }
    void MoveTo(Point at)
    {
        Manager().MouseDrag(at.x, at.y);
        Step();
    }
    void Press(Point at)
    {
        MoveTo(at);
        Manager().MouseDown(at.x, at.y, 1);
        Step();
    }
    void Release(Point at)
    {
        Manager().MouseUp(at.x, at.y, 1);
        Step();
    }
    void Click(Point at)
    {
        Press(at);
        Release(at);
    }
    // Pressed at one point, moved in ten even steps and released at the other.
    void Drag(Point from, Point to)
    {
        Press(from);
        for (int i = 1; i <= 10; ++i)
            MoveTo({ from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10 });
        Release(to);
    }
    Point Where(const GameObject& object) const
    {
        const Vector3 position = object.GetPos();
        return { static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y)) };
    }
    Point CircleOf(const Key_Obj& lock, std::size_t index) const
    {
        const TVector2<float> point = lock.CirclePoint(index);
        return { static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)) };
    }
    ::testing::AssertionResult MatchesGolden(const char* name)
    {
        // A few levels per channel: blending rounds differently between compilers.
        return testing_support::MatchesGolden(
            "game/golden", name, Frame(), testing_support::GoldenChannels::Colour, 2);
    }

    testing_support::TestClock mClock;
};

TEST_F(KindsSceneTest, EveryKindIsPlayedToItsEndByMouseInput)
{
    EXPECT_TRUE(MatchesGolden("kinds_workshop_start"));

    // Collect: the jar takes the bean and the coin, and is complete in the update after the last.
    for (const char* item : { "Bean", "Coin" }) {
        Click(Where(Object(item)));
        EXPECT_TRUE(Object<Apply_Obj>(item).IsHeld()) << item;
        Click(Where(Object("Jar")));
        EXPECT_TRUE(Object(item).IsFinished()) << item;
    }
    EXPECT_TRUE(Object("Jar").IsFinished());

    // Apply: the hammer drives the nail in and is used up.
    Click(Where(Object("Hammer")));
    Click(Where(Object("Nail")));
    EXPECT_EQ(Object("Nail").GetStateName(), "in");
    EXPECT_TRUE(Object("Hammer").IsFinished());

    // Jigsaw, first join: the top right piece dropped beside the top left one snaps to it.
    Drag(Where(Object("P01")), { 304, 597 });
    EXPECT_TRUE(Object<JigsawPuzzle_Obj>("P00").IsInGroup(Object<JigsawPuzzle_Obj>("P01")));

    // Key: holding one of its items opens the lock's ring; each item goes onto its own circle.
    auto& lock = Object<Key_Obj>("Lock");
    Click(Where(Object("Gear")));
    Run(7.0f);
    ASSERT_EQ(lock.GetOpening(), 255.0f);
    Click(CircleOf(lock, 0));
    EXPECT_TRUE(Object("Gear").IsFinished());
    EXPECT_TRUE(lock.GetCircles()[0]->IsFound());
    Click(Where(Object("Spring")));
    Run(7.0f);
    MoveTo(CircleOf(lock, 1));
    EXPECT_TRUE(MatchesGolden("kinds_workshop_middle"));
    Click(CircleOf(lock, 1));
    EXPECT_TRUE(Object("Spring").IsFinished());
    Step();
    EXPECT_TRUE(lock.IsFinished());

    // Capture: the net catches the moth and lets it go a second later, which ends both.
    auto& net = Object<Capture_Obj>("Net");
    Click(Where(Object("Net")));
    Click(Where(Object("Moth")));
    EXPECT_EQ(net.GetCaptured(), &Object("Moth"));
    EXPECT_TRUE(Object("Moth").IsCaptured());
    Run(0.9f);
    EXPECT_TRUE(Object("Moth").IsCaptured());
    Run(0.2f);
    EXPECT_FALSE(Object("Moth").IsCaptured());
    EXPECT_TRUE(net.IsFinished());

    // Drag: the lever pulled down by its length reaches its last state, which finishes it.
    const Point lever = Where(Object("Lever"));
    Drag(lever, { lever.x, lever.y + 95 });
    EXPECT_EQ(Object("Lever").GetStateName(), "down");

    // Hidden objects: both are on the find list and found by a click each.
    const CISpyObjList& list = *Bench().spyList;
    EXPECT_EQ(list.ObjectCount(), 2);
    for (const char* hidden : { "Feather", "Thimble" })
        Click(Where(Object(hidden)));
    EXPECT_EQ(list.FoundCount(), 2);

    // Jigsaw, the rest: the bottom left piece joins the top left, the last piece joins both.
    Drag(Where(Object("P10")), { 246, 653 });
    Drag(Where(Object("P11")), { 298, 648 });
    MoveTo({ 600, 450 });
    // The lock's ring closes.
    Run(7.0f);

    // The end: every object but the wall is finished, the jigsaw lies solved about its first piece.
    for (const GameObjectPtr& object : Bench().objects)
        EXPECT_TRUE(object->IsFinished() || object->GetName() == "Bench.Wall") << object->GetName().c_str();
    const Point first = Where(Object("P00"));
    for (const auto& [name, dx, dy] : { std::tuple { "P01", 50, 0 }, { "P10", 0, 50 }, { "P11", 50, 50 } }) {
        const Point piece = Where(Object(name));
        EXPECT_EQ(piece.x - first.x, dx) << name;
        EXPECT_EQ(piece.y - first.y, dy) << name;
    }
    EXPECT_FALSE(Object("Moth").IsVisible());
    EXPECT_EQ(lock.GetOpening(), 0.0f);
    EXPECT_EQ(mApp.errors, std::vector<std::string> {});
    EXPECT_TRUE(MatchesGolden("kinds_workshop_end"));
}

// The same bench with its puzzle mode written after the pieces.
class KindsSceneModeLastTest : public KindsSceneTest {
protected:
    void MountData() override
    {
        const std::filesystem::path root = mData.Dir().path();
        std::filesystem::copy(game_testing::FixturePath("workshop") / "_datadirs", root,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        const std::string file = "locations/Workshop/Bench/gameobjects.xml";
        std::string bench = testing_support::TempDir::read(root / file);
        const std::size_t mode = bench.find("<JigsawPuzzleMode");
        const std::size_t end = bench.find('\n', mode) + 1;
        const std::string line = bench.substr(mode, end - mode);
        bench.erase(mode, end - mode);
        bench.insert(bench.find("</Scene>"), line);
        mData.Write(file, bench);
        mData.Mount();
    }
};

TEST_F(KindsSceneModeLastTest, TheJigsawIsSolvedByItsLastDrop)
{
    Drag(Where(Object("P01")), { 304, 597 });
    Drag(Where(Object("P10")), { 246, 653 });
    Drag(Where(Object("P11")), { 298, 648 });
    for (const char* piece : { "P00", "P01", "P10", "P11" })
        EXPECT_TRUE(Object(piece).IsFinished()) << piece << ": the puzzle's end ran";
}

} // namespace
