#include "Gui/MainScreen.h"

#include "GameApp.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

MainScreen::MainScreen()
{
    Resize(0, 0, 1024, 768);
}

void MainScreen::AddedToManager(Quodle::WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    mShown = true;
}

void MainScreen::RemovedFromManager(Quodle::WidgetManager* manager)
{
    mShown = false;
    Widget::RemovedFromManager(manager);
}

void MainScreen::Draw(Quodle::Graphics& g)
{
    g.SetColor(Zeth::Color(0xFF202040u));
    g.FillRect(0, 0, mWidth, mHeight);
}

void MainScreen::MouseUpPoint(int, int)
{
    GameApp* app = GameApp::Instance();
    ProfileManager* profiles = ProfileManager::Instance();
    if (!app || !profiles)
        return;
    profiles->EditCurrentProfile().mGameState.Mode = 1;
    // The menu leaves the screen and the application forgets it.
    if (mManager)
        mManager->RemoveWidget(this);
    app->mMainScreen = nullptr;
    app->NextStep();
}
