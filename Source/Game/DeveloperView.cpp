#include "Game/DeveloperView.h"

#include "GameApp.h"

#include "vorn/core/Debug.h"

bool DeveloperOverlaysShown()
{
    const GameApp* app = GameApp::Instance();
    return vorn::gDeveloperMode && app && app->mDebugView == 1;
}
