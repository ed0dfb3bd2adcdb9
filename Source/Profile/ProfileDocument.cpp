/*
 * Turns a profile into signed XML text and back through one archive that runs in either direction.
 * Loading first makes the text readable, then either lets the profile check its own signature or
 * reads signature and profile separately. Re-signing is a load without the check followed by a
 * save.
 */
#include "Profile/ProfileDocument.h"

#include "Profile/ProfileArchive.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/SaverXml.h"

#include <sstream>

namespace {

constexpr const char* kFileName = "Profile.xml";

} // namespace

std::string SaveProfileDocument(UserProfile& profile, const nstd::string& salt)
{
    std::ostringstream out;
    {
        // The inner scope destroys the root, then the saver, before the text is taken from the
        // stream.
        VFS::SaverXml saver(out, kFileName, "ascii");
        VFS::ArchiveSection root(saver, "Profile");
        profile.SerializeSigned(saver, salt);
    }
    return out.str();
}

bool LoadProfileDocument(const std::string& text, UserProfile& profile, const nstd::string& salt, bool verify)
{
    const std::string readable = ProfileIO::ReadableText(text);
    std::istringstream in(readable);
    VFS::LoaderXml loader(in, kFileName);
    VFS::ArchiveSection root(loader, "Profile");
    if (loader.HasError() || !root)
        return false;
    if (verify && readable == text)
        return profile.SerializeSigned(loader, salt);
    nstd::string signature;
    if (!ProfileIO::RequiredTag(loader, "Signature", signature) || !profile.Serialize(loader))
        return false;
    if (!verify)
        return true;
    // A file of an older version signed the player's name in the raw bytes it holds.
    const nstd::string name = profile.Name;
    // "É" is C3 89 in UTF-8 but the single byte C9 here; the name is swapped only while the
    // signature is computed.
    profile.Name = ProfileIO::Latin1Text(name);
    const bool signedAsWritten = signature == ProfileSignature(profile, salt);
    profile.Name = name;
    return signedAsWritten;
}

bool ResignProfileDocument(std::string& text, const nstd::string& salt)
{
    UserProfile profile;
    if (!LoadProfileDocument(text, profile, salt, false))
        return false;
    text = SaveProfileDocument(profile, salt);
    return true;
}
