#include "AppMain.h"

#include "Game/RegisterGameObjectScriptClass.h"
#include "Game/RegisterLevelBoardScriptClass.h"
#include "Game/RegisterScriptMath.h"
#include "GameApp.h"
#include "QuitRequests.h"

#include "sqwrap/VM.h"
#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/_zeth/gui/WidgetFactories.h"
#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/BlockPool.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/GameCPU.h"
#include "vorn/core/PathText.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/KbdBinds.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/Music.h"
#include "vorn/sound/SoundResourceKinds.h"
#include "vorn/vfs/Vfs.h"

#include <cstring>
#include <optional>

namespace {

// The process-wide singletons live in static storage: made once, reached through these, and
// destroyed by the shutdown (or, when the process ends without it, at exit).
std::optional<Zeth::GameCPU> gCommandProcessor;
std::optional<vorn::KbdBinds> gKeyBindings;
std::optional<Sqwrap::VM> gScriptHost;
std::optional<GameApp> gApp;
bool gQuitSignalTaken = false;

// The display went away: the game is saved as a quit saves it; the process then ends.
void SaveOnDisplayLost()
{
    if (gApp)
        gApp->SaveBeforeQuit();
    vorn::debug::FlushLog();
}

void StopAllMusic()
{
    vorn::sound::Music::FadeOutAll(0.0f);
}

// The resource folder ("-ard=DIR", "-ard=cwd" or the program's folder) and the player's folder:
// "korvane" under the user's data root, or none when there is no absolute root to put it in.
void InitFolders(vorn::AppInfo& info, int wordCount, char** words)
{
    info.InitFolders(wordCount, words);
    const char* resources = vorn::FindOptionWord(wordCount, words, "-ard=");
    if (resources && std::strcmp(resources, "-ard=cwd") != 0 && resources[5]) {
        const nstd::string folder = vorn::fs::FromSystemPath(resources + 5);
        info.SetResourceFolder(vorn::Path(vorn::CombinePath(folder, vorn::GetCurrentDir()), true));
    }
    const nstd::string root = vorn::GetAppDataFolder();
    const bool absolute = !root.empty() && vorn::IsPathSeparator(root[0]);
    info.SetUserDataFolder(absolute ? vorn::Path(root, true) / "korvane" : vorn::Path());
    if (absolute)
        vorn::CreateDirectories(info.UserDataFolder().Text());
}

void StartScripts(Sqwrap::VM& host)
{
    host.RegisterEngineBindings();
    RegisterGameObjectScriptClass(host);
    RegisterLevelBoardScriptClass(host);
    RegisterScriptMath(host);
    Zeth::Gui::SetScriptHost(&host);
}

} // namespace

void CreateCommandProcessor()
{
    if (!gCommandProcessor)
        gCommandProcessor.emplace();
}

void CreateKeyBindings()
{
    if (gKeyBindings)
        return;
    gKeyBindings.emplace();
    vorn::KbdBinds::SetInstance(&*gKeyBindings);
}

void CreateGameApp()
{
    if (!gApp)
        gApp.emplace();
}

Zeth::GameCPU* CommandProcessor()
{
    return gCommandProcessor ? &*gCommandProcessor : nullptr;
}

int AppStartup(int wordCount, char** words)
{
    InstallQuitSignals();
    gQuitSignalTaken = false;
    OnDisplayLost(&SaveOnDisplayLost);
    Quodle::LinkShellResourceKinds();
    vorn::sound::LinkSoundResourceKinds();
    Zeth::LinkParticleResourceKinds();
    Zeth::Gui::LinkGuiResourceKinds();
    Zeth::Gui::LinkWidgetFactories();
    Quodle::QuodleAppBase::sStopAllMusic = &StopAllMusic;

    vorn::AppInfo* info = vorn::AppInfo::Create();
    InitFolders(*info, wordCount, words);

    vorn::vfs::CreateMountTable();
    vorn::vfs::MountPakFolder("_datapaks", "");
    vorn::vfs::MountDirFolder("_datadirs");

    CreateCommandProcessor();
    CreateKeyBindings();

    vorn::AppProps* props = vorn::AppProps::Create();
    props->Load(wordCount, words);
    info->SetTitle(props->GetString("AppTitle", "KORVANE_PROJECT"));
    // The command line's folders win over the properties file's.
    InitFolders(*info, wordCount, words);

    static vorn::debug::LogHolder log(info->AppName().c_str());

    if (props->GetBool("NoSoundNeeded", false))
        vorn::sound::StartDevice(nullptr, nullptr);
    else
        vorn::sound::InitSound(nullptr, nullptr);

    if (!gScriptHost)
        gScriptHost.emplace();
    CreateGameApp();
    if (!gApp->Init(wordCount, words))
        return 3;
    StartScripts(*gScriptHost);
    return 0;
}

int AppLoopStep()
{
    if (QuitSignalled() && !gQuitSignalTaken) {
        gQuitSignalTaken = true;
        gApp->Shutdown();
    }
    return gApp->UpdateApp() ? 0 : 1;
}

void AppShutdown()
{
    // What the game had to save is saved: a display lost from here on only ends the process.
    OnDisplayLost(+[] { vorn::debug::FlushLog(); });
    gApp.reset();
    if (gScriptHost) {
        Zeth::Gui::SetScriptHost(nullptr);
        gScriptHost.reset();
    }
    vorn::AppProps::Destroy();
    vorn::KbdBinds::SetInstance(nullptr);
    gKeyBindings.reset();
    gCommandProcessor.reset();
    vorn::sound::StopDevice();
    vorn::vfs::DestroyMountTable();
    BlockPool::FreeBlocks();
    vorn::AppInfo::Destroy();
    OnDisplayLost(nullptr);
    RemoveQuitSignals();
}

int AppMain(int wordCount, char** words)
{
    int result = AppStartup(wordCount, words);
    while (result == 0)
        result = AppLoopStep();
    AppShutdown();
    return result;
}
