#include "LocationLoadingThread.h"

#include "Game/Game_Board.h"
#include "GameApp.h"
#include "Profile/ProfileManager.h"

#include "vorn/core/Format.h"

#include <new>

LocationLoadingThread::LocationLoadingThread(const nstd::string& locationName)
    : mLocationName(locationName)
{
    if (const ProfileManager* profiles = ProfileManager::Instance())
        mRecord = profiles->GetCurrentProfile();
}

LocationLoadingThread::~LocationLoadingThread()
{
    // The body writes the members below: it ends before they go.
    Wait();
}

boost::intrusive_ptr<Game_Board> LocationLoadingThread::TakeBoard()
{
    if (GetState() != kFinished || !mBuilt)
        return nullptr;
    return std::move(mBoard);
}

void LocationLoadingThread::Run()
{
    GameApp* app = GameApp::Instance();
    if (app)
        ++app->mRunningLoadingTasks;
    // A cancel asked for before the thread ran still holds.
    mProgress.done = 0;
    mProgress.total = 0;
    mProgress.finished = false;
    if (app) {
        const ProfileManager::ThreadRecord record(mRecord);
        // Content that needs more memory than there is ends its location's build, not the game: the
        // location is not entered, and the player is told.
        try {
            mBuilt = app->BuildLocation(mLocationName, mProgress, mBoard);
        } catch (const std::bad_alloc&) {
            mBuilt = false;
            app->ShowError(vorn::Format(
                "The location \"%s\" cannot be loaded: there is not memory enough for its files.",
                mLocationName.c_str()));
        }
    }
    mProgress.finished = true;
    if (app)
        --app->mRunningLoadingTasks;
}
