#include "ProfileFuzzEntries.h"

#include "Profile/ProfileDocument.h"
#include "Profile/ProfileList.h"
#include "Profile/ProfileManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace profile_samples {

namespace {

std::string Text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Printable ASCII without character references. Only the texts of such a document are sure to be
// written so that the XML parser reads them back byte for byte: it steps over bytes that are no
// UTF-8 by the length their first byte announces, and the XML writer passes "&#x" through as a
// reference of its own.
bool IsPlain(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
        [](char c) { return (c >= 0x20 && c < 0x7f && c != '&') || c == '\t' || c == '\n' || c == '\r'; });
}

// A broken promise of the profile's readers and writers: the fuzzer reports it as a crash, and so
// does the replay.
void Require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

void FuzzProfileFile(const std::uint8_t* data, std::size_t size)
{
    const nstd::string salt = ProfileManager::kBuiltInSalt;
    const std::string text = Text(data, size);
    UserProfile read;
    if (!LoadProfileDocument(text, read, salt, false))
        return;
    const std::string written = SaveProfileDocument(read, salt);
    UserProfile again;
    const bool signedAgain = LoadProfileDocument(written, again, salt);
    if (!IsPlain(text))
        return;
    // What the game writes, it reads back, signature and all, into a record that writes the same.
    Require(signedAgain && SaveProfileDocument(again, salt) == written);
}

void FuzzProfileList(const std::uint8_t* data, std::size_t size)
{
    const std::string text = Text(data, size);
    ProfileList read;
    if (LoadProfileList(text, read) != ProfileList::Read::kOk)
        return;
    ProfileList again;
    const bool readAgain = LoadProfileList(SaveProfileList(read, "0123456789abcdef0123456789abcdef"), again)
        == ProfileList::Read::kOk;
    if (!IsPlain(text))
        return;
    Require(readAgain && again.CurrentName == read.CurrentName && again.Slots.size() == read.Slots.size()
        && again.Deleted.size() == read.Deleted.size());
    auto same
        = [](const ProfileSlot& a, const ProfileSlot& b) { return a.Name == b.Name && a.Slot == b.Slot; };
    for (std::size_t i = 0; i < read.Slots.size(); ++i)
        Require(same(again.Slots[i], read.Slots[i]));
    for (std::size_t i = 0; i < read.Deleted.size(); ++i)
        Require(same(again.Deleted[i], read.Deleted[i]));
}

} // namespace profile_samples
