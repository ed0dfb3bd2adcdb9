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
        kUnavailable, // no folder, or one the game may not write in: no game can change it
        // The folder is there, but no lock can be had on it: its lock file is no regular file (a
        // folder, a pipe, a link), or its file system does not lock files. Two games could then
        // write the same saves, so none starts.
        kUnlockable,
    };

    UserFolderLock() = default;
    ~UserFolderLock();
    UserFolderLock(const UserFolderLock&) = delete;
    UserFolderLock& operator=(const UserFolderLock&) = delete;

    // Takes the folder's lock without waiting for it; the lock of the same folder held already is
    // kept, and that of another folder let go.
    State Take(const vorn::Path& folder);
    void Release();

    // Why the last Take found the folder unlockable, for the player.
    std::string Refusal(const vorn::Path& folder) const;

private:
    int mFd = -1;
    std::string mFile; // the lock file held, in the system's form
    // What kept the last Take from locking an unlockable folder: what has the lock file's name
    // instead of a file, or else the system's reason.
    int mRefusedKind = 0;
    int mRefusedError = 0;
};
