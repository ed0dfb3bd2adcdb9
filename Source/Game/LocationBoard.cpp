#include "Game/LocationBoard.h"

#include "Game/CISpyObjList.h"
#include "Game/Game_Board.h"
#include "Game/Gui_Board.h"
#include "Game/HOG_Bar.h"
#include "Game/Level_Board.h"
#include "Game/Level_Cursor.h"
#include "Game/LocationDesc.h"
#include "Game/NewBeltPackWidget.h"
#include "GameApp.h"
#include "GameObjects/GameObject.h"
#include "Gui/GuiWidget.h"
#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"
#include "Settings/Settings.h"
#include "gamelib/AppProperty.h"

#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/core/Generator.h"
#include "vorn/core/PathText.h"
#include "vorn/misc/Random.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

namespace {

using LevelList = vorn::vector<boost::intrusive_ptr<Level_Board>>;

// The index of the level a saved game names; a file that names none gives its index as it stands.
std::int32_t SavedIndex(const LevelList& list, const nstd::string& levelName, std::int32_t index)
{
    if (levelName.empty())
        return index;
    auto found = std::find_if(list.begin(), list.end(),
        [&](const boost::intrusive_ptr<Level_Board>& level) { return level->GetName() == levelName; });
    return found == list.end() ? -1 : static_cast<std::int32_t>(found - list.begin());
}

// Whether the point lies on the widget where it takes the mouse.
bool Hits(Quodle::Widget* widget, int x, int y)
{
    return widget && widget->mParent && widget->Contains(x, y)
        && widget->IsPointVisible(x - widget->mX, y - widget->mY);
}

} // namespace

LocationBoard::LocationBoard(const nstd::string& locationName, LocationLoadProgress* progress, Game_Board* board)
    : SGxWidget(-1)
    , name(locationName)
    , folder(nstd::string(kLocationsFolder) + vorn::WithTrailingSlash(locationName))
    , gameBoard(board)
    , locationHint("locations/" + locationName)
{
    Zeth::Generator<GameEvent_JumpLevel>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_MouseClick>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_PlayAwardMusic>::Instance().Subscribe(this, 0);
    Zeth::Generator<GE_DefApplyWrongClick>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_OnMouseUp>::Instance().Subscribe(this, 0);
    Zeth::Generator<ObjectActionEvent>::Instance().Subscribe(this, 0);
    if (gamelib::PropertyBool("UsePenaltyForHardCoreDiff")) {
        penalty = new Penalty;
        penalty->PrepareScene();
    }
    // The description with its music, and the wrong-click comments; each level counts as it
    // is made.
    if (progress)
        progress->total += 2;
    // A member widget: the board's own reference keeps its parent from freeing it.
    intrusive_ptr_add_ref(&screenFade);
    screenFade.Start(Zeth::Color(0x000000u, 0), Zeth::Color(0x000000u, 150), 1.0f);
    if (gamelib::PropertyBool("OrbMode")) {
        flashLight = std::make_unique<FlashLightMode>();
        orbLight = std::make_unique<OrbLight>();
    }
}

LocationBoard::~LocationBoard()
{
    Zeth::Subscriber<GameEvent_JumpLevel>::DisconnectAll();
    Zeth::Subscriber<GameEvent_MouseClick>::DisconnectAll();
    Zeth::Subscriber<GameEvent_PlayAwardMusic>::DisconnectAll();
    Zeth::Subscriber<GE_DefApplyWrongClick>::DisconnectAll();
    Zeth::Subscriber<GameEvent_OnMouseUp>::DisconnectAll();
    Zeth::Subscriber<ObjectActionEvent>::DisconnectAll();
    BuildLevelsListText(false);
    transition.Stop();
    soundHandOver.Finish();
    RemoveAllWidgets(false, false);
    // A level script's object holds its level: let go of it so that the level can go.
    for (const auto* list : { &levels, &popupLevels }) {
        for (const auto& level : *list)
            level->ReleaseScript();
    }
    // What the level scripts kept (their globals, the functions they defined and what those hold)
    // goes with the location, so that the next location's scripts have the machine's memory.
    scriptRoot.Release();
}

const LocationState* LocationBoard::FindSavedState() const
{
    const ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles)
        return nullptr;
    const GameState& state = profiles->GetCurrentProfile().mGameState;
    const LocationState* saved = state.Mode == GameState::kNormalPlay ? &state.StandartLocation
        : state.Mode == GameState::kExtraPlay                        ? &state.ExtraLocation
                                                                     : nullptr;
    return saved && saved->Name == name ? saved : nullptr;
}

bool LocationBoard::BuildLevels(LocationLoadProgress& progress)
{
    if (GameApp* app = GameApp::Instance()) {
        description = app->GetSettings().FindLocation(name);
        if (!description) {
            app->ShowError("Location \"" + name + "\" cannot be played: its Location.xml did not load");
            return false;
        }
    } else {
        // Without the game (and its structure) the board reads the location's file itself.
        mOwnDescription = std::make_unique<LocationDesc>();
        if (!mOwnDescription->Load(kLocationsFolder, name))
            return false;
        description = mOwnDescription.get();
    }
    strings = description->strings;
    const bool musicOff = vorn::gDeveloperMode
        && (gamelib::PropertyBool("DontLoadMusics") || gamelib::PropertyBool("NoSoundNeeded"));
    if (!musicOff) {
        music.Init(description->amb_music, description->awardt_music, description->amb_start_delay,
            description->amb_pause, description->ambientLists);
        music.SetSpecialAllowed(true);
    }
    ++progress.done;
    if (progress.cancel)
        return false;

    const LocationState* saved = FindSavedState();
    for (const LevelDesc& entry : description->levels) {
        if (saved) {
            const auto& records = saved->Levels;
            auto record = std::find_if(
                records.begin(), records.end(), [&](const LevelState& level) { return level.Id == entry.path; });
            // A level played to its end is not built again.
            if (record != records.end() && record->Completed)
                continue;
        }
        ++progress.total;
        boost::intrusive_ptr<Level_Board> level = Level_Board::Create(this, entry, &progress);
        (entry.popup ? popupLevels : levels).push_back(level);
        ++progress.done;
        if (progress.cancel)
            return false;
    }
    // Each level counts the steps of its content itself.
    for (const auto* list : { &popupLevels, &levels }) {
        for (const auto& level : *list) {
            level->FinishLoading();
            if (progress.cancel)
                return false;
        }
    }
    for (const auto* list : { &popupLevels, &levels }) {
        for (const auto& level : *list) {
            level->BuildScene();
            if (progress.cancel)
                return false;
        }
    }
    currentLevel = saved ? SavedIndex(levels, saved->CurrentLevelName, saved->CurrentLevel) : 0;
    if (currentLevel < 0 || currentLevel >= static_cast<std::int32_t>(levels.size()))
        currentLevel = 0;

    for (int n = 1;; ++n) {
        const nstd::string path = vorn::Format("./locations/!CommonDialogs/ObjWrong_%02d.xml", n);
        if (!vorn::vfs::Locate(path.c_str(), vorn::vfs::kOpenRead, nullptr))
            break;
        GameEvent_Dialog dialog;
        dialog.path = path;
        dialog.common_dialog = 1;
        wrongClickDialogs.push_back(dialog);
    }
    ++progress.done;
    if (progress.cancel)
        return false;

    trackHint.trackSystem = Zeth::GetPSystem("PS_ZOPAN_TRACK");
    trackHint.simpleSystem = Zeth::GetPSystem("PS_ZOPAN_START_PT");
    trackHint.keySystem = Zeth::GetPSystem("PS_ZOPAN_FINISH_PT");
    trackHint.jumpSystem = trackHint.keySystem;
    SetTipTimes(Difficulty());
    return true;
}

int LocationBoard::Difficulty()
{
    const ProfileManager* profiles = ProfileManager::Instance();
    const int difficulty = profiles ? profiles->GetCurrentProfile().mGameState.Difficulty : 0;
    return std::clamp(difficulty, 0, 2);
}

Level_Board* LocationBoard::GetCurrentLevel() const
{
    if (currentLevel < 0 || currentLevel >= static_cast<std::int32_t>(levels.size()))
        return nullptr;
    return levels[static_cast<std::size_t>(currentLevel)].get();
}

Level_Board* LocationBoard::GetPopupLevel() const
{
    if (popupLevel < 0 || popupLevel >= static_cast<std::int32_t>(popupLevels.size()))
        return nullptr;
    return popupLevels[static_cast<std::size_t>(popupLevel)].get();
}

Level_Board* LocationBoard::GetActiveLevel() const
{
    Level_Board* popup = GetPopupLevel();
    return popup ? popup : GetCurrentLevel();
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

bool LocationBoard::IsPaused() const
{
    return Pauseable::IsPaused() || (gameBoard && !gameBoard->IsInputFree());
}

bool LocationBoard::IsInputBlocked() const
{
    return tutorialWindow || (gameBoard && gameBoard->mPhoto.GetPhase() != Photo::kIdle);
}

void LocationBoard::AddedToManager(Quodle::WidgetManager* manager)
{
    SGxWidget::AddedToManager(manager);
    onScreen = true;
    if (!mStateTaken) {
        mStateTaken = true;
        LoadState();
    }
}

void LocationBoard::LoadState()
{
    ProfileManager* profiles = ProfileManager::Instance();
    LocationState* state = profiles ? profiles->EditCurrentProfile().mGameState.GetLocationState(name) : nullptr;
    // A saved game resumes: the objects take their states without running what entering them does.
    const bool resume = state && state->Valid;
    // The album comes first: a level's saved offer and the photo offers its entering makes are
    // measured against it, so an object already photographed is not offered again.
    if (gameBoard)
        gameBoard->mPhoto.RestorePhotos(this, name);
    GameObject::sSuppressReactions = resume;
    if (state)
        locationHint.SetState(state->HintState);
    for (const auto* list : { &levels, &popupLevels }) {
        for (const auto& level : *list) {
            const LevelState* saved = state ? state->GetLevelState(level->GetName()) : nullptr;
            level->RestoreState(saved ? *saved : LevelState());
        }
    }
    GameObject::sSuppressReactions = false;
    // The find lists take their groups once every object has its restored state.
    for (const auto* list : { &levels, &popupLevels }) {
        for (const auto& level : *list) {
            if (level->spyList)
                level->spyList->FillSlots();
        }
    }
    if (state) {
        pendingJumps = state->GE_JumpLevels;
        if (flashLight)
            flashLight->SetOn(state->OrbIsActive);
    }
    if (Level_Board* current = GetCurrentLevel()) {
        ActivateLevel(*current, !resume);
        UpdateInterface(nstd::string());
    }
    AddWidget(&screenFade);
    if (gameBoard)
        AddWidget(&gameBoard->mPhoto.Resident());
    const std::int32_t savedPopup
        = state ? SavedIndex(popupLevels, state->OpenedPopupLevelName, state->OpenedPopupLevel) : -1;
    if (savedPopup >= 0 && savedPopup < static_cast<std::int32_t>(popupLevels.size())
        && !HasWidget(popupLevels[static_cast<std::size_t>(savedPopup)].get())) {
        Level_Board& popup = *popupLevels[static_cast<std::size_t>(savedPopup)];
        popupLevel = savedPopup;
        AddLevelWidget(popup);
        popup.SetActive(true, !resume);
        UpdateInterface(popup.GetName());
    }
    if (state)
        Zeth::RaiseEvent(GameEvent_ShowHUD { static_cast<std::uint8_t>(state->ShowHUD), 0.0f, 0.0f });
    tutorialAsked = state && state->TutorialDone;
    if (tutorialAsked)
        return;
    const bool firstLocationOnCasual = description && description->index < 1 && Difficulty() == 0;
    if (firstLocationOnCasual && !(vorn::gDeveloperMode && gamelib::PropertyBool("DontAskTutorial")))
        return;
    tutorialAsked = true;
    Zeth::RaiseEvent(GameEvent_SwitchTutorial { false });
}

void LocationBoard::SaveState(bool force)
{
    for (const auto* list : { &levels, &popupLevels }) {
        for (const auto& level : *list)
            level->SaveState(force);
    }
    ProfileManager* profiles = ProfileManager::Instance();
    LocationState* state = profiles ? profiles->EditCurrentProfile().mGameState.GetLocationState(name) : nullptr;
    if (!state)
        return;
    state->CurrentLevel = currentLevel;
    state->OpenedPopupLevel = popupLevel;
    const Level_Board* current = GetCurrentLevel();
    state->CurrentLevelName = current ? current->GetName() : nstd::string();
    const Level_Board* popup = GetPopupLevel();
    state->OpenedPopupLevelName = popup ? popup->GetName() : nstd::string();
    state->OrbIsActive = flashLight && flashLight->IsOn();
    const LocationHint::State* hintState = locationHint.GetCurrentState();
    state->HintState = hintState ? hintState->name : nstd::string();
    state->GE_JumpLevels = pendingJumps;
    state->TutorialDone = tutorialAsked;
    if (gameBoard)
        gameBoard->mPhoto.SavePhotoNames(name);
}

void LocationBoard::AddLevelWidget(Level_Board& level)
{
    AddWidget(&level);
    if (HasWidget(&screenFade))
        PutBehind(&level, &screenFade);
}

void LocationBoard::ActivateLevel(Level_Board& level, bool runEvents)
{
    if (!HasWidget(&level))
        AddLevelWidget(level);
    if (gameBoard && gameBoard->mGuiBoard)
        gameBoard->mGuiBoard->UpdateForLevel();
    level.SetActive(true, runEvents);
    if (const Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance())
        level.mouseOver = level.InLevelRect(manager->mMouseX - level.mX, manager->mMouseY - level.mY);
    SetPhotoButtonNeed(!level.GetPhotoTarget().empty());
    music.SelectPlaylist(level.entry.ambient_list);
}

void LocationBoard::DeactivateLevel(Level_Board& level)
{
    if (HasWidget(&level))
        RemoveWidget(&level);
    level.SetActive(false, true);
    level.mouseOver = false;
    Zeth::RaiseEvent(GameEvent_SetDeselect { 0.0f, nstd::string() });
}

void LocationBoard::UpdateInterface(const nstd::string& levelName)
{
    if (gameBoard && gameBoard->mGuiBoard)
        gameBoard->mGuiBoard->UpdateForLevel();
    const Level_Board* active = GetActiveLevel();
    if (!gameBoard || !gameBoard->mHogBar || !active)
        return;
    // The way back out of a find list is the list's own back level, else the level the player came
    // from (none when the location opens on it).
    const nstd::string back = active->spyList ? active->spyList->GetBackToLevelName() : nstd::string();
    gameBoard->mHogBar->SetCaption(active->entry.i_spy, back.empty() ? levelName : back);
}

void LocationBoard::JumpToLevel(const GameEvent_JumpLevel& jump)
{
    if (!IsFirstLevel())
        return;
    Level_Board* old = GetCurrentLevel();
    const nstd::string oldName = old ? old->GetName() : nstd::string();
    if (popupLevel < 0 && gameBoard)
        gameBoard->FlushDialogs(true);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        Level_Board& target = *levels[i];
        if (static_cast<std::int32_t>(i) == currentLevel || target.GetName() != jump.level_name)
            continue;
        if (const Level_Board* popup = GetPopupLevel())
            SetPopupLevel(popup->GetName(), false);
        transition.Start(old, &target, target.entry.steps, jump);
        if (old) {
            // Before the old level stops its loops, those that the new one plays too go over to it.
            soundHandOver.Start(*old, target, TransitionLevel::DurationOf(jump));
            DeactivateLevel(*old);
        }
        currentLevel = static_cast<std::int32_t>(i);
        ActivateLevel(target, true);
        UpdateInterface(oldName);
        return;
    }
    SetPopupLevel(jump.level_name, jump.popup_open != 0);
}

void LocationBoard::SetPopupLevel(const nstd::string& levelName, bool open)
{
    if (popupLevels.empty() || !IsFirstLevel() || transition.IsRunning())
        return;
    const auto close = [this] {
        Level_Board* popup = GetPopupLevel();
        if (!popup)
            return;
        PlaySoundCentred("SOUND_GUI_POPUP_LEVEL_CLOSE");
        popup->PlayPopupFade(false);
        popupLevel = -1;
    };
    if (!open) {
        close();
    } else {
        auto found = std::find_if(popupLevels.begin(), popupLevels.end(),
            [&](const boost::intrusive_ptr<Level_Board>& level) { return level->GetName() == levelName; });
        if (found != popupLevels.end()) {
            const auto index = static_cast<std::int32_t>(found - popupLevels.begin());
            if (index == popupLevel)
                return;
            const Level_Board* openPopup = GetPopupLevel();
            if (openPopup && HasWidget(openPopup))
                close();
            Level_Board& popup = **found;
            if (!HasWidget(&popup)) {
                PlaySoundCentred("SOUND_GUI_POPUP_LEVEL_OPEN");
                AddLevelWidget(popup);
                popup.SetActive(true, true);
                popupLevel = index;
            }
        }
    }
    if (!levelName.empty())
        UpdateInterface(levelName);
}

void LocationBoard::SetCurrentLevel(const nstd::string& levelName)
{
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i]->GetName() != levelName)
            continue;
        if (Level_Board* current = GetCurrentLevel())
            DeactivateLevel(*current);
        currentLevel = static_cast<std::int32_t>(i);
        ActivateLevel(*levels[i], true);
        return;
    }
}

void LocationBoard::UpdateLevel(float dt)
{
    if (tutorialAsked || tutorialWindow)
        return;
    tutorialDelay -= dt;
    if (tutorialDelay > 0.0f)
        return;
    boost::intrusive_ptr<GuiWidget> window(new GuiWidget(this));
    if (!window->LoadFromXml("guis/dialog_windows/tutorial.xml")) {
        // Without its window the tutorial cannot be offered: the location plays without it.
        tutorialAsked = true;
        Zeth::RaiseEvent(GameEvent_SwitchTutorial { false });
        return;
    }
    tutorialWindow = window;
    AddWidget(tutorialWindow.get());
}

void LocationBoard::OnMenu(const nstd::string& menuName)
{
    if (menuName == "tutorial_ok")
        Zeth::RaiseEvent(GameEvent_SwitchTutorial { true });
    else if (menuName == "tutorial_cancel")
        Zeth::RaiseEvent(GameEvent_SwitchTutorial { false });
    else
        return;
    tutorialAsked = true;
    CloseTutorialWindow();
}

void LocationBoard::CloseTutorialWindow()
{
    if (!tutorialWindow)
        return;
    boost::intrusive_ptr<GuiWidget> window = tutorialWindow;
    tutorialWindow.reset();
    if (HasWidget(window.get()))
        RemoveWidget(window.get());
}

void LocationBoard::TakePhoto()
{
    Level_Board* level = GetCurrentLevel();
    if (!gameBoard || !level || gameBoard->mPhoto.GetPhase() != Photo::kIdle)
        return;
    Photo& camera = gameBoard->mPhoto;
    const PhotoEntry* target = level->GetOfferedPhoto();
    // With nothing offered the camera takes the level as it stands, once: the album has it after.
    if (camera.HasPhoto(target ? target->name : level->GetName()))
        return;
    PlaySoundCentred("SOUND_BUTTON_PHOTO");
    if (!target)
        camera.TakeScenePhoto(level->GetName(), level->rootLink, nullptr);
    else
        camera.TakeObjectPhoto(target->name, target->path);
}

void LocationBoard::SwitchVisualMode(bool on)
{
    if (flashLight)
        flashLight->SetOn(on);
}

Zeth::SGxNode* LocationBoard::GetVisualModeScene() const
{
    if (!flashLight || !flashLight->IsOn() || orbWarmUp.phase == 0)
        return nullptr;
    return orbLight->GetGroup().get();
}

void LocationBoard::UpdateF(float step)
{
    const float dt = step * 0.01f;
    time += dt;
    transition.Update(dt);
    soundHandOver.Update(dt);
    if (flashLight && !IsPaused()) {
        if (const Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance())
            flashLight->SetPosition({ static_cast<float>(manager->mMouseX), static_cast<float>(manager->mMouseY) });
        orbLight->Update(flashLight->GetPosition());
        if (flashLight->IsOn())
            orbWarmUp.Step(dt);
        else
            orbWarmUp = TwoPhaseTimer { kOrbWarmUp, kOrbWarmUp };
    }
    if (IsFirstLevel()) {
        if (gameBoard)
            gameBoard->mPhoto.Update(dt);
        music.Update(dt);
        if (autoHint) {
            autoHintTime = std::min(autoHintTime + dt, kAutoHintPeriod);
            if (autoHintTime >= kAutoHintPeriod && hint.IsIdle()) {
                autoHintTime = 0.0f;
                UseHint();
            }
        }
        Level_Board* active = GetActiveLevel();
        if (active) {
            if (!active->puzzleMode && Difficulty() < 2)
                hint.Update(dt);
            if (!active->entry.i_spy && hint.IsIdle()) {
                trackHint.Update(dt);
                if (trackHint.Tick(dt))
                    active->ShowAutoHint();
            }
        }
        if (penalty && penalty->enabled) {
            const bool wasFrozen = penalty->frozen;
            penalty->Update(dt);
            if (wasFrozen && !penalty->frozen && gameBoard && gameBoard->mHogBar)
                gameBoard->mHogBar->SetInputBlocked(false);
        }
        RunPendingJumps(dt);
        CleanUpFinishedLevels();
    }
    SGxWidget::UpdateF(step);
}

void LocationBoard::RunPendingJumps(float dt)
{
    vorn::vector<GameEvent_JumpLevel> due;
    for (std::size_t i = 0; i < pendingJumps.size();) {
        pendingJumps[i].delay -= dt;
        if (pendingJumps[i].delay <= 0.0f) {
            due.push_back(pendingJumps[i]);
            pendingJumps.erase(pendingJumps.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // A jump that falls due while a transition runs is dropped, not kept for later.
    for (const GameEvent_JumpLevel& jump : due) {
        if (!transition.IsRunning())
            JumpToLevel(jump);
    }
}

void LocationBoard::CleanUpFinishedLevels()
{
    if (levelsFinished)
        return;
    bool kept = false;
    const auto sweep = [this, &kept](vorn::vector<boost::intrusive_ptr<Level_Board>>& list, std::int32_t& index) {
        for (std::size_t i = 0; i < list.size();) {
            Level_Board* level = list[i].get();
            if (!level->completed || HasWidget(level)) {
                kept = true;
                ++i;
                continue;
            }
            level->ReleaseScript();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (index > static_cast<std::int32_t>(i))
                --index;
        }
    };
    const std::size_t before = levels.size() + popupLevels.size();
    sweep(levels, currentLevel);
    sweep(popupLevels, popupLevel);
    levelsFinished = !kept;
    if (levelsList && levels.size() + popupLevels.size() < before)
        BuildLevelsListText(true);
}

void LocationBoard::DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g)
{
    SGxWidget::DrawAll(flags, g);
    // The freeze after hasty clicking shows itself, else the refused clicks look like a fault.
    Zeth::SGxNode* freeze = penalty && penalty->IsShowing() ? penalty->scene.get() : nullptr;
    Zeth::DrawNodeTrees(*this, &g,
        { hint.backGroup.get(), hint.frontGroup.get(), trackHint.backGroup.get(), trackHint.frontGroup.get(),
            freeze });
    transition.Draw(g);
}

void LocationBoard::OnEvent(GameEvent_JumpLevel& event)
{
    if (FindLevel(event.level_name))
        pendingJumps.push_back(event);
}

void LocationBoard::OnEvent(ObjectActionEvent& event)
{
    GameEvent_JumpLevel jump;
    jump.level_name = event.name;
    jump.popup_open = 1;
    jump.delay = event.values[0];
    OnEvent(jump);
}

void LocationBoard::OnEvent(GameEvent_MouseClick& event)
{
    // The photo card stands until a click: a release anywhere puts it away, also one on the
    // display, the belt pack or the bars over the camera's own widget, whose clicks come here. The
    // sequence keeps the mouse until the photo has flown, so the click does nothing more.
    if (!event.pressed && gameBoard && gameBoard->mPhoto.GetPhase() == Photo::kShown)
        gameBoard->mPhoto.FinishShowing();
    if (IsPaused() || !IsFirstLevel() || transition.IsRunning() || (penalty && penalty->IsFrozen())
        || (gameBoard && !gameBoard->IsInPlay())) {
        event.allowed = 0;
        return;
    }
    NewBeltPackWidget* beltPack = gameBoard ? gameBoard->mBeltPack.get() : nullptr;
    if (beltPack && !beltPack->IsIdle()) {
        event.allowed = 0;
        return;
    }
    Selected_Obj* hand = gameBoard && gameBoard->mLevelCursor ? &gameBoard->mLevelCursor->hand : nullptr;
    if (hand && hand->GetHeld()) {
        HOG_Bar* bar = gameBoard->mHogBar.get();
        if (event.button != 0 || (!Hits(beltPack, event.x, event.y) && Hits(bar, event.x, event.y))) {
            hand->Drop();
            event.allowed = 1;
        }
        return;
    }
    if (event.pressed && gameBoard)
        gameBoard->FlushDialogs(false);
}

void LocationBoard::OnEvent(GameEvent_OnMouseUp& event)
{
    if (!penalty || !penalty->enabled)
        return;
    if (event.used) {
        penalty->ResetCount();
        return;
    }
    const Level_Board* active = GetActiveLevel();
    const bool hitSomething = active && active->selection.FindObjectUnderCursor();
    if (!hitSomething && penalty->OnMissedClick() && gameBoard && gameBoard->mHogBar)
        gameBoard->mHogBar->SetInputBlocked(true);
}

void LocationBoard::OnEvent(GE_DefApplyWrongClick&)
{
    if (wrongClickDialogs.empty())
        return;
    const int i = vorn::RandomInt(0, static_cast<int>(wrongClickDialogs.size()) - 1);
    Zeth::RaiseEvent(GameEvent_Dialog(wrongClickDialogs[static_cast<std::size_t>(i)]));
}

void LocationBoard::OnEvent(GameEvent_PlayAwardMusic& event)
{
    music.PlaySpecial(event.path.empty() && description ? description->awardt_music : event.path);
}
