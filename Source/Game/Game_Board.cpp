/*
 * Runs one location as a widget: it builds the parts, restores and saves their state, updates and
 * draws them, and passes control to the app at the end. LoadLocation comes first and creates the
 * location board, the level cursor, the Gui_Board and the HOG_Bar; AddedToManager then creates the
 * diary and the belt pack and takes over the saved state. UpdateF advances the fades, chooses the
 * cursor and carries out the exit, and DrawAll puts the overlays above the children. RequestExit
 * only starts the fade-out; UpdateF calls the app once the screen is black.
 */
#include "Game/Game_Board.h"

#include "Game/BeltPackDeveloperWidget.h"
#include "Game/BlackBarManager.h"
#include "Game/Container.h"
#include "Game/Diary/Diary.h"
#include "Game/Gui_Board.h"
#include "Game/HOG_Bar.h"
#include "Game/Level_Board.h"
#include "Game/Level_Cursor.h"
#include "Game/LocationBoard.h"
#include "Game/NewBPI_Selectable.h"
#include "Game/NewBeltPackWidget.h"
#include "Game/NewTaskList.h"
#include "GameApp.h"
#include "GameObjects/GameObject.h"
#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/sound/Music.h"
#include "vorn/sound/Sound.h"

#include <algorithm>
#include <cmath>

// Parts of the board reached through mImpl. objectControl is a plain pointer, null while no
// control is shown; ShowObjectControl and RemoveObjectControl set it.
class Game_Board::Impl : public Zeth::GCRefable {
public:
    Quodle::Widget* objectControl = nullptr;
    BlackBarManager dialogBar;
    NewBPI_Selectable beltPackItem;
};

namespace {

int CursorIndex(const char* name)
{
    // Without an app the answer is -1, the same value ChooseCursor replaces with cursor 0.
    const Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance();
    return app ? app->GetCursorIndex(name) : -1;
}

// The location's place in the game structure: in the normal list, else after it in the extra
// list; -1 when it is in neither.
std::int32_t StructureIndex(const nstd::string& location)
{
    const GameApp* app = GameApp::Instance();
    if (!app)
        return -1;
    const Settings& settings = app->GetSettings();
    // The index runs on across both lists and counts entries of other kinds too: with 10 normal
    // entries, a location in third place of the extra list gets 12.
    std::int32_t index = 0;
    for (const auto* list : { &settings.Normal(), &settings.Extra() }) {
        for (const StructureEntry& entry : *list) {
            if (entry.kind == StructureEntry::kLocation && entry.path == location)
                return index;
            ++index;
        }
    }
    return -1;
}

} // namespace

void PlaySoundCentred(const char* name)
{
    GameApp* app = GameApp::Instance();
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    // A data set without the interface sound plays nothing.
    boost::intrusive_ptr<vorn::sound::Sound> sound = resources ? resources->GetSound(name) : nullptr;
    if (app && sound) {
        vorn::sound::SoundInstancePtr instance;
        app->PlaySoundInstance(instance, *sound, 0.0f, false, false);
    }
}

// The board.

Game_Board::Game_Board()
    : SGxWidget(-1)
    , mPhotoSettings(std::make_shared<PhotoSettings>())
    , mPhoto(mPhotoSettings)
    , mTaskList(new NewTaskList)
    , mImpl(new Impl)
{
    // These overlays and the dialog bar are held by value. The extra reference keeps their counts
    // from falling to zero when a counted pointer lets go, which would delete memory that belongs
    // to the board.
    intrusive_ptr_add_ref(&mPauseOverlay);
    intrusive_ptr_add_ref(&mCompleteOverlay);
    intrusive_ptr_add_ref(&mImpl->dialogBar);
    mImpl->dialogBar.mOwner = this;
}

Game_Board::~Game_Board()
{
    // Disconnected first, so no event reaches a board that is already being taken apart.
    Zeth::Subscriber<GameEvent_LocationChageState>::DisconnectAll();
    if (mParent)
        mParent->RemoveWidget(this);
    RemoveObjectControl();
    // The children are detached while the members that own them still exist.
    RemoveAllWidgets(false, false);
    // The location board was given a pointer to this board, so it is let go while the other
    // members are still there.
    mLocationBoard.reset();
}

bool Game_Board::LoadLocation(const nstd::string& location, LocationLoadProgress& progress)
{
    mLocationName = location;
    // Saving stays off until AddedToManager has restored the state; a save in between would write
    // a half-built board over the player's progress.
    if (ProfileManager* profiles = ProfileManager::Instance())
        profiles->SetSaveEnabled(false);
    // The four steps are the four increments of done in this method; the location board gets the
    // same progress object for its own work.
    progress.total += 4;
    mLevelCursor = new Level_Cursor(location, this);
    mLevelCursor->Resize(0, 0, 1024, 768);
    ++progress.done;
    if (progress.cancel)
        return false;
    mLocationBoard = new LocationBoard(location, &progress, this);
    mLocationBoard->Resize(0, 0, 1024, 768);
    AddWidget(mLocationBoard.get());
    // Before the levels are built: their first entry may already raise tasks.
    mTaskList->LoadTaskList("./locations", location);
    ++progress.done;
    if (progress.cancel)
        return false;
    mGuiBoard = new Gui_Board(this, location, StructureIndex(location));
    mGuiBoard->Resize(0, 0, 1024, 768);
    ++progress.done;
    // A cancel is tested before BuildLevels starts, so the levels are not built for nothing.
    if (progress.cancel || !mLocationBoard->BuildLevels(progress))
        return false;
    ++progress.done;
    if (progress.cancel)
        return false;
    mHogBar = new HOG_Bar(location);
    // The children are added in this order, above the location board that is already there, with
    // the pause overlay last. Null parts and parts already on the board are skipped.
    for (Quodle::Widget* child : { static_cast<Quodle::Widget*>(mHogBar.get()), static_cast<Quodle::Widget*>(mGuiBoard.get()),
             mLocationBoard->overlay.get(), static_cast<Quodle::Widget*>(&mImpl->dialogBar),
             static_cast<Quodle::Widget*>(mLevelCursor.get()), static_cast<Quodle::Widget*>(&mCompleteOverlay),
             static_cast<Quodle::Widget*>(&mPauseOverlay) }) {
        if (child && !HasWidget(child))
            AddWidget(child);
    }
    mBuilt = true;
    return true;
}

void Game_Board::AddedToManager(Quodle::WidgetManager* manager)
{
    mBoardTime = 0.0f;
    // The state is taken once only. A board that is removed and added again keeps what it has and
    // does not go back to the saved state.
    const bool first = !mStateTaken;
    mStateTaken = true;
    // The location board enters its first level as it reaches the manager: what that entry gives
    // (a diary page, a belt-pack item, a selection) needs its receivers in place.
    if (first)
        TakeSavedState();
    {
        // Lives to the end of the block, so it covers both the children's arrival at the manager
        // and the restoring of the levels, and nothing after that.
        const GameObject::RefusedPositions refusedPositions(mLocationName);
        SGxWidget::AddedToManager(manager);
        if (mLocationBoard)
            mLocationBoard->onScreen = true;
        if (first)
            TakeLevelsSavedState();
    }
    // Comes after the saved list was copied into mPendingLocationStates, since that copy would
    // overwrite an event received earlier.
    Zeth::Generator<GameEvent_LocationChageState>::Instance().Subscribe(this, 0);
    if (ProfileManager* profiles = ProfileManager::Instance())
        profiles->SetSaveEnabled(true);
}

void Game_Board::TakeSavedState()
{
    mPhotoSettings->Load();
    // The diary gets plain pointers to the photo settings and the task list. Both exist since the
    // constructor, and the settings were loaded just before.
    mDiary = new Diary(mPhotoSettings.get(), mTaskList.get());
    mCompleteOverlay.RestoreState(mLocationName);
    // Created here so that the first level's entry finds it, but made a child of the board only in
    // TakeLevelsSavedState.
    mBeltPack = new NewBeltPackWidget(mLocationName);
    mImpl->dialogBar.LoadLocationDialogs(mLocationName);
    if (mLevelCursor)
        mLevelCursor->RestoreState();
}

void Game_Board::TakeLevelsSavedState()
{
    if (mLocationBoard) {
        AddWidget(mBeltPack.get());
        // Moved directly above the location board, which leaves the parts added by LoadLocation
        // over it.
        PutInFront(mBeltPack.get(), mLocationBoard.get());
    }
    if (mHogBar)
        mHogBar->RestoreState();
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles)
        return;
    GameState& state = profiles->EditCurrentProfile().mGameState;
    // A working copy: OnEvent adds to it and SaveProgress writes it back to the profile.
    mPendingLocationStates = state.LocStates;
    const LocationState* saved = state.GetLocationState(mLocationName);
    // A location entered for the first time takes the state changes other locations asked of it.
    if (!saved || saved->Valid)
        return;
    // The board subscribes only after this loop, so OnEvent cannot add to the list while it is
    // being walked.
    for (const GameEvent_LocationChageState& record : mPendingLocationStates) {
        if (record.location_name == mLocationName)
            Zeth::RaiseEvent(GameEvent_ChangeState { record.obj_name, record.state_name, record.offset, 0.0f });
    }
}

Level_Board* Game_Board::GetActiveLevel() const
{
    return mLocationBoard ? mLocationBoard->GetActiveLevel() : nullptr;
}

int Game_Board::SaveProgress(bool force)
{
    Level_Board* active = GetActiveLevel();
    // An unforced save is refused while a container is open in the current or the popup level. A
    // forced one closes the active level's containers first and then goes on.
    if (!force) {
        const Level_Board* current = mLocationBoard ? mLocationBoard->GetCurrentLevel() : nullptr;
        const Level_Board* popup = mLocationBoard ? mLocationBoard->GetPopupLevel() : nullptr;
        if ((current && current->IsAnyContainerOpen()) || (popup && popup->IsAnyContainerOpen()))
            return kSaveRefused;
    } else if (active) {
        active->CloseAllContainers(true);
    }
    mImpl->dialogBar.SaveState(mLocationName);
    mPauseOverlay.ForceUpdate();
    // A puzzle level keeps the skip button's fill (the hint button is hidden there and fills on
    // its own clock).
    if (active && active->puzzleMode && mGuiBoard && mGuiBoard->SkipButton())
        active->puzzleFillProgress = mGuiBoard->SkipButton()->GetFillPercent();
    if (mLocationBoard)
        mLocationBoard->SaveState(force);
    mCompleteOverlay.SaveState();
    if (mLevelCursor)
        mLevelCursor->SaveState();
    if (mGuiBoard)
        mGuiBoard->SaveState(mLocationName);
    if (mBeltPack)
        mBeltPack->SaveState();
    mTaskList->SaveState();
    if (mDiary)
        mDiary->SaveState();
    if (mHogBar)
        mHogBar->SaveState();
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles)
        return kSaved;
    // The pending changes go into the profile after the parts have saved theirs, so the
    // SaveIfChanged below sees the complete state. Without a profile manager the method has
    // already returned kSaved.
    profiles->EditCurrentProfile().mGameState.LocStates = mPendingLocationStates;
    return profiles->SaveIfChanged() ? kSaved : kSaveFailed;
}

void Game_Board::RequestExit(std::int32_t mode)
{
    // Asking again for the same exit must not restart a fade-out that is under way. A different
    // mode replaces the old one and fades from the start.
    if (mode == mExitMode)
        return;
    if (Level_Board* level = mLocationBoard ? mLocationBoard->GetCurrentLevel() : nullptr)
        level->ReleaseSounds();
    mExitMode = mode;
    // Zero starts the fade-out; while the value is negative, UpdateF and DrawAll leave it alone.
    mFadeOutTime = 0.0f;
}

bool Game_Board::IsInputFree() const
{
    if (IsDiaryShown())
        return false;
    // Without a location board nothing blocks the input, so the answer is true.
    return !mLocationBoard || !mLocationBoard->IsInputBlocked();
}

bool Game_Board::IsDiaryShown() const
{
    return mDiary && HasWidget(mDiary.get());
}

void Game_Board::ShowDiary(int mode)
{
    if (!mDiary)
        return;
    // Raised before the mode is looked at, so it goes out even if the diary is then neither added
    // nor removed.
    Zeth::RaiseEvent(GameEvent_SetDeselect { 0.0f, nstd::string() });
    if (!mLocationBoard)
        return;
    // Mode 1 shows the diary and mode 2 takes it away. The HasWidget tests make a repeated call
    // harmless, and other modes do nothing.
    if (mode == 1 && !HasWidget(mDiary.get()))
        AddWidget(mDiary.get());
    else if (mode == 2 && HasWidget(mDiary.get()))
        RemoveWidget(mDiary.get());
}

void Game_Board::ShowTaskList()
{
    // The list is seen only as one of the board's children; it stays one afterwards, since a closed
    // page lets every click through. The level cursor keeps drawing over it.
    if (!HasWidget(mTaskList.get())) {
        AddWidget(mTaskList.get());
        if (mLevelCursor && HasWidget(mLevelCursor.get()))
            PutBehind(mTaskList.get(), mLevelCursor.get());
    }
    mTaskList->SetShown(true);
}

void Game_Board::RefreshDiary()
{
    if (!mDiary)
        return;
    if (HasWidget(mDiary.get())) {
        // An open diary is off the board while its pages are marked dirty, and then comes back as
        // if newly opened.
        RemoveWidget(mDiary.get());
        mDiary->MarkPagesDirty();
        AddWidget(mDiary.get());
    } else {
        mDiary->MarkPagesDirty();
    }
}

void Game_Board::ShowObjectControl(Quodle::Widget* widget)
{
    // At most one object control is shown, so the previous one leaves before the new one is
    // stored.
    RemoveObjectControl();
    mImpl->objectControl = widget;
    AddWidget(widget);
}

void Game_Board::RemoveObjectControl()
{
    Quodle::Widget* widget = mImpl->objectControl;
    if (!widget)
        return;
    // Cleared before the removal, so a nested call to this method finds nothing left to remove.
    mImpl->objectControl = nullptr;
    if (HasWidget(widget))
        RemoveWidget(widget);
}

bool Game_Board::IsDialogBusy() const
{
    return mImpl->dialogBar.IsBusy();
}

void Game_Board::FlushDialogs(bool flag)
{
    mImpl->dialogBar.Advance(flag);
}

void Game_Board::JumpToLevel(const nstd::string& level)
{
    if (level.empty() || !mLocationBoard)
        return;
    GameEvent_JumpLevel jump;
    jump.level_name = level;
    // The event goes straight to this board's location board and is not raised for other
    // subscribers.
    mLocationBoard->OnEvent(jump);
}

GameObject* Game_Board::GetHoveredObject() const
{
    if (!mLevelCursor)
        return nullptr;
    // Looks at what the cursor's hand holds, not at what lies under the pointer. The cast gives
    // null for an empty hand or a held thing that is not a GameObject.
    return dynamic_cast<GameObject*>(mLevelCursor->hand.GetHeld());
}

void Game_Board::OnMenu(const nstd::string& name)
{
    if (name != "exit_ok")
        return;
    if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
        app->Shutdown();
}

void Game_Board::OnEvent(GameEvent_LocationChageState& event)
{
    // Only collected here. The change is applied when the named location is first entered, and it
    // reaches the profile with the next SaveProgress.
    if (!event.location_name.empty())
        mPendingLocationStates.push_back(event);
}

void Game_Board::DevFillHint()
{
    if (mGuiBoard)
        mGuiBoard->Fill(mGuiBoard->HintButton());
}

void Game_Board::DevFillSkip()
{
    if (mGuiBoard)
        mGuiBoard->Fill(mGuiBoard->SkipButton());
}

void Game_Board::DevToggleBeltPackItems()
{
    if (!vorn::gDeveloperMode)
        return;
    if (mBeltPackDeveloper) {
        // Taken off the board before the pointer is reset, so the board does not keep a widget
        // that its owner has let go.
        if (HasWidget(mBeltPackDeveloper.get()))
            RemoveWidget(mBeltPackDeveloper.get());
        mBeltPackDeveloper.reset();
    } else if (mBeltPack) {
        mBeltPackDeveloper = new BeltPackDeveloperWidget(*mBeltPack);
        AddWidget(mBeltPackDeveloper.get());
    }
}

void Game_Board::DevToggleContainers()
{
    static bool shown = false;
    if (!vorn::gDeveloperMode)
        return;
    Level_Board* level = GetActiveLevel();
    if (!level)
        return;
    for (const auto& container : level->containers) {
        // Containers that are already in the wanted state are passed over, since the player may
        // have opened some of them before.
        if (!shown && !level->HasWidget(container.get()))
            level->AddWidget(container.get());
        else if (shown && level->HasWidget(container.get()))
            level->RemoveWidget(container.get());
    }
    shown = !shown;
}

void Game_Board::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    if (Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance()) {
        mMouseX = static_cast<float>(manager->mMouseX);
        mMouseY = static_cast<float>(manager->mMouseY);
    }
    mBoardTime += step;
    if (vorn::gDeveloperMode)
        FollowDeveloperCounters();
    if (mBeltPack && mLevelCursor)
        mImpl->beltPackItem.Sync(*mBeltPack, mLevelCursor->hand);
    // The cursor is chosen before the pause test below, so it stays up to date while the location
    // is paused. The fades stand still during a pause.
    ChooseCursor();
    if (mCompleteOverlay.ShouldContinue())
        EndLocation();
    if (mLocationBoard && mLocationBoard->IsPaused()) {
        MarkDirty();
        return;
    }
    // The step counts hundredths of a second: a step of 2 is 0.02 seconds. mBoardTime above keeps
    // the unscaled steps.
    const float seconds = step * 0.01f;
    // The time is exactly 0 only until the first positive step that is not paused, so the sound
    // plays once per board.
    if (mFadeInTime == 0.0f)
        PlaySoundCentred("SOUND_GUI_LEVEL_BEGIN");
    mFadeInTime = std::clamp(mFadeInTime + seconds, 0.0f, mFadeInDuration);
    if (mFadeOutTime >= 0.0f) {
        // The clamp returns the duration itself at the end, so the equality test below is reliable
        // in spite of the floating-point sums.
        mFadeOutTime = std::clamp(mFadeOutTime + seconds, 0.0f, mFadeOutDuration);
        GameApp* app = GameApp::Instance();
        // The board stays black until the next board replaces it; its exit runs once.
        if (mFadeOutTime == mFadeOutDuration && !mExitDone && app) {
            // Set before the app is called, because those calls can lead back to this board or
            // replace it.
            mExitDone = true;
            if (mExitMode == kExitToMainScreen) {
                app->CloseGameBoard();
                app->ShowMainScreen();
            } else if (mExitMode == kExitToNextStep) {
                app->NextStep();
            } else if (mExitMode == kExitRestart) {
                app->RestartLocation(true);
            }
            // Returns without touching the board again, since the app may have closed it in the
            // call above.
            return;
        }
    }
    MarkDirty();
}

void Game_Board::EndLocation()
{
    // ShouldContinue may stay true for several updates, but the index and the exit must be handled
    // once.
    if (mFinished)
        return;
    mFinished = true;
    const std::int32_t index = mGuiBoard ? mGuiBoard->LocationNumber() : -1;
    if (index >= 0) {
        // The location after this one becomes the current one: number 4 stores 5. A location that
        // is in neither list has no number and stores nothing.
        if (ProfileManager* profiles = ProfileManager::Instance())
            profiles->SetCurrentLocationIndex(index + 1);
    }
    RequestExit(kExitToNextStep);
    vorn::sound::Music::FadeOutAll(1.8f);
}

void Game_Board::ChooseCursor()
{
    int cursor = CursorIndex("CURSOR_POINTER");
    // While the belt pack is busy the plain pointer stays. Otherwise the first matching case wins:
    // a selected or hovered belt-pack item, then the diary's own cursor, and the level's cursor
    // last.
    if (!mBeltPack || mBeltPack->IsIdle()) {
        const int pointer = cursor;
        Level_Board* level = GetActiveLevel();
        if (mBeltPack && mBeltPack->GetSelectedItem())
            cursor = CursorIndex("CURSOR_DRAGGING");
        else if (mBeltPack && mBeltPack->GetHoveredItem())
            cursor = CursorIndex("CURSOR_HAND");
        else if (IsDiaryShown() && mDiary->cursorId != -1)
            cursor = mDiary->cursorId;
        else if (mLocationBoard && mLocationBoard->IsInputBlocked())
            cursor = pointer;
        else if (mHogBar && mHogBar->HasTarget() && mHogBar->AtList())
            cursor = CursorIndex("CURSOR_JUMP_ISPY");
        else if (!mLocationBoard || mLocationBoard->IsPaused())
            cursor = pointer;
        else if (level)
            cursor = level->GetCursor();
    }
    // A cursor name the app does not know gives -1; it falls back to index 0.
    if (cursor == -1)
        cursor = 0;
    Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance();
    // The app is called only when the index changes, and an index of 32 or more is ignored.
    if (app && static_cast<unsigned>(cursor) != Quodle::QuodleAppBase::sCursorIndex && cursor < 32) {
        Quodle::QuodleAppBase::sCursorIndex = static_cast<unsigned>(cursor);
        app->EnforceCursor();
    }
}

void Game_Board::DrawFadeOverlay(Quodle::Graphics& g, float fraction)
{
    // The fraction becomes the alpha of black: 0 is clear, 0.5 gives 128 and 1 gives 255.
    g.SetColor(Zeth::Color(0, 0, 0, static_cast<std::int32_t>(std::lround(fraction * 255.0f))));
    g.FillRect(0, 0, 1024, 768);
    g.SetColor(Zeth::Color(0xFFFFFFFFu));
}

void Game_Board::DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g)
{
    SGxWidget::DrawAll(flags, g);
    // The paused location shows no name or belt-pack tooltips. This test also protects
    // DrawObjectNameTooltips, which uses the location board unchecked.
    if (mLocationBoard && !mLocationBoard->IsPaused()) {
        DrawObjectNameTooltips(g);
        DrawTooltips(g);
    }
    DrawDeveloperOverlays(g);
    DrawDeveloperTooltip(g);
    // The fade-in starts fully black and clears: 0.5 of 2 seconds leaves 0.75. The comparison also
    // rules out a division by zero, as the time is never negative.
    if (mFadeInTime < mFadeInDuration)
        DrawFadeOverlay(g, 1.0f - mFadeInTime / mFadeInDuration);
    if (mFadeOutTime >= 0.0f && mFadeOutTime <= mFadeOutDuration)
        DrawFadeOverlay(g, mFadeOutTime / mFadeOutDuration);
    // Drawn after both fades, so this overlay stays visible over the black screen.
    mCompleteOverlay.DrawOverlay(g);
}

void Game_Board::DrawTooltips(Quodle::Graphics& g)
{
    if (!mBeltPack)
        return;
    vorn::vector<nstd::string> texts;
    vorn::vector<Quodle::TPoint<int>> points;
    mBeltPack->CollectTooltips(texts, points, false, { static_cast<int>(mMouseX), static_cast<int>(mMouseY) });
    // Text i belongs to point i; the loop ends with the shorter list.
    for (std::size_t i = 0; i < texts.size() && i < points.size(); ++i)
        DrawTooltip(g, texts[i], { static_cast<float>(points[i].mX), static_cast<float>(points[i].mY) });
}

void Game_Board::DrawDeveloperTooltip(Quodle::Graphics& g)
{
    const GameObject* hovered = DeveloperTooltipsShown() ? GetHoveredObject() : nullptr;
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    boost::intrusive_ptr<Quodle::Font> font = resources ? resources->GetFont("FONT_DEVELOP_TEXT_16") : nullptr;
    if (!hovered || !font)
        return;
    // Under the mouse, kept 20 pixels inside the board.
    constexpr int kMargin = 20;
    const nstd::string& name = hovered->GetName();
    // The added 8 and 4 pixels are the box's padding; the text below starts 4 pixels from its left
    // edge.
    const int width = font->StringWidth(name.c_str(), -1) + 8;
    const int height = font->mHeight + 4;
    // On a board 1024 wide a box of 100 stops at 904. The inner max keeps the bounds in order when
    // the name is wider than the board, where the left margin wins.
    const int x = std::clamp(static_cast<int>(mMouseX), kMargin, std::max(kMargin, mWidth - kMargin - width));
    const int y = std::clamp(static_cast<int>(mMouseY) + kMargin, kMargin, std::max(kMargin, mHeight - kMargin - height));
    g.SetColor(Zeth::Color(0, 0, 0, 230));
    g.FillRect(x, y, width, height);
    // The font in use is remembered and set again, so later drawing is not affected.
    Quodle::Font* savedFont = g.GetFont();
    g.SetFont(font.get());
    g.WriteLine(name.c_str(), -1, { x + 4, y + font->mHeight }, Zeth::Color(0xFFFFFFFFu), 1, nullptr);
    g.SetFont(savedFont);
    g.SetColor(Zeth::Color(0xFFFFFFFFu));
}

void DrawTooltip(Quodle::Graphics& g, const nstd::string& text, const TVector2<float>& point)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    boost::intrusive_ptr<Quodle::Font> font = resources ? resources->GetFont("FONT_TOOLTIP") : nullptr;
    if (!font)
        return;
    const vorn::AppProps* props = vorn::AppProps::Instance();
    // The property is a rectangle used as a colour: its x, y, width and height are red, green,
    // blue and alpha. Opaque black is the default.
    const Quodle::TRect<int> rgba = props ? props->GetRect("GUI_TooltipColor", { 0, 0, 0, 255 }) : Quodle::TRect<int> { 0, 0, 0, 255 };
    const auto* offset = props ? props->Props().GetValue<Quodle::TPoint<int>>("GUI_TooltipPos") : nullptr;
    vorn::vector<nstd::string> lines;
    std::size_t start = 0;
    // Splits the text at line breaks and keeps empty lines: "a", two breaks and "b" give three
    // lines. An empty text gives one empty line, so the list is never empty.
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == nstd::string::npos ? nstd::string::npos : end - start));
        if (end == nstd::string::npos)
            break;
        start = end + 1;
    }
    int width = 0;
    for (const nstd::string& line : lines) {
        int consumed = -1;
        // The widest line decides how far the whole tooltip must stay from the right edge.
        width = std::max(width, Quodle::Graphics::WrapLine(*font, line.c_str(), -1, 1, &consumed));
    }
    const int lineHeight = font->mHeight;
    // The configured offset is added before the limits: a tooltip 200 wide starts at 824 at most,
    // and one wider than the screen starts at 0.
    const int x = std::clamp(static_cast<int>(point.x) + (offset ? offset->mX : 0), 0, std::max(0, 1024 - width));
    const int y = std::clamp(static_cast<int>(point.y) + (offset ? offset->mY : 0), lineHeight, 768);
    Quodle::Font* savedFont = g.GetFont();
    g.SetFont(font.get());
    const Zeth::Color color(rgba.mX, rgba.mY, rgba.mWidth, rgba.mHeight);
    // Each further line stands one line height lower, and all share the same left edge.
    for (std::size_t i = 0; i < lines.size(); ++i)
        g.WriteLine(lines[i].c_str(), -1, { x, y + static_cast<int>(i) * lineHeight }, color, 1, nullptr);
    g.SetFont(savedFont);
}
