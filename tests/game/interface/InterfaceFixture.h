#pragma once

// A small game around the interface's parts: the test's folder as the data (the test font under
// every font id the interface asks for, a frame picture under the box styles, the common string
// table), the resources loaded, the application object with its settings, the application
// properties, a user data folder of the test's own, and the profile manager's record in normal play.
// Tests write their own files first, then call StartGame.

#include "game/FrameTest.h"

#include "GameApp.h"
#include "Profile/GameState.h"

#include <memory>
#include <string>

namespace vorn {
class PropertyBag;
}

namespace game_testing {

class InterfaceTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The common strings (inside "<StringTable>") and further resources of the "Init" group.
    void StartGame(const std::string& commonStrings = "", const std::string& resources = "");
    vorn::PropertyBag& Properties();
    GameState& State();
    // The widget manager's mouse position.
    void MoveMouse(int x, int y);
    std::string UserFolder() const { return mUser.path().string(); }

    testing_support::TempDir mUser;
    std::unique_ptr<GameApp> mApp;
};

} // namespace game_testing
