#pragma once

// The player list "Profiles.xml" as text: the list signature, the version, the current player's
// name, the slot folder of every player, and the players deleted whose folders were still to go
// when it was written.

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>
#include <string>

struct ProfileSlot {
    nstd::string Name;
    std::int32_t Slot = -1;
    // Its file could not be read in this run: the slot, its folder and its name are kept as they
    // are until a later run reads them.
    bool Held = false;
    // Its player's file has not been written yet, so the list file does not name it yet.
    bool Unwritten = false;
};

struct ProfileList {
    static constexpr int kVersion = 53;
    static constexpr int kSlots = 10;

    enum class Read { kOk, kCorrupt, kWrongVersion };

    nstd::string CurrentName;
    vorn::vector<ProfileSlot> Slots;
    // Written before the folders go: a folder that still holds one of these players when the list
    // is read again was left by a deletion cut short, and goes then.
    vorn::vector<ProfileSlot> Deleted;
};

// kOk only for a list of this version that names at least one player, each once, in a slot folder
// of its own, and among them the current player; the list is left as it was otherwise. A deleted
// player without a name or a slot folder number is left out.
ProfileList::Read LoadProfileList(const std::string& text, ProfileList& list);

// The document of a list, every slot with its name and folder number.
std::string SaveProfileList(const ProfileList& list, const nstd::string& signature);
