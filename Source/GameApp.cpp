#include "GameApp.h"

#include "AppMain.h"

#include "Game/Game_Board.h"
#include "Game/Gui_Board.h"
#include "Gui/MainScreen.h"
#include "Gui/SG_Widget.h"
#include "LocationLoadingScreen.h"
#include "LocationLoadingThread.h"
#include "ParallaxBoard.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameTunables.h"
#include "StartupFailure.h"

#include "compat/win32/WinMessageBox.h"
#include "compat/win32/WinShell.h"
#include "gamelib/AppProperty.h"
#include "gamelib/CursorPan.h"
#include "gamelib/GameUpdate.h"
#include "gamelib/TitleScreen.h"
#include "sqwrap/VM.h"
#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/misc/AppProps.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/sound/AmbientTracks.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/MasterVolume.h"
#include "vorn/sound/Sound.h"
#include "vorn/thread/LoadStop.h"
#include "vorn/thread/VornThread.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <new>
#include <sstream>

namespace {

GameApp* gGameApp = nullptr;

// The address the publisher's shortcut file names: its "URL=" line, or the whole text.
nstd::string PublisherUrl()
{
    std::shared_ptr<std::istream> file = vorn::vfs::OpenStream("publisher\\website.url");
    if (!file)
        return nstd::string();
    std::string line;
    std::string whole;
    while (std::getline(*file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.rfind("URL=", 0) == 0)
            return nstd::string(line.c_str() + 4);
        if (whole.empty())
            whole = line;
    }
    return nstd::string(whole.c_str());
}

bool IsWebAddress(const nstd::string& url)
{
    std::string text(url.c_str());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

nstd::string ErrorFilePath()
{
    const vorn::AppInfo* info = vorn::AppInfo::Instance();
    if (!info || info->UserDataFolder().Text().empty())
        return nstd::string();
    return (info->UserDataFolder() / "error_list.txt").Text();
}

} // namespace

GameAppShared::GameAppShared(const nstd::string& errorFile)
    : errors(errorFile)
    , profiles(std::make_unique<ProfileManagerHolder>())
{
}

GameAppShared::~GameAppShared() = default;

GameApp::GameApp()
    : mShared(std::make_unique<GameAppShared>(ErrorFilePath()))
    , mSettings(std::make_unique<Settings>())
{
    gGameApp = this;
    SetGameScreen(kScreen);
    mAspectCorrected = false;
    Zeth::Generator<GameEvent_MM>::Connect(this);
    gamelib::SetCursorPanSource([] { return gGameApp ? gGameApp->GetCursorPan() : 0.0f; });
    // An assertion shows its own box; the error list keeps it too, also once the log is full.
    vorn::debug::AssertionListener.store(+[](const char* text) {
        if (gGameApp)
            gGameApp->mShared->errors.Record(text);
    });
}

GameApp::~GameApp()
{
    // The loading threads run operations of this object: they end before anything goes.
    if (mLoadingThread)
        mLoadingThread->Progress().cancel = true;
    WaitForAllLoading();
    mLoadingScreen = nullptr;
    mLoadingThread = nullptr;
    mParallax = nullptr;
    mGameBoard = nullptr;
    mMainScreen = nullptr;
    mStrategyGuide = nullptr;
    mMenuMusic = nullptr;
    mCrossfadeGroup = nullptr;
    if (gGameApp == this)
        vorn::debug::AssertionListener.store(nullptr);
    mShared.reset();
    mSettings.reset();
    Zeth::AmbientTracks::Destroy();
    if (gGameApp == this) {
        gamelib::SetCursorPanSource(nullptr);
        gGameApp = nullptr;
    }
}

GameApp* GameApp::Instance()
{
    return gGameApp;
}

bool GameApp::IsLoading() const
{
    return mLoadingThread || mLoadingScreen;
}

// Start-up.

bool GameApp::PreInit()
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    Quodle::ResourceManager::ParseContext context;
    const unsigned damagedBefore = vorn::vfs::DamagedReadsOnThisThread();
    if (!resources->ParseResourceFile("properties\\resources.xml", context)) {
        ReportStartupFailure(StartupFailureReason(damagedBefore, context.mError));
        return false;
    }
    Quodle::ResourceManager::LoadingCursor cursor;
    cursor.mManager = resources;
    if (!resources->LoadGroup("Init", cursor)) {
        sShutdownRequested = true;
        ReportStartupFailure(StartupFailureReason(damagedBefore, cursor.mError));
        return false;
    }
    mTitle = nstd::string();
    if (boost::intrusive_ptr<StringTable> common = resources->GetStringTable("STR_COMMON");
        common && common->IndexOf("WIN_TITLE") >= 0)
        mTitle = common->Get("WIN_TITLE");
    ProfileManager::Create("Profiles.xml");
    // The profile's choice of cursor set loads the cursors; without a profile they are loaded as
    // the content has them.
    ApplyProfileSettings();
    if (mCustomCursors == -1)
        LoadCursors();
    return true;
}

bool GameApp::BeginStartup(int, char**)
{
    if (Zeth::GameCPU* cpu = CommandProcessor())
        RegisterConsoleCommands(*cpu);
    sLoadingTotal = 0;
    if (!vorn::sound::CurrentDevice()) {
        Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
        MessageBox(resources->GetString("STR_COMMON", "NO_SOUND_MSG") + "\n"
                + resources->GetString("STR_COMMON", "NO_MUSIC_MSG"),
            mTitle.c_str(), 0);
    }
    Zeth::AmbientTracks::Destroy();
    Zeth::AmbientTracks::Create();
    boost::intrusive_ptr<gamelib::TitleScreen> title(new gamelib::TitleScreen);
    mTitleScreen = title.get();
    title->ResizeRect(kScreen);
    Quodle::WidgetManager::Instance()->AddWidget(title.get());
    sLoadingTotal += static_cast<std::uint32_t>(Quodle::ResourceManager::Instance()->GetGroupCount("Game") + 6);
    mCrossfadeGroup = new Zeth::SGxVecGroup;
    return true;
}

void GameApp::LoadingThreadProc()
{
    // Content that needs more memory than there is is the fault of the file being loaded, as in a
    // location's build: the file is named, and the start ends with its sentence instead of the
    // program ending.
    nstd::string file;
    try {
        LoadStartupContent(file);
    } catch (const std::bad_alloc&) {
        if (!file.empty())
            Quodle::ReportFileError(file,
                Quodle::ShownFileName(file) + ": the file is not loaded: there is not memory enough for it");
        mStartupError = "The game cannot start: there is not memory enough for its files.";
    }
}

void GameApp::LoadStartupContent(nstd::string& file)
{
    // Only the resource manager, the counts, the repaint mark and the shutdown bytes are touched
    // here; the title screen belongs to the main thread.
    auto step = [] { ++sLoadingDone; };
    step();
    const unsigned damagedBefore = vorn::vfs::DamagedReadsOnThisThread();
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    Quodle::ResourceManager::LoadingCursor cursor;
    cursor.mManager = resources;
    const std::uint64_t mark = Quodle::Image::CreationMark();
    resources->StartLoadGroup("Game", cursor);
    for (;;) {
        if (cursor.mGroup && cursor.mNext < cursor.mGroup->mResources.size())
            file = cursor.mGroup->mResources[cursor.mNext]->mPath;
        if (!resources->LoadNextResource(cursor))
            break;
        step();
        if (sQuit.load())
            return;
    }
    file = nstd::string();
    if (cursor.mHasError) {
        mStartupError = StartupFailureReason(damagedBefore, cursor.mError);
        return;
    }
    // The fonts and the interface's pictures are drawn from the first screens on, the loading
    // screen's among them: decoded here, no frame has to.
    PreparePicturesMadeSince(mark, sQuit);
    if (sQuit.load())
        return;
    step();
    file = "locations\\GameStructure.xml";
    if (!LoadLocationList()) {
        mStartupError = StartupFailureReason(damagedBefore,
            "The game structure \"locations/GameStructure.xml\" names no location and no scene.");
        return;
    }
    file = nstd::string();
    for (int i = 0; i < 4; ++i)
        step();
}

void GameApp::LoadingThreadCompleted()
{
    QuodleAppBase::LoadingThreadCompleted();
    if (!mStartupError.empty()) {
        mStartFailed = true;
        // The faults of the files the loading met come first: they say why.
        mShared->errors.ShowPending();
        ReportStartupFailure(mStartupError);
        sShutdownRequested = true;
        return;
    }
    if (!sShutdownRequested.load() && mTitleScreen)
        mTitleScreen->SetLoadingDone();
}

void GameApp::StartAfterLoading()
{
    mStarted = true;
    if (mTitleScreen) {
        Quodle::WidgetManager::Instance()->RemoveWidget(mTitleScreen);
        mTitleScreen = nullptr;
    }
    if (!gamelib::PropertyBool("DontLoadMusics"))
        mMenuMusic = vorn::sound::Music::Get("music/menu");
    if (ProfileManager* profiles = ProfileManager::Instance())
        mPlayedParallaxes = profiles->GetCurrentProfile().mGameState.PlayedParallaxes;
    mStrategyGuide = new SG_Widget;
    ShowParallax("PX_intro", true, 0);
}

// Errors and the end.

void GameApp::ShowError(const nstd::string& text)
{
    mShared->errors.Report(text, mTitle);
}

void GameApp::RecordError(const nstd::string& text)
{
    mShared->errors.Record(text);
}

void GameApp::Shutdown()
{
    // Inside a box the main thread may be anywhere in a frame: the save and the end come at the
    // loop's next turn, which runs a shutdown asked for.
    if (mBoxed) {
        vorn::thread::RequestLoadStop();
        sShutdownRequested = true;
        return;
    }
    SaveBeforeQuit();
    RequestQuit();
}

bool GameApp::IsQuitRequested() const
{
    return mQuitRequested.load() || sShutdownRequested.load() || sQuit.load();
}

void GameApp::TakeQuitWhileBoxed()
{
    if (mBoxed)
        return;
    mBoxed = true;
    PumpWhileBoxed();
    mBoxed = false;
}

void GameApp::WaitForAllLoading()
{
    QuodleAppBase::WaitForLoadingThread();
    if (mLoadingThread)
        mLoadingThread->Wait();
}

void GameApp::SaveBeforeQuit()
{
    if (mGameBoard && !mParallax && !mLoadingThread)
        mGameBoard->SaveProgress(true);
}

void GameApp::RequestQuit()
{
    // The end comes whatever a script does: every running call, on either thread, and every later one
    // is stopped, so that neither the loading thread's build nor the main thread waits for a script;
    // and whatever box is up: every box ends.
    mQuitRequested = true;
    // Every load in progress, on any thread, gives its thread back: the end never waits for a large
    // file to be read or unpacked.
    vorn::thread::RequestLoadStop();
    if (Sqwrap::VM* host = Zeth::Gui::ScriptHost())
        host->StopScripts();
    if (!mLoadingThread) {
        QuodleAppBase::Shutdown();
        return;
    }
    mLoadingThread->Progress().cancel = true;
    // The loading thread may ask for the end itself: it must never wait for its own end.
    if (vorn::thread::IsMainThread())
        mLoadingThread->Wait();
    mQuitAfterLoading = true;
}

void GameApp::OnShutdown()
{
    if (!gamelib::PropertyBool("AfterExitOpenURL"))
        return;
    const nstd::string url = PublisherUrl();
    if (IsWebAddress(url))
        compat::OpenWithShell(url.c_str());
}

void GameApp::HandleRenderFailure(int result)
{
    // The device reports a desktop of fewer than 32 bits as a failed display change.
    if (result != vorn::Render::RESULT_DISPCHANGE_FAIL) {
        QuodleAppBase::HandleRenderFailure(result);
        return;
    }
    Popup(Quodle::ResourceManager::Instance()->GetString("STR_COMMON", "INVALID_COLORDEPTH"), "Popup");
    ExitProcess(1);
}

// The frame.

void GameApp::UpdateFrames(float step)
{
    mShared->errors.ShowPending();
    // The debug layer's reports (assertions, the scripts' errors), one box a frame; those of a
    // location's build over the location, once it shows, rather than over its loading screen.
    if (!IsLoading())
        vorn::debug::ShowQueuedReport();
    if (mQuitAfterLoading.load()) {
        if (mLoadingThread && mLoadingThread->GetState() == vorn::thread::Thread::kFinished) {
            mLoadingThread = nullptr;
            mQuitAfterLoading = false;
            QuodleAppBase::Shutdown();
            return;
        }
    }
    if (mLoadingThread && mLoadingThread->GetState() == vorn::thread::Thread::kFinished)
        TakeBuiltBoard();
    if (!mLoadingScreen)
        SwapParallaxAndBoard();
    else if (mLoadingScreen->IsDone())
        SwapLoadingScreen();
    // A level met damaged data as it was first shown (the board swapped in just now, or a jump):
    // its report is out, and the location is left before it is drawn broken.
    if (!IsLoading() && mGameBoard && mLocationDamaged.exchange(false))
        AbandonLocation(nstd::string());
    const float dt = step * 0.01f;
    if (!mPaused) {
        if (Zeth::AmbientTracks* ambient = Zeth::AmbientTracks::Instance())
            ambient->Update(dt);
    }
    if (!IsLoading() && mGameBoard && mGameBoard->mManager && mGameBoard->mVisible && mGameBoard->IsInputFree()
        && mGameBoard->mLocationBoard && mGameBoard->mLocationBoard->IsFirstLevel()) {
        gamelib::event::GameUpdate update;
        update.dt = dt;
        Zeth::RaiseEvent(update);
    }
    mShared->crossfadeTime += dt;
    QuodleAppBase::UpdateFrames(step);
}

void GameApp::PreDraw(Quodle::Graphics* g)
{
    Zeth::UpdateAnimaClock();
    float& time = mShared->crossfadeTime;
    time = std::min(time, 1.0f);
    if (!mCrossfadeGroup)
        return;
    Zeth::DrawSortVisitor& visitor = mShared->crossfadeVisitor;
    Zeth::SpriteDrawParams start;
    start.clip = kScreen;
    visitor.Begin(time, start);
    mCrossfadeGroup->accept(visitor);
    visitor.SortItems();
    g->Apply();
    visitor.DrawItems(g->GetRender());
    visitor.Reset();
}

void GameApp::PostDraw(Quodle::Graphics*)
{
    mShared->crossfadeTime = 0.0f;
}

// Pause, sound and settings.

void GameApp::GotFocus()
{
    SetPaused(false, false);
}

void GameApp::LostFocus()
{
    SetPaused(true, false);
}

void GameApp::SetPaused(bool pause, bool forced)
{
    mPaused = pause;
    if (vorn::gDeveloperMode.load() && gamelib::PropertyBool("DontUsePause") && !forced)
        return;
    if (mParallax) {
        mParallax->SetPaused(pause);
        return;
    }
    // A location on the screen that loses the player's attention stops behind its in-game menu,
    // unless it is already on its way out. A board still behind its loading screen would later
    // cover the menu and stay paused.
    if (!pause || forced || !mGameBoard || !mGameBoard->mManager || !mGameBoard->mGuiBoard
        || mGameBoard->mExitMode != Game_Board::kNoExit)
        return;
    mGameBoard->mGuiBoard->ShowGameMenu(true);
    const int pointer = GetCursorIndex("CURSOR_POINTER");
    if (pointer >= 0 && pointer < 32) {
        sCursorIndex = static_cast<unsigned>(pointer);
        EnforceCursor();
    }
}

void GameApp::PlayMenuMusic(bool looped)
{
    // A menu music still fading out (the menu came back before a short scene's fade had ended)
    // is turned back up: left alone it would fall silent for good.
    if (!mMenuMusic || (mMenuMusic->IsPlaying() && !mMenuMusic->IsFadingOut()))
        return;
    vorn::sound::Music::FadeOutAll(1.7f);
    mMenuMusic->Play(1.7f, looped);
}

float GameApp::GetCursorPan() const
{
    const float x = mGameBoard ? mGameBoard->mMouseX : 0.0f;
    return std::clamp((x * 0.0009765625f * 2.0f - 1.0f) * gGameTunables.PanaramaCoefficient, -1.0f, 1.0f);
}

void GameApp::PlaySoundInstance(
    vorn::sound::SoundInstancePtr& instance, vorn::sound::Sound& sound, float pan, bool loop, bool usePan)
{
    if (usePan && mGameBoard)
        pan = GetCursorPan();
    instance = sound.NewInstance();
    if (!instance)
        return;
    instance->mPan = pan;
    instance->Play(0.0f, loop);
}

void GameApp::PlaySoundByName(
    vorn::sound::SoundInstancePtr& instance, const nstd::string& name, float pan, bool loop, bool usePan)
{
    boost::intrusive_ptr<vorn::sound::Sound> sound = Quodle::ResourceManager::Instance()->RequireSound(name);
    if (sound)
        PlaySoundInstance(instance, *sound, pan, loop, usePan);
}

void GameApp::SetCustomCursors(bool on)
{
    const std::int32_t value = on ? 1 : 0;
    if (value == mCustomCursors)
        return;
    mCustomCursors = value;
    // Content may have the group "Cursors" alone, without the two sets: its cursors load all the same.
    SwapCursorGroups(on);
    LoadCursors();
}

void GameApp::SwapCursorGroups(bool large)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const char* oldName = large ? "Cursors-Std" : "Cursors-Big";
    const char* newName = large ? "Cursors-Big" : "Cursors-Std";
    Quodle::ResourceManager::Group* oldCursors = resources->FindGroup(oldName);
    Quodle::ResourceManager::Group* newCursors = resources->FindGroup(newName);
    VORN_ASSERT(( oldCursors && newCursors ) || ( !oldCursors && !newCursors ));
    if (!oldCursors || !newCursors)
        return;
    resources->UnloadGroup(oldName);
    resources->UnindexResources(*oldCursors);
    resources->IndexResources(*newCursors);
    Quodle::ResourceManager::LoadingCursor cursor;
    cursor.mManager = resources;
    resources->LoadGroup(newName, cursor);
}

void GameApp::ApplyProfileSettings()
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles)
        return;
    vorn::sound::gSoundMasterVolume = profiles->GetSoundVolume();
    vorn::sound::gMusicMasterVolume = profiles->GetMusicVolume();
    const UserProfile& profile = profiles->GetCurrentProfile();
    if (mWindowed != -1) {
        SwitchScreenMode(profile.FullScreen ? 0 : 1, profile.AspectCorrected, -1);
    } else {
        mAspectCorrected = profile.AspectCorrected;
        mWindowed = profile.FullScreen ? 0 : 1;
    }
    SetCustomCursors(profiles->GetCustomCursors());
}

void GameApp::OnScreenModeChanged(int windowed, bool aspectCorrected, bool)
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles)
        return;
    if (windowed != -1)
        profiles->SetFullScreen(windowed == 0);
    profiles->SetAspectCorrected(aspectCorrected);
}

void GameApp::ShowMainScreen()
{
    if (mMainScreen)
        return;
    mMainScreen = new MainScreen;
    if (!mMainScreen->CanBeUsed()) {
        // The player could only look at a menu without a way into the game: the game cannot go on,
        // and ends in order as a start that cannot go on does, with its exit code.
        mMainScreen = nullptr;
        mStartFailed = true;
        // The faults of the menu's file come first: they say why.
        mShared->errors.ShowPending();
        ReportStartupFailure("The main menu cannot be used: " + Quodle::ShownFileName(MainScreen::kMenuFile)
            + " gives no \"Play\" button to click.\nThe game ends.");
        Shutdown();
        return;
    }
    Quodle::WidgetManager::Instance()->AddWidget(mMainScreen.get());
    sCursorIndex = Quodle::Widget::kArrowCursor;
    EnforceCursor();
}
