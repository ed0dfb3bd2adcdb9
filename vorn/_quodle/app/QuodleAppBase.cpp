/*
 * Runs the application from start-up to exit. Init prepares the window, and each call of UpdateApp
 * is then one turn: it pumps messages, runs the logic in fixed steps, passes the real time on to
 * the widgets and the loop events, draws and sleeps. A loading thread may run beside this; it is
 * waited for before UpdateApp reports the end and before the destructor frees anything. Quitting
 * is the flag sQuit, tested in each turn. A Shutdown from another thread only leaves a request,
 * which Process carries out on its own thread.
 */
#include "vorn/_quodle/app/QuodleAppBase.h"

#include "compat/win32/WinMessageBox.h"
#include "compat/win32/WinMouse.h"
#include "compat/win32/WinTime.h"
#include "vorn/_platform/AppPlatform.h"
#include "vorn/_quodle/app/AppLoop.h"
#include "vorn/_quodle/app/CursorNames.h"
#include "vorn/_quodle/app/FpsCounter.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/AppCommand.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/Color.h"
#include "vorn/misc/KbdBinds.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/render/TextureManager.h"
#include "vorn/render/TriVertex.h"
#include "vorn/sound/MasterVolume.h"
#include "vorn/thread/LoadStop.h"
#include "vorn/thread/Timer.h"
#include "vorn/thread/VornThread.h"

#include <boost/any.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace Quodle {

namespace {

// Windows virtual key codes; the letters have the values of their capitals in ASCII.
constexpr int kKeyTab = 9;
constexpr int kKeyShift = 16;
constexpr int kKeyCtrl = 17;
constexpr int kKeyAlt = 18;
constexpr int kKeyEscape = 27;
constexpr int kKeyB = 66;
constexpr int kKeyM = 77;
constexpr int kKeyQ = 81;
constexpr int kKeyF3 = 114;
constexpr int kKeyF10 = 121;
constexpr int kKeyF11 = 122;
constexpr int kKeyGrave = 192;

// The bits of sModifiers and of the mask given to KbdBinds::OnKey.
constexpr unsigned kMaskShift = 2;
constexpr unsigned kMaskAlt = 4;
constexpr unsigned kMaskCtrl = 8;
constexpr unsigned kMaskWin = 16;

// With this index and an empty slot, EnforceCursor hides the pointer where another empty slot
// would show the fallback.
constexpr unsigned kCursorNone = 11;

// The count is unsigned, so the difference of two readings stays right when the clock wraps round.
std::uint32_t Clock()
{
    return vorn::timer::ElapsedMs();
}

// The hook that was in force before the constructor set AppMessageBox; the destructor puts it
// back.
vorn::debug::MessageBoxFn gPreviousHook = nullptr;

// Sends the debug code's boxes through the application, so that they too mark the popup and reset
// the clock and the keys afterwards. Without an application the default box is used.
int AppMessageBox(const char* text, const char* caption, unsigned flags)
{
    QuodleAppBase* app = QuodleAppBase::Instance();
    if (!app)
        return vorn::debug::DefaultMessageBox(text, caption, flags);
    return app->MessageBox(nstd::string(text), caption, flags);
}

template <class E> void RaiseLoopEvent(std::uint32_t flags, float seconds, std::uint32_t elapsedMs)
{
    E event;
    event.flags = flags;
    event.seconds = seconds;
    event.elapsedMs = elapsedMs;
    Zeth::RaiseEvent(event);
}

} // namespace

// May stay null, in which case Shutdown stops no music.
void (*QuodleAppBase::sStopAllMusic)() = nullptr;

// Runs the application's loading body on a thread of its own. It holds only a reference, so the
// application's destructor waits for it first.
class AppLoadingThread : public vorn::thread::Thread {
public:
    explicit AppLoadingThread(QuodleAppBase& app)
        : mApp(app)
    {
    }

protected:
    void Run() override { mApp.LoadingThreadProc(); }

private:
    QuodleAppBase& mApp;
};

struct QuodleAppBase::MyImpl {
    explicit MyImpl(QuodleAppBase& app)
        : mLoadingThread(app)
    {
        mCustomCursorNames.reserve(16);
    }

    // The name at position i belongs to cursor index kBuiltInCursors + i, so names are only added
    // at the end.
    vorn::vector<nstd::string> mCustomCursorNames;
    AppLoadingThread mLoadingThread;
    FpsCounter mFps;
    std::unique_ptr<AppPlatform> mPlatform;
};

QuodleAppBase::QuodleAppBase()
{
    sApp = this;
    mImpl = std::make_unique<MyImpl>(*this);
    sGameScreen = { 0, 0, 640, 480 };
    sPopupActive = false;
    sDrawing = false;
    sDeviceLost = false;
    sLoadingNoticed = false;
    sShutdownRequested = false;
    // Loads stopped for an earlier application's end run again for this one.
    vorn::thread::ResetLoadStop();
    sStarted = false;
    sIdleSuspended = false;
    sQuit = false;
    sAutoMaximized = false;
    sLoadingDone = 0;
    sLoadingTotal = 0;
    // Without a last frame the first Process counts no elapsed time.
    sHaveLastFrame = false;
    sLastFrameTime = sElapsed = sCarried = sUpdateCount = sFrameCount = sDrawTime = 0;
    sLastDeviceCheck = sLastIdleCheck = sLastTimerTick = sLastInputTime = 0;
    sLoopMode = kRunning;
    sCtrl = sAlt = sShift = sWinKey = false;
    sModifiers = 0;
    sCursorIndex = 0;
    vorn::AppProps* props = vorn::AppProps::Instance();
    sNoMouseNeeded = props && props->GetBool("NoMouseNeeded", false);
    WidgetManager::CreateInstance();
    ResourceManager::Create();
    // The callback holds this application, whose destructor destroys the widget manager first. A
    // negative index becomes a large unsigned one, which CurrentCursor treats as no slot.
    WidgetManager::Instance()->mSetCursor = [this](int index) {
        sCursorIndex = static_cast<unsigned>(index);
        EnforceCursor();
    };
    gPreviousHook = vorn::debug::MessageBoxHook.exchange(&AppMessageBox);
    vorn::CrashReport::SetApplication(this);
    mImpl->mPlatform = std::make_unique<AppPlatform>();
    for (int i = 0; i < kSystemCursors; ++i) {
        // Each system cursor is kept twice: LoadCursors may replace the one in the slot, while
        // sSystemCursors still has the fallback for EnforceCursor.
        sSystemCursors[i] = mImpl->mPlatform->SystemCursor(i);
        sCursorSlots[i] = sSystemCursors[i];
    }
}

QuodleAppBase::~QuodleAppBase()
{
    // The loading body may still use the device, the widgets and the resources: it ends first.
    WaitForLoadingThread();
    if (mRender)
        mRender->Release();
    WidgetManager::DestroyInstance();
    mSysFont.reset();
    // The cursors are let go before the platform object that supplied the system ones.
    for (auto& slot : sCursorSlots)
        slot.reset();
    for (auto& cursor : sSystemCursors)
        cursor.reset();
    mImpl->mPlatform.reset();
    // After an ordinary quit sQuit is already set, so this only asks loads to stop and writes the
    // log; otherwise the whole shutdown runs here.
    QuodleAppBase::Shutdown();
    // If a later application has taken over sApp, the hooks belong to it and are left alone.
    if (sApp == this) {
        sApp = nullptr;
        vorn::CrashReport::SetApplication(nullptr);
        vorn::debug::MessageBoxHook.store(gPreviousHook ? gPreviousHook : &vorn::debug::DefaultMessageBox);
    }
    delete mRender;
    mRender = nullptr;
    ResourceManager::Destroy();
    // Its loads are over: what is read after it (a tool's, a test's) reads whole again.
    vorn::thread::ResetLoadStop();
}

AppPlatform& QuodleAppBase::Platform()
{
    return *mImpl->mPlatform;
}

// Gives null until the constructor has made the platform object, so a box raised that early simply
// has no owner window.
HWND QuodleAppBase::MainWindow() const
{
    return mImpl && mImpl->mPlatform ? mImpl->mPlatform->mMainWindow : nullptr;
}

// Can be called from any thread and more than once. Loads are told to stop on each call, but the
// steps that touch the music and the window run once, on the main thread.
void QuodleAppBase::Shutdown()
{
    VORN_LOG("\n1.Shutdown()" << mWindowed);
    vorn::thread::RequestLoadStop();
    if (!vorn::thread::IsMainThread()) {
        sShutdownRequested = true;
    } else if (!sQuit.load()) {
        // Set before the calls below, so that a Shutdown made from within OnShutdown does not
        // repeat them.
        sQuit = true;
        if (sStopAllMusic)
            sStopAllMusic();
        OnShutdown();
        HideWindow();
    }
    VORN_LOG("\n2.Shutdown()");
    vorn::debug::FlushLog();
}

// Gives 1 once UpdateStep has noticed the thread's end, whatever the counts say, and 0 before the
// thread starts or while the total is unknown. In between, 30 of 120 gives 0.25, and a count
// beyond the total is held at 1.
float QuodleAppBase::GetLoadingThreadProgress()
{
    if (sLoadingNoticed)
        return 1.0f;
    std::uint32_t total = sLoadingTotal.load();
    if (mImpl->mLoadingThread.GetState() == vorn::thread::Thread::kIdle || total == 0)
        return 0.0f;
    return std::min(1.0f, static_cast<float>(sLoadingDone.load()) / static_cast<float>(total));
}

nstd::string QuodleAppBase::GetCrashReportText()
{
    return nstd::string();
}

void QuodleAppBase::RestoreImages()
{
    if (!mRender)
        return;
    // Only an image whose textures another device made restores itself: one merely not drawn of
    // late keeps them, so that the picture shown next does not decode its pixels again on the
    // thread that draws. A render target's pixels live in its texture and only its owner can draw
    // them again.
    Image::ForEach([this](Image& image) {
        if (image.mTexEntry && !mRender->HoldsTextures(image) && !(image.mFlags & Image::kRenderTarget))
            image.Invalidate();
    });
}

// Unlike RestoreImages this takes render targets too, whose pixels are then lost, so it suits the
// way out in ExitProcess.
void QuodleAppBase::InvalidateEveryImage()
{
    Image::ForEach([](Image& image) { image.Invalidate(); });
}

// The argument is not used, and nothing happens unless the application is full screen.
void QuodleAppBase::SwitchToWindowed(bool)
{
    if (mWindowed == 0)
        SwitchScreenMode(1, mAspectCorrected, mMaximized);
}

// Keeps the separate flags and the bits of sModifiers in step; other keys change nothing. Shift
// and Ctrl held together give 2 | 8 = 10, and letting go of Ctrl leaves 2.
void QuodleAppBase::ApplyModifier(int key, bool down)
{
    bool* flag = nullptr;
    unsigned bit = 0;
    switch (key) {
    case kKeyWin:
        flag = &sWinKey;
        bit = kMaskWin;
        break;
    case kKeyCtrl:
        flag = &sCtrl;
        bit = kMaskCtrl;
        break;
    case kKeyAlt:
        flag = &sAlt;
        bit = kMaskAlt;
        break;
    case kKeyShift:
        flag = &sShift;
        bit = kMaskShift;
        break;
    default:
        return;
    }
    *flag = down;
    sModifiers = down ? (sModifiers | bit) : (sModifiers & ~bit);
}

// Returns true for a key used up here, which then reaches neither the key bindings nor the
// widgets. The modifier is recorded first, so that the combinations below see it. They read the
// flags in some places and the widget manager's own key table, through held, in others.
bool QuodleAppBase::KeyDown(int key)
{
    ApplyModifier(key, true);
    WidgetManager* wm = WidgetManager::Instance();
    auto held = [wm](int k) { return wm && wm->IsKeyDown(k); };

    if ((key == kKeyTab && sWinKey) || (key == kKeyEscape && sWinKey && sAlt)) {
        SwitchToWindowed(true);
        return true;
    }
    if (vorn::gDeveloperMode) {
        if (key == kKeyF3 || (key == kKeyQ && sShift)) {
            // Goes round 0 (no overlay), 1 (the frame figures) and 2 (the mouse position). The
            // counter restarts with each change.
            vorn::gDrawFpsMode = (vorn::gDrawFpsMode + 1) % 3;
            mImpl->mFps.Restart();
            return true;
        }
        // Shift with Q was taken above, so Ctrl, Shift and Q together change the overlay's mode
        // and do not move it.
        if (key == kKeyQ && sCtrl) {
            const TRect<int>& screen = sGameScreen;
            // Corners in turn: top left, bottom left, top right, bottom right.
            int corner = (sOverlayRect.mX < screen.mWidth / 2 ? 0 : 2)
                + (sOverlayRect.mY < screen.mHeight / 2 ? 0 : 1);
            // A box at the bottom right has corner 2 + 1 = 3, so next is 0 and it goes to the top
            // left, 4 pixels from both edges.
            int next = (corner + 1) % 4;
            bool toLeft = next < 2;
            bool toTop = next % 2 == 0;
            sOverlayRect.mX = toLeft ? 4 : screen.mWidth - 4 - sOverlayRect.mWidth;
            sOverlayRect.mY = toTop ? 4 : screen.mHeight - 4 - sOverlayRect.mHeight;
            return true;
        }
        // F10 alone asks for one step, after which ProcessTurn pauses the loop; pressing it again
        // gives one more. Shift with F10 lets the loop run again, and with Ctrl the key is used up
        // without effect.
        if (key == kKeyF10) {
            if (!sCtrl) {
                if (held(kKeyShift)) {
                    sLoopMode = kRunning;
                    // Without this the time spent paused would count as one long frame.
                    ResetFrameClock();
                } else {
                    sLoopMode = kSingleStep;
                }
            }
            return true;
        }
        if (key == kKeyM && sShift) {
            // Moves the system pointer to where the widget manager believes the mouse is.
            if (wm)
                SetCursorPosition(wm->mMouseX, wm->mMouseY);
            return true;
        }
        if (key == kKeyGrave && held(kKeyCtrl) && held(kKeyAlt)) {
            char when[64] = {};
            std::time_t now = std::time(nullptr);
            std::strftime(when, sizeof when, "%c", std::localtime(&now));
            vorn::AppInfo* info = vorn::AppInfo::Instance();
            // With an error code current_path does not throw; on failure the logged path is empty.
            std::error_code error;
            VORN_LOG("Ctrl Alt ~ - Pressed\n"
                << when << "\n cwd=" << std::filesystem::current_path(error).string()
                << "\n add=" << vorn::GetAppDataFolder().c_str()
                << "\n ard=" << (info ? info->ResourceFolder().c_str() : ""));
            vorn::debug::FatalError("DBG_FERR");
            return true;
        }
        if (key == kKeyGrave && held(kKeyCtrl) && held(kKeyShift)) {
            VORN_LOG("RTNEVER");
            // Static, so its value carries over from one press to the next.
            static std::atomic<bool> ignored { false };
            vorn::debug::AssertFailed("", &ignored);
            return true;
        }
        if ((key == kKeyB && sShift) || (key == kKeyF11 && sCtrl))
            return true;
    }
    if (!wm)
        return false;
    if (vorn::KbdBinds* binds = vorn::KbdBinds::Instance()) {
        // The bindings see the key before the widgets do, with a mask built from the widget
        // manager's key table and not from sModifiers.
        unsigned mask = (held(kKeyAlt) ? kMaskAlt : 0) | (held(kKeyShift) ? kMaskShift : 0)
            | (held(kKeyCtrl) ? kMaskCtrl : 0) | (held(kKeyWin) ? kMaskWin : 0);
        binds->OnKey(key, mask);
    }
    wm->KeyDown(key);
    // False even though the widgets were given the key: the result only tells whether this method
    // used it up.
    return false;
}

bool QuodleAppBase::KeyUp(int key)
{
    ApplyModifier(key, false);
    if (WidgetManager* wm = WidgetManager::Instance())
        wm->KeyUp(key);
    return true;
}

bool QuodleAppBase::PostCommand(const nstd::string& command)
{
    vorn::RaiseAppCommand(vorn::AppCommand { command, nstd::string(), 0 });
    return true;
}

void QuodleAppBase::HandleCmdLineParam(const char* word)
{
    if (word && std::strcmp(word, "-crash") == 0)
        vorn::CrashReport::Provoke();
}

void QuodleAppBase::PreDraw(Graphics*) { }
void QuodleAppBase::PostDraw(Graphics*) { }

// Takes back the count that StartLoadingThread raised. While the count is above zero, Process
// slows the frames to leave time for loading.
void QuodleAppBase::LoadingThreadCompleted()
{
    --mRunningLoadingTasks;
}

void QuodleAppBase::GotFocus() { }
void QuodleAppBase::LostFocus() { }
void QuodleAppBase::OnShutdown() { }

// Returns after a short sleep while the render has made fewer than 9 attempts, so that the caller
// can try again. After that, or at once when the display mode could not be changed, it shows the
// reason and ends the process.
void QuodleAppBase::HandleRenderFailure(int result)
{
    int failures = mRender ? mRender->InitCount() : 0;
    if (failures < 9 && result != vorn::Render::RESULT_DISPCHANGE_FAIL) {
        vorn::thread::Sleep(50);
        return;
    }
    nstd::string text("Failed to initialize Direct3D: ");
    text += vorn::Render::ResultCodeName(result);
    text += " ";
    if (mRender)
        text += mRender->LastError();
    Popup(text, "Popup");
    ExitProcess(1);
}

// Takes dt in hundredths of a second: 16 ms arrive from Process as 1.6 and go out in the events as
// 0.016 seconds. The events are raised even when minimised, with the flags telling listeners the
// state.
void QuodleAppBase::UpdateFrames(float dt)
{
    if (!mMinimized) {
        // An inactive application still updates its widgets, but with no time passing for them.
        if (WidgetManager* wm = WidgetManager::Instance())
            wm->UpdateFrameF(mActive ? dt : 0.0f);
    }
    std::uint32_t flags
        = (mActive ? vorn::AppLoopN<0>::kActive : 0u) | (mMinimized ? vorn::AppLoopN<0>::kMinimised : 0u);
    float seconds = dt * 0.01f;
    std::uint32_t elapsed = sElapsed;
    // The events go out in rising order of their number, so the number a listener chooses fixes
    // its place in the frame.
    RaiseLoopEvent<vorn::AppLoopN<-10>>(flags, seconds, elapsed);
    RaiseLoopEvent<vorn::AppLoopN<0>>(flags, seconds, elapsed);
    RaiseLoopEvent<vorn::AppLoopN<1>>(flags, seconds, elapsed);
    RaiseLoopEvent<vorn::AppLoopN<2>>(flags, seconds, elapsed);
    RaiseLoopEvent<vorn::AppLoopN<10>>(flags, seconds, elapsed);
}

// One fixed step of the logic. While suspended it returns before counting, so ProcessTurn sees no
// step and raises no closing event for a running turn.
bool QuodleAppBase::UpdateStep()
{
    if (sIdleSuspended)
        return false;
    // The thread's end is noticed here, in the update loop, and the flag makes
    // LoadingThreadCompleted run once.
    if (!sLoadingNoticed && mImpl->mLoadingThread.GetState() == vorn::thread::Thread::kFinished) {
        sLoadingNoticed = true;
        LoadingThreadCompleted();
    }
    ++sUpdateCount;
    if (mMinimized)
        return true;
    EnforceCursor();
    if (WidgetManager* wm = WidgetManager::Instance())
        wm->UpdateFrame();
    return true;
}

void QuodleAppBase::PreMakeWindow() { }
void QuodleAppBase::OnScreenModeChanged(int, bool, bool) { }

bool QuodleAppBase::PreInit()
{
    return true;
}

bool QuodleAppBase::PostInit()
{
    return true;
}

// Each stage needs the ones before it, and a false from any of them ends the start: the command
// line is read before the window exists, and the font and the overlay wait until BeginStartup has
// succeeded.
bool QuodleAppBase::Init(int argc, char** argv)
{
    std::srand(timeGetTime() ^ 0xaaaacafeu);
    if (!PreInit() || sQuit.load())
        return false;
    for (int i = 1; i < argc; ++i)
        HandleCmdLineParam(argv[i]);
    if (!CreateWindowClasses())
        return false;
    if (WidgetManager* wm = WidgetManager::Instance())
        wm->Resize(sGameScreen, sGameScreen);
    MakeWindow();
    sCursorIndex = kCursorNone;
    EnforceCursor();
    SetCursorPosition(sGameScreen.mWidth / 2, sGameScreen.mHeight / 2);
    if (!BeginStartup(argc, argv))
        return false;
    // A font set during start-up is kept. It has to be there before PlaceOverlay, which measures
    // its texts with it.
    if (!mSysFont)
        mSysFont = ResourceManager::Instance()->GetFont("FONT_SYS");
    PlaceOverlay();
    mMouseInWindow = true;
    if (WidgetManager* wm = WidgetManager::Instance())
        wm->RehupMouse();
    return PostInit();
}

// Sizes the box for sample texts of about the greatest length, with 20 pixels to spare, and puts
// it 5 pixels from the bottom right corner. Without a font it keeps a small fixed size.
void QuodleAppBase::PlaceOverlay()
{
    int width = 52;
    int height = 10;
    if (mSysFont) {
        width = std::max({ width, mSysFont->StringWidth("mouse: 1024 : 1024", -1) + 20,
            mSysFont->StringWidth("fps:500.1 fpf: 100.2(10.1) bpf:500 vm:180.1(99)", -1) + 20 });
        height = mSysFont->mHeight + mSysFont->mAscentPadding + 4;
    }
    // Rounds up to a multiple of four: 52 stays 52 and 253 becomes 256.
    sOverlayRect.mWidth = (width + 3) / 4 * 4;
    sOverlayRect.mHeight = height;
    sOverlayRect.mX = sGameScreen.mWidth - 5 - sOverlayRect.mWidth;
    sOverlayRect.mY = sGameScreen.mHeight - 5 - sOverlayRect.mHeight;
}

// Returns false once the application is to end, and by then the loading thread has finished too.
// Clearing sStarted makes a later call begin afresh.
bool QuodleAppBase::UpdateApp()
{
    if (!sStarted) {
        sLastTimerTick = Clock();
        sStarted = true;
    }
    if (ProcessTurn())
        return true;
    WaitForLoadingThread();
    sStarted = false;
    return false;
}

bool QuodleAppBase::ProcessTurn()
{
    if (sQuit.load())
        return false;
    PumpMessages();
    switch (sLoopMode) {
    case kRunning: {
        // Compared after Process, so that the closing event is raised only for a turn in which the
        // logic really stepped; a fast frame may have no step at all.
        std::uint32_t steps = sUpdateCount;
        Process();
        if (steps != sUpdateCount)
            Zeth::RaiseEvent(vorn::AppLoopFinally {});
        break;
    }
    case kSingleStep:
        // Set before the step, so that a mode chosen by code the step calls is not overwritten.
        sLoopMode = kPaused;
        UpdateStep();
        // A step by hand stands for a hundredth of a second, however long the pause was.
        UpdateFrames(1.0f);
        DrawFrame();
        Zeth::RaiseEvent(vorn::AppLoopFinally {});
        break;
    default:
        // While paused only messages are handled; the sleep keeps the loop from spinning.
        vorn::thread::Sleep(10);
        break;
    }
    return !sQuit.load();
}

void QuodleAppBase::Process()
{
    if (sShutdownRequested.load())
        Shutdown();
    std::uint32_t frameStart = Clock();
    if (sHaveLastFrame) {
        sElapsed += frameStart - sLastFrameTime;
        // After a long stall the time beyond the limit is dropped, so that the logic does not run
        // a burst of steps to catch up.
        if (sElapsed > kMaxFrameMs)
            sElapsed = kMaxFrameMs;
    }
    sHaveLastFrame = true;
    sLastFrameTime = frameStart;

    // The logic runs in whole steps and the rest waits for the next frame. If a step were 10 ms, 4
    // ms carried and 21 ms elapsed would give two steps and carry 5 ms.
    std::uint32_t total = sCarried + sElapsed;
    std::uint32_t steps = total / kStepMs;
    for (std::uint32_t i = 0; i < steps; ++i)
        UpdateStep();
    sCarried = total % kStepMs;

    // The counted pointer keeps the cursor alive through its update even if its slot changes. It
    // advances by the stepped time, not by the real time.
    if (boost::intrusive_ptr<vorn::Cursor> cursor = CurrentCursor(); cursor && cursor->IsActive())
        cursor->Update(steps * kStepMs);

    // Gets the frame's real time, capped as above, even when no whole step fitted into it.
    UpdateFrames(static_cast<float>(sElapsed) * 0.1f);
    sElapsed = 0;
    Image::ReleaseQueued();

    // With vertical sync off the pacing wait stands in the present, where the display's refresh
    // would hold it with vertical sync on: what is left of the frame's period.
    int period = 0;
    if (mRender && !mRender->VSync()) {
        period = mRender->FramePeriod();
        // While something loads, frames come at most every 20 ms, which leaves more time to the
        // loading thread.
        if (mRunningLoadingTasks.load() > 0 && period < 20)
            period = 20;
    }
    if (mRender)
        mRender->PacePresents(period);
    // A changed time of the last present tells whether this frame was shown. The result of
    // DrawFrame would not do, as it is also true when the scene could not begin.
    const std::chrono::steady_clock::time_point shownBefore
        = mRender ? mRender->LastShown() : std::chrono::steady_clock::time_point {};
    DrawFrame();
    const bool shown = mRender && mRender->LastShown() != shownBefore;
    const std::uint32_t present = shown ? mRender->LastPresentMs() : 0;

    std::uint32_t slept = 0;
    if (period > 0) {
        // A frame shown has waited for its moment in the present; one not shown (minimised, the
        // device lost) sleeps what is left of its period after it. Every frame sleeps at least
        // the least the properties ask, the present's wait counted.
        int sleep = shown ? 0 : static_cast<int>(frameStart + static_cast<std::uint32_t>(period) - Clock());
        // A late frame gives a negative number, as the cast restores the sign of the unsigned
        // difference: a period of 16 ms with 20 ms used gives -4. It then sleeps only if the next
        // line asks for it.
        sleep = std::min(sleep, 40);
        // A period above zero was read from mRender, so the pointer is not null here.
        sleep = std::max(sleep, mRender->MinFrameSleep() - static_cast<int>(present));
        if (sleep > 0) {
            vorn::thread::Sleep(static_cast<std::uint32_t>(sleep));
            slept = static_cast<std::uint32_t>(sleep);
        }
    }
    if (mRunningLoadingTasks.load() > 0) {
        // The frame's own work: neither the pacing nor the present's wait for the display's
        // refresh, which with vertical sync on would otherwise double into a frame-long sleep.
        // Both left the loading thread its time already, as the further sleep is to: sleeping
        // twice the work on top of them after a heavier frame (the one that starts a location)
        // made the next frame miss its moment.
        int work = static_cast<int>(Clock() - slept - present - frameStart);
        // Aims at twice the work in rest, less what was already waited, and at most 40 ms: with 12
        // ms of work, 5 slept and 3 in the present, it is 24 - 8 = 16 ms more.
        int extra = std::min(2 * work - static_cast<int>(slept + present), 40);
        if (extra > 0)
            vorn::thread::Sleep(static_cast<std::uint32_t>(extra));
    }
}

// Forgets the time up to now, both elapsed and carried, so that the next Process counts from here.
// Called after a pause or a modal box.
void QuodleAppBase::ResetFrameClock()
{
    sElapsed = 0;
    sCarried = 0;
    sLastFrameTime = Clock();
    sHaveLastFrame = true;
}

// Returns false when no drawing was tried. A true result means only that DrawScreen ran; whether
// its scene began is kept in sDeviceLost.
bool QuodleAppBase::DrawFrame()
{
    if (sDeviceLost || mMinimizedNow || !mRender || !mRender->DeviceReady()) {
        CheckDevice(false);
        return false;
    }
    std::uint32_t now = Clock();
    // The idle check runs at most once a second. It comes before the drawing because its outcome
    // may suspend this very frame.
    if (now - sLastIdleCheck >= 1000) {
        sLastIdleCheck = now;
        CheckIdle(now);
    }
    if (sIdleSuspended)
        return false;
    bool drawn = DrawScreen(false);
    ++sFrameCount;
    // A scene that could not begin marks the device as lost, and until that is cleared the test at
    // the top keeps further frames from being drawn.
    sDeviceLost = !drawn;
    sDrawTime += Clock() - now;
    CheckDevice(drawn);
    return true;
}

// Draws the widgets and, unless skipped, the overlay into target, or on the screen when target is
// null. The result tells whether the scene began; if not, nothing was drawn and EndScene is not
// called.
bool QuodleAppBase::DrawScreen(bool skipOverlay, Image* target)
{
    sDrawing = mRender->BeginScene(target, 0xFF000000u);
    bool began = sDrawing;
    if (began) {
        {
            // The root context draws on the device itself, with its screen clip already in force,
            // so that the widgets' own contexts nest inside it. It is gone before the scene ends.
            Graphics g(mRender);
            g.SetFont(mSysFont.get());
            g.Apply();
            PreDraw(&g);
            if (WidgetManager* wm = WidgetManager::Instance())
                wm->DrawScreen(g);
            PostDraw(&g);
            if (!skipOverlay && vorn::gDrawFpsMode != 0)
                DrawFpsOverlay();
        }
        // Only the screen gets the cursor; a picture drawn into an image is left without it.
        mRender->EndScene(target ? nullptr : CurrentCursor());
    }
    sDrawing = false;
    return began;
}

// Draws straight on the render without a context, so it has to run inside the scene and give back
// the render's colour itself.
void QuodleAppBase::DrawFpsOverlay()
{
    vorn::Render& render = *mRender;
    FpsCounter& counter = mImpl->mFps;
    const std::uint32_t now = Clock();
    // The frame being drawn is not counted yet: the figures are those of the last one shown.
    const vorn::Render::FrameStats& last = render.LastFrameStats();
    counter.AddFrame(now, last.bytes, last.fill);
    const TRect<int>& box = sOverlayRect;
    const float left = static_cast<float>(box.mX);
    const float top = static_cast<float>(box.mY);
    const float right = static_cast<float>(box.mX + box.mWidth);
    const float bottom = static_cast<float>(box.mY + box.mHeight);
    vorn::TriVertex quad[5];
    // The first four corners fill the box; the fifth repeats the first, so that all five close the
    // outline.
    const float corners[5][2]
        = { { left, top }, { left, bottom }, { right, bottom }, { right, top }, { left, top } };
    for (int i = 0; i < 5; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
    }
    const Zeth::Color previous = render.SwapColor(Zeth::Color(0xFF000000u));
    // The same two primitive values that Graphics uses for its filled quad and its outline.
    render.DrawPrimitive(nullptr, 0x56, 4, quad);
    render.SwapColor(Zeth::Color(vorn::gDeveloperMode ? 0xFF00FF00u : 0xFFFFFFFFu));
    render.DrawPrimitive(nullptr, 0x52, 5, quad);

    if (mSysFont) {
        char text[64];
        const Zeth::Color white(0xFFFFFFFFu);
        int x = box.mX + 4;
        const int baseline = box.mY + 2 + mSysFont->mAscent;
        // Draws whatever text holds at the moment and moves x past it, so each figure is formatted
        // just before its call.
        auto write = [&](const Zeth::Color& color) {
            render.SwapColor(color);
            mSysFont->DrawString(render, text, -1, { x, baseline });
            x += mSysFont->StringWidth(text, -1);
        };
        if (vorn::gDrawFpsMode == 1) {
            const Zeth::Color red(0xFFFF0000u);
            // White while a figure is fine, turning red as t goes from 0 to 1.
            auto heat = [&](float t) { return Zeth::Color::Lerp(white, red, std::clamp(t, 0.0f, 1.0f)); };
            // Moves x on to a sixth of the box but never back, so a long figure pushes the next
            // one along instead of being drawn over. In a box 240 wide, column(2) is 80 pixels
            // from the left.
            auto column = [&](int sixths) { x = std::max(x, box.mX + box.mWidth * sixths / 6); };
            const int fps = counter.Fps(now);
            std::snprintf(text, sizeof text, "fps:%3d", fps);
            // Red at 20 frames a second or fewer, white from 60 on, and halfway between at 40.
            write(Zeth::Color::Lerp(red, white, std::clamp((fps - 20) * 0.025f, 0.0f, 1.0f)));
            const float bpf = counter.AverageBytes() / 128.0f;
            column(1);
            std::snprintf(text, sizeof text, " bpf:%.1f", static_cast<double>(bpf));
            // Starts to redden above 50 and is fully red at 150.
            write(heat((bpf - 50.0f) * 0.01f));
            const float fpf = counter.AverageFill();
            column(2);
            std::snprintf(text, sizeof text, " fpf:%3.2f(%2.1f)", static_cast<double>(fpf),
                static_cast<double>(last.fill));
            // Starts to redden above 4 and is red at about 10.
            write(heat((fpf - 4.0f) * 0.1666f));
            const int gameArea = sGameScreen.mWidth * sGameScreen.mHeight;
            // Mid-frame the scene's own scaled viewport is the game screen: the size on the
            // display is where the game is presented.
            const TRect<int>& shown = mRender->PresentedViewport();
            // A ratio of areas, not of widths: a 640 by 480 game shown at 1280 by 960 gives 4.
            const float scale
                = gameArea > 0 ? static_cast<float>(shown.mWidth * shown.mHeight) / gameArea : 1.0f;
            if (scale != 1.0f) {
                std::snprintf(text, sizeof text, "x%2.1f ", static_cast<double>(scale));
                write(Zeth::Color(0xFF808080u));
            }
            // A negative count is taken as zero, since the unsigned conversion below would turn it
            // into a huge percentage.
            const std::int64_t textureBytes
                = std::max<std::int64_t>(0, vorn::TextureManager::sTextureBytes.load());
            const float vm = static_cast<float>(textureBytes) / (1024.0f * 1024.0f);
            const std::uint64_t budget = render.VideoMemory();
            // Whole percent, rounded down: 64 MB of 512 MB gives 12. An unknown budget of zero
            // gives 0 and avoids the division.
            const int percent
                = budget > 0 ? static_cast<int>(static_cast<std::uint64_t>(textureBytes) * 100 / budget) : 0;
            column(4);
            std::snprintf(text, sizeof text, " vm:%.1f(%2d)", static_cast<double>(vm), percent);
            // Starts to redden above 100 MB and is fully red at 300 MB.
            write(heat((vm - 100.0f) * 0.005f));
        } else if (WidgetManager* wm = WidgetManager::Instance()) {
            std::snprintf(text, sizeof text, "mouse : %4d,%4d [%4d,%4d]", wm->mMouseX, wm->mMouseY,
                wm->mPressX, wm->mPressY);
            write(white);
        }
    }
    render.SwapColor(previous);
}

// Acts only when the focus changes, counting a minimised window as unfocused. The mute count is
// therefore raised once for each loss and lowered once for each return, however often this is
// called.
void QuodleAppBase::TrackFocus()
{
    bool focus = mActive && !mMinimized;
    if (focus == mHasFocus)
        return;
    mHasFocus = focus;
    WidgetManager* wm = WidgetManager::Instance();
    if (!focus) {
        ++vorn::sound::gMuteCount;
        if (wm)
            wm->LostFocus();
        // The release of a key held now may go to another window, so it would otherwise seem held
        // for good.
        ClearKeyStates();
        LostFocus();
        ReleaseCapture();
        if (wm)
            wm->CancelMouseDown();
    } else {
        LowerMuteCount();
        if (wm)
            wm->GotFocus();
        GotFocus();
        ClearKeyStates();
        EnforceCursor();
    }
}

// Lowers the count in one atomic step but not below zero, where the unsigned value would wrap to a
// huge one and keep the sound muted. A failed exchange reloads count, and the loop tests it again.
void QuodleAppBase::LowerMuteCount()
{
    std::uint32_t count = vorn::sound::gMuteCount.load();
    while (count > 0 && !vorn::sound::gMuteCount.compare_exchange_weak(count, count - 1)) { }
}

// Clears both records of the keys, the widget manager's table and the modifier flags, since
// KeyDown reads both.
void QuodleAppBase::ClearKeyStates()
{
    if (WidgetManager* wm = WidgetManager::Instance())
        std::fill(std::begin(wm->mKeysHeld), std::end(wm->mKeysHeld), false);
    sCtrl = sAlt = sShift = sWinKey = false;
    sModifiers = 0;
}

bool QuodleAppBase::StartLoadingThread()
{
    // Counted before the start, so that the thread never runs uncounted; a failed start takes the
    // count back.
    ++mRunningLoadingTasks;
    if (mImpl->mLoadingThread.Start())
        return true;
    --mRunningLoadingTasks;
    return false;
}

void QuodleAppBase::WaitForLoadingThread()
{
    mImpl->mLoadingThread.Wait();
}

void QuodleAppBase::SetLoadingProgress(std::uint32_t done, std::uint32_t total)
{
    sLoadingDone = done;
    sLoadingTotal = total;
}

// Can be called from any thread and blocks it until the box is closed. In full screen sPopupActive
// is set for as long as the box is open.
int QuodleAppBase::MessageBox(const nstd::string& text, const char* caption, unsigned flags)
{
    bool fullScreen = mWindowed == 0 && mRender;
    if (fullScreen)
        sPopupActive = true;
    int result = vorn::debug::MessageBoxUtf8(MainWindow(), text.c_str(), caption, flags);
    if (fullScreen)
        sPopupActive = false;
    // A box raised by another thread (a report while a location loads) leaves the frame clock, the
    // keys and the pointer to the main thread, which owns them and went on meanwhile.
    if (vorn::thread::IsMainThread())
        AfterModalBox();
    return result;
}

// While a box is open its own loop gets the input and time goes on. So the clock restarts, held
// keys are forgotten, and a mouse press begun before the box is cancelled together with its
// capture.
void QuodleAppBase::AfterModalBox()
{
    ResetFrameClock();
    ClearKeyStates();
    if (WidgetManager* wm = WidgetManager::Instance()) {
        if (wm->mHeldButtons != 0) {
            wm->CancelMouseDown();
            ReleaseCapture();
        }
        wm->GotFocus();
    }
}

void QuodleAppBase::Popup(const nstd::string& text, const char* caption)
{
    if (!sQuit.load()) {
        MessageBox(text, caption, MB_ICONSTOP);
        return;
    }
    // The box is not shown while quitting, but the state after it is still restored.
    AfterModalBox();
}

void QuodleAppBase::ExitProcess(int code)
{
    // No destructor runs after this: the device's memory is handed back here or never.
    InvalidateEveryImage();
    // std::_Exit need not flush any stream, so the log is written out first.
    vorn::debug::FlushLog();
    std::_Exit(code);
}

// Silences and hides the application after a fault. It sets sQuit directly and does not go through
// Shutdown, so OnShutdown is not run, and a later Popup shows no box.
void QuodleAppBase::SEHOccured()
{
    vorn::sound::gSoundMasterVolume = 0.0f;
    vorn::sound::gMusicMasterVolume = 0.0f;
    HideWindow();
    sQuit = true;
    // Comes after sQuit is set, because that is what makes EnforceCursor bring back the system
    // pointer.
    EnforceCursor();
    VORN_LOG("\nSEHOccured()\n");
    vorn::debug::FlushLog();
}

// Goes from the window to full screen with the aspect kept, then, if the display's size differs
// from the game's, to full screen without it, and then back to the window. With equal sizes the
// middle stage is left out.
void QuodleAppBase::ToggleFullScreen()
{
    if (mWindowed == 1)
        SwitchScreenMode(0, true, mMaximized);
    else if (IsDisplaySizeDifferent() && mAspectCorrected)
        SwitchScreenMode(0, false, mMaximized);
    else
        SwitchScreenMode(1, false, 0);
}

// Switching on also shows the overlay if it was off; switching off leaves the overlay as it is.
void QuodleAppBase::ToggleDeveloperMode()
{
    const bool on = !vorn::gDeveloperMode;
    vorn::gDeveloperMode = on;
    if (on && vorn::gDrawFpsMode == 0)
        vorn::gDrawFpsMode = 1;
}

bool QuodleAppBase::IsDisplaySizeDifferent() const
{
    if (!mRender)
        return false;
    const auto& game = mRender->GameMode();
    const auto& display = mRender->DisplayModeInUse();
    return game.width != display.width || game.height != display.height;
}

// A game of 640 by 480 on a display of 1280 by 960 differs in size but not in aspect, so this is
// false. The size test comes first because it also covers a null mRender.
bool QuodleAppBase::IsDisplayAspectDifferent() const
{
    return IsDisplaySizeDifferent() && !mRender->DisplayModeInUse().SameAspect(mRender->GameMode());
}

int QuodleAppBase::GetCursorIndex(const char* name) const
{
    return CursorIndexAmong(name, mImpl->mCustomCursorNames);
}

// The first custom name gets the index kBuiltInCursors, the next one more. Repeated names are not
// looked for here; LoadCursors asks GetCursorIndex first.
int QuodleAppBase::AddCustomCursorName(const nstd::string& name)
{
    mImpl->mCustomCursorNames.push_back(name);
    return kBuiltInCursors + static_cast<int>(mImpl->mCustomCursorNames.size()) - 1;
}

// Returns the cursor that was in the slot, still counted, so the caller can keep it or put it
// back. A null cursor empties the slot.
boost::intrusive_ptr<vorn::Cursor> QuodleAppBase::SetCursorSlot(int index, vorn::Cursor* cursor)
{
    boost::intrusive_ptr<vorn::Cursor> previous;
    // Only the slots exist; a custom cursor beyond them has nowhere to go and is dropped.
    if (index >= 0 && index < kCursorSlots) {
        previous = sCursorSlots[index];
        sCursorSlots[index] = cursor;
    }
    // The slot may be the one now in use, so the pointer on the screen is brought up to date.
    EnforceCursor();
    return previous;
}

// Fills the slots from the resource group "Cursors", matching each record to a slot by its id. An
// id not known yet is added as a custom name and gets the next index.
void QuodleAppBase::LoadCursors()
{
    ResourceManager* resources = ResourceManager::Instance();
    if (ResourceManager::Group* group = resources ? resources->FindGroup("Cursors") : nullptr) {
        // Weak cursor records are found by id only once their group is indexed.
        resources->IndexResources(*group);
        ResourceManager::LoadingCursor loading;
        loading.mManager = resources;
        resources->LoadGroup("Cursors", loading);
        for (const auto& record : group->mResources) {
            const ResourceManager::BaseRes* target = record.get();
            // A record may only refer to another; the chain is followed to the real one, while the
            // index below still comes from the first record's own id.
            while (target && target->mType == ResourceManager::kRefType)
                target = static_cast<const ResourceManager::RefRes*>(target)->mTarget;
            boost::intrusive_ptr<vorn::Cursor> cursor;
            if (target) {
                boost::any value;
                target->GetValue(value);
                // The pointer form of any_cast gives null for a value of another type and does not
                // throw; the cursor then stays null and empties its slot.
                if (auto* held = boost::any_cast<boost::intrusive_ptr<vorn::Cursor>>(&value))
                    cursor = *held;
            }
            int index = GetCursorIndex(record->mId.c_str());
            if (index == -1)
                index = AddCustomCursorName(record->mId);
            SetCursorSlot(index, cursor.get());
        }
    }
    EnforceCursor();
}

// Null for an empty slot or an index beyond the slots; the index is unsigned, so one comparison is
// enough.
vorn::Cursor* QuodleAppBase::CurrentCursor() const
{
    return sCursorIndex < static_cast<unsigned>(kCursorSlots) ? sCursorSlots[sCursorIndex].get() : nullptr;
}

// Makes the pointer match the present state, so it can be called at any time and as often as
// wanted. Without a render it does nothing.
void QuodleAppBase::EnforceCursor()
{
    if (!mRender)
        return;
    vorn::Cursor* current = CurrentCursor();
    vorn::Cursor* fallback = sSystemCursors[0].get();
    // When quitting, or with the mouse outside the window, the game's cursor gives way to the
    // first system cursor.
    if (sQuit.load() || !mMouseInWindow) {
        if (current)
            current->Deactivate();
        if (fallback)
            fallback->Activate();
        return;
    }
    // A cursor in the slot comes first, even for kCursorNone. An empty slot hides the pointer for
    // that index and shows the first system cursor for the others.
    if (current)
        current->Activate();
    else if (sCursorIndex == kCursorNone)
        Platform().HideSystemCursor();
    else if (fallback)
        fallback->Activate();
}

} // namespace Quodle
