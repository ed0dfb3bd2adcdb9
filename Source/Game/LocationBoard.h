#pragma once

// The board of one location while it is played. It holds every level of the location (the
// full-screen levels and the popup levels that open over them), chooses which level is current
// and which popup is open, switches levels with the level transition, decides whether a click may
// reach a level at all, offers the tutorial, answers wrong applications with a random comment,
// runs the location's hints, music, camera, penalty and flash light, keeps all of it in the
// player's profile, and holds its level scripts' root table, whose values go with the location.
//
// The constructor and BuildLevels run on the location loading thread and only read the profile;
// the saved state is taken when the board first reaches the widget manager, on the main thread.

#include "Game/BoardEvents.h"
#include "Game/Hint.h"
#include "Game/LevelSoundHandOver.h"
#include "Game/LocationDesc.h"
#include "Game/LocationHint.h"
#include "Game/Penalty.h"
#include "Game/TransitionLevel.h"
#include "Game/VisualMode/FlashLight.h"
#include "Game/VisualMode/OrbLight.h"
#include "Game/VisualMode/TwoPhaseTimer.h"
#include "Game/WidgetFade.h"
#include "GameObjects/GameEvent.h"
#include "Gui/GuiParents.h"
#include "Pauseable.h"

#include "sqwrap/ScriptRoot.h"
#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/Vector.h"
#include "vorn/sound/LocationMusic.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>

class Game_Board;
class GuiWidget;
class Level_Board;
class LocationLoadProgress;
struct LocationState;

class LocationBoard : public Zeth::SGxWidget<Quodle::Widget>,
                      public Pauseable,
                      public Zeth::Subscriber<GameEvent_JumpLevel>,
                      public Zeth::Subscriber<GameEvent_MouseClick>,
                      public Zeth::Subscriber<GameEvent_PlayAwardMusic>,
                      public Zeth::Subscriber<GE_DefApplyWrongClick>,
                      public Zeth::Subscriber<GameEvent_OnMouseUp>,
                      public Zeth::Subscriber<ObjectActionEvent>,
                      public Gui_MenuParent {
public:
    static constexpr const char* kLocationsFolder = "./locations/";
    static constexpr float kTutorialDelay = 1.5f;
    static constexpr float kAutoHintPeriod = 1.2f;
    static constexpr float kOrbWarmUp = 0.25f;

    // On the loading thread: the members, the penalty and the flash light.
    LocationBoard(const nstd::string& locationName, LocationLoadProgress* progress, Game_Board* board);
    ~LocationBoard() override;

    // On the loading thread: the location's description and music, the levels with their content,
    // the wrong-click comments and the travelling hint's times. False when the loading was
    // cancelled or the location has no description (reported).
    bool BuildLevels(LocationLoadProgress& progress);

    Level_Board* GetCurrentLevel() const;
    Level_Board* GetPopupLevel() const;
    // The open popup level, else the current level.
    Level_Board* GetActiveLevel() const;
    // A level or popup level by name; null when there is none.
    Level_Board* FindLevel(const nstd::string& levelName) const;
    // True while no level added to the screen waits for its first draw.
    bool IsFirstLevel() const { return levelsAwaitingDraw < 1; }
    // A transition runs: no popup opens, no click and no jump is taken.
    bool IsBusy() const { return transition.IsRunning(); }
    // The location keeps the input from the levels: the tutorial window is open or the camera works.
    bool IsInputBlocked() const;
    // Paused, or the game board's input is taken by something else.
    bool IsPaused() const override;

    // Takes the player to the named level, with the transition the record asks for; a name that
    // is no full-screen level opens or closes the popup of that name.
    void JumpToLevel(const GameEvent_JumpLevel& jump);
    // Opens (or with open false closes) a popup level; nothing during a transition.
    void SetPopupLevel(const nstd::string& levelName, bool open);
    // Makes the named level current at once, without a transition.
    void SetCurrentLevel(const nstd::string& levelName);

    // The active level's step, with its seconds: it counts down to the tutorial window.
    void UpdateLevel(float dt);
    // Stores the location's state and every level's into the profile.
    void SaveState(bool force);
    // The heads-up display's camera button.
    void TakePhoto();
    // The heads-up display's hint button: the nearest thing to do, searched from the active level
    // over the location's levels, is shown; with nothing to show, a common comment plays.
    void UseHint();
    // Shows one of the targets, chosen at random; a belt-pack item is brought into view first.
    void ShowHintTarget(const HintPointList& targets);
    // The travelling hint's first wait and its wait between tips at a difficulty (0 to 2), which
    // grow with the location's place in the game.
    void SetTipTimes(int difficulty);
    // The difficulty of the current profile, 0 to 2.
    static int Difficulty();
    // The flash light follows the levels' visual mode.
    void SwitchVisualMode(bool on);
    // The orb light that a scene level draws over itself: null while the flash light is off or
    // still warming up.
    Zeth::SGxNode* GetVisualModeScene() const;

    // Developer operations: the next or previous level at once, the active level built again as
    // it was before any play (its saved state forgotten), and hints asked for by themselves.
    void DevNextLevel(bool forward);
    void DevResetActiveLevel();
    void ToggleAutoHint();
    // Shows (or hides) the developer's numbered list of the levels, then the popups.
    void BuildLevelsListText(bool show);

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g) override;

    void OnEvent(GameEvent_JumpLevel& event) override;
    void OnEvent(GameEvent_MouseClick& event) override;
    void OnEvent(GameEvent_PlayAwardMusic& event) override;
    void OnEvent(GE_DefApplyWrongClick& event) override;
    void OnEvent(GameEvent_OnMouseUp& event) override;
    // A level or popup level asked for by name (a belt-pack jump item, a developer command): taken
    // like a jump of that name.
    void OnEvent(ObjectActionEvent& event) override;
    // The tutorial window's answer.
    void OnMenu(const nstd::string& name) override;

    nstd::string name;
    // The locations folder, the name and a separator.
    nstd::string folder;
    boost::intrusive_ptr<StringTable> strings;
    const LocationDesc* description = nullptr;
    vorn::vector<boost::intrusive_ptr<Level_Board>> levels;
    vorn::vector<boost::intrusive_ptr<Level_Board>> popupLevels;
    std::int32_t currentLevel = 0;
    // An index into the popup levels; -1 while none is open.
    std::int32_t popupLevel = -1;
    Game_Board* gameBoard = nullptr;
    boost::intrusive_ptr<Penalty> penalty;
    // Made when the application property "OrbMode" is set.
    std::unique_ptr<FlashLightMode> flashLight;
    std::unique_ptr<OrbLight> orbLight;
    // Once switched on, the light shows after its warm-up.
    TwoPhaseTimer orbWarmUp { kOrbWarmUp, kOrbWarmUp };
    Hint hint;
    Zopan trackHint;
    LocationHint locationHint;
    TransitionLevel transition;
    // Hands loops to the sound lists of the levels above, so it ends before they go.
    LevelSoundHandOver soundHandOver;
    LocationMusic music;
    WidgetFade screenFade;
    // Levels added to the screen that have not been drawn yet.
    std::int32_t levelsAwaitingDraw = 0;
    bool pendingDestroy = false;
    bool onScreen = false;
    // Set once no unfinished level is left.
    bool levelsFinished = false;
    bool tutorialAsked = false;
    float tutorialDelay = kTutorialDelay;
    boost::intrusive_ptr<GuiWidget> tutorialWindow;
    bool autoHint = false;
    float autoHintTime = 0.0f;
    // Seconds since the board was shown.
    float time = 0.0f;
    vorn::vector<GameEvent_JumpLevel> pendingJumps;
    vorn::vector<GameEvent_Dialog> wrongClickDialogs;
    // The developer's list of levels while it shows.
    boost::intrusive_ptr<Quodle::Widget> levelsList;
    // The game board adds it over its own parts when the location has one.
    boost::intrusive_ptr<Quodle::Widget> overlay;
    // The root table of the level scripts, made by the first of them: their globals go with the
    // location.
    Sqwrap::ScriptRoot scriptRoot;

private:
    // The saved state of this location in the current profile, read only; null when none.
    const LocationState* FindSavedState() const;
    // From the profile, on the main thread, when the board is first shown.
    void LoadState();
    void ActivateLevel(Level_Board& level, bool runEvents);
    void DeactivateLevel(Level_Board& level);
    // The heads-up display and the hidden-object bar follow a change of level; levelName is the
    // bar's target when the active level names none.
    void UpdateInterface(const nstd::string& levelName);
    // Adds a level below the screen fade and the windows.
    void AddLevelWidget(Level_Board& level);
    // Drops the finished levels that have left the screen.
    void CleanUpFinishedLevels();
    void RunPendingJumps(float dt);
    void CloseTutorialWindow();

    bool mStateTaken = false;
    std::unique_ptr<LocationDesc> mOwnDescription;
};
