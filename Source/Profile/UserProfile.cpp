/*
 * Sets up a player's profile, transfers it and ties it to a salted digest. UserProfile::Serialize
 * is the one path for loading, saving and signing: ProfileSignature runs it with a digesting
 * archive, and SerializeSigned places the signature in front of the profile.
 */
#include "Profile/UserProfile.h"

#include "Profile/BinDumperMd5.h"
#include "Profile/ProfileArchive.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/misc/MD5.h"

#include <sstream>

using namespace ProfileIO;

CursorConfig::CursorConfig(const nstd::string& name)
    : Name(name)
{
    // Without application properties, CustomCursors keeps its initial value.
    if (const vorn::AppProps* props = vorn::AppProps::Instance())
        CustomCursors = props->GetBool("CustomCursors", true);
}

// Name is not copied, so the receiver keeps its own.
void CursorConfig::CopySettings(const CursorConfig& other)
{
    SoundVolume = other.SoundVolume;
    MusicVolume = other.MusicVolume;
    Mute = other.Mute;
    CustomCursors = other.CustomCursors;
    FullScreen = other.FullScreen;
    AspectCorrected = other.AspectCorrected;
}

UserProfile::UserProfile(const nstd::string& name)
    : CursorConfig(name)
{
    SoundVolume = 100;
    MusicVolume = 50;
    mGameState.Reset();
}

bool UserProfile::Serialize(VFS::IOArchive& archive)
{
    // A save writes kVersion from this local. A file with 52 fails the comparison before any
    // member is touched.
    int version = kVersion;
    if (!RequiredTag(archive, "Version", version) || version != kVersion)
        return false;
    // The chain stops at the first failure, leaving earlier members already replaced: if
    // SoundVolume fails, Name and MusicVolume have changed.
    bool done = RequiredTag(archive, "Name", Name) && RequiredTag(archive, "MusicVolume", MusicVolume)
        && RequiredTag(archive, "SoundVolume", SoundVolume)
        && RequiredTag(archive, "CustomCursors", CustomCursors)
        && RequiredTag(archive, "FullScreen", FullScreen)
        && RequiredTag(archive, "AspectCorrected", AspectCorrected) && RequiredTag(archive, "Mute", Mute)
        && RequiredTag(archive, "InGameTime", InGameTime) && RequiredTag(archive, "FirstStart", FirstStart);
    if (!done)
        return false;
    mGameState.Serialize(archive);
    return true;
}

bool UserProfile::SerializeSigned(VFS::IOArchive& archive, const nstd::string& salt)
{
    nstd::string signature;
    // Computed before anything is written, because its tag precedes the profile.
    if (archive.IsSaving())
        signature = ProfileSignature(*this, salt);
    if (!RequiredTag(archive, "Signature", signature) || !Serialize(archive))
        return false;
    // The loaded values are already in place when this comparison fails, so a caller must discard
    // the profile on false.
    return archive.IsSaving() || signature == ProfileSignature(*this, salt);
}

nstd::string ProfileSignature(UserProfile& profile, const nstd::string& salt)
{
    vorn::MD5 digest;
    digest.Update(salt.data(), salt.size());
    VFS::BinDumperMd5 dumper(digest);
    // Serialize, not SerializeSigned, is used here, so the signature does not cover itself or call
    // back into this function.
    profile.Serialize(dumper);
    unsigned char bytes[16];
    digest.Final(bytes);
    return SignatureText(bytes);
}

nstd::string SignatureText(const unsigned char (&digest)[16])
{
    // The explicit length keeps zero bytes inside the digest from ending the string early.
    std::istringstream in(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
    std::ostringstream out;
    vorn::MD5::HexDigest(in, out);
    return nstd::string(out.str().c_str());
}
