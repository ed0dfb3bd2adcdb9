#pragma once

// The game's application object: the one instance of the framework's application. It fills the
// framework's start-up with the game's (resource manifest, profiles, title screen, start-up
// loading), owns the boards that can be on screen (title screen, parallax scene, location loading
// screen, game board, main menu), swaps them along the game structure, raises the game's
// per-frame update, pauses and resumes with the window, and reports content errors.
//
// Everything runs on the main thread, except LoadingThreadProc (the framework's loading thread),
// BuildLocation (the location loading thread), PreparePicturesMadeSince (either of them), and
// ShowError and RequestQuit, which any thread may call.

#include "ErrorList.h"
#include "GameObjects/GameEvent.h"
#include "Settings/Settings.h"

#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_zeth/sg/DrawSortVisitor.h"
#include "vorn/core/Subscriber.h"
#include "vorn/sound/Music.h"
#include "vorn/sound/SoundInstance.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/noncopyable.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

namespace gamelib {
class TitleScreen;
}
namespace vorn::sound {
class Sound;
}
namespace Zeth {
class GameCPU;
class SGxVecGroup;
} // namespace Zeth
namespace Quodle {
class Widget;
}

class Game_Board;
class LocationLoadProgress;
class LocationLoadingScreen;
class LocationLoadingThread;
class MainScreen;
class ParallaxBoard;
class ProfileManagerHolder;
class SG_Widget;

// What the application shares with its parts: the error report, the screen cross-fade and the
// profile manager's holder.
struct GameAppShared {
    explicit GameAppShared(const nstd::string& errorFile);
    ~GameAppShared();

    ErrorList errors;
    float crossfadeTime = 0.0f;
    Zeth::DrawSortVisitor crossfadeVisitor;
    std::unique_ptr<ProfileManagerHolder> profiles;
    // The developer's list of the game structure, built on its first showing.
    boost::intrusive_ptr<Quodle::Widget> locationList;
    bool locationListShown = false;
};

class GameApp : public Quodle::QuodleAppBase,
                public Zeth::Subscriber<GameEvent_MM>,
                private boost::noncopyable {
public:
    // The logical screen every board fills.
    static constexpr Quodle::TRect<int> kScreen { 0, 0, 1024, 768 };

    GameApp();
    ~GameApp() override;

    // The one instance; null while none exists.
    static GameApp* Instance();

    // Framework operations.
    // Saves the location being played (not while a scene plays or a location loads), then quits.
    void Shutdown() override;
    void SaveBeforeQuit();
    void StartAfterLoading() override;
    // Past the title screen: the start-up's loading is done.
    bool IsStarted() const { return mStarted.load(); }
    // The start-up's loading failed, or the main menu gave no way into the game: the game ended
    // with the exit code of a failed start.
    bool StartFailed() const { return mStartFailed; }
    // A level of the location being played met damaged data, which was reported: the location is
    // left for the main menu at the next frame.
    void LeaveDamagedLocation() { mLocationDamaged = true; }
    // Appends the text to the error list and shows it while the player wants to see errors. Any
    // thread, anywhere: the box is shown between frames, at the main loop's next.
    void ShowError(const nstd::string& text) override;
    // Writes the error into the player's error list without showing it.
    void RecordError(const nstd::string& text);
    // Ends the program: the scripts are stopped on both threads. While a location loads, the loading
    // is cancelled and the end waits for the loading thread to finish; off the main thread nothing
    // waits.
    void RequestQuit() override;
    // Whether the program is to end (asked for on any thread, or begun): every box ends then.
    bool IsQuitRequested() const;
    // While a box is up on the main thread: takes a quit from the window (its close, the quit's
    // key). The quit itself, with its save, is the main loop's next turn.
    void TakeQuitWhileBoxed();
    void LoadingThreadProc() override;
    // Draws the cross-fade group under the boards, then restarts its time after the frame.
    void PreDraw(Quodle::Graphics* g) override;
    void PostDraw(Quodle::Graphics* g) override;
    void LoadingThreadCompleted() override;
    void GotFocus() override;
    void LostFocus() override;
    // Opens the publisher's page when the properties ask for it.
    void OnShutdown() override;
    void HandleRenderFailure(int result) override;
    void UpdateFrames(float step) override;
    void OnScreenModeChanged(int windowed, bool aspectCorrected, bool maximised) override;
    bool BeginStartup(int argc, char** argv) override;
    bool PreInit() override;
    virtual void ShowMainScreen();

    // Sound, pause and profile settings.
    void SetPaused(bool pause, bool forced);
    bool IsPaused() const { return mPaused; }
    void PlayMenuMusic(bool looped);
    // The stereo pan of the mouse position on the game board, in [-1, 1].
    float GetCursorPan() const;
    void PlaySoundInstance(vorn::sound::SoundInstancePtr& instance, vorn::sound::Sound& sound, float pan,
        bool loop, bool usePan);
    void PlaySoundByName(vorn::sound::SoundInstancePtr& instance, const nstd::string& name, float pan,
        bool loop, bool usePan);
    void SetCustomCursors(bool on);
    bool GetCustomCursors() const { return mCustomCursors == 1; }
    void ApplyProfileSettings();

    // The walk through the game structure.
    // Moves to the next entry of the current profile's mode, or back to the main menu at its end.
    void NextStep();
    void StartLocation(const nstd::string& name);
    void ShowParallax(const nstd::string& name, bool advanceOnEnd, int unused);
    void CloseParallax();
    void CloseGameBoard();
    void RestartLocation(bool resetProgress);
    bool IsModeFinished(bool normal);
    void MarkEntryDone();
    // Developer jump to an entry counted over the normal list, then the extra list.
    void JumpToEntry(std::int32_t index);
    bool LoadLocationList();
    // On the location loading thread: builds the location's board into board; false when the build
    // failed or was cancelled.
    bool BuildLocation(
        const nstd::string& name, LocationLoadProgress& progress, boost::intrusive_ptr<Game_Board>& board);
    // On a loading thread: decodes every picture made since mark and makes and fills its textures,
    // until stop is set, so that the frames that first draw them only take their textures.
    void PreparePicturesMadeSince(std::uint64_t mark, const std::atomic<bool>& stop);

    // A scene object's parallax action: the scene plays over the location, which then goes on at
    // the event's level.
    void OnEvent(GameEvent_MM& event) override;

    // Developer commands. The commands act on the running game, so the names can be registered
    // without one.
    static void RegisterConsoleCommands(Zeth::GameCPU& cpu);
    void CycleDebugView(bool advance, bool toggle);
    void ShowLocationList(bool show);
    // Takes the player to a level of the location by its number: the levels first, then the popups.
    void SendObjectCommand(int index);

    const Settings& GetSettings() const { return *mSettings; }
    GameAppShared& Shared() { return *mShared; }

    // Read by the parts of the game.
    boost::intrusive_ptr<Game_Board> mGameBoard;
    boost::intrusive_ptr<MainScreen> mMainScreen;
    // The strategy guide's viewer, made once the start-up loading is done.
    boost::intrusive_ptr<SG_Widget> mStrategyGuide;
    vorn::vector<nstd::string> mPlayedParallaxes;
    // Developer views: 0 none, 1 and 2 the developer overlays; and the display toggle.
    std::int32_t mDebugView = 0;
    bool mDebugToggle = false;
    // The game board's developer displays: object names as tooltips, the sound panel's page
    // turned by the sound-information counter, and the location music's page, which the game
    // board keeps at 0 (none) to 2.
    bool mShowTooltips = false;
    std::int32_t mSoundInfo = 0;
    std::int32_t mMusicInfo = 0;

    // The start-up loading (the base's loading thread) and a location still being built: both have
    // ended on return.
    void WaitForAllLoading();

private:
    bool IsLoading() const;
    // The start-up loading's body: the game's resources, the pictures they made and the location
    // list; file is kept as the file it is loading, empty when none.
    void LoadStartupContent(nstd::string& file);
    // A location could not be played: the error is reported (none when its cause was reported
    // already) and the main menu comes back.
    void AbandonLocation(const nstd::string& error);
    // The swaps of the per-frame update.
    void SwapParallaxAndBoard();
    void SwapLoadingScreen();
    // Takes the board of the finished loading thread and lets the thread go.
    void TakeBuiltBoard();
    void StartEntry(const StructureEntry& entry);
    const vorn::vector<StructureEntry>& ModeList(std::int32_t mode) const;
    // The profile keeps a place in the bonus chapter as a location's end writes it: the length of
    // the Normal list plus the position in the Extra list. A place in the Normal list is its
    // position. These convert between a mode's list position and the stored index.
    std::int32_t StoredIndex(std::int32_t mode, std::int32_t position) const;
    std::int32_t ListPosition(std::int32_t mode, std::int32_t stored) const;
    // The standard ("Cursors-Std") or the large ("Cursors-Big") cursor set in place of the other,
    // when the content has both.
    void SwapCursorGroups(bool large);

    std::unique_ptr<GameAppShared> mShared;
    boost::intrusive_ptr<LocationLoadingThread> mLoadingThread;
    boost::intrusive_ptr<LocationLoadingScreen> mLoadingScreen;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mCrossfadeGroup;
    vorn::sound::MusicPtr mMenuMusic;
    boost::intrusive_ptr<ParallaxBoard> mParallax;
    gamelib::TitleScreen* mTitleScreen = nullptr;
    std::unique_ptr<Settings> mSettings;
    nstd::string mLocationName;
    bool mPaused = false;
    std::int32_t mCustomCursors = -1;
    bool mMainMenuNext = true;
    std::int32_t mEntryIndex = -1;
    std::atomic<bool> mQuitAfterLoading { false };
    std::atomic<bool> mQuitRequested { false };
    // A box of the main thread takes the window's quit: the quit waits for the main loop.
    bool mBoxed = false;
    // What stopped the start-up loading, written by the loading thread before it ends.
    nstd::string mStartupError;
    bool mStartFailed = false;
    std::atomic<bool> mStarted { false };
    // The location's build or a level's first showing met damaged data, which its report already
    // told the player.
    std::atomic<bool> mLocationDamaged { false };
};

// A developer list window from a window prototype, its list (child 0) filled with the lines; null
// when the prototype is missing.
boost::intrusive_ptr<Quodle::Widget> MakeDeveloperList(const char* prototype, const vorn::vector<nstd::string>& lines);
