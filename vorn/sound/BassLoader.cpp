/*
 * Starts and stops the BASS library for any number of users by counting them. The first Load loads
 * the DLL, resolves its functions into gApi, opens the output device and only then publishes the
 * table that Bass returns; the last Unload withdraws the table before it shuts the library down.
 * An output device set in between is used at the next real start.
 */
#include "vorn/sound/BassLoader.h"

#include "compat/bass/BassModule.h"
#include "vorn/core/Debug.h"
#include "vorn/misc/AppProps.h"
#include "vorn/sound/BassApi.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vorn::sound {

namespace {

constexpr DWORD kVersion22 = 0x20002;
// Compared with the high word only, so a version word of the form 0x0204xxxx passes whatever its
// low half, while kVersion22 has to match in full.
constexpr DWORD kMajor24 = 0x0204;
constexpr DWORD kOutputRate = 44100;
constexpr DWORD kBufferMs = 2000;

BassApi gApi;
std::atomic<const BassApi*> gPublished { nullptr };
const compat::bass::BassModule* gModule = nullptr;
std::atomic<std::int32_t> gLoadCount { 0 };
std::atomic<int> gOutputDevice { BassLoader::kDefaultOutput };

std::string LibraryPath()
{
    AppInfo* info = AppInfo::Instance();
    // Without an AppInfo the result is the bare file name; a folder C:\Game gives
    // C:\Game\bass.dll.
    nstd::string folder = info ? info->ModuleFolder().Text() : nstd::string();
    return std::string(folder.c_str()) + (folder.empty() ? "" : "\\") + "bass.dll";
}

template <typename F> void Resolve(const char* name, F*& entry)
{
    // Writes the untyped address straight into the typed function pointer. gModule must be set by
    // then.
    void** theFunc = reinterpret_cast<void**>(&entry);
    *theFunc = gModule->Resolve(name);
    VORN_ASSERT_MSG(*(void**)theFunc, name << " function not found in bass.dll");
}

void ResolveAll()
{
    // Emptied first, so that no pointer from a module loaded earlier stays behind, above all not
    // one of the other version's family.
    gApi = BassApi {};
    DWORD (*getVersion)() = nullptr;
    Resolve("BASS_GetVersion", getVersion);
    gApi.version = getVersion ? getVersion() : 0;
    Resolve("BASS_Init", gApi.BASS_Init);
    Resolve("BASS_Free", gApi.BASS_Free);
    Resolve("BASS_Stop", gApi.BASS_Stop);
    Resolve("BASS_SetConfig", gApi.BASS_SetConfig);
    Resolve("BASS_Start", gApi.BASS_Start);
    Resolve("BASS_ChannelStop", gApi.BASS_ChannelStop);
    Resolve("BASS_ChannelPlay", gApi.BASS_ChannelPlay);
    Resolve("BASS_ChannelPause", gApi.BASS_ChannelPause);
    Resolve("BASS_ChannelIsActive", gApi.BASS_ChannelIsActive);
    Resolve("BASS_SampleGetChannel", gApi.BASS_SampleGetChannel);
    Resolve("BASS_StreamFree", gApi.BASS_StreamFree);
    Resolve("BASS_SampleFree", gApi.BASS_SampleFree);
    Resolve("BASS_ChannelGetInfo", gApi.BASS_ChannelGetInfo);
    // The same exported name goes into different fields because the argument lists differ; a call
    // through the wrong type would pass its arguments wrongly. The version must therefore be read
    // before this point.
    if (gApi.version == kVersion22) {
        Resolve("BASS_StreamCreateFile", gApi.BASS_StreamCreateFile22);
        Resolve("BASS_SampleLoad", gApi.BASS_SampleLoad22);
        Resolve("BASS_ChannelSetFlags", gApi.BASS_ChannelSetFlags);
        Resolve("BASS_ChannelSetAttributes", gApi.BASS_ChannelSetAttributes);
    } else if ((gApi.version >> 16) == kMajor24) {
        Resolve("BASS_StreamCreateFile", gApi.BASS_StreamCreateFile);
        Resolve("BASS_SampleLoad", gApi.BASS_SampleLoad);
        Resolve("BASS_ChannelFlags", gApi.BASS_ChannelFlags);
        Resolve("BASS_ChannelSetAttribute", gApi.BASS_ChannelSetAttribute);
        Resolve("BASS_StreamCreateFileUser", gApi.BASS_StreamCreateFileUser);
    } else {
        VORN_RTNEVER();
    }
}

void FreeModule()
{
    // gApi keeps its pointers into the module, so the table must not be published when this runs.
    compat::bass::FreeBassModule(gModule);
    gModule = nullptr;
}

} // namespace

const BassApi* Bass()
{
    return gPublished.load();
}

bool BassLoader::Load(HWND window)
{
    // Later calls only raise the count and report whether the table is there; they too need their
    // own Unload.
    if (gLoadCount.fetch_add(1) > 0)
        return Bass() != nullptr;
    gModule = compat::bass::LoadBassModule(LibraryPath());
    VORN_ASSERT_MSG(gModule, "cant find/load bass lib");
    if (gModule) {
        ResolveAll();
        if (gApi.BASS_Init && gApi.BASS_Init(gOutputDevice.load(), kOutputRate, 0, window, nullptr)) {
            // Done before publishing, so the buffer length is set before a wrapper can create a
            // stream.
            if (gApi.BASS_SetConfig)
                gApi.BASS_SetConfig(BASS_CONFIG_BUFFER, kBufferMs);
            if (gApi.BASS_Start)
                gApi.BASS_Start();
            gPublished.store(&gApi);
            return true;
        }
        FreeModule();
    }
    // Takes the failed attempt back, so that the next Load tries again from the start; a first
    // Load that fails is not to be matched by an Unload.
    gLoadCount.fetch_sub(1);
    return false;
}

void BassLoader::Unload()
{
    // fetch_sub returns the count before the change: after two Loads the first Unload sees 2 and
    // leaves, the second sees 1 and shuts down.
    if (gLoadCount.fetch_sub(1) != 1)
        return;
    // With the table taken away first, wrappers called from here on find null and do nothing while
    // the library stops, frees its device and is unloaded.
    if (const BassApi* api = gPublished.exchange(nullptr)) {
        if (api->BASS_Stop)
            api->BASS_Stop();
        if (api->BASS_Free)
            api->BASS_Free();
    }
    FreeModule();
}

void BassLoader::SetOutputDevice(int device)
{
    gOutputDevice.store(device);
}

} // namespace vorn::sound
