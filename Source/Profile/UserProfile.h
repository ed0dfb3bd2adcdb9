#pragma once

// Everything the game keeps about one player: name and settings, the time played and the whole
// progress. One serializer reads Profile.xml, writes it and computes its signature.

#include "Profile/CursorConfig.h"
#include "Profile/GameState.h"
#include "vorn/core/String.h"

#include <cstdint>

class UserProfile : public CursorConfig {
public:
    // The version written into every profile; a file of any other version is not read.
    static constexpr int kVersion = 53;

    explicit UserProfile(const nstd::string& name = nstd::string());

    // True when the version and every setting, the play time and the first-start flag were
    // transferred.
    bool Serialize(VFS::IOArchive& archive);
    // The signature tag, then the profile; a reader also checks the signature against what it read.
    bool SerializeSigned(VFS::IOArchive& archive, const nstd::string& salt);

    GameState mGameState;
    bool FirstStart = true;
    unsigned InGameTime = 0; // seconds played
    bool Changed = true; // not saved: the record differs from its file
    std::uint8_t PhotoPending = 0; // not saved: photographs wait for the next location
};

// 32 hexadecimal digits over the salt and every value a save of the profile would write.
nstd::string ProfileSignature(UserProfile& profile, const nstd::string& salt);
// A digest as the profile files write it: each byte low nibble first, as saved signatures have it.
nstd::string SignatureText(const unsigned char (&digest)[16]);
