#pragma once

// A player's "Profile.xml" as text: the root element "Profile", the signature, then the profile.

#include "Profile/UserProfile.h"

#include <string>

// The document of a profile, signed with the salt.
std::string SaveProfileDocument(UserProfile& profile, const nstd::string& salt);

// Reads a document into the profile. With verify set, only a document whose signature matches
// what was read succeeds; without it (for developers' tools) the signature is read and not checked.
bool LoadProfileDocument(
    const std::string& text, UserProfile& profile, const nstd::string& salt, bool verify = true);

// A document edited by hand, signed again: false (text unchanged) when it does not hold a profile of
// this version.
bool ResignProfileDocument(std::string& text, const nstd::string& salt);
