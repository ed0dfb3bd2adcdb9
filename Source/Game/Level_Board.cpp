/*
 * Builds one level of a location, shows and hides it as a widget, and drives it from the game's
 * update event. Create reads the level file, FinishLoading joins objects and containers and
 * subscribes to events, and AddedToManager builds the scene when the level is shown. GameUpdate
 * reaches UpdateLevel only while this is the location's active level; there, delayed skip points
 * and container operations run out and marked containers are dropped. Events carry names, which
 * the level compares with its own before acting, either at once or through a pending list.
 */
#include "Game/Level_Board.h"

#include "Game/CISpyObjList.h"
#include "Game/Container.h"
#include "Game/Game_Board.h"
#include "Game/Gui_Board.h"
#include "Game/InfoWindow.h"
#include "Game/LevelFile.h"
#include "Game/Level_Cursor.h"
#include "Game/LocationBoard.h"
#include "Game/NewBeltPackWidget.h"
#include "Game/VisualMode/OrbMode.h"
#include "Game/ZoomFade.h"
#include "GameApp.h"
#include "GameObjects/ContentErrors.h"
#include "GameObjects/GameObject.h"
#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameTunables.h"

#include "gamelib/CursorMode.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/vfs/Vfs.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/Debug.h"
#include "vorn/core/StringOps.h"
#include "vorn/misc/MathUtil.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/sound/AmbientTrack.h"
#include "vorn/sound/AmbientTracks.h"

#include <algorithm>

namespace {

// Expired entries of a pending list, after their delays ran down by dt; fire(entry) handles each
// expired one, and may add entries to the list.
template <class Entry, class Fire> void RunPending(vorn::vector<Entry>& list, float dt, Fire fire)
{
    // Walked by index with the size read anew each turn, because fire may append and so move the
    // vector's storage. An entry added that way is reached in the same pass and loses dt as well.
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].delay -= dt;
        if (list[i].delay <= 0.0f) {
            // A copy, since a reference into the list would dangle once fire appends to it.
            Entry expired = list[i];
            fire(expired);
        }
    }
    // Every entry at or below zero has been fired by now. With dt 0.2, delays of 0.1 and 0.5
    // become -0.1, fired and erased, and 0.3, kept.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& entry) { return entry.delay <= 0.0f; }),
        list.end());
}

} // namespace

Level_Board::Level_Board(LocationBoard* locationBoard, const LevelDesc& levelEntry, LocationLoadProgress* loading)
    : SGxWidget(-1)
    , sceneRoot(new Zeth::SGxVecGroup)
    , entry(levelEntry)
    , location(locationBoard)
    , progress(loading)
{
    events.levelName = entry.path;
    events.levelFolder = LevelFolder(location ? location->folder : nstd::string(), entry);
    events.displayText = Translate(entry.path);
    // The removed names are taken over here so that IsRemovedObject can already answer when Create
    // goes on to read the level file.
    if (const LevelState* saved = FindSavedState()) {
        for (const nstd::string& removed : saved->DeletedObjs)
            removedObjects.push_back(removed);
    }
}

boost::intrusive_ptr<Level_Board> Level_Board::Create(
    LocationBoard* location, const LevelDesc& levelEntry, LocationLoadProgress* progress)
{
    // The level is held by a counted pointer before the file is read, so a reference taken and
    // dropped during reading cannot delete it.
    boost::intrusive_ptr<Level_Board> level(new Level_Board(location, levelEntry, progress));
    ReadLevelFile(*level);
    return level;
}

// The subscriptions go first, so that no event reaches a level whose widgets and objects are being
// taken down. They include the two that AddedToManager and SetActive make, not only those of
// FinishLoading.
Level_Board::~Level_Board()
{
    Zeth::Subscriber<gamelib::event::GameUpdate>::DisconnectAll();
    Zeth::Subscriber<GameEvent_Container>::DisconnectAll();
    Zeth::Subscriber<GameEvent_SkipPoint>::DisconnectAll();
    Zeth::Subscriber<GameEvent_Destroy>::DisconnectAll();
    Zeth::Subscriber<GameEvent_OnDlgTxtFinish>::DisconnectAll();
    Zeth::Subscriber<GameEvent_setPhoto>::DisconnectAll();
    Zeth::Subscriber<GameEvent_SwitchTutorial>::DisconnectAll();
    Zeth::Subscriber<GameEvent_CursorMode>::DisconnectAll();
    Zeth::Subscriber<GameEvent_stateHaseBeenChanged>::DisconnectAll();
    Zeth::Subscriber<GameEvent_SetPuzzleMode>::DisconnectAll();
    Zeth::Subscriber<GameEvent_ChangeDifficulty>::DisconnectAll();
    Zeth::Subscriber<GameEvent_ChangeState>::DisconnectAll();
    Zeth::Subscriber<GameEvent_setDone>::DisconnectAll();
    RemoveAllWidgets(false, false);
    // A script that kept one of the level's objects finds it gone: it points into the level.
    for (const auto& object : objects) {
        object->GetSounds().Reset();
        object->ForgetScripts();
    }
}

// Each piece of work raises progress->total when it starts and progress->done when it ends;
// LoadContent counts the ambient track the same way.
void Level_Board::FinishLoading()
{
    if (progress)
        ++progress->total;
    LoadContent();
    if (progress) {
        ++progress->done;
        // A cancelled level stays without subscriptions and without its root link, so it gets no
        // updates.
        if (progress->cancel)
            return;
    }
    Resize(0, 0, 1024, 768);
    // The offset is the popup's corner negated: for a popup at x 200 it is -200, and
    // ShowObjectControl subtracts it again to get from the selection's point back to the level's,
    // so 30 becomes 230.
    if (entry.popup)
        selection.ownerOffset = { static_cast<float>(-events.x), static_cast<float>(-events.y) };
    rootLink = new Zeth::SGxPosition(Vector3 {}, Zeth::SGxNodePtr(sceneRoot));
    // Two subscriptions are left out on purpose of timing: GameEvent_stateHaseBeenChanged is made
    // when the level is first shown, and GameEvent_setPhoto only while a scene level is active.
    Zeth::Generator<GameEvent_Container>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_SkipPoint>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_Destroy>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_OnDlgTxtFinish>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_SwitchTutorial>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_SetPuzzleMode>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_ChangeDifficulty>::Instance().Subscribe(this, 0);
    // Without this connection a "SetCursorMode" action could never switch the level's mode on.
    Zeth::Generator<GameEvent_CursorMode>::Instance().Subscribe(this, 0);
    Zeth::Generator<gamelib::event::GameUpdate>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_ChangeState>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_setDone>::Instance().Subscribe(this, 0);
}

// The list holds names qualified with the level's name, so the name asked about is qualified the
// same way before the search.
bool Level_Board::IsRemovedObject(const nstd::string& name) const
{
    const nstd::string qualified = QualifyName(name, GetName());
    return std::find(removedObjects.begin(), removedObjects.end(), qualified) != removedObjects.end();
}

void Level_Board::ReadOrbMode(VFS::IOArchive& archive)
{
    orbMode = new OrbMode(this);
    ReadOrbSettings(*orbMode, archive, GetName(), GetLevelFolder());
}

void Level_Board::ReadCursorMode(VFS::IOArchive& archive)
{
    cursorMode = new gamelib::CursorMode(GetName());
    cursorMode->Load(archive);
}

void Level_Board::SetPopupFade(std::unique_ptr<ZoomFade> fade)
{
    popupFade = std::move(fade);
}

void Level_Board::InitLevel()
{
    if (orbMode)
        orbMode->Attach(*sceneRoot);
    BindSceneLinks(*this);
    BindBoardAnimations(*this);
}

// Runs on each showing but does its work once, until ReleaseResources clears initialised and the
// next showing builds the scene again.
void Level_Board::BuildScene()
{
    if (initialised)
        return;
    // Set before the work, so a level that fails on damaged content is not built a second time on
    // its next showing.
    initialised = true;
    // Content read damaged from its archive leaves the level broken: its objects are not set
    // up on it (one without its scene would end the game), and the location is left.
    const unsigned damagedBefore = vorn::vfs::DamagedReadsOnThisThread();
    InitLevel();
    // The count is compared with its value just before InitLevel, so damage met earlier on this
    // thread is not laid to this level.
    if (vorn::vfs::DamagedReadsOnThisThread() != damagedBefore) {
        if (GameApp* app = GameApp::Instance())
            app->LeaveDamagedLocation();
        return;
    }
    for (const auto& object : objects)
        object->LoadResources();
}

// The order matters: containers exist before objects are handed to them, and all objects have
// joined the level before any of them connects its links.
void Level_Board::LoadContent()
{
    Game_Board* board = location ? location->gameBoard : nullptr;
    Selected_Obj* hand = board && board->mLevelCursor ? &board->mLevelCursor->hand : nullptr;
    selection.AttachHand(hand);
    selection.name = GetName();
    const LevelState* saved = FindSavedState();
    for (const auto& info : events.containers) {
        // A container destroyed for good is not made again.
        if (saved
            && std::find(saved->DestroyConts.begin(), saved->DestroyConts.end(), info->name) != saved->DestroyConts.end())
            continue;
        boost::intrusive_ptr<Container> container(new Container(info, this));
        if (hand)
            container->Bind(*hand);
        containers.push_back(container);
    }
    for (const auto& object : objects) {
        object->SetParentNode(sceneRoot);
        object->JoinLevel(*this, *this, *this, *this, secondUpdate);
    }
    // A separate pass, so that an object may link to one that stands later in the list and has
    // joined already.
    for (const auto& object : objects)
        object->ConnectLinks();
    if (progress)
        ++progress->total;
    // A popup loads no track of its own; it only turns the playing ambience down while it is
    // shown.
    if (!entry.popup)
        LoadAmbientTrack();
    if (progress)
        ++progress->done;
    // On cancel the objects are left in neither a container nor the selection; FinishLoading sees
    // the same flag and stops too.
    if (progress && progress->cancel)
        return;
    for (const auto& object : objects) {
        // The first container that claims the object's full name gets it. An object that no
        // container claims can be picked in the level itself.
        auto owner = std::find_if(containers.begin(), containers.end(),
            [&](const boost::intrusive_ptr<Container>& container) { return container->HasObject(object->GetName()); });
        if (owner != containers.end())
            (*owner)->AddObject(*object);
        else
            selection.AddCandidate(object.get());
    }
}

void Level_Board::LoadAmbientTrack()
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    // The property counts only in developer mode; otherwise it is ignored and the track is loaded.
    if (vorn::gDeveloperMode && props && props->GetBool("DontLoadSounds", false))
        return;
    const nstd::string path = GetLevelFolder() + "AmbientTrack.amb.xml";
    // The track joins the set of tracks once the level is shown, on the main thread.
    nstd::string refusal;
    ambientTrack = Zeth::LoadAmbientTrack(path.c_str(), true, &refusal);
    // A refused file is reported and loading goes on; other methods test ambientTrack before using
    // it.
    if (!refusal.empty())
        ReportFileError(path, refusal);
}

void Level_Board::ReleaseSounds()
{
    if (ambientTrack)
        ambientTrack->FadeOut(0.0f);
    for (const auto& object : objects)
        object->GetSounds().StopAll();
}

void Level_Board::ResetHintDisplays()
{
    if (!location)
        return;
    location->hint.Reset();
    location->trackHint.Reset();
}

// Called each time the level is shown, so what is done here must bear repeating or be guarded.
void Level_Board::AddedToManager(Quodle::WidgetManager* manager)
{
    // Paired with DrawAll: the location's count goes up here and down again on the first draw
    // after this showing.
    mFirstDrawPending = true;
    if (location)
        ++location->levelsAwaitingDraw;
    // Comes before the orb mode's resources, because InitLevel inside it attaches the orb mode to
    // the scene.
    BuildScene();
    if (orbMode)
        orbMode->LoadResources();
    if (popupFade)
        popupFade->Reset();
    Zeth::AmbientTracks* ambience = Zeth::AmbientTracks::Instance();
    if (ambientTrack) {
        // Joins the set that plays on the main thread here, not on the loading thread.
        if (ambience && ambientTrack->IsSelfLinked())
            ambience->Add(*ambientTrack);
        ambientTrack->FadeIn(gGameTunables.TransitionLevelTime);
    }
    hints.clear();
    // RemovedFromManager leaves this subscription in place, so a second showing finds it connected
    // and must not subscribe again.
    if (!Zeth::Subscriber<GameEvent_stateHaseBeenChanged>::IsConnected())
        Zeth::Generator<GameEvent_stateHaseBeenChanged>::Instance().Subscribe(this, 0);
    for (const auto& object : objects)
        object->SkipFade();
    // Scene levels finish here, and they alone start their objects' looped sounds; the rest is for
    // popups.
    if (!entry.popup) {
        for (const auto& object : objects)
            object->GetSounds().StartLooped();
        ResetHintDisplays();
        pending = 0.0f;
        SGxWidget::AddedToManager(manager);
        return;
    }
    popupFrame = new InfoWindow;
    // Without the POPUP box style the frame is dropped, and Draw then shows the popup without one.
    if (popupFrame->SetBoxStyle("POPUP"))
        popupFrame->FitToContent(events.width, events.height, false);
    else
        popupFrame.reset();
    // When can_click is off, the close button follows the puzzle: usable until the puzzle is
    // skipped, disabled afterwards, as in ReachSkipPoint.
    if (closeButton && !entry.can_click)
        closeButton->SetDisabled(puzzleSkipped);
    PlayPopupFade(true);
    if (location && location->gameBoard && location->gameBoard->mBeltPack)
        location->gameBoard->mBeltPack->SetItemEnabled(GetName(), false);
    // The setting says how much to take away: 0.7 leaves the ambience at 0.3. RemovedFromManager
    // puts it back to 1.
    if (ambience)
        ambience->SetMasterVolume(1.0f - gGameTunables.VolumeAmbientPuzzle);
    ResetHintDisplays();
    pending = 0.0f;
    SGxWidget::AddedToManager(manager);
}

void Level_Board::RemovedFromManager(Quodle::WidgetManager* manager)
{
    popupFrame.reset();
    mouseOver = false;
    if (ambientTrack)
        ambientTrack->FadeOut(gGameTunables.TransitionLevelTime);
    for (const auto& object : objects)
        object->GetSounds().StopAll();
    // The containers are taken off at once rather than asked to close, since the level itself is
    // going.
    CloseAllContainers(true);
    if (spyList)
        spyList->FinishAnimations();
    ResetHintDisplays();
    if (orbMode)
        orbMode->ReleaseResources();
    clicksAllowed = true;
    if (entry.popup && location && location->gameBoard && location->gameBoard->mBeltPack)
        location->gameBoard->mBeltPack->SetItemEnabled(GetName(), true);
    const vorn::AppProps* props = vorn::AppProps::Instance();
    // Off by default: the built scene is then kept, and the next showing finds initialised still
    // set and reuses it.
    if (props && props->GetBool("LevelResourcesRelease", false))
        ReleaseResources();
    SGxWidget::RemovedFromManager(manager);
    // A popup turned the ambience down.
    if (Zeth::AmbientTracks* ambience = Zeth::AmbientTracks::Instance())
        ambience->SetMasterVolume(1.0f);
}

// Clearing initialised makes the next showing rebuild the scene. The animations, the containers'
// groups and the root are emptied so that the rebuild does not add a second set of nodes beside
// the old one.
void Level_Board::ReleaseResources()
{
    initialised = false;
    for (const auto& object : objects)
        object->ReleaseResources();
    boardAnimas.clear();
    for (const auto& container : containers)
        container->sceneGroup->RemoveAllChildren();
    sceneRoot->RemoveAllChildren();
}

void Level_Board::UpdateF(float step)
{
    if (!location || location->IsFirstLevel())
        SGxWidget::UpdateF(step);
    if (!location || !location->IsPaused())
        selection.UpdateHover();
}

void Level_Board::Draw(Quodle::Graphics& g)
{
    Quodle::Graphics context(g);
    // The clip is set on the local context, which is why it is copied from g: DrawAll goes on to
    // use g for the tooltip.
    if (entry.popup)
        context.ClipRect({ events.x, events.y, events.width, events.height });
    const bool paused = location && location->IsPaused();
    const float savedTime = pending;
    // While paused, the trees are drawn with no time pending; the saved value is put back at the
    // end, so the pause does not lose it.
    if (paused)
        pending = 0.0f;
    // A popup leaves out the location's visual mode scene, which is drawn with scene levels only.
    Zeth::DrawNodeTrees(*this, &context,
        { rootLink.get(), !entry.popup && location ? location->GetVisualModeScene() : nullptr });
    if (vorn::gDeveloperMode)
        selection.DrawOutlines(context, true);
    if (entry.popup && popupFrame)
        popupFrame->DrawCentered(context, events.x + events.width / 2, events.y + events.height / 2);
    for (const ScriptImage& image : scriptImages)
        context.DrawImage(
            image.image.get(), vorn::ScreenInt(image.position.x), vorn::ScreenInt(image.position.y), false);
    if (paused)
        pending = savedTime;
}

void Level_Board::DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g)
{
    if (mFirstDrawPending) {
        mFirstDrawPending = false;
        if (location)
            --location->levelsAwaitingDraw;
    }
    // True means the fade left a transform on the renderer, which must be popped once the level
    // and its widgets are drawn. The tooltip comes after the pop and so is not zoomed.
    const bool zoomed = popupFade && popupFade->Draw(g);
    SGxWidget::DrawAll(flags, g);
    if (zoomed)
        g.GetRender().PopTransform();
    Game_Board* board = location ? location->gameBoard : nullptr;
    if (GameObject* held = board ? board->GetHoveredObject() : nullptr) {
        nstd::string tooltip;
        held->GetTooltip(tooltip, &mousePosition);
        if (!tooltip.empty())
            DrawTooltip(g, tooltip, mousePosition);
    }
}

// A popup takes no pointer until its fade has fully arrived; at progress 0.99 it still counts as
// not there.
bool Level_Board::IsPointVisible(int x, int y)
{
    if (popupFade && popupFade->GetProgress() < 1.0f)
        return false;
    return SGxWidget::IsPointVisible(x, y);
}

void Level_Board::PlayPopupFade(bool forward)
{
    if (popupFade)
        popupFade->Play(forward);
}

void Level_Board::OnButton(const nstd::string& name)
{
    if (name == "popup_close")
        AskToLeavePopup();
}

// The request is a jump that names the popup itself, given straight to the location. The popup is
// not removed here: OnEvent for GameUpdate does that once its fade has run back to zero.
void Level_Board::AskToLeavePopup()
{
    if (!location)
        return;
    GameEvent_JumpLevel jump;
    jump.level_name = GetName();
    jump.play_jump_sound = 1;
    jump.effect_time = -1.0f;
    location->OnEvent(jump);
}

void Level_Board::SetActive(bool on, bool runEvents)
{
    active = on;
    if (!entry.popup) {
        if (on) {
            // Connected only while a scene level is active, so levels in the background neither
            // offer nor withdraw photos.
            Zeth::Generator<GameEvent_setPhoto>::Instance().Subscribe(this, 0);
            if (location && location->penalty)
                location->penalty->SetEnabled(entry.i_spy);
        } else {
            Zeth::Subscriber<GameEvent_setPhoto>::DisconnectAll();
        }
    }
    for (const auto& object : objects)
        object->SetLevelActive(on);
    if (runEvents)
        events.Run(on ? LevelEvents::kEnter : LevelEvents::kLeave);
}

void Level_Board::SwitchVisualMode(bool on)
{
    if (location)
        location->SwitchVisualMode(on);
    // The orb mode changes, and its events run, only when the state really differs, so asking
    // twice for the same mode runs them once.
    if (orbMode && orbMode->IsActive() != on) {
        orbMode->SetActive(on);
        events.Run(on ? LevelEvents::kOrbOn : LevelEvents::kOrbOff);
    }
}

void Level_Board::ReachSkipPoint(bool runEvents)
{
    // Disconnected first, so that a skip point raised by the actions run below does not come back
    // into this method.
    Zeth::Subscriber<GameEvent_SkipPoint>::DisconnectAll();
    if (entry.popup) {
        clicksAllowed = entry.can_click;
        if (!entry.can_click && closeButton)
            closeButton->SetDisabled(true);
    }
    // The actions run while puzzleSkipped is still false. A puzzle mode they switch on is
    // therefore accepted, and then cleared by the assignments that follow. Entries still waiting
    // in the pending list may come here again later, but the flag keeps the actions from
    // repeating.
    if (runEvents && !puzzleSkipped)
        events.Run(LevelEvents::kSkipPoint);
    puzzleMode = false;
    puzzleButtonAdded = false;
    puzzleSkipped = true;
    UpdateInterfaceIfActive();
}

void Level_Board::UpdateInterfaceIfActive()
{
    // Only the active level may refresh the interface; a change in any other level is left alone
    // here.
    Game_Board* board = location ? location->gameBoard : nullptr;
    if (board && board->mGuiBoard && location->GetActiveLevel() == this)
        board->mGuiBoard->UpdateForLevel();
}

// The skip is queued with no delay instead of carried out here: the next UpdateLevel takes dt from
// 0, finds it expired and reaches the skip point. That needs the level to be active and not
// paused.
void Level_Board::SkipNow()
{
    Zeth::Subscriber<GameEvent_SkipPoint>::DisconnectAll();
    pendingSkipPoints.push_back({ GetName(), 0.0f });
}

void Level_Board::OnEvent(gamelib::event::GameUpdate& event)
{
    if (location && location->IsPaused())
        return;
    Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    // Placed before the busy test, so the orb mode goes on following the mouse while the location
    // is busy.
    if (!entry.popup && mParent && orbMode) {
        const TVector2<float> mouse = manager
            ? TVector2<float> { static_cast<float>(manager->mMouseX), static_cast<float>(manager->mMouseY) }
            : TVector2<float> { 0.0f, 0.0f };
        orbMode->FollowMouse(mouse);
    }
    // A busy location stops ordinary levels, including their fades and second update, but an i_spy
    // level runs on.
    if (!entry.i_spy && location && location->IsBusy())
        return;
    if (popupFade && mParent) {
        popupFade->Advance(event.dt);
        // Stopped at zero means the popup has faded out, as opposed to one that has just arrived
        // and stands at one.
        if (!popupFade->running && popupFade->GetProgress() == 0.0f && mParent->HasWidget(this)) {
            // RemoveWidget may drop the last reference to this level, and the rest of the method
            // still uses it.
            boost::intrusive_ptr<Level_Board> keep(this);
            // The level is switched off before it is removed, so its leave events run while it
            // still has its parent.
            SetActive(false, true);
            mParent->RemoveWidget(this);
        }
    }
    if (location && location->GetActiveLevel() == this) {
        Game_Board* board = location->gameBoard;
        // A busy dialog holds back the location's own update, but not the level's below.
        if (!board || !board->IsDialogBusy())
            location->UpdateLevel(event.dt);
        UpdateGenerator::Emit(event);
        UpdateLevel(event.dt);
    }
    // Sent to the objects that joined through it whether or not this level is the active one.
    secondUpdate.Emit(event);
}

void Level_Board::UpdateLevel(float dt)
{
    // Asked again because the location's update and the update handlers have run since the
    // caller's test and may have paused the game.
    if (location && location->IsPaused())
        return;
    scriptObject.Call("onUpdate", dt);
    Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    if (cursorMode && manager) {
        Quodle::TPoint<int> point { manager->mMouseX, manager->mMouseY };
        // While the mode is off, Apply still sees the mouse but its result is not used. While it
        // is on, the real cursor is moved only from inside the mode's area and only when Apply
        // returns true.
        if (!cursorMode->enabled) {
            cursorMode->Apply(point);
        } else if (cursorMode->Contains(point) && cursorMode->Apply(point)) {
            if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
                app->SetCursorPosition(point.mX, point.mY);
        }
    }
    if (manager) {
        const float x = static_cast<float>(manager->mMouseX - mX);
        const float y = static_cast<float>(manager->mMouseY - mY);
        // Outside the level the last position inside it is kept: with a width of 1024, a mouse at
        // 1100 leaves mousePosition as it was, and the selection below goes on using that.
        if (x >= 0.0f && y >= 0.0f && x <= static_cast<float>(mWidth) && y <= static_cast<float>(mHeight))
            mousePosition = { x, y };
    }
    RunPending(pendingSkipPoints, dt, [this](const PendingSkipPoint&) { ReachSkipPoint(true); });
    RunPending(pendingContainers, dt, [this](const PendingContainer& operation) {
        SetContainerOpen(operation.name, operation.open, operation.closePermissionDelay);
    });
    // i moves on only when nothing is erased, because erasing brings the next container to the
    // same index. A marked container waits until its zoom has come to rest and it is no longer
    // shown.
    for (std::size_t i = 0; i < containers.size();) {
        Container& container = *containers[i];
        if (!container.removalMark || !container.IsZoomAtRest() || HasWidget(&container)) {
            ++i;
            continue;
        }
        SaveDestroyedContainer(container.name);
        // Keeps the container alive after it leaves the list: the reference above is still used,
        // and pointers to it held elsewhere stay valid.
        destroyedContainers.push_back(containers[i]);
        DropContainerAnimations(container);
        containers.erase(containers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    selection.Move(mousePosition);
    if (spyList)
        spyList->Update(dt);
    MarkDirty();
}

void Level_Board::DropContainerAnimations(const Container& container)
{
    // Layers bound to an object or hanging below another layer go with those, not here.
    boardAnimas.erase(std::remove_if(boardAnimas.begin(), boardAnimas.end(),
                          [&](const BoardAnimaPtr& anima) {
                              const nstd::string& name = anima->GetInfo()->name;
                              return container.HasObject(name) && !anima->GetParent()
                                  && std::none_of(objects.begin(), objects.end(),
                                      [&](const auto& object) { return object->GetName() == name; });
                          }),
        boardAnimas.end());
}

// The object's name carries its level before the dot: "hall.door" is passed on by the level named
// "hall" and ignored by the others.
void Level_Board::OnEvent(GameEvent_ChangeState& event)
{
    if (vorn::BeforeChar(event.obj_name, '.') == GetName())
        ChangeStateGenerator::Emit(event);
}

void Level_Board::OnEvent(GameEvent_setDone& event)
{
    if (vorn::BeforeChar(event.obj_name, '.') == GetName())
        SetDoneGenerator::Emit(event);
}

// The name means the level itself or one of its containers. "hall" completes the level "hall";
// "hall.box" marks the container of that full name. Both only set flags here: the location acts on
// pendingDestroy, and UpdateLevel drops the container.
void Level_Board::OnEvent(GameEvent_Destroy& event)
{
    if (event.level_name == GetName()) {
        completed = true;
        if (location)
            location->pendingDestroy = true;
        return;
    }
    if (vorn::BeforeChar(event.level_name, '.') != GetName())
        return;
    if (Container* container = FindContainer(event.level_name))
        container->removalMark = true;
}

void Level_Board::OnEvent(GameEvent_OnDlgTxtFinish& event)
{
    // Every point with the finished dialog's name is executed, not just the first.
    for (const LocationEvent& point : events.dialogPoints) {
        if (point.name == event.name)
            point.Execute();
    }
}

void Level_Board::OnEvent(GameEvent_SkipPoint& event)
{
    if (event.level_name != GetName())
        return;
    if (event.delay > 0.0f)
        pendingSkipPoints.push_back({ event.level_name, event.delay });
    else
        ReachSkipPoint(true);
}

// Each level subscribed hears about every container, so a name not found here is simply not for
// this level.
void Level_Board::OnEvent(GameEvent_Container& event)
{
    Container* container = FindContainer(event.name);
    if (!container)
        return;
    // The delayed entry keeps the name, not the pointer, because the container may have been
    // dropped by the time the delay ends; SetContainerOpen looks it up again and does nothing if
    // it is gone.
    if (event.delay > 0.0f)
        pendingContainers.push_back({ event.name, event.open != 0, event.delay, event.close_permission_delay });
    else
        SetContainerOpen(event.name, event.open != 0, event.close_permission_delay);
}

void Level_Board::OnEvent(GameEvent_SwitchTutorial& event)
{
    events.Run(event.on ? LevelEvents::kTutorialOn : LevelEvents::kTutorialOff);
}

void Level_Board::OnEvent(GameEvent_CursorMode& event)
{
    if (cursorMode)
        cursorMode->enabled = event.enable != 0;
}

void Level_Board::OnEvent(GameEvent_stateHaseBeenChanged& event)
{
    // A level with a spy list does not refresh its hints from here.
    if (event.level_name == GetName() && !spyList)
        RefreshHints();
}

void Level_Board::OnEvent(GameEvent_ChangeDifficulty& event)
{
    if (entry.popup)
        return;
    const vorn::AppProps* props = vorn::AppProps::Instance();
    const bool handOnApply = props && props->GetBool("CURSOR_Hand_On_Apply", false);
    const Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance();
    if (!app)
        return;
    // The pointer is chosen only when the flag is set and the property is off; the other three
    // combinations give the hand. Finished objects keep the cursor they have.
    const int cursor = app->GetCursorIndex(handOnApply || !event.flag ? "CURSOR_HAND" : "CURSOR_POINTER");
    for (const auto& object : objects) {
        if (object->GetKind() == GameObject::kApplyObj && !object->IsFinished())
            object->SetCursorId(cursor);
    }
}

void Level_Board::OnEvent(GameEvent_SetPuzzleMode& event)
{
    // Once the puzzle is skipped, puzzle mode cannot be switched on again by an event.
    if (puzzleSkipped || event.level_name != GetName())
        return;
    puzzleMode = true;
    puzzleButtonAdded = event.skip_puzzle_button != 0;
    UpdateInterfaceIfActive();
}

// Null both when nothing is offered and when the offered name has no entry in this level. The
// pointer leads into events.photos.
const PhotoEntry* Level_Board::GetOfferedPhoto() const
{
    if (currentPhoto.empty())
        return nullptr;
    for (const PhotoEntry& photo : events.photos) {
        if (photo.name == currentPhoto)
            return &photo;
    }
    return nullptr;
}

// Without a game board the answer is false, so a photo then counts as not yet taken.
bool Level_Board::InAlbum(const nstd::string& photoName) const
{
    const Game_Board* board = location ? location->gameBoard : nullptr;
    return board && board->mPhoto.HasPhoto(photoName);
}

// One photo is on offer at a time. While currentPhoto is set, an event offering another one passes
// both tests at the end and changes nothing.
void Level_Board::OnEvent(GameEvent_setPhoto& event)
{
    if (events.photos.empty())
        return;
    if (currentPhoto.empty()) {
        // A withdrawal of a photo that is not offered has nothing to take back.
        if (event.reset)
            return;
        for (const PhotoEntry& photo : events.photos) {
            if (photo.name != event.name)
                continue;
            // A photo the album already has is not offered, and the search still ends at its
            // entry.
            if (!InAlbum(photo.name)) {
                currentPhoto = photo.name;
                SetPhotoButtonNeed(true);
            }
            return;
        }
        return;
    }
    if (event.taken) {
        // The offer ends before the photo's actions run, so that they may offer the next photo.
        const PhotoEntry* photo = GetOfferedPhoto();
        // Fetched before currentPhoto is cleared, because GetOfferedPhoto searches by that name.
        const GameEventsPtr actions = photo ? photo->events : nullptr;
        currentPhoto = nstd::string();
        SetPhotoButtonNeed(false);
        if (actions)
            actions->Execute();
        return;
    }
    // A withdrawal must name the photo on offer; one that names another leaves the offer standing.
    if (event.reset && event.name == currentPhoto) {
        currentPhoto = nstd::string();
        SetPhotoButtonNeed(false);
    }
}
