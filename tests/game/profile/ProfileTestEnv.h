#pragma once

// The surroundings of the profile tests: a user data folder of their own, the application
// properties with a signing salt, and a recorder in place of the message box.

#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include <string>

namespace profile_samples {

inline constexpr const char* kSalt = "salt-of-the-tests";

class ProfileTestEnv {
public:
    ProfileTestEnv();
    ~ProfileTestEnv();
    ProfileTestEnv(const ProfileTestEnv&) = delete;
    ProfileTestEnv& operator=(const ProfileTestEnv&) = delete;

    // A file or folder of the user data folder.
    std::string Path(const std::string& relative) const { return (mDir / relative).string(); }
    // The texts of the boxes shown so far.
    std::vector<std::string> Messages() const;

    testing_support::TempDir mDir;
    testing_support::MessageBoxRecorder mBoxes;
};

} // namespace profile_samples
