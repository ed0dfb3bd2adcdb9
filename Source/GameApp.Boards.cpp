// The walk through the game structure and the boards it puts on screen: the intro, the main
// menu, the parallax scenes, a location behind its loading screen, and the location's game board.

#include "GameApp.h"

#include "Game/Game_Board.h"
#include "Gui/MainScreen.h"
#include "LocationLoadingScreen.h"
#include "LocationLoadingThread.h"
#include "ParallaxBoard.h"
#include "Profile/ProfileManager.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/render/TextureManager.h"
#include "vorn/sound/Device.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

namespace {

Quodle::WidgetManager& Manager()
{
    return *Quodle::WidgetManager::Instance();
}

void SaveProfiles()
{
    if (ProfileManager* profiles = ProfileManager::Instance())
        profiles->SaveIfChanged();
}

} // namespace

// Mode 1 is the normal list; any other value gets the extra list, so callers rule out mode 0 first
// where it matters.
const vorn::vector<StructureEntry>& GameApp::ModeList(std::int32_t mode) const
{
    return mode == 1 ? mSettings->Normal() : mSettings->Extra();
}

// The profile's index counts the normal entries before the extra ones: with 12 normal entries,
// extra position 2 is stored as 14. ListPosition is the inverse.
std::int32_t GameApp::StoredIndex(std::int32_t mode, std::int32_t position) const
{
    return mode == 1 ? position : static_cast<std::int32_t>(mSettings->Normal().size()) + position;
}

std::int32_t GameApp::ListPosition(std::int32_t mode, std::int32_t stored) const
{
    if (mode == 1)
        return stored;
    // A bonus chapter not yet begun holds 0.
    return std::max(stored - static_cast<std::int32_t>(mSettings->Normal().size()), 0);
}

// Resumes the walk at the index stored in the profile, or shows the main menu when the list has
// ended or mMainMenuNext asks for it. It does not step the index on by itself, apart from passing
// over unplayable locations; MarkEntryDone has to do that before.
void GameApp::NextStep()
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!mMainMenuNext) {
        // Without a profile manager the mode is 0 and the walk stops here, so the code below can
        // use the pointer unchecked.
        const std::int32_t mode = profiles ? profiles->GetCurrentProfile().mGameState.Mode : 0;
        if (mode == 0)
            return;
        const vorn::vector<StructureEntry>& list = ModeList(mode);
        std::int32_t index = ListPosition(mode, profiles->GetCurrentLocationIndex());
        // A location whose description did not load was reported when the structure was read and
        // cannot be played: the walk goes past it.
        while (index >= 0 && index < static_cast<std::int32_t>(list.size())
            && list[index].kind == StructureEntry::kLocation && !mSettings->FindLocation(list[index].path))
            ++index;
        if (index >= 0 && index < static_cast<std::int32_t>(list.size())) {
            // While a location loads nothing is closed or stored, so the request has no effect.
            if (IsLoading())
                return;
            CloseParallax();
            CloseGameBoard();
            mEntryIndex = index;
            // Stores the index after the skipping: if entry 3 cannot be played and 4 can, the
            // profile now says 4.
            profiles->SetCurrentLocationIndex(StoredIndex(mode, index));
            StartEntry(list[index]);
            return;
        }
    }
    // The request for the menu holds for one step only.
    mMainMenuNext = false;
    CloseParallax();
    CloseGameBoard();
    ShowMainScreen();
}

void GameApp::StartEntry(const StructureEntry& entry)
{
    if (entry.kind == StructureEntry::kParallax)
        ShowParallax(entry.path, true, 0);
    else if (entry.kind == StructureEntry::kLocation)
        StartLocation(entry.path);
}

void GameApp::ShowParallax(const nstd::string& name, bool advanceOnEnd, int unused)
{
    // A scene already held stays; the new name is ignored.
    if (mParallax)
        return;
    mParallax = new ParallaxBoard(name, advanceOnEnd, unused);
    mParallax->ResizeRect(kScreen);
    mParallax->Start();
    Manager().AddWidget(mParallax.get());
}

void GameApp::CloseParallax()
{
    if (mParallax) {
        // StartLocation and the event handler can hold a scene apart from the manager's list, so
        // membership is checked before removal.
        if (Manager().HasWidget(mParallax.get()))
            Manager().RemoveWidget(mParallax.get());
        mParallax = nullptr;
    }
    // Runs even when there was no scene to close, so the menu gets its music back whenever it is
    // showing.
    if (mMainScreen && mMainScreen->mShown)
        PlayMenuMusic(true);
}

void GameApp::CloseGameBoard()
{
    if (!mGameBoard)
        return;
    // Progress must be saved while the board still exists; the pointer is dropped last.
    mGameBoard->SaveProgress(true);
    if (Manager().HasWidget(mGameBoard.get()))
        Manager().RemoveWidget(mGameBoard.get());
    mGameBoard = nullptr;
}

void GameApp::StartLocation(const nstd::string& name)
{
    const LocationDesc* desc = mSettings->FindLocation(name);
    if (!desc) {
        AbandonLocation("Location \"" + name + "\" cannot be played: its description did not load");
        return;
    }
    mLocationName = name;
    if (mParallax && Manager().HasWidget(mParallax.get()))
        Manager().RemoveWidget(mParallax.get());
    // Drops the old scene directly instead of through CloseParallax, which would start the menu
    // music if the menu were showing.
    mParallax = nullptr;
    // A location without a scene of its own shows only its loading screen.
    if (!gamelib::PropertyBool("NoParallaxNeeded") && !desc->parallax.empty())
        mParallax = new ParallaxBoard(desc->parallax, false, 0);
    if (mParallax)
        mParallax->ResizeRect(kScreen);
    mLoadingThread = new LocationLoadingThread(name);
    if (mParallax)
        Manager().AddWidget(mParallax.get());
    mLoadingScreen = new LocationLoadingScreen(mLoadingThread, 0);
    Manager().AddWidget(mLoadingScreen.get());
}

void GameApp::AbandonLocation(const nstd::string& error)
{
    if (!error.empty())
        ShowError(error);
    CloseParallax();
    CloseGameBoard();
    ShowMainScreen();
}

// Builds the board and reports whether it may be entered. The out parameter is filled even when
// the result is false, so the caller must go by the result.
bool GameApp::BuildLocation(
    const nstd::string& name, LocationLoadProgress& progress, boost::intrusive_ptr<Game_Board>& board)
{
    // The damage count is kept per thread, so the loading has to happen on the thread that calls
    // this. If the count goes from 4 to 5 during the build, the location is refused.
    const unsigned damagedBefore = vorn::vfs::DamagedReadsOnThisThread();
    // Taken before the board is created, so that the pictures made during its loading fall after
    // the mark.
    const std::uint64_t mark = Quodle::Image::CreationMark();
    board = new Game_Board;
    const bool built = board->LoadLocation(name, progress);
    // The location's pictures are ready before the board is handed over: the main thread's frames
    // stay light while the location loads and when its levels first show.
    if (built)
        PreparePicturesMadeSince(mark, progress.cancel);
    if (vorn::sound::Device* device = vorn::sound::CurrentDevice())
        device->VisitSounds();
    // A location that lacks part of its data because the data is damaged would open black or
    // broken: it is not entered.
    const bool damaged = vorn::vfs::DamagedReadsOnThisThread() != damagedBefore;
    if (damaged)
        mLocationDamaged = true;
    return built && !damaged && !progress.cancel.load();
}

void GameApp::PreparePicturesMadeSince(std::uint64_t mark, const std::atomic<bool>& stop)
{
    // The stop flag is tested before each picture, so a cancelled load ends after at most one
    // more; BuildLocation then returns false because of the same flag.
    for (const boost::intrusive_ptr<Quodle::Image>& image : Quodle::Image::MadeSince(mark)) {
        if (stop.load())
            break;
        image->Prefetch();
        if (mRender)
            mRender->Textures().Prepare(*image);
    }
}

void GameApp::TakeBuiltBoard()
{
    // A null board means the build failed: mGameBoard is then left alone, and the restored record
    // is not handed to the profile. The record is read before the thread object is released.
    if (boost::intrusive_ptr<Game_Board> board = mLoadingThread->TakeBoard()) {
        if (ProfileManager* profiles = ProfileManager::Instance())
            profiles->TakeRestoredLocation(mLoadingThread->RestoredRecord());
        mGameBoard = board;
    }
    mLoadingThread = nullptr;
}

void GameApp::RestartLocation(bool resetProgress)
{
    if (!mGameBoard || !mGameBoard->mLocationBoard)
        return;
    // Copied because StartLocation assigns mLocationName, and needed after the board is gone.
    const nstd::string name = mLocationName;
    // Closing saves the board's progress, so the reset must come after it; otherwise the save
    // would write the old state back.
    CloseGameBoard();
    if (resetProgress) {
        if (ProfileManager* profiles = ProfileManager::Instance())
            profiles->ResetLocationState(name);
    }
    LoadLocationList();
    StartLocation(name);
}

bool GameApp::IsModeFinished(bool normal)
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles)
        return false;
    // Read without switching the profile's mode: a location loader may be reading the profile.
    const GameState& state = profiles->GetCurrentProfile().mGameState;
    const std::int32_t mode = normal ? 1 : 2;
    const std::int32_t index = ListPosition(mode, normal ? state.StandartScene : state.ExtraScene);
    // The position one past the last entry means finished: in a list of 12, positions 0 to 11 are
    // still open. An empty list counts as finished.
    return index >= static_cast<std::int32_t>(ModeList(mode).size());
}

// Stores the following position but leaves mEntryIndex as it is; after the last entry the stored
// position equals the list's size, which IsModeFinished looks for.
void GameApp::MarkEntryDone()
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (mEntryIndex >= 0 && profiles)
        profiles->SetCurrentLocationIndex(
            StoredIndex(profiles->GetCurrentProfile().mGameState.Mode, mEntryIndex + 1));
}

void GameApp::JumpToEntry(std::int32_t index)
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (IsLoading() || index < 0 || !profiles)
        return;
    // The index runs through both lists: with 12 normal entries, 5 is normal position 5 and 14 is
    // extra position 2. An index past the end is ignored before anything is closed.
    const std::int32_t normalCount = static_cast<std::int32_t>(mSettings->Normal().size());
    const std::int32_t mode = index < normalCount ? 1 : 2;
    const std::int32_t entry = mode == 1 ? index : index - normalCount;
    const vorn::vector<StructureEntry>& list = ModeList(mode);
    if (entry >= static_cast<std::int32_t>(list.size()))
        return;
    CloseParallax();
    CloseGameBoard();
    // A jump from the menu skips its fade-out: the menu goes now, so the next one is made anew
    // and shows what the entry changed (the bonus chapter opened, say).
    if (mMainScreen) {
        if (Manager().HasWidget(mMainScreen.get()))
            Manager().RemoveWidget(mMainScreen.get());
        mMainScreen = nullptr;
    }
    profiles->EditCurrentProfile().mGameState.Mode = mode;
    mEntryIndex = entry;
    profiles->SetCurrentLocationIndex(StoredIndex(mode, entry));
    StartEntry(list[entry]);
}

bool GameApp::LoadLocationList()
{
    return mSettings->Load("./locations/");
}

void GameApp::OnEvent(GameEvent_MM& event)
{
    if (!mParallax)
        mParallax = new ParallaxBoard(event.path, event.complete_current_location != 0, 0);
    mParallax->ResizeRect(kScreen);
    // The scene fades in over a picture of the location as it stands.
    if (mRender) {
        boost::intrusive_ptr<Quodle::MemoryImage> snapshot(new Quodle::MemoryImage);
        snapshot->SetSize(kScreen.mWidth, kScreen.mHeight, Quodle::Image::PFxRGBA);
        // The picture has to be taken before the game board is removed below. If drawing fails,
        // the scene simply has no snapshot.
        if (DrawScreen(true, snapshot.get()))
            mParallax->SetSnapshot(snapshot.get());
    }
    if (!Manager().HasWidget(mParallax.get()))
        Manager().AddWidget(mParallax.get());
    if (mGameBoard) {
        if (Manager().HasWidget(mGameBoard.get()))
            Manager().RemoveWidget(mGameBoard.get());
        // The board changes level while it is off the screen but still held; SwapParallaxAndBoard
        // adds it again when the scene fades out.
        mGameBoard->JumpToLevel(event.level_name);
    }
}

void GameApp::SwapParallaxAndBoard()
{
    if (!mParallax)
        return;
    if (mParallax->IsFadingOut() && mGameBoard) {
        // The order matters: closing saves the location's progress, marking moves the stored index
        // on, and NextStep reads that index.
        if (mParallax->AdvancesOnEnd()) {
            CloseGameBoard();
            MarkEntryDone();
            SaveProfiles();
            NextStep();
        } else if (!Manager().HasWidget(mGameBoard.get())) {
            // The location shows under the fading scene.
            Manager().AddWidget(mGameBoard.get());
            // Brings the scene back over the board that was just added.
            Manager().BringToFront(mParallax.get());
        }
    }
    // Tested again because NextStep may have closed or replaced the scene.
    if (mParallax && !mParallax->IsRunning()) {
        CloseParallax();
        if (mGameBoard && !Manager().HasWidget(mGameBoard.get()))
            Manager().AddWidget(mGameBoard.get());
    }
}

void GameApp::SwapLoadingScreen()
{
    if (mParallax) {
        // Called on each pass while the scene is not yet over; the loading screen stays until the
        // scene stops running.
        mParallax->Start();
        if (mParallax->IsRunning())
            return;
    }
    if (Manager().HasWidget(mLoadingScreen.get()))
        Manager().RemoveWidget(mLoadingScreen.get());
    mLoadingScreen = nullptr;
    if (mGameBoard) {
        mGameBoard->ResizeRect(kScreen);
        Manager().AddWidget(mGameBoard.get());
        if (mParallax)
            CloseParallax();
        return;
    }
    // Reads and clears the flag in one step, so damage in this location is not blamed on the next
    // one. A damaged location returns to the menu without a second message here, and when the game
    // is quitting no menu is opened.
    const bool damaged = mLocationDamaged.exchange(false);
    if (!mQuitAfterLoading.load())
        AbandonLocation(damaged ? nstd::string() : "Location \"" + mLocationName + "\" could not be built");
}
