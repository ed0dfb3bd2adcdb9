/*
 * Stands in for loading the audio library: a path is checked by file name, and a table of exported
 * names and function addresses is built to suit the version being reported. Callers get a module
 * from LoadBassModule, look functions up with Resolve and hand it back to FreeBassModule. A few
 * atomic switches can make the library seem missing, make its start fail, change its version or
 * put another module in its place.
 */
#include "compat/bass/BassModule.h"

#include "compat/bass/Bass22.h"
#include "compat/bass/BassState.h"

#include <atomic>
#include <cctype>

namespace compat::bass {
namespace {

constexpr DWORD kVersion22 = 0x20002;

std::atomic<bool> gMissing { false };
std::atomic<const BassModule*> gOverride { nullptr };

template <typename F> void* Address(F* function)
{
    return reinterpret_cast<void*>(function);
}

bool NamesBassLibrary(const std::string& path)
{
    // Either separator ends the folder part, and case is ignored: "C:\Game/Bass.DLL" matches,
    // "mybass.dll" does not. A path without a separator is compared whole.
    std::string::size_type slash = path.find_last_of("/\\");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "bass.dll";
}

// Returns a new heap object that the caller owns until FreeBassModule deletes it.
BassModule* BuildBuiltInModule(DWORD version)
{
    auto* module = new BassModule;
    module->Export("BASS_GetVersion", Address(BASS_GetVersion));
    module->Export("BASS_Init", Address(BASS_Init));
    module->Export("BASS_Free", Address(BASS_Free));
    module->Export("BASS_Start", Address(BASS_Start));
    module->Export("BASS_Stop", Address(BASS_Stop));
    module->Export("BASS_SetConfig", Address(BASS_SetConfig));
    module->Export("BASS_ErrorGetCode", Address(BASS_ErrorGetCode));
    module->Export("BASS_SampleFree", Address(BASS_SampleFree));
    module->Export("BASS_SampleGetChannel", Address(BASS_SampleGetChannel));
    module->Export("BASS_StreamFree", Address(BASS_StreamFree));
    module->Export("BASS_ChannelPlay", Address(BASS_ChannelPlay));
    module->Export("BASS_ChannelPause", Address(BASS_ChannelPause));
    module->Export("BASS_ChannelStop", Address(BASS_ChannelStop));
    module->Export("BASS_ChannelIsActive", Address(BASS_ChannelIsActive));
    module->Export("BASS_ChannelGetInfo", Address(BASS_ChannelGetInfo));
    // The two versions differ in parameters under the same names, so exactly one form may be
    // exported. 0x02040A00 shifted right by 16 is 0x0204 and takes the second branch. A version
    // matching neither keeps just the shared names, and Resolve answers null for the rest.
    if (version == kVersion22) {
        module->Export("BASS_SampleLoad", Address(v22::SampleLoad));
        module->Export("BASS_StreamCreateFile", Address(v22::StreamCreateFile));
        module->Export("BASS_ChannelSetAttributes", Address(v22::ChannelSetAttributes));
        module->Export("BASS_ChannelSetFlags", Address(v22::ChannelSetFlags));
    } else if ((version >> 16) == 0x0204) {
        module->Export("BASS_SampleLoad", Address(BASS_SampleLoad));
        module->Export("BASS_StreamCreateFile", Address(BASS_StreamCreateFile));
        module->Export("BASS_StreamCreateFileUser", Address(BASS_StreamCreateFileUser));
        module->Export("BASS_ChannelFlags", Address(BASS_ChannelFlags));
        module->Export("BASS_ChannelSetAttribute", Address(BASS_ChannelSetAttribute));
        module->Export("BASS_ChannelGetAttribute", Address(BASS_ChannelGetAttribute));
    }
    return module;
}

} // namespace

void* BassModule::Resolve(const char* name) const
{
    // A null name is replaced before the search, and an unknown name gives null.
    auto it = mExports.find(name ? name : "");
    return it == mExports.end() ? nullptr : it->second;
}

const BassModule* LoadBassModule(const std::string& path)
{
    // A replacement wins over the other checks, whatever the path or the missing switch says.
    if (const BassModule* replacement = gOverride.load())
        return replacement;
    if (gMissing.load() || !NamesBassLibrary(path))
        return nullptr;
    return BuildBuiltInModule(BassState::Get().version.load());
}

void FreeBassModule(const BassModule* module)
{
    // The replacement belongs to whoever set it and is not deleted. It is recognised by comparing
    // with the current switch, so free it before changing that switch.
    if (module != gOverride.load())
        delete module;
}

void SetBassLibraryMissing(bool missing)
{
    gMissing = missing;
}
void SetBassInitFails(bool fails)
{
    BassState::Get().initFails = fails;
}
void SetBassReportedVersion(DWORD version)
{
    // Affects modules loaded from now on; one already built keeps its exports.
    BassState::Get().version = version;
}
void SetBassModuleOverride(const BassModule* module)
{
    gOverride = module;
}

void ResetBassSwitches()
{
    SetBassLibraryMissing(false);
    SetBassInitFails(false);
    SetBassReportedVersion(BASSVERSION_REPORTED);
    SetBassModuleOverride(nullptr);
}

} // namespace compat::bass
