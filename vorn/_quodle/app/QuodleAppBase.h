#pragma once

// The framework's application object. Exactly one exists; the game's application derives from it.
// It owns the window, the render, the cursor slots and the framework's loading thread, and it
// runs the main loop: each call of UpdateApp pumps the window messages and then runs a frame of
// fixed 20 ms steps, one variable update and a draw, whose present waits for the frame period
// while vertical sync is off as it waits for the display's refresh while it is on.
//
// The Win32 side (windows, the window procedure, the deferred input queue and its pump) lives in
// vorn/_platform/WIN_QuodleAppBase.cpp.

#include "compat/win32/WinTypes.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/misc/CrashReport.h"
#include "vorn/render/Cursor.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vorn {
class Render;
} // namespace vorn

namespace Quodle {

class Font;
class Graphics;
class Image;
class AppPlatform;
struct DeferredMessage;

// Takes the paths of files dropped onto the main window.
class DropFilesHandler {
public:
    virtual ~DropFilesHandler() = default;
    virtual void OnDropFile(const char* path, int count, int index) = 0;
};

class QuodleAppBase : public vorn::CrashApplication {
public:
    enum LoopMode : int { kRunning = 0, kSingleStep = 1, kPaused = 2 };

    // Milliseconds of one fixed update step, and the most game time one frame may take.
    static constexpr std::uint32_t kStepMs = 20;
    static constexpr std::uint32_t kMaxFrameMs = 200;
    static constexpr int kCursorSlots = 32;
    static constexpr int kSystemCursors = 11;

    QuodleAppBase();
    ~QuodleAppBase() override;
    QuodleAppBase(const QuodleAppBase&) = delete;
    QuodleAppBase& operator=(const QuodleAppBase&) = delete;

    virtual void Shutdown();
    virtual float GetLoadingThreadProgress();
    nstd::string GetCrashReportText() override;
    virtual void StartAfterLoading() = 0;
    virtual void RestoreImages();
    virtual void Minimize();
    virtual void SwitchToWindowed(bool keepAspect);
    virtual bool KeyDown(int key);
    virtual bool KeyUp(int key);
    virtual bool PostCommand(const nstd::string& command);
    virtual void EnforceCursor();
    virtual void ShowError(const nstd::string& text) = 0;
    virtual void RequestQuit() = 0;
    virtual void HandleCmdLineParam(const char* word);
    virtual void BroadcastAndExit();
    // The message by which a second start asks the running game to come forward, registered: the
    // last error is ERROR_ALREADY_EXISTS when another process of the game holds it.
    static UINT RegisterNotifyMessage();
    // What a second start that asked the running game to come forward says.
    static constexpr char kHandedOver[] = "The game is already running: it was asked to come forward.";
    virtual void LoadingThreadProc() = 0;
    virtual void PreDraw(Graphics* g);
    virtual void PostDraw(Graphics* g);
    virtual void LoadingThreadCompleted();
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void OnShutdown();
    virtual void HandleRenderFailure(int result);
    virtual void UpdateFrames(float dt);
    virtual bool UpdateStep();
    virtual void PreMakeWindow();
    virtual void OnScreenModeChanged(int windowed, bool aspectCorrected, bool maximised);
    virtual bool BeginStartup(int argc, char** argv) = 0;
    virtual bool PreInit();
    virtual bool PostInit();

    static QuodleAppBase* Instance() { return sApp; }
    AppPlatform& Platform();

    // Start-up: window, device and the game's own start-up. False skips the main loop.
    bool Init(int argc, char** argv);
    // One turn of the main loop; false once the application has ended.
    bool UpdateApp();
    bool ProcessTurn();
    // One frame: fixed steps, the variable update, the draw and the pacing.
    void Process();
    bool DrawFrame();
    // Draws the widget tree into a scene on the screen, or into the target image (a picture of the
    // screen: no cursor, nothing presented); false when the scene could not begin.
    bool DrawScreen(bool skipOverlay, Image* target = nullptr);
    // Forgets the time that passed, so that a modal pause is not caught up in fixed steps.
    void ResetFrameClock();

    bool StartLoadingThread();
    // The loading body runs virtual operations of the derived application: a derived destructor
    // calls this first, so that the body never outlives the object it runs in.
    void WaitForLoadingThread();
    // The loading body reports its progress through these.
    static void SetLoadingProgress(std::uint32_t done, std::uint32_t total);

    int MessageBox(const nstd::string& text, const char* caption, unsigned flags);
    void Popup(const nstd::string& text, const char* caption);
    // Lets every image go of its textures, flushes the log and ends the process with the code.
    [[noreturn]] void ExitProcess(int code);
    // Called by the crash report when it caught an unhandled fault.
    void SEHOccured() override;
    bool IsFullscreen() const override { return mWindowed == 0; }

    void ToggleFullScreen();
    void ToggleDeveloperMode();
    bool IsMouseNeeded() const { return !sNoMouseNeeded; }
    bool IsDisplaySizeDifferent() const;
    // Whether wide-screen correction changes anything: the frame is shown on an area of another
    // shape than the game screen (a display of the game's shape only scales it).
    bool IsDisplayAspectDifferent() const;

    // Cursors.
    int GetCursorIndex(const char* name) const;
    int AddCustomCursorName(const nstd::string& name);
    // Puts the cursor into the slot of the index and shows the current one; returns the former.
    boost::intrusive_ptr<vorn::Cursor> SetCursorSlot(int index, vorn::Cursor* cursor);
    vorn::Cursor* CurrentCursor() const;
    // Puts the cursors of the resource group "Cursors" into the slots their names choose. A record
    // yields a cursor when its value is one; any other record empties its slot.
    void LoadCursors();

    // Platform layer (vorn/_platform).
    bool CreateWindowClasses();
    void MakeWindow();
    int InitDDInterface();
    void SwitchScreenMode(int windowed, bool aspectCorrected, int maximised);
    void UpdatePresentationRect();
    // The pump: every waiting window message, then every deferred record.
    void PumpMessages();
    void HandleDeferred(const DeferredMessage& record);
    // The pump while a box is up on the main thread: the window takes no input then, but for what
    // may end the program (its close, the session's end, and the keys bound to commands, the
    // quit's among them), so that a quit is answered whatever is on screen.
    void PumpWhileBoxed();
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CopyToClipboard(const char* text);
    nstd::string GetClipboard();
    // Moves the system mouse to a point of the game screen.
    void SetCursorPosition(int x, int y);
    void ClipCursorTo(const TRect<int>* rect);
    void HideWindow();
    HWND MainWindow() const;
    // The part of the window's client area that shows the game screen.
    TRect<int> PresentationRect() const { return mPresentation; }

    // The mute count falls by one, never below 0.
    static void LowerMuteCount();
    // Focus tracking after an activation, a minimise or a restore.
    void TrackFocus();
    // Forgets every held key and modifier (after focus changes and modal boxes).
    void ClearKeyStates();

    static bool IsQuitting() { return sQuit.load(); }
    static TRect<int> GameScreen() { return sGameScreen; }
    static void SetGameScreen(const TRect<int>& rect) { sGameScreen = rect; }

    // Called by Shutdown to stop all music at once; the audio layer sits above this one and fills
    // it in at start-up.
    static void (*sStopAllMusic)();

    struct MyImpl;

    // Members, as the platform layer and the game read them.
    std::unique_ptr<MyImpl> mImpl;
    DropFilesHandler* mDropFilesHandler = nullptr;
    std::int32_t mMaximized = -1;
    std::int32_t mDefaultWindowed = 1;
    std::int32_t mWindowed = -1;
    bool mAspectCorrected = false;
    bool mMouseInWindow = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mMinimizedNow = false;
    bool mDisabled = false;
    bool mHasFocus = true;
    std::atomic<std::int32_t> mRunningLoadingTasks { 0 };
    nstd::string mTitle;
    vorn::Render* mRender = nullptr;
    boost::intrusive_ptr<Font> mSysFont;

    // Application-wide state.
    static inline TRect<int> sGameScreen { 0, 0, 640, 480 };
    static inline std::atomic<bool> sPopupActive { false };
    static inline bool sDrawing = false;
    static inline bool sDeviceLost = false;
    static inline bool sLoadingNoticed = false;
    static inline std::atomic<bool> sShutdownRequested { false };
    static inline bool sStarted = false;
    static inline bool sIdleSuspended = false;
    static inline std::atomic<bool> sQuit { false };
    static inline bool sNoMouseNeeded = false;
    static inline bool sAutoMaximized = false;
    static inline std::atomic<std::uint32_t> sLoadingDone { 0 };
    static inline std::atomic<std::uint32_t> sLoadingTotal { 0 };

    // The frame clock, in milliseconds of the base library's clock.
    static inline bool sHaveLastFrame = false;
    static inline std::uint32_t sLastFrameTime = 0;
    static inline std::uint32_t sElapsed = 0;
    static inline std::uint32_t sCarried = 0;
    static inline std::uint32_t sUpdateCount = 0;
    static inline std::uint32_t sFrameCount = 0;
    static inline std::uint32_t sDrawTime = 0;
    static inline std::uint32_t sLastDeviceCheck = 0;
    static inline std::uint32_t sLastIdleCheck = 0;
    static inline std::uint32_t sLastTimerTick = 0;
    static inline std::uint32_t sLastInputTime = 0;

    static inline int sLoopMode = kRunning;

    // Modifier keys and their mask (Shift 2, Alt 4, Ctrl 8, key 146 16).
    static constexpr int kKeyWin = 146;
    static inline bool sCtrl = false;
    static inline bool sAlt = false;
    static inline bool sShift = false;
    static inline bool sWinKey = false;
    static inline unsigned sModifiers = 0;

    static inline TRect<int> sOverlayRect {};

    // Cursors: the slots by cursor index, the system cursors and the current index.
    static inline boost::intrusive_ptr<vorn::Cursor> sCursorSlots[kCursorSlots];
    static inline boost::intrusive_ptr<vorn::Cursor> sSystemCursors[kSystemCursors];
    static inline unsigned sCursorIndex = 0;

protected:
    TRect<int> mPresentation {};

private:
    static inline QuodleAppBase* sApp = nullptr;
    // Runs after each frame with whether it was drawn: brings a lost device back.
    void CheckDevice(bool drawn);
    // Windowed, once the user has left the program alone for about as long as the screen saver
    // waits, drawing and updates stop so that the screen saver may start; they resume when the
    // user is back and no screen saver runs.
    void CheckIdle(std::uint32_t now);
    void SetIdleSuspended(bool suspended);
    // On each timer tick: whether the mouse entered or left the presentation rectangle.
    void CheckMouseInside();
    void ApplyModifier(int key, bool down);
    // Every image hears that its textures are gone: after a new device was made, which holds none
    // of the old one's, and before the process ends.
    static void InvalidateEveryImage();
    // What follows a modal box, shown or not: no time caught up, no key or button left held.
    void AfterModalBox();
    // Sizes the statistics overlay for the system font and puts it in the bottom right corner.
    void PlaceOverlay();
    // The frame-rate or mouse-position box, drawn last into the frame.
    void DrawFpsOverlay();
};

} // namespace Quodle
