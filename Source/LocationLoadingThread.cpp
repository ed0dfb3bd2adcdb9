#include "LocationLoadingThread.h"

#include "GameApp.h"
#include "Game/Game_Board.h"
#include "Profile/ProfileManager.h"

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
        mBuilt = app->BuildLocation(mLocationName, mProgress, mBoard);
    }
    mProgress.finished = true;
    if (app)
        --app->mRunningLoadingTasks;
}
