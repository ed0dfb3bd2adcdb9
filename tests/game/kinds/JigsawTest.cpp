/*
 * Tests jigsaw pieces that join, move and turn in groups, are saved and restored, and can solve
 * themselves. Mode sets up the puzzle's data, AddPiece puts in pieces that know the offsets to
 * their neighbours, and the selection manager supplies the candidates for a join. A release tries
 * the joins, and a finished puzzle is counted once in the level's jigsawDone. At a skip event the
 * pieces travel to their places over several updates, so those tests run the level for a while
 * before they check. Positions are in pixels with y pointing down, and angles turn clockwise.
 */
#include "game/kinds/KindsFixture.h"
#include "game/kinds/JigsawPicture.h"

#include "GameObjects/JigsawPuzzle_Obj.h"

#include "Game/GameObj_SelectionManager.h"

#include <gtest/gtest.h>

using namespace game_testing;

namespace {

// The largest deviation from the solved offset lies just below this: a piece off by exactly 10
// does not join.
constexpr int kDelta = 10;
// The distance between neighbours in the solved grid. It must agree with the 50 that AddPiece
// writes into the offsets.
constexpr float kCell = 50.0f;

class JigsawTest : public KindsTest {
protected:
    // The flag is static and outlasts a test, so a value left by one test would carry over to the
    // next.
    void SetUp() override
    {
        KindsTest::SetUp();
        JigsawPuzzle_Obj::sMoved = false;
    }
    void Mode(int pieces, bool rotation = false)
    {
        // Each call puts fresh puzzle data in the level, so it comes before the pieces that belong
        // to it. P00 is the anchor at (100, 100), and the other pieces' places follow from their
        // offsets to it.
        level.events.jigsaw = new JigsawPuzzleInfo;
        JigsawPuzzleInfo& info = *level.events.jigsaw;
        info.pieceCount = pieces;
        info.delta = kDelta;
        info.speed = 400;
        info.autoSolveObjName = "Hall.P00";
        info.autoSolveObjPos = { 100, 100, 1 };
        info.rect = { 0, 0, 600, 600 };
        info.rotation = rotation;
    }
    // Piece (row, column) of a puzzle whose solved grid starts at (100, 100), with its four
    // neighbours, placed at the point.
    boost::intrusive_ptr<JigsawPuzzle_Obj> AddPiece(
        int row, int column, int rows, int columns, float x, float y, const std::string& attributes = "", bool inner = true)
    {
        // Neighbours beyond the edge of the grid are left out, so a corner piece lists two and a
        // piece in the middle four.
        std::string neighbours;
        auto neighbour = [&](int r, int c) {
            if (r < 0 || c < 0 || r >= rows || c >= columns)
                return;
            // The point is the neighbour's place relative to this piece in the solved picture: for
            // P00, P01 lies at "50 0" and P10 at "0 50". Row and column are written without a
            // separator, so names stay unambiguous for grids up to ten by ten.
            neighbours += "<Neighboor name=\"P" + std::to_string(r) + std::to_string(c) + "\" point=\""
                + std::to_string((c - column) * 50) + " " + std::to_string((r - row) * 50) + "\"/>";
        };
        // The order is right, below, left, above, and the tests rely on it. Index 0 is the right
        // neighbour where there is one; for the last piece of a single row it is the left one.
        neighbour(row, column + 1);
        neighbour(row + 1, column);
        neighbour(row, column - 1);
        neighbour(row - 1, column);
        boost::intrusive_ptr<JigsawPuzzle_Obj> piece = Add<JigsawPuzzle_Obj>("<GameObject name=\"P" + std::to_string(row)
                + std::to_string(column) + "\" " + attributes + ">" + neighbours + "<State/></GameObject>",
            GameObject::kJigsawPuzzleObj);
        // The piece gets its position through its picture. With inner set to false the picture has
        // no inner node, and such a piece cannot join.
        piece->SetSceneObject(new JigsawPicture({ x, y, 1 }, inner));
        return piece;
    }
    // A new puzzle: the pieces made so far are no longer offered.
    void Reset()
    {
        // The old pieces stay in the level. Names such as P00 are used again, so without this a
        // join could find a piece of the previous puzzle.
        for (const GameObjectPtr& object : level.objects)
            level.selection.RemoveCandidate(object->GetName());
    }
    void Run(float seconds)
    {
        // The time is cut into small steps so that movements and turns pass through their
        // intermediate positions as they would in play.
        for (float t = 0.0f; t < seconds; t += 0.02f)
            level.Update(0.02f);
    }
};

TEST_F(JigsawTest, ANeighbourWithinDeltaJoinsOneAtDeltaDoesNot)
{
    Mode(2);
    struct Case {
        float x, y;
        bool joins;
    };
    // Each axis is compared on its own: 9 pixels off both ways is about 12.7 along the diagonal,
    // more than 10, and still joins. Exactly 10 on one axis is enough to refuse.
    for (const Case& entry : { Case { 150 + kDelta - 1, 100 + kDelta - 1, true }, Case { 150 - kDelta + 1, 100, true },
             Case { 150 + kDelta, 100, false }, Case { 150, 100 - kDelta, false } }) {
        Reset();
        boost::intrusive_ptr<JigsawPuzzle_Obj> left = AddPiece(0, 0, 1, 2, 100, 100);
        boost::intrusive_ptr<JigsawPuzzle_Obj> right = AddPiece(0, 1, 1, 2, entry.x, entry.y);
        Start();
        EXPECT_EQ(left->TryJoin(level.selection), entry.joins) << entry.x << "," << entry.y;
        EXPECT_EQ(left->IsInGroup(*right), entry.joins);
        if (!entry.joins)
            continue;
        // The dropped piece snaps to its neighbour, and both lie one group deep.
        EXPECT_EQ(left->GetPos().x, entry.x - 50);
        EXPECT_EQ(left->GetPos().y, entry.y);
        EXPECT_FLOAT_EQ(left->GetPos().z, 1.01f);
        // A join is entered on both sides, although only the left piece asked for it.
        EXPECT_TRUE(right->GetNeighbours()[0].joined);
        EXPECT_FLOAT_EQ(right->GetPos().z, 1.01f);
        EXPECT_TRUE(left->IsComplete());
    }
}

TEST_F(JigsawTest, TurnedPiecesMatchTheirOffsetsTurnedByWholeQuarterTurns)
{
    Mode(2);
    struct Case {
        float angle;
        float x, y;
        bool joins;
    };
    // 88 and 272 are 2 degrees from a quarter turn and count as 90 and 270, so the offset (50, 0)
    // becomes (0, 50) and (0, -50). 280 is too far from 270 and leaves the offset unturned, which
    // is why its partner is expected at (150, 100). The last case has the right angle but the
    // unturned place.
    for (const Case& entry : { Case { 272, 100, 50, true }, Case { 280, 150, 100, true }, Case { 88, 100, 150, true },
             Case { 180, 50, 100, true }, Case { 272, 150, 100, false } }) {
        Reset();
        boost::intrusive_ptr<JigsawPuzzle_Obj> left = AddPiece(0, 0, 1, 2, 100, 100);
        boost::intrusive_ptr<JigsawPuzzle_Obj> right = AddPiece(0, 1, 1, 2, entry.x, entry.y);
        left->SetAngleDegrees(entry.angle);
        right->SetAngleDegrees(entry.angle);
        EXPECT_EQ(left->TryJoin(level.selection), entry.joins) << entry.angle << " at " << entry.x << "," << entry.y;
    }
    // Angles 5 degrees apart never join; a piece without a picture joins nothing.
    Reset();
    boost::intrusive_ptr<JigsawPuzzle_Obj> left = AddPiece(0, 0, 1, 2, 100, 100);
    // The place is exact here, so the difference in angle is the sole reason for the refusal.
    boost::intrusive_ptr<JigsawPuzzle_Obj> right = AddPiece(0, 1, 1, 2, 150, 100);
    right->SetAngleDegrees(5.0f);
    EXPECT_FALSE(left->TryJoin(level.selection));
    Reset();
    boost::intrusive_ptr<JigsawPuzzle_Obj> bare = AddPiece(0, 0, 1, 2, 100, 100, "", false);
    AddPiece(0, 1, 1, 2, 150, 100);
    EXPECT_FALSE(bare->TryJoin(level.selection));
}

TEST_F(JigsawTest, ADropJoinsEveryMatchingNeighbourAndTheGroupMovesAsOne)
{
    Mode(3);
    // The neighbours lie 48 pixels away instead of 50, within the tolerance on both sides, so a
    // single release of the middle piece can join both.
    boost::intrusive_ptr<JigsawPuzzle_Obj> middle = AddPiece(0, 1, 1, 3, 300, 300);
    boost::intrusive_ptr<JigsawPuzzle_Obj> left = AddPiece(0, 0, 1, 3, 252, 300);
    boost::intrusive_ptr<JigsawPuzzle_Obj> right = AddPiece(0, 2, 1, 3, 348, 300);
    Start();
    level.selection.Press({ 300, 300 }, 0);
    EXPECT_TRUE(level.selection.MouseUp({ 300, 300 }, 0));
    // A piece's group lists its partners and not the piece itself, so two entries stand for three
    // joined pieces and a complete puzzle.
    EXPECT_EQ(middle->GetGroup().size(), 2u);
    EXPECT_EQ(level.jigsawDone, 1);
    EXPECT_FALSE(level.autoCollect);

    middle->DragTo({ 300, 300 }, { 10, 5 });
    // 262 is 252 plus the 10 of the drag: the join left this neighbour where it lay, and the group
    // then took over the movement.
    EXPECT_EQ(left->GetPos().x, 262.0f);
    EXPECT_EQ(right->GetPos().y, 305.0f);
}

TEST_F(JigsawTest, DragsStayInsideThePuzzleAreaAndStaticPiecesStayPut)
{
    Mode(2);
    boost::intrusive_ptr<JigsawPuzzle_Obj> piece = AddPiece(0, 0, 1, 2, 480, 300);
    boost::intrusive_ptr<JigsawPuzzle_Obj> pinned = AddPiece(0, 1, 1, 2, 200, 300, R"(static="true")");
    Start();
    level.selection.Press({ 480, 300 }, 0);
    // The point 90 pixels ahead would leave the area: the piece stops, the drag goes on.
    level.selection.Drag({ 480, 300 }, { 40, 0 });
    EXPECT_EQ(piece->GetPos().x, 480.0f);
    EXPECT_EQ(level.selection.GetCursorPos().x, 480.0f);
    // With the pointer off the piece the drag is reset, but the press still holds the piece.
    level.selection.Drag({ 530, 300 }, { 40, 0 });
    EXPECT_EQ(level.selection.GetCursorPos(), (TVector2<float> { -10.0f, -10.0f }));
    EXPECT_EQ(level.selection.GetPressed(), piece.get());
    // Moving back towards the middle is allowed under the same press: 480 - 20 = 460.
    level.selection.Drag({ 300, 300 }, { -20, 0 });
    EXPECT_EQ(piece->GetPos().x, 460.0f);
    level.selection.MouseUp({ 300, 300 }, 0);

    pinned->DragTo({ 200, 300 }, { 20, 0 });
    EXPECT_EQ(pinned->GetPos().x, 200.0f);
    // A release on a static piece still tries its joins.
    piece->SetPos({ 150, 300, 1 });
    EXPECT_TRUE(pinned->TryJoin(level.selection));
    // Joining a static piece makes the other one static as well, so the group is fixed as a whole.
    EXPECT_TRUE(piece->IsStatic());
}

TEST_F(JigsawTest, AClickTurnsThePieceAndItsGroupAboutItAndADragDoesNot)
{
    Mode(3, true);
    boost::intrusive_ptr<JigsawPuzzle_Obj> left = AddPiece(0, 0, 1, 2, 100, 100, R"(jigsaw_angle="270")");
    // At 270 degrees the right neighbour belongs above, 50 pixels up.
    boost::intrusive_ptr<JigsawPuzzle_Obj> right = AddPiece(0, 1, 1, 2, 100, 50, R"(jigsaw_angle="270")");
    // The puzzle counts three pieces, so this distant one keeps the joined pair from being the
    // complete puzzle.
    AddPiece(1, 0, 2, 2, 400, 400);
    Start();
    ASSERT_TRUE(left->TryJoin(level.selection));

    // A drag before the release: no turn.
    level.selection.Press({ 100, 100 }, 0);
    left->DragTo({ 100, 100 }, { 1, 0 });
    level.selection.MouseUp({ 101, 100 }, 0);
    EXPECT_FALSE(left->IsRotating());
    // The drag shifted the pair by one pixel. They are put back so that the results of the turn
    // are round numbers, and z is kept because the join raised it.
    left->SetPos({ 100, 100, left->GetPos().z });
    right->SetPos({ 100, 50, right->GetPos().z });

    level.selection.Press({ 100, 100 }, 0);
    level.selection.MouseUp({ 100, 100 }, 0);
    ASSERT_TRUE(left->IsRotating());
    ASSERT_TRUE(right->IsRotating());
    // Saved during the turn, a piece is kept as it will lie when the turn ends.
    level.Update(0.1f);
    GameObject::Progress saved;
    // The right piece circles the left: the offset (0, -50) turns into (50, 0), so it is saved at
    // (150, 100) with angle 0 although it is still on its way.
    right->SaveProgress(saved);
    EXPECT_EQ(saved.Angle, 0.0f);
    EXPECT_NEAR(saved.X, 150.0f, 1e-3f);
    EXPECT_NEAR(saved.Y, 100.0f, 1e-3f);
    Run(0.3f);
    // 270 and a quarter turn make 0, not 360.
    EXPECT_FALSE(left->IsRotating());
    EXPECT_EQ(left->GetAngleDegrees(), 0.0f);
    EXPECT_EQ(right->GetAngleDegrees(), 0.0f);
    EXPECT_EQ(left->GetPos().x, 100.0f);
    EXPECT_NEAR(right->GetPos().x, 150.0f, 1e-3f);
    EXPECT_NEAR(right->GetPos().y, 100.0f, 1e-3f);
}

TEST_F(JigsawTest, AnAutoSolvedPieceStopsOnItsTargetEvenWhenItStartsThere)
{
    // A target counts as reached once the piece is level with it or past it in the direction of
    // travel: at 130 a piece moving right has passed 120. With no direction there is nothing left
    // to travel, even one pixel off.
    for (const auto& [position, target, direction] :
        { std::tuple { Vector3 { 101, 99, 0 }, Vector3 { 100, 100, 0 }, TVector2<float> { 0, 0 } },
            { Vector3 { 130, 100, 0 }, Vector3 { 120, 100, 0 }, TVector2<float> { 1, 0 } },
            { Vector3 { 100, 80, 0 }, Vector3 { 100, 90, 0 }, TVector2<float> { 0, -1 } } })
        EXPECT_TRUE(JigsawPuzzle_Obj::HasReachedTarget(position, target, direction));
    EXPECT_FALSE(JigsawPuzzle_Obj::HasReachedTarget({ 100, 80, 0 }, { 100, 90, 0 }, { 0, 1 }));

    Mode(1);
    // The piece already lies on its target, so its direction has no length. Dividing by that
    // length would give values that are not numbers, hence the check below.
    boost::intrusive_ptr<JigsawPuzzle_Obj> only = AddPiece(0, 0, 1, 1, 100, 100);
    Start();
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Hall", 0.0f });
    level.Update(0.02f);
    EXPECT_EQ(only->GetPos().x, 100.0f);
    EXPECT_FALSE(std::isnan(only->GetPos().y));
    EXPECT_TRUE(only->IsStatic());
    EXPECT_EQ(level.jigsawDone, 1);
}

TEST_F(JigsawTest, ThreeByThreeJoinsTurnsAndSolvesItselfAtTheSkip)
{
    Mode(9, true);
    std::vector<boost::intrusive_ptr<JigsawPuzzle_Obj>> pieces;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The last column starts turned, so the self-solving has to correct angles as well as
            // places.
            const std::string angle = c == 2 ? R"(jigsaw_angle="90")" : "";
            pieces.push_back(AddPiece(r, c, 3, 3, 300 + 60.0f * c + 7 * r, 350 + 45.0f * r, angle));
        }
    }
    Start();
    // Two pieces joined by hand; then a turn of a lone piece.
    pieces[0]->SetPos({ pieces[3]->GetPos().x + 3, pieces[3]->GetPos().y - kCell, 1 });
    EXPECT_TRUE(pieces[0]->TryJoin(level.selection));
    EXPECT_TRUE(pieces[0]->IsInGroup(*pieces[3]));
    // This piece began at 90 degrees, so a further 90 gives 180.
    pieces[8]->Rotate(90.0f);
    Run(0.3f);
    EXPECT_EQ(pieces[8]->GetAngleDegrees(), 180.0f);

    // A skip for another scene must not start the solving here.
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Other", 0.0f });
    EXPECT_FALSE(level.autoCollect);
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Hall", 0.0f });
    EXPECT_TRUE(level.autoCollect);
    Run(10.0f);
    // Nine pieces arrive, but the puzzle is counted as done once.
    EXPECT_EQ(level.jigsawDone, 1);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const JigsawPuzzle_Obj& piece = *pieces[static_cast<std::size_t>(r * 3 + c)];
            EXPECT_TRUE(piece.IsStatic()) << r << c;
            EXPECT_NEAR(piece.GetPos().x, 100 + kCell * c, 1e-3f) << r << c;
            EXPECT_NEAR(piece.GetPos().y, 100 + kCell * r, 1e-3f) << r << c;
            // Whole turns are taken off first, since a piece that ends at 360 degrees looks the
            // same as one at 0.
            EXPECT_NEAR(std::fmod(piece.GetAngleDegrees(), 360.0f), 0.0f, 1e-3f) << r << c;
        }
    }
}

TEST_F(JigsawTest, TheGroupAndTheJoinsComeBackFromASavedGame)
{
    Mode(3);
    boost::intrusive_ptr<JigsawPuzzle_Obj> a = AddPiece(0, 0, 1, 3, 100, 100);
    boost::intrusive_ptr<JigsawPuzzle_Obj> b = AddPiece(0, 1, 1, 3, 150, 100, R"(static="true")");
    boost::intrusive_ptr<JigsawPuzzle_Obj> c = AddPiece(0, 2, 1, 3, 400, 100);
    Start();
    // The partner is static, so the joined piece becomes static without having the attribute. The
    // third piece is too far away and stays free.
    ASSERT_TRUE(a->TryJoin(level.selection));
    EXPECT_TRUE(a->IsStatic());
    std::vector<GameObject::Progress> saved(3);
    a->SaveProgress(saved[0]);
    b->SaveProgress(saved[1]);
    c->SaveProgress(saved[2]);
    ASSERT_EQ(saved[0].JigsawPuzzleObjs.size(), 1u);
    EXPECT_EQ(saved[0].JigsawPuzzleObjs[0], "Hall.P01");

    Reset();
    // The new pieces all lie at (0, 0) and none has the static attribute, so what is checked below
    // can come only from the saved progress.
    boost::intrusive_ptr<JigsawPuzzle_Obj> a2 = AddPiece(0, 0, 1, 3, 0, 0);
    boost::intrusive_ptr<JigsawPuzzle_Obj> b2 = AddPiece(0, 1, 1, 3, 0, 0);
    boost::intrusive_ptr<JigsawPuzzle_Obj> c2 = AddPiece(0, 2, 1, 3, 0, 0);
    a2->LoadProgress(saved[0]);
    b2->LoadProgress(saved[1]);
    c2->LoadProgress(saved[2]);
    EXPECT_TRUE(a2->IsInGroup(*b2));
    EXPECT_FALSE(a2->IsInGroup(*c2));
    EXPECT_TRUE(a2->IsStatic());
    EXPECT_FALSE(c2->IsStatic());
    EXPECT_TRUE(a2->GetNeighbours()[0].joined);
    EXPECT_EQ(a2->GetPos().x, 100.0f);
}

TEST_F(JigsawTest, APuzzleLeftWhileItSolvesItselfCountsNothingIntoTheNext)
{
    Mode(3);
    // Two pieces are 40 pixels from their places, while the third has 500 to go, from (500, 500)
    // to (200, 100). A short run therefore leaves the puzzle with two pieces home and one moving.
    boost::intrusive_ptr<JigsawPuzzle_Obj> first = AddPiece(0, 0, 1, 3, 100, 140);
    boost::intrusive_ptr<JigsawPuzzle_Obj> second = AddPiece(0, 1, 1, 3, 150, 140);
    boost::intrusive_ptr<JigsawPuzzle_Obj> far = AddPiece(0, 2, 1, 3, 500, 500);
    Start();
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Hall", 0.0f });
    Run(0.3f);
    ASSERT_TRUE(first->IsStatic() && second->IsStatic()) << "two pieces in their places";
    ASSERT_TRUE(far->IsAutoMoving());

    // The player goes to another puzzle of three pieces and skips it as well.
    Mode(3);
    Reset();
    boost::intrusive_ptr<JigsawPuzzle_Obj> placed = AddPiece(0, 0, 1, 3, 100, 140);
    boost::intrusive_ptr<JigsawPuzzle_Obj> moving = AddPiece(0, 1, 1, 3, 400, 500);
    AddPiece(0, 2, 1, 3, 500, 500);
    Start();
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Hall", 0.0f });
    Run(0.2f);
    ASSERT_TRUE(placed->IsStatic());
    ASSERT_TRUE(moving->IsAutoMoving());
    // If the earlier two were carried over, they and the one placed here would make three, the
    // full count, and the puzzle would be reported as done too soon.
    EXPECT_EQ(level.jigsawDone, 0) << "one piece in its place: the other puzzle's two are not this one's";
}

TEST_F(JigsawTest, AReleasedPieceLetsGoOfItsPicture)
{
    Mode(2);
    boost::intrusive_ptr<JigsawPuzzle_Obj> left = AddPiece(0, 0, 1, 2, 100, 100);
    // The neighbour is 3 pixels off, close enough to join, so the refusal below is due to the
    // missing picture.
    AddPiece(0, 1, 1, 2, 153, 100);
    Start();
    ASSERT_TRUE(left->GetPictureNode());
    left->ReleaseResources();
    EXPECT_FALSE(left->GetPictureNode());
    EXPECT_FALSE(left->TryJoin(level.selection)) << "without its picture it joins nothing";
}

} // namespace
