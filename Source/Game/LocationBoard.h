#pragma once

// The board of one location: it builds a level board for every level of the location, shows the
// current level and the popup open over it, switches between them, pauses, counts missed clicks
// for the penalty and refuses clicks while it freezes the player.

#include "Game/Hint.h"
#include "Game/LevelDesc.h"
#include "Game/Penalty.h"
#include "Game/VisualMode/FlashLight.h"
#include "Game/BoardEvents.h"
#include "GameObjects/GameEvent.h"
#include "Pauseable.h"

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>

class Game_Board;
class Level_Board;
class LocationLoadProgress;

class LocationBoard : public Zeth::SGxWidget<Quodle::Widget>,
                      public Pauseable,
                      public Zeth::Subscriber<GameEvent_JumpLevel>,
                      public Zeth::Subscriber<GameEvent_MouseClick>,
                      public Zeth::Subscriber<GameEvent_OnMouseUp> {
public:
    static constexpr const char* kLocationsFolder = "./locations/";

    // On the loading thread: reads the location's description.
    LocationBoard(const nstd::string& locationName, LocationLoadProgress* progress, Game_Board* board);
    ~LocationBoard() override;

    // On the loading thread: builds the level boards; false when the loading was cancelled.
    bool BuildLevels(LocationLoadProgress& progress);

    Level_Board* GetCurrentLevel() const;
    Level_Board* GetPopupLevel() const { return popupLevel.get(); }
    Level_Board* GetActiveLevel() const;
    Level_Board* FindLevel(const nstd::string& levelName) const;
    // True while no level awaits its first draw.
    bool IsFirstLevel() const { return levelsAwaitingDraw < 1; }
    // Runs for the active level each update.
    void UpdateLevel(float dt);
    // Every level saves its state.
    void SaveState(bool force);

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void OnEvent(GameEvent_JumpLevel& event) override;
    void OnEvent(GameEvent_MouseClick& event) override;
    void OnEvent(GameEvent_OnMouseUp& event) override;
    // The location's visual mode (the flash light) is switched on or off.
    void SwitchVisualMode(bool on);

    nstd::string name;
    nstd::string folder; // ends with a separator
    boost::intrusive_ptr<StringTable> strings;
    vorn::vector<LevelDesc> levelEntries;
    vorn::vector<boost::intrusive_ptr<Level_Board>> levels;
    vorn::vector<boost::intrusive_ptr<Level_Board>> popupLevels;
    std::int32_t currentLevel = 0;
    boost::intrusive_ptr<Level_Board> popupLevel;
    Game_Board* gameBoard = nullptr;
    boost::intrusive_ptr<Penalty> penalty;
    Hint hintDisplays[2];
    // The levels of the hint record that may take hints besides the scene and popup levels.
    vorn::vector<nstd::string> hintLevels;
    std::int32_t levelsAwaitingDraw = 0;
    bool busy = false;
    bool pendingDestroy = false;
    bool onScreen = false;
    std::int32_t inputBlocking = 0;
    // Made when the application property "OrbMode" is set.
    std::unique_ptr<FlashLight> flashLight;
    boost::intrusive_ptr<Quodle::Widget> overlay;
    vorn::vector<Level_Board*> restoredLevels;

private:
    void ReadDescription();
    // A level takes its saved state the first time it shows.
    void Restore(Level_Board& level);
    // Hides the shown level and shows the named one; a popup opens over the current level.
    void ShowLevel(Level_Board* level);
};
