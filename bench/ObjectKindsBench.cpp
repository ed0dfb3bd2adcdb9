// The object kinds in play: a jigsaw drop that joins the last loose piece to a group of all the
// others, at 64, 100 and 200 pieces ("us_per_drop" should stay under 1000 at 200 pieces), and
// the hover over 300 objects of mixed kinds with an item in hand, against the same shapes on
// plain objects (the peer runs first, over 50 to 300 objects, so that its growth with the count
// shows; the mixed hover reports "x_of_plain" against the plain one of 300).

#include "game/TestLevel.h"
#include "game/kinds/JigsawPicture.h"

#include "Game/GameObj_SelectionManager.h"
#include "Game/Selected_Obj.h"
#include "GameObjects/CISpyObj.h"
#include "GameObjects/JigsawPuzzle_Obj.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr float kCell = 40.0f;
constexpr float kOrigin = 60.0f;

std::string PieceName(int row, int column)
{
    std::string name = "P";
    name += std::to_string(row);
    name += '_';
    name += std::to_string(column);
    return name;
}

// A puzzle of rows by columns pieces laid out solved, except the first piece, which waits beside
// it; every other piece is joined into one group.
class Puzzle {
public:
    Puzzle(int rows, int columns)
        : mLevel("Bench")
    {
        JigsawPuzzle_Obj::sMoved = false;
        mLevel.events.jigsaw = new JigsawPuzzleInfo;
        JigsawPuzzleInfo& info = *mLevel.events.jigsaw;
        info.pieceCount = rows * columns;
        info.delta = 10;
        info.autoSolveObjName = ("Bench." + PieceName(0, 0)).c_str();
        info.rect = { 0, 0, 1024, 768 };
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                AddPiece(row, column, rows, columns);
        }
        mLevel.Start();
        for (const GameObjectPtr& object : mLevel.objects) {
            if (object != mLevel.objects.front())
                static_cast<JigsawPuzzle_Obj&>(*object).TryJoin(mLevel.selection);
        }
        mLevel.objects.front()->SetPos({ kOrigin, kOrigin, 1.0f });
        mLevel.selection.Activate();
    }

    // Picks up and drops the piece diagonally opposite the loose one: the group finds the loose
    // piece through the neighbours of its other pieces.
    bool Drop()
    {
        const Vector3 corner = mLevel.objects.back()->GetPos();
        mLevel.selection.Press({ corner.x, corner.y }, 0);
        mLevel.selection.MouseUp({ corner.x, corner.y }, 0);
        return mLevel.jigsawDone == 1;
    }

private:
    void AddPiece(int row, int column, int rows, int columns)
    {
        std::string neighbours;
        auto neighbour = [&](int r, int c) {
            if (r < 0 || c < 0 || r >= rows || c >= columns)
                return;
            neighbours += "<Neighboor name='" + PieceName(r, c) + "' point='"
                + std::to_string(static_cast<int>(kCell) * (c - column)) + " "
                + std::to_string(static_cast<int>(kCell) * (r - row)) + "'/>";
        };
        neighbour(row, column + 1);
        neighbour(row + 1, column);
        neighbour(row, column - 1);
        neighbour(row - 1, column);
        GameObjectPtr piece = mLevel.Add(
            "<GameObject name='" + PieceName(row, column) + "'>" + neighbours + "<State/></GameObject>",
            GameObject::kJigsawPuzzleObj);
        const bool loose = row == 0 && column == 0;
        piece->SetSceneObject(new game_testing::JigsawPicture(
            { loose ? 900.0f : kOrigin + kCell * static_cast<float>(column),
                loose ? 700.0f : kOrigin + kCell * static_cast<float>(row), 1.0f },
            true));
        mLevel.selection.AddCandidate(piece.get());
    }

    game_testing::TestLevel mLevel;
};

void JigsawDrop(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    double nanoseconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto puzzle = std::make_unique<Puzzle>(rows, columns);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool complete = puzzle->Drop();
        nanoseconds += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!complete)
            state.SkipWithError("the drop did not complete the puzzle");
        puzzle.reset();
        state.ResumeTiming();
    }
    state.counters["pieces"] = rows * columns;
    state.counters["us_per_drop"] = nanoseconds / 1000.0 / static_cast<double>(state.iterations());
}

// Objects with overlapping shapes over the screen; "mixed" gives them the kinds in turn.
double HoverNanoseconds(benchmark::State& state, int count, bool mixed)
{
    static constexpr GameObject::Kind kKinds[] = { GameObject::kClickObj, GameObject::kApplyObj,
        GameObject::kCollectedObj, GameObject::kKeyObj, GameObject::kCaptureObj, GameObject::kDragObj,
        GameObject::kSpyObj, GameObject::kAnimaObj };
    game_testing::TestLevel level("Bench");
    Selected_Obj hand;
    level.selection.AttachHand(&hand);
    for (int i = 0; i < count; ++i) {
        const int x = (i * 37) % 1000 + 12;
        const int y = (i * 53) % 740 + 14;
        const GameObject::Kind kind = mixed ? kKinds[i % std::size(kKinds)] : GameObject::kClickObj;
        GameObjectPtr object = level.Add("<GameObject name='Shape" + std::to_string(i) + "'><Collision z='"
                + std::to_string(i % 17) + "'><CollisionRect center='" + std::to_string(x) + " " + std::to_string(y)
                + "' wh='60 30' angle='" + std::to_string(i % 90)
                + "'/></Collision><State/><Objects><Object name='Held'/></Objects></GameObject>",
            kind);
        level.selection.AddCandidate(object.get());
    }
    GameObjectPtr held = level.Add(
        "<GameObject name='Held'><Collision><CollisionRect center='-100 -100' wh='10 10'/></Collision><State/></GameObject>",
        GameObject::kApplyObj);
    level.selection.AddCandidate(held.get());
    level.Start();
    for (const GameObjectPtr& object : level.objects)
        CISpyObj::RunInSpyList(*object, false);
    level.selection.Activate();
    level.selection.Select(held.get());
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        level.selection.Move({ static_cast<float>(step * 7 % 1024), static_cast<float>(step * 11 % 768) });
        ++step;
        level.selection.UpdateHover();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    level.selection.Deselect();
    level.selection.DetachHand();
    return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());
}

double gPlainNanoseconds = 0.0;

void HoverPlainObjects(benchmark::State& state)
{
    gPlainNanoseconds = HoverNanoseconds(state, static_cast<int>(state.range(0)), false);
    state.counters["us_per_hover"] = gPlainNanoseconds / 1000.0;
}

void HoverMixedKinds(benchmark::State& state)
{
    const double ours = HoverNanoseconds(state, 300, true);
    state.counters["us_per_hover"] = ours / 1000.0;
    if (gPlainNanoseconds > 0.0)
        state.counters["x_of_plain"] = ours / gPlainNanoseconds;
}

} // namespace

// Each drop needs a fresh puzzle, built outside the timing: a fixed count keeps the run short.
BENCHMARK(JigsawDrop)->Args({ 8, 8 })->Args({ 10, 10 })->Args({ 10, 20 })->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(HoverPlainObjects)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(HoverMixedKinds)->Unit(benchmark::kMicrosecond);
