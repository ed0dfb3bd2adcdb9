#pragma once

// The inputs of the player-profile fuzz targets. The libFuzzer programs call them for every
// generated input, and the game suite replays the checked-in corpora through the same functions.

#include <cstddef>
#include <cstdint>

namespace profile_samples {

// Reads the bytes as a player's "Profile.xml" without checking its signature, as the signing tool
// does; a profile that reads is signed, written and read back, signature checked, and one read from
// plain text must come back whole.
void FuzzProfileFile(const std::uint8_t* data, std::size_t size);
// Reads the bytes as the player list "Profiles.xml"; a list that reads is written and read back,
// and one read from plain text must come back whole.
void FuzzProfileList(const std::uint8_t* data, std::size_t size);

} // namespace profile_samples
