#include "Game/LocationBoard.h"

#include "Game/Level_Board.h"
#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Generator.h"
#include "vorn/core/PathText.h"

#include <algorithm>

LocationBoard::LocationBoard(const nstd::string& locationName, LocationLoadProgress*, Game_Board* board)
    : SGxWidget(-1)
    , name(locationName)
    , folder(nstd::string(kLocationsFolder) + vorn::WithTrailingSlash(locationName))
    , gameBoard(board)
{
    ReadDescription();
    const vorn::AppProps* props = vorn::AppProps::Instance();
    if (props && props->GetBool("UsePenaltyForHardCoreDiff", false))
        penalty = new Penalty;
    if (props && props->GetBool("OrbMode", false))
        flashLight = std::make_unique<FlashLight>();
    Zeth::Generator<GameEvent_JumpLevel>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_MouseClick>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_OnMouseUp>::Instance().Subscribe(this, 0);
}

LocationBoard::~LocationBoard()
{
    Zeth::Subscriber<GameEvent_JumpLevel>::DisconnectAll();
    Zeth::Subscriber<GameEvent_MouseClick>::DisconnectAll();
    Zeth::Subscriber<GameEvent_OnMouseUp>::DisconnectAll();
    RemoveAllWidgets(false, false);
    // A level script's object holds its level: let go of it so that the level can go.
    for (const auto* list : { &levels, &popupLevels }) {
        for (const auto& level : *list)
            level->scriptObject = Sqwrap::Object();
    }
}

void LocationBoard::ReadDescription()
{
    Quodle::XMLParser parser;
    if (!parser.OpenFile(folder + "Location.xml"))
        return;
    Quodle::XMLElement element;
    while (parser.NextElement(element)) {
        if (element.kind != Quodle::XMLElement::kStart || element.section != "/Location/Levels/Level"
            || element.value != "Level")
            continue;
        LevelDesc entry;
        entry.path = Quodle::XMLParser::GetAttribute(element, "path");
        entry.ambient_list = Quodle::XMLParser::GetAttribute(element, "ambient_list");
        entry.popup = Quodle::XMLParser::GetAttribute(element, "popup") == "true";
        entry.can_click = Quodle::XMLParser::GetAttribute(element, "can_click") == "true";
        entry.i_spy = Quodle::XMLParser::GetAttribute(element, "i_spy") == "true";
        levelEntries.push_back(entry);
    }
}

bool LocationBoard::BuildLevels(LocationLoadProgress& progress)
{
    for (const LevelDesc& entry : levelEntries) {
        boost::intrusive_ptr<Level_Board> level(new Level_Board(this, entry, &progress));
        level->FinishLoading();
        if (progress.cancel)
            return false;
        (entry.popup ? popupLevels : levels).push_back(level);
    }
    return true;
}

Level_Board* LocationBoard::GetCurrentLevel() const
{
    if (currentLevel < 0 || currentLevel >= static_cast<std::int32_t>(levels.size()))
        return nullptr;
    return levels[static_cast<std::size_t>(currentLevel)].get();
}

Level_Board* LocationBoard::GetActiveLevel() const
{
    if (popupLevel)
        return popupLevel.get();
    Level_Board* current = GetCurrentLevel();
    return current && HasWidget(current) ? current : nullptr;
}

Level_Board* LocationBoard::FindLevel(const nstd::string& levelName) const
{
    for (const auto* list : { &levels, &popupLevels }) {
        for (const auto& level : *list) {
            if (level->GetName() == levelName)
                return level.get();
        }
    }
    return nullptr;
}

void LocationBoard::Restore(Level_Board& level)
{
    if (std::find(restoredLevels.begin(), restoredLevels.end(), &level) != restoredLevels.end())
        return;
    restoredLevels.push_back(&level);
    ProfileManager* profiles = ProfileManager::Instance();
    const LevelState* saved = profiles ? profiles->EditCurrentProfile().mGameState.GetObjectState(name, level.GetName()) : nullptr;
    level.RestoreState(saved ? *saved : LevelState());
}

void LocationBoard::ShowLevel(Level_Board* level)
{
    Restore(*level);
    if (level->IsPopup()) {
        if (Level_Board* current = GetCurrentLevel())
            current->SetActive(false, true);
        popupLevel = level;
        AddWidget(level);
        level->SetActive(true, true);
        return;
    }
    if (Level_Board* shown = GetActiveLevel()) {
        shown->SetActive(false, true);
        if (HasWidget(shown))
            RemoveWidget(shown);
    }
    popupLevel.reset();
    auto at = std::find(levels.begin(), levels.end(), level);
    currentLevel = static_cast<std::int32_t>(at - levels.begin());
    AddWidget(level);
    level->SetActive(true, true);
}

void LocationBoard::UpdateLevel(float) { }

void LocationBoard::SaveState(bool force)
{
    for (const auto* list : { &levels, &popupLevels }) {
        for (const auto& level : *list)
            level->SaveState(force);
    }
}

void LocationBoard::AddedToManager(Quodle::WidgetManager* manager)
{
    SGxWidget::AddedToManager(manager);
    // The first level shows on the main thread: entering it runs its actions.
    if (!GetActiveLevel() || !HasWidget(GetActiveLevel())) {
        if (Level_Board* current = GetCurrentLevel())
            ShowLevel(current);
    }
}

void LocationBoard::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    if (popupLevel && !HasWidget(popupLevel.get())) {
        popupLevel.reset();
        if (Level_Board* current = GetCurrentLevel())
            current->SetActive(true, true);
    }
    if (penalty && penalty->enabled && !IsPaused())
        penalty->Update(step * 0.01f);
}

void LocationBoard::OnEvent(GameEvent_JumpLevel& event)
{
    if (popupLevel && popupLevel->GetName() == event.level_name) {
        popupLevel->PlayPopupFade(false);
        return;
    }
    if (Level_Board* level = FindLevel(event.level_name))
        ShowLevel(level);
}

void LocationBoard::OnEvent(GameEvent_MouseClick& event)
{
    if (IsPaused() || (penalty && penalty->IsFrozen()))
        event.allowed = 0;
}

void LocationBoard::OnEvent(GameEvent_OnMouseUp& event)
{
    if (!penalty || !penalty->enabled)
        return;
    if (event.used)
        penalty->ResetCount();
    else
        penalty->OnMissedClick();
}

void LocationBoard::SwitchVisualMode(bool on)
{
    if (flashLight)
        flashLight->SetOn(on);
}
