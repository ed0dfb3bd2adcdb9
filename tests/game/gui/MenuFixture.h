#pragma once

// The menus' surroundings: the "menus" fixture mounted, the game application (its widget manager
// and board switching), a user folder of the test's own with the profile salt, and a recorder in
// place of the message boxes. Names sent to an owner window are recorded.

#include "game/GameData.h"
#include "game/profile/ProfileTestEnv.h"
#include "support/MessageBoxRecorder.h"

#include "GameApp.h"
#include "Gui/GuiParents.h"
#include "Gui/GuiWidget.h"
#include "Profile/ProfileManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game_testing {

struct Answers : Gui_MenuParent, Gui_ButtonParent {
    void OnMenu(const nstd::string& name) override { received.emplace_back(name.c_str()); }
    void OnButton(const nstd::string& name) override { received.emplace_back(name.c_str()); }
    std::vector<std::string> received;
};

class MenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        mData.MountFixture("menus");
        ProfileManager::Create("Profiles.xml");
        ASSERT_TRUE(mApp.LoadLocationList());
    }
    void TearDown() override
    {
        // A location the test started may still be loading, and may still raise a box.
        mApp.WaitForAllLoading();
        Quodle::WidgetManager::Instance()->RemoveAllWidgets(false, false);
    }

    ProfileManager& Profiles() { return *ProfileManager::Instance(); }
    // Releases a button as the player does, with the pointer over it.
    static void Click(GuiNodeButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->mHovered = true;
        button->MouseDown(1, 1, 0, 1);
        button->MouseUp(1, 1, 0, 1);
    }
    static void Click(GuiWidget& window, const char* name) { Click(window.FindButton(name)); }
    // What the main loop does between frames: the reports made since are shown.
    void BetweenFrames() { mApp.Shared().errors.ShowPending(); }
    // Frames of the given milliseconds each, through the widget manager.
    void Frames(int count, float ms)
    {
        for (int i = 0; i < count; ++i)
            mApp.UpdateFrames(ms * 0.1f);
    }

    profile_samples::ProfileTestEnv mEnv;
    GameData mData;
    // Goes after the application, whose location loader may still be reading it.
    ProfileManagerHolder mProfiles;
    GameApp mApp;
    // After the application, which puts its own box in place: an assertion on the loading
    // thread is recorded instead of opening a real box.
    testing_support::MessageBoxRecorder mBoxes;
    Answers mOwner;
};

} // namespace game_testing
