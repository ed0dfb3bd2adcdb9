#pragma once

// The player list "Profiles.xml" as text: the list signature, the version, the current player's
// name and the slot folder of every player.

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
};

// kOk only for a list of this version that names at least one player, each once, in a slot folder
// of its own, and among them the current player; the list is left as it was otherwise.
ProfileList::Read LoadProfileList(const std::string& text, ProfileList& list);

// The document of a list, every slot with its name and folder number.
std::string SaveProfileList(const ProfileList& list, const nstd::string& signature);
