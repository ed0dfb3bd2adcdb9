#include "Profile/ProfileManager.h"

namespace {

ProfileManager* gManager = nullptr;

} // namespace

ProfileManager* ProfileManager::Create(const char*)
{
    Destroy();
    gManager = new ProfileManager;
    return gManager;
}

void ProfileManager::Destroy()
{
    delete gManager;
    gManager = nullptr;
}

ProfileManager* ProfileManager::Instance()
{
    return gManager;
}

UserProfile& ProfileManager::EditCurrentProfile()
{
    mBuiltIn.Changed = 1;
    return mBuiltIn;
}

std::int32_t ProfileManager::GetCurrentLocationIndex()
{
    GameState& state = EditCurrentProfile().mGameState;
    return state.Mode == 1 ? state.StandartScene : state.ExtraScene;
}

void ProfileManager::SetCurrentLocationIndex(std::int32_t index)
{
    GameState& state = EditCurrentProfile().mGameState;
    if (state.Mode == 1)
        state.StandartScene = index;
    else if (state.Mode == 2)
        state.ExtraScene = index;
}

int ProfileManager::SaveIfChanged()
{
    if (mSaveEnabled)
        mBuiltIn.Changed = 0;
    return 0;
}

void ProfileManager::ResetLocationState(const nstd::string&)
{
    EditCurrentProfile();
}

void ProfileManager::SetFullScreen(bool on)
{
    if (mBuiltIn.FullScreen != on)
        EditCurrentProfile().FullScreen = on;
}

void ProfileManager::SetAspectCorrected(bool on)
{
    if (mBuiltIn.AspectCorrected != on)
        EditCurrentProfile().AspectCorrected = on;
}
