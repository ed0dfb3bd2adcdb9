#include "AppMain.h"

#include "Game/RegisterGameObjectScriptClass.h"
#include "Game/RegisterLevelBoardScriptClass.h"
#include "Game/RegisterScriptMath.h"
#include "GameApp.h"
#include "QuitRequests.h"
#include "StartupFailure.h"
#include "UserFolderLock.h"

#include "compat/win32/WinError.h"
#include "compat/win32/WinMessage.h"
#include "compat/win32/WinMessageBox.h"
#include "sqwrap/CallWatch.h"
#include "sqwrap/VM.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/_zeth/gui/WidgetFactories.h"
#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/BlockPool.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/Format.h"
#include "vorn/core/GameCPU.h"
#include "vorn/core/PathText.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/KbdBinds.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/Music.h"
#include "vorn/sound/SoundResourceKinds.h"
#include "vorn/thread/VornThread.h"
#include "vorn/vfs/Vfs.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

// The process-wide singletons live in static storage: made once, reached through these, and
// destroyed by the shutdown (or, when the process ends without it, at exit).
std::optional<Zeth::GameCPU> gCommandProcessor;
std::optional<vorn::KbdBinds> gKeyBindings;
std::optional<Sqwrap::VM> gScriptHost;
std::optional<GameApp> gApp;
bool gQuitSignalTaken = false;
UserFolderLock gUserFolderLock;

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

// Another game runs on the player's folder, or no lock keeps a second one out: this start ends
// before it touches a file there (not even the log). Where the running game shares this session's
// instance channel it is asked to come forward, as any second start asks it; a game of another
// session cannot be reached, and the player is told in a box, for a start from a desktop launcher
// shows no standard error.
UserFolderLock::State TakeUserFolder(const vorn::AppInfo& info)
{
    const UserFolderLock::State state = gUserFolderLock.Take(info.UserDataFolder());
    if (state == UserFolderLock::State::kUnlockable) {
        SayStartupRefusal(gUserFolderLock.Refusal(info.UserDataFolder()).c_str());
        return state;
    }
    if (state != UserFolderLock::State::kHeldElsewhere)
        return state;
    const UINT notify = Quodle::QuodleAppBase::RegisterNotifyMessage();
    if (notify && GetLastError() == ERROR_ALREADY_EXISTS) {
        PostMessageW(HWND_BROADCAST, notify, 0, 0);
        std::fprintf(stderr, "%s\n", Quodle::QuodleAppBase::kHandedOver);
    } else {
        SayStartupRefusal(vorn::Format("The game is already running on \"%s\" in another session.",
            vorn::fs::ShownPath(info.UserDataFolder().c_str()).c_str()));
    }
    return state;
}

// The folder and file names of a start's failure, as the player's system writes them.
std::string SystemPath(const nstd::string& path)
{
    return vorn::fs::ShownPath(vorn::CombinePath(path, vorn::vfs::ApplicationFolder()).c_str());
}

// What keeps the data folder from being played: it is missing, holds no data, or one of its
// archives cannot be read. Empty when nothing does.
nstd::string DataFolderFailure(bool mounted, const vorn::vector<nstd::string>& unreadable)
{
    const std::string folder = SystemPath(vorn::vfs::ApplicationFolder());
    if (vorn::fs::GetKind(vorn::vfs::ApplicationFolder().c_str()) != vorn::fs::kDirectory)
        return vorn::Format(
            "The data folder \"%s\" does not exist; start the game with -ard= and its data folder.",
            folder.c_str());
    if (!mounted)
        return vorn::Format(
            "No game data in \"%s\": it holds neither \"_datapaks\" nor \"_datadirs\"; start the "
            "game with -ard= and its data folder.",
            folder.c_str());
    if (!unreadable.empty())
        return vorn::Format("The archive \"%s\" cannot be read: it is not a zip archive, or it is cut short.",
            SystemPath(unreadable.front()).c_str());
    return nstd::string();
}

// Damaged data met before the game's error list exists (the data folders' mounting), logged at once
// and held for the list.
std::mutex gHeldDamageLock;
vorn::vector<nstd::string> gHeldDamage;

// Damaged data met while the game runs goes to the player's error list and is shown. During the start
// it goes to the list only: a start that fails gives its own reason, and one that goes on shows the
// menu, not a box over the title.
void ReportDamagedData(const nstd::string& report)
{
    if (GameApp* app = GameApp::Instance()) {
        if (app->IsStarted())
            app->ShowError(report);
        else
            app->RecordError(report);
        return;
    }
    const std::lock_guard held(gHeldDamageLock);
    gHeldDamage.push_back(report);
}

void RecordHeldDamage(GameApp& app)
{
    vorn::vector<nstd::string> reports;
    {
        const std::lock_guard held(gHeldDamageLock);
        reports.swap(gHeldDamage);
    }
    for (const nstd::string& report : reports)
        app.RecordError(report);
}

// The most processor time that the properties may give a script call: the allowance is the backstop
// behind the step budget, and a longer one is the same as none to a player whose game stops answering.
constexpr std::chrono::milliseconds kLongestCallTime { 10'000 };

// A script call's allowance of processor time from the application properties, in milliseconds. A
// value below one would lift the bound and is refused for the host's own; one above the ceiling gets
// the ceiling.
std::chrono::milliseconds CallTimeProperty(const char* name, std::chrono::milliseconds fallback)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    if (!props)
        return fallback;
    const int value = props->GetInt(name, static_cast<int>(fallback.count()));
    if (value > kLongestCallTime.count()) {
        VORN_LOG("properties: " << name << " " << value << " is refused: a script call has at most "
                                << kLongestCallTime.count() << " ms; " << kLongestCallTime.count()
                                << " ms it is\n");
        return kLongestCallTime;
    }
    if (value >= 1)
        return std::chrono::milliseconds(value);
    VORN_LOG("properties: " << name << " " << value << " is refused: a script call has at least 1 ms; "
                            << fallback.count() << " ms it is\n");
    return fallback;
}

// Every box ends once the game is to end: on a quit signal, or a quit asked for on any thread. A
// box of the main thread takes the window's quit meanwhile, as the loop would.
bool BoxEndRequested()
{
    GameApp* app = GameApp::Instance();
    if (app && vorn::thread::IsMainThread())
        app->TakeQuitWhileBoxed();
    return QuitSignalled() || (app && app->IsQuitRequested());
}

void StartScripts(Sqwrap::VM& host)
{
    host.RegisterEngineBindings();
    host.SetCallTime(CallTimeProperty("ScriptCallTime", Sqwrap::VM::kMainThreadCallTime),
        CallTimeProperty("ScriptLoadingCallTime", Sqwrap::VM::kOtherThreadCallTime));
    RegisterGameObjectScriptClass(host);
    RegisterLevelBoardScriptClass(host);
    RegisterScriptMath(host);
    // Content scripts run in roots of their own, and only read what the engine shares.
    host.MakeBindingsReadOnly();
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
    // A write past the file-size limit then fails with EFBIG, which the saves report as they report
    // a full disk, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    // A quit signal that comes while the main thread is itself inside a script stops that script, so
    // that the next turn of the loop takes the quit.
    Sqwrap::CallWatch::SetStopRequest(&QuitSignalled);
    compat::SetMessageBoxEndRequest(&BoxEndRequested);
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
    switch (TakeUserFolder(*info)) {
    case UserFolderLock::State::kHeldElsewhere:
        return kSecondStart;
    case UserFolderLock::State::kUnlockable:
        return kStartupFailed;
    case UserFolderLock::State::kHeld:
    case UserFolderLock::State::kUnavailable:
        break;
    }
    // Named from the first line on: the reason of a start that fails goes into the game's log.
    static vorn::debug::LogHolder log(info->AppName().c_str());

    vorn::vfs::CreateMountTable();
    vorn::vfs::SetDamageHook(&ReportDamagedData);
    vorn::vector<nstd::string> unreadable;
    const bool archives = vorn::vfs::MountPakFolder("_datapaks", "", &unreadable);
    const bool looseFiles = vorn::vfs::MountDirFolder("_datadirs");
    if (const nstd::string failure = DataFolderFailure(archives || looseFiles, unreadable); !failure.empty())
        return ReportStartupFailure(failure);

    CreateCommandProcessor();
    CreateKeyBindings();

    vorn::AppProps* props = vorn::AppProps::Create();
    const unsigned damagedBefore = vorn::vfs::DamagedReadsOnThisThread();
    nstd::string failure;
    if (!props->Load(wordCount, words, &failure))
        return ReportStartupFailure(StartupFailureReason(damagedBefore,
            vorn::Format("The game's properties in \"%s\" cannot be read: %s.",
                SystemPath(vorn::vfs::ApplicationFolder()).c_str(), failure.c_str())));
    info->SetTitle(props->GetString("AppTitle", "KORVANE_PROJECT"));
    // The command line's folders win over the properties file's.
    InitFolders(*info, wordCount, words);

    if (props->GetBool("NoSoundNeeded", false))
        vorn::sound::StartDevice(nullptr, nullptr);
    else
        vorn::sound::InitSound(nullptr, nullptr);

    if (!gScriptHost)
        gScriptHost.emplace();
    CreateGameApp();
    RecordHeldDamage(*gApp);
    if (!gApp->Init(wordCount, words))
        return kStartupFailed;
    StartScripts(*gScriptHost);
    return 0;
}

int AppLoopStep()
{
    if (QuitSignalled() && !gQuitSignalTaken) {
        gQuitSignalTaken = true;
        gApp->Shutdown();
    }
    if (gApp->UpdateApp())
        return 0;
    return gApp->StartFailed() ? kStartupFailed : 1;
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
    vorn::vfs::SetDamageHook(nullptr);
    {
        const std::lock_guard held(gHeldDamageLock);
        gHeldDamage.clear();
    }
    vorn::vfs::DestroyMountTable();
    BlockPool::FreeBlocks();
    // Everything is saved: the next game may have the player's folder.
    gUserFolderLock.Release();
    vorn::AppInfo::Destroy();
    OnDisplayLost(nullptr);
    // The boxes nobody was shown: their reports are in the log and the error list.
    vorn::debug::DropQueuedReports();
    compat::SetMessageBoxEndRequest(nullptr);
    Sqwrap::CallWatch::SetStopRequest(nullptr);
    RemoveQuitSignals();
    std::signal(SIGXFSZ, SIG_DFL);
}

int AppMain(int wordCount, char** words)
{
    int result = AppStartup(wordCount, words);
    while (result == 0)
        result = AppLoopStep();
    AppShutdown();
    return result == kSecondStart ? 0 : result;
}
