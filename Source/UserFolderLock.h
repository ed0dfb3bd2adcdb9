#pragma once

// One game per user folder. The game holds a lock on a file in its user folder for the whole run,
// whichever session started it: two games on one folder would each clear the other's files in
// flight. The system drops the lock when the process ends however it ends, so a crashed game never
// keeps the next one out.

#include "vorn/core/Path.h"

#include <string>

class UserFolderLock {
public:
    // The lock file's name in the user folder.
    static constexpr char kFileName[] = "korvane.lock";

    enum class State {
        kHeld,
        kHeldElsewhere, // another game runs on the folder
        kUnavailable, // no lock can be had there (no folder, or a folder the game may not write in)
    };

    UserFolderLock() = default;
    ~UserFolderLock();
    UserFolderLock(const UserFolderLock&) = delete;
    UserFolderLock& operator=(const UserFolderLock&) = delete;

    // Takes the folder's lock without waiting for it; the lock of the same folder held already is
    // kept, and that of another folder let go.
    State Take(const vorn::Path& folder);
    void Release();

private:
    int mFd = -1;
    std::string mFile; // the lock file held, in the system's form
};
