#pragma once

// A small location "Manor" written into a temporary data folder: the scene level "Hall" with a
// script, an orb mode, a close-up container and three objects, and the popup level "Box". The
// location is built by a game board as the loading thread builds it, and shown in a widget
// manager.

#include "game/GameData.h"
#include "game/GameEventRecorder.h"
#include "game/TestGameApp.h"

#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "LocationLoadProgress.h"

#include "sqwrap/VM.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace levels_test {

// Writes the location into a data folder, its hall's script recording every hook the level gets in
// the location's root table's "calls", or the script given.
void WriteManor(game_testing::GameData& data);
void WriteManor(game_testing::GameData& data, const std::string& hallScript);

class LevelTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the location; false when the build failed.
    bool Build();
    // Puts the board on the screen and draws it once.
    void Show();
    // Draws the screen (without a device).
    void Draw();
    // The board has finished fading in: the location takes clicks.
    void SkipFadeIn() { mBoard->mFadeInTime = mBoard->mFadeInDuration; }
    Level_Board& Hall() const;
    Level_Board& Box() const;
    // One game update of dt seconds and one widget update of the same time.
    void Update(float dt);
    // The calls the level script recorded, in order, in the global "calls" of the location's scripts.
    std::vector<std::string> ScriptCalls();
    void Click(int x, int y, int button = 0);

    game_testing::GameData mData;
    game_testing::TestGameApp mApp;
    Sqwrap::VM mVM;
    Quodle::WidgetManager& Manager() const { return *Quodle::WidgetManager::Instance(); }
    LocationLoadProgress mProgress;
    boost::intrusive_ptr<Game_Board> mBoard;
};

} // namespace levels_test
