// The location's developer operations: the next or previous level at once, the active level built
// again as before any play, hints asked for by themselves, and the numbered list of the levels.

#include "Game/LocationBoard.h"

#include "Game/CISpyObjList.h"
#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "GameApp.h"
#include "Profile/LevelState.h"

#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"

#include <algorithm>

void LocationBoard::DevNextLevel(bool forward)
{
    if (!IsFirstLevel() || transition.IsRunning() || levels.empty())
        return;
    if (const Level_Board* popup = GetPopupLevel())
        SetPopupLevel(popup->GetName(), false);
    const auto count = static_cast<std::int32_t>(levels.size());
    const std::int32_t next = forward ? (currentLevel < count - 1 ? currentLevel + 1 : 0)
                                      : (currentLevel < 1 ? count - 1 : currentLevel - 1);
    if (Level_Board* current = GetCurrentLevel())
        DeactivateLevel(*current);
    currentLevel = next;
    Level_Board& level = *levels[static_cast<std::size_t>(next)];
    ActivateLevel(level, true);
    if (gameBoard)
        gameBoard->FlushDialogs(true);
    UpdateInterface(level.GetName());
    CloseTutorialWindow();
}

void LocationBoard::DevResetActiveLevel()
{
    const boost::intrusive_ptr<Level_Board> old(GetActiveLevel());
    if (!old || !IsFirstLevel() || transition.IsRunning())
        return;
    auto& list = old->IsPopup() ? popupLevels : levels;
    const auto slot = std::find(list.begin(), list.end(), old);
    // A loop still being handed to the old level goes to it before it is let go of.
    soundHandOver.Finish();
    old->ForgetSavedState();
    boost::intrusive_ptr<Level_Board> fresh = Level_Board::Create(this, old->entry, nullptr);
    fresh->FinishLoading();
    fresh->RestoreState(LevelState());
    if (fresh->spyList)
        fresh->spyList->FillSlots();
    DeactivateLevel(*old);
    old->ReleaseScript();
    *slot = fresh;
    if (fresh->IsPopup()) {
        AddLevelWidget(*fresh);
        fresh->SetActive(true, true);
    } else {
        ActivateLevel(*fresh, true);
    }
    UpdateInterface(nstd::string());
    if (levelsList)
        BuildLevelsListText(true);
}

void LocationBoard::BuildLevelsListText(bool show)
{
    Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    if (levelsList && manager && manager->HasWidget(levelsList.get()))
        manager->RemoveWidget(levelsList.get());
    levelsList.reset();
    if (!show || !manager || !vorn::gDeveloperMode)
        return;
    vorn::vector<nstd::string> lines;
    int number = 1;
    for (const auto& level : levels)
        lines.push_back(vorn::Format("%d. ", number++) + level->GetName());
    for (const auto& popup : popupLevels)
        lines.push_back(vorn::Format("%d. [P]", number++) + popup->GetName());
    levelsList = MakeDeveloperList("GUI_LEVELS_LIST", lines);
    if (levelsList)
        manager->AddWidget(levelsList.get());
}

void LocationBoard::ToggleAutoHint()
{
    autoHint = !autoHint;
    autoHintTime = 0.0f;
}
