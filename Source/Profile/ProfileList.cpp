/*
 * Converts the player list between XML text and memory, with one slot routine serving both
 * directions. Loading takes the tags in the order saving writes them: signature, version, current
 * name, players, deleted players. It fills a local list and hands it over only once the checks
 * pass, so a failed read leaves the caller's list alone.
 */
#include "Profile/ProfileList.h"

#include "Profile/ProfileArchive.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/SaverXml.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr const char* kFileName = "Profiles.xml";
// The list of deleted players; a reader that does not know it stops before it.
constexpr const char* kDeleted = "Deleted";

void SerializeSlot(VFS::IOArchive& archive, ProfileSlot& slot)
{
    VFS::SerializeAttrib(archive, "Name", slot.Name);
    // Without a number the slot becomes -1, which IsWhole refuses.
    if (!VFS::SerializeAttrib(archive, "Path", slot.Slot) && archive.IsLoading())
        slot.Slot = -1;
}

bool IsWhole(const ProfileSlot& slot)
{
    // With kSlots at 10, folders 0 to 9 pass and 10 does not.
    return !slot.Name.empty() && slot.Slot >= 0 && slot.Slot < ProfileList::kSlots;
}

bool IsValid(const ProfileList& list)
{
    const vorn::vector<ProfileSlot>& slots = list.Slots;
    if (slots.empty() || slots.size() > ProfileList::kSlots)
        return false;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ProfileSlot& slot = slots[i];
        if (!IsWhole(slot))
            return false;
        // Two entries in one folder, or under one name, would write over each other.
        for (std::size_t j = 0; j < i; ++j) {
            // Comparing with earlier entries only still covers each pair once: entry 2 meets 0 and
            // 1.
            if (slots[j].Slot == slot.Slot || slots[j].Name == slot.Name)
                return false;
        }
    }
    return std::any_of(
        slots.begin(), slots.end(), [&](const ProfileSlot& s) { return s.Name == list.CurrentName; });
}

} // namespace

ProfileList::Read LoadProfileList(const std::string& text, ProfileList& list)
{
    std::istringstream in(ProfileIO::ReadableText(text));
    VFS::LoaderXml loader(in, kFileName);
    VFS::ArchiveSection root(loader, "Profiles");
    nstd::string signature;
    int version = 0;
    if (loader.HasError() || !root || !ProfileIO::RequiredTag(loader, "Signature", signature)
        || !ProfileIO::RequiredTag(loader, "Version", version))
        return ProfileList::Read::kCorrupt;
    // Tested before the rest is read, so a list of version 52 reports a wrong version even if its
    // later elements would not parse.
    if (version != ProfileList::kVersion)
        return ProfileList::Read::kWrongVersion;
    ProfileList read;
    if (!ProfileIO::RequiredTag(loader, "CurrentName", read.CurrentName) || read.CurrentName.empty())
        return ProfileList::Read::kCorrupt;
    // The result can be ignored: a missing list leaves no slots, and IsValid refuses that.
    ProfileIO::List(loader, "Profiles", "Name", read.Slots, SerializeSlot);
    if (!IsValid(read))
        return ProfileList::Read::kCorrupt;
    vorn::vector<ProfileSlot> deleted;
    ProfileIO::List(loader, kDeleted, "Name", deleted, SerializeSlot);
    for (const ProfileSlot& slot : deleted) {
        // A bad entry here is dropped without failing the load, unlike one among the players.
        if (IsWhole(slot))
            read.Deleted.push_back(slot);
    }
    list = read;
    return ProfileList::Read::kOk;
}

std::string SaveProfileList(const ProfileList& list, const nstd::string& signature)
{
    std::ostringstream out;
    {
        VFS::SaverXml saver(out, kFileName, "ascii");
        VFS::ArchiveSection root(saver, "Profiles");
        // The archive helpers take references they can also write through, so the const list is
        // copied first.
        nstd::string signatureText = signature;
        int version = ProfileList::kVersion;
        nstd::string currentName = list.CurrentName;
        vorn::vector<ProfileSlot> slots = list.Slots;
        vorn::vector<ProfileSlot> deleted = list.Deleted;
        ProfileIO::RequiredTag(saver, "Signature", signatureText);
        ProfileIO::RequiredTag(saver, "Version", version);
        ProfileIO::RequiredTag(saver, "CurrentName", currentName);
        ProfileIO::List(saver, "Profiles", "Name", slots, SerializeSlot);
        ProfileIO::ListIfAny(saver, kDeleted, "Name", deleted, SerializeSlot);
    }
    return out.str();
}
