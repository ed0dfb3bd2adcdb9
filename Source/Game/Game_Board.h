#pragma once

// The widget that holds one location in play: the location board with its levels, the heads-up
// display, the hidden-object bar, the belt pack, the task list, the diary, the dialog bar, the
// location-complete overlay, the level cursor and the pause veil. Every frame it chooses the
// mouse cursor, runs the fade-in at the start of the location and the fade-out before leaving it,
// and draws the tooltips; it saves the location's progress into the player profile.
//
// The constructor and LoadLocation run on the location loading thread; the board raises no event
// there that a widget handler acts on, and profile saving stays off until the board reaches the
// widget manager on the main thread. Everything else runs on the main thread.

#include "Game/CompleteLocationWidget.h"
#include "Game/LocationBoard.h"
#include "Game/PauseAndFade.h"
#include "Game/Photo.h"
#include "Game/PhotoSettings.h"
#include "GameObjects/GameEvent.h"
#include "Game/NewBeltPackItem.h"
#include "GameObjects/Selectable.h"
#include "Gui/GuiParents.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>

class BeltPackDeveloperWidget;
class BlackBarManager;
class Diary;
class GameObject;
class Gui_Board;
class HOG_Bar;
class Level_Board;
class Level_Cursor;
class LocationBoard;
class LocationLoadProgress;
class NewBeltPackWidget;
class NewTaskList;
class GameObj_SelectionManager;

class Game_Board : public Zeth::SGxWidget<Quodle::Widget>,
                   public Gui_MenuParent,
                   public Zeth::Subscriber<GameEvent_LocationChageState> {
public:
    // Exit modes.
    static constexpr std::int32_t kNoExit = 0;
    static constexpr std::int32_t kExitToMainScreen = 1;
    static constexpr std::int32_t kExitToNextStep = 2;
    static constexpr std::int32_t kExitRestart = 3;

    class Impl;

    Game_Board();
    ~Game_Board() override;

    // On the loading thread: builds the location's screens. False when the build was cancelled,
    // the board then being only partly built.
    bool LoadLocation(const nstd::string& location, LocationLoadProgress& progress);
    // The results of SaveProgress.
    static constexpr int kSaved = 0;
    static constexpr int kSaveRefused = 1; // a close-up is open and the save was not forced
    static constexpr int kSaveFailed = 2; // the profile could not be written
    int SaveProgress(bool force);
    void RequestExit(std::int32_t mode);
    bool IsInputFree() const;
    // The board has faded in and is not leaving.
    bool IsInPlay() const { return mFadeInTime >= mFadeInDuration && mFadeOutTime < 0.0f; }
    bool IsDiaryShown() const;
    void ShowDiary(int mode);
    void ShowTaskList();
    void RefreshDiary();
    void ShowObjectControl(Quodle::Widget* widget);
    void RemoveObjectControl();
    bool IsDialogBusy() const;
    void FlushDialogs(bool flag);
    void JumpToLevel(const nstd::string& level);
    // The object the cursor's hand holds; null when none.
    virtual GameObject* GetHoveredObject() const;
    void DevFillHint();
    void DevFillSkip();
    void DevToggleBeltPackItems();
    void DevToggleContainers();

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g) override;
    void OnMenu(const nstd::string& name) override;
    void OnEvent(GameEvent_LocationChageState& event) override;

    // The level of the location that the player sees: the open popup, else the current level.
    Level_Board* GetActiveLevel() const;

    float mBoardTime = 0.0f;
    PauseAndFade mPauseOverlay;
    vorn::vector<GameEvent_LocationChageState> mPendingLocationStates;
    boost::intrusive_ptr<BeltPackDeveloperWidget> mBeltPackDeveloper;
    // Read when the location loads; the photo record and the diary's album use them.
    std::shared_ptr<PhotoSettings> mPhotoSettings;
    Photo mPhoto;
    boost::intrusive_ptr<HOG_Bar> mHogBar;
    boost::intrusive_ptr<NewBeltPackWidget> mBeltPack;
    boost::intrusive_ptr<Level_Cursor> mLevelCursor;
    std::int32_t mSoundPanelPage = 0;
    std::int32_t mSoundPanelCounter = 0;
    boost::intrusive_ptr<Gui_Board> mGuiBoard;
    std::int32_t mExitMode = kNoExit;
    float mFadeOutTime = -1.0f; // seconds; negative while no fade-out runs
    float mFadeOutDuration = 2.0f;
    boost::intrusive_ptr<LocationBoard> mLocationBoard;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
    float mFadeInTime = 0.0f;
    float mFadeInDuration = 2.0f;
    bool mFinished = false;
    CompleteLocationWidget mCompleteOverlay;
    boost::intrusive_ptr<Diary> mDiary;
    boost::intrusive_ptr<NewTaskList> mTaskList;
    bool mBuilt = false;
    boost::intrusive_ptr<Impl> mImpl;
    nstd::string mLocationName;
    bool mExitDone = false;
    bool mStateTaken = false;

private:
    // The parts that the location's saved state restores. On the main thread, when the board first
    // reaches the widget manager: the main thread may edit the profile while the location loads, so
    // the loading thread only reads the little the levels need to be built.
    // Before the location board enters its first level: diary, location-complete overlay, belt pack,
    // dialogs and the cursor's pending selections, so that the entry's events reach them.
    void TakeSavedState();
    // Once the levels have their states: the belt pack joins the board, the hidden-object bar takes
    // its target, the pending location states and, for a location entered anew, the state changes
    // other locations asked of it.
    void TakeLevelsSavedState();
    void ChooseCursor();
    void EndLocation();
    void DrawTooltips(Quodle::Graphics& g);
    // The developer's tooltip: the name of the object under the mouse.
    void DrawDeveloperTooltip(Quodle::Graphics& g);

    // Developer displays.
    static constexpr std::int32_t kSoundPanelPages = 4; // off, ambient tracks, channels, sounds
    static constexpr std::int32_t kMusicPanelPages = 3; // off, what plays now, the playlists
    static bool DeveloperTooltipsShown();
    // The console's sound-information counter turns the sound panel's pages; its
    // music-information counter is kept to the music panel's pages.
    void FollowDeveloperCounters();
    void DrawObjectNameTooltips(Quodle::Graphics& g);
    void DrawDeveloperOverlays(Quodle::Graphics& g);
    void DrawMouseCoordinates(Quodle::Graphics& g);
    // The sound and the music statistics, over the darkened board.
    void DrawStatisticsPanel(Quodle::Graphics& g, const nstd::string& text);
    // A black fill of the screen with the alpha of the fraction (0 to 1) rounded to the nearest.
    static void DrawFadeOverlay(Quodle::Graphics& g, float fraction);
};

// Plays an interface sound of the resource manager, centred and once.
void PlaySoundCentred(const char* name);

// Draws a tooltip text at a point in "FONT_TOOLTIP", kept on the screen.
void DrawTooltip(Quodle::Graphics& g, const nstd::string& text, const TVector2<float>& point);
