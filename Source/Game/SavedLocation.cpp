/*
 * Reaches a location's saved state through the profile manager, giving null when there is none.
 */
#include "Game/SavedLocation.h"

#include "Profile/ProfileManager.h"

LocationState* EditSavedLocation(const nstd::string& location)
{
    ProfileManager* profiles = ProfileManager::Instance();
    return profiles ? profiles->EditCurrentProfile().mGameState.GetLocationState(location) : nullptr;
}
