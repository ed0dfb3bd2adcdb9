#pragma once

// Builds one location on a thread of its own while the main thread keeps drawing. The built board
// stays with the thread object until the main thread takes it, after the thread has finished. The
// build restores the location into a copy of the player's record taken when the thread object is
// made (on the main thread); the main thread takes the restored location with the board.

#include "LocationLoadProgress.h"
#include "Profile/UserProfile.h"

#include "vorn/core/GCRefable.h"
#include "vorn/thread/VornThread.h"

#include <boost/intrusive_ptr.hpp>

class Game_Board;

class LocationLoadingThread : public vorn::thread::Thread, public Zeth::GCRefable {
public:
    explicit LocationLoadingThread(const nstd::string& locationName);
    ~LocationLoadingThread() override;

    LocationLoadProgress& Progress() { return mProgress; }
    const nstd::string& LocationName() const { return mLocationName; }
    // The board once the thread has finished: null before, after a failed or cancelled build, and
    // after the first call.
    boost::intrusive_ptr<Game_Board> TakeBoard();
    // The copy of the player's record the build restored the location into; read once the thread
    // has finished.
    const UserProfile& RestoredRecord() const { return mRecord; }

protected:
    void Run() override;

private:
    LocationLoadProgress mProgress;
    nstd::string mLocationName;
    boost::intrusive_ptr<Game_Board> mBoard;
    bool mBuilt = false;
    UserProfile mRecord;
};
