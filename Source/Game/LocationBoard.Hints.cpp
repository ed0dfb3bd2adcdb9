// The location's hints: the heads-up display's hint button searches the nearest thing to do from the
// active level over the location's levels and shows it, and the travelling hint's waits follow the
// difficulty and the location's place in the game.

#include "Game/LocationBoard.h"

#include "Game/Game_Board.h"
#include "Game/JumpLurcher.h"
#include "Game/Level_Board.h"
#include "Game/NewBeltPackWidget.h"
#include "Settings/GameTunables.h"

#include "vorn/core/Generator.h"
#include "vorn/misc/Random.h"

void LocationBoard::SetTipTimes(int d)
{
    const auto index = static_cast<float>(description ? description->index : 0);
    trackHint.firstHintTime = index * gGameTunables.TipTimeStep[d] + gGameTunables.FirstTipTime[d];
    trackHint.hintTime = index * gGameTunables.TipTimeStep[d] + gGameTunables.TipTime[d];
}

void LocationBoard::UseHint()
{
    Level_Board* active = GetActiveLevel();
    if (!active)
        return;
    HintLevelMap all;
    HintLevelMap unsolved;
    for (const auto* list : { &levels, &popupLevels }) {
        for (const boost::intrusive_ptr<Level_Board>& level : *list) {
            all[level->GetName()] = level.get();
            if (!level->puzzleMode)
                unsolved[level->GetName()] = level.get();
        }
    }
    HintPointList targets;
    std::int32_t depth = 0;
    JumpLurcherSimpleHint simple;
    JumpLurcherPuzzleHint puzzle;
    JumpLurcherHumanHint human;
    bool found = SearchHint(active, unsolved, &simple, depth, targets) && !targets.empty();
    if (!found) {
        targets.clear();
        found = SearchHint(active, all, &puzzle, depth, targets) && !targets.empty();
    }
    const LocationHint::State* state = locationHint.GetCurrentState();
    if (!found && state) {
        targets.clear();
        found = SearchHint(active, unsolved, &human, depth, targets);
        if (found && targets.empty()) {
            for (const nstd::string& dialog : state->dialogs) {
                GameEvent_Dialog request;
                request.path = dialog;
                Zeth::RaiseEvent(request);
            }
            if (state->spendHint)
                Zeth::RaiseEvent(GameEvent_Button { "hint", "spent" });
        }
    }
    if (!found) {
        for (const char* path :
            { "Dialogs/dialog_begin.xml", "./locations/!CommonDialogs/hint_normal_levels.xml" }) {
            GameEvent_Dialog request;
            request.path = path;
            request.common_dialog = 1;
            Zeth::RaiseEvent(request);
        }
        return;
    }
    ShowHintTarget(targets);
}

void LocationBoard::ShowHintTarget(const HintPointList& targets)
{
    // A puzzle to solve in this very level has nothing to point at.
    if (targets.empty())
        return;
    const int pick = vorn::RandomInt(0, static_cast<int>(targets.size()) - 1);
    const HintPointPtr& target = targets[static_cast<std::size_t>(pick)];
    const nstd::string item = BeltPackItemId(target->name);
    NewBeltPackWidget* beltPack = gameBoard ? gameBoard->mBeltPack.get() : nullptr;
    if (!item.empty() && beltPack && beltPack->FindItem(item) && !beltPack->IsItemInView(item))
        ShowBeltPackItem(item);
    const Level_Board* active = GetActiveLevel();
    hint.Start(target, active && active->entry.i_spy);
    // A hint shown costs the charge of the hint button, which then fills again.
    Zeth::RaiseEvent(GameEvent_Button { "hint", "spent" });
}
