// The window side of the application object: window classes, the main window and its modes, the
// window procedure with its deferred queue, the pump, the device check, the clipboard and the
// system mouse.

#include "compat/win32/WinClipboard.h"
#include "compat/win32/WinDropFiles.h"
#include "compat/win32/WinError.h"
#include "compat/win32/WinModule.h"
#include "compat/win32/WinMouse.h"
#include "compat/win32/WinScreenSaver.h"
#include "compat/win32/WinWindow.h"
#include "vorn/_platform/AppPlatform.h"
#include "vorn/_platform/PresentationRect.h"
#include "vorn/_platform/WindowPlacement.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Debug.h"
#include "vorn/core/utf8.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/KbdBinds.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/sound/MasterVolume.h"
#include "vorn/thread/Timer.h"
#include "vorn/thread/VornThread.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Quodle {

namespace {

constexpr char16_t kInvisClass[] = u"__InvisWindow__";

// Characters arrive as UTF-16 units and the widgets hold text as UTF-8, so a letter beyond ASCII is
// handed on as its UTF-8 bytes, one after the other; a pair of surrogates makes one letter. A lone
// surrogate is dropped.
std::string TypedText(WPARAM unit)
{
    // Keeps the first half of a pair between two calls: D83D returns nothing, and the DE00 after
    // it completes a letter of four bytes.
    static char16_t high = 0;
    char16_t units[2] = { static_cast<char16_t>(unit), 0 };
    int count = 1;
    if (unit >= 0xd800 && unit < 0xdc00) {
        high = static_cast<char16_t>(unit);
        return std::string();
    }
    if (unit >= 0xdc00 && unit < 0xe000) {
        if (!high)
            return std::string();
        units[0] = high;
        units[1] = static_cast<char16_t>(unit);
        count = 2;
    }
    // Any unit other than a high surrogate empties the store, so D83D, 'a', DE00 yields only the
    // 'a'.
    high = 0;
    if (unit < 0x80)
        return std::string(1, static_cast<char>(unit));
    char bytes[8];
    return std::string(bytes, static_cast<std::size_t>(vorn::WideToUtf8(units, count, bytes, sizeof bytes)));
}
constexpr char16_t kMainClass[] = u"__VornMainWindow__";
constexpr DWORD kWindowedStyle = 0x86CB0000u;
constexpr DWORD kFullScreenStyle = 0x90000000u;
// Capacity of widened strings in UTF-16 units and of dropped paths in bytes.
constexpr int kTextLimit = 2048;

// The atoms outlive a single call, so a repeated CreateWindowClasses does not register the same
// class names again, which would fail.
ATOM gInvisWindowClass = 0;
ATOM gMainWindowClass = 0;

std::u16string Wide(const char* text)
{
    std::u16string wide(kTextLimit, u'\0');
    int n = vorn::Utf8ToWideZ(text, -1, wide.data(), kTextLimit);
    wide.resize(static_cast<std::size_t>(n));
    return wide;
}

// Null until the pointer is stored after creation and again once it is cleared before destruction;
// WindowProc then leaves the message to the system.
QuodleAppBase* AppOf(HWND window)
{
    return reinterpret_cast<QuodleAppBase*>(GetWindowLongPtrW(window, GWL_USERDATA));
}

bool IsQueued(UINT message)
{
    switch (message) {
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
        return true;
    default:
        // The range takes in moves and the button messages up to the middle button's release. The
        // wheel lies beyond it and is therefore listed above.
        return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

} // namespace

// Serves both windows. State that must be right immediately is set here, some messages are
// answered on the spot, and the queued kinds become records that HandleDeferred acts on later. The
// return value decides separately whether the system also gets its default handling.
LRESULT QuodleAppBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QuodleAppBase* app = AppOf(window);
    // Logged ahead of the application check, because DestroyMainWindow has already cleared the
    // pointer when this message arrives.
    if (message == WM_DESTROY) {
        char line[64];
        std::snprintf(line, sizeof line, "DESTROYED HWND: %d\r\n",
            static_cast<int>(reinterpret_cast<std::intptr_t>(window)));
        OutputDebugStringA(line);
    }
    if (!app)
        return DefWindowProcW(window, message, wParam, lParam);
    AppPlatform& platform = app->Platform();
    const bool mainWindow = window == platform.mMainWindow;

    // A number of 0 means that registration failed; without the test, a plain message 0 would
    // count as a handover.
    if (app->Platform().mNotifyMessage != 0 && message == platform.mNotifyMessage) {
        // BroadcastAndExit posts wParam 0, which asks the running instance to come to the front.
        if (wParam == 0) {
            if (IsIconic(window))
                ShowWindow(window, SW_RESTORE);
            SetForegroundWindow(window);
        }
        return 0;
    }
    switch (message) {
    case WM_SIZE:
        // Follows the message at once, while mMinimized changes when the queued record is handled.
        app->mMinimizedNow = wParam == SIZE_MINIMIZED;
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        // The low word tells of activation and the high word of a minimised window, so a window
        // activated while minimised does not count as active. TrackFocus runs later, from the
        // queued record.
        if (mainWindow)
            app->mActive = LOWORD(wParam) != 0 && HIWORD(wParam) == 0;
        break;
    case WM_ENABLE:
        app->mDisabled = wParam == 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_QUERYOPEN:
        // A disabled window refuses to be opened from its icon by answering 0.
        return app->mDisabled ? 0 : DefWindowProcW(window, message, wParam, lParam);
    case WM_ENDSESSION:
        app->Shutdown();
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETCURSOR:
        if (!sQuit.load())
            app->EnforceCursor();
        // Ending here keeps the default procedure from choosing a cursor over the one just
        // enforced.
        return 1;
    case WM_NCLBUTTONDOWN: {
        // Dragging the frame keeps this call busy until the button is let go. The frame clock is
        // reset afterwards, so it must not move ahead of the call.
        LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        app->ResetFrameClock();
        return result;
    }
    case WM_SYSCHAR:
        // Alt with Enter or R is swallowed; the default procedure would look for a menu letter and
        // beep.
        if (wParam == 13 || wParam == 'r' || wParam == 'R')
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before
        // comparing. The screen saver passes only in windowed mode once sLoadingNoticed is set;
        // returning 0 holds it back.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE)
            return sLoadingNoticed && app->mWindowed == 1 ? DefWindowProcW(window, message, wParam, lParam)
                                                          : 0;
        if ((wParam & 0xFFF0) == SC_MONITORPOWER)
            return sLoadingNoticed ? DefWindowProcW(window, message, wParam, lParam) : 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_DROPFILES:
        if (app->mDropFilesHandler) {
            HDROP drop = reinterpret_cast<HDROP>(wParam);
            // Index 0xFFFFFFFF asks for the number of files instead of a name. The handler gets
            // that total and the file's index with each path.
            int count = static_cast<int>(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0));
            for (int i = 0; i < count; ++i) {
                char path[kTextLimit];
                DragQueryFileA(drop, static_cast<UINT>(i), path, sizeof path);
                app->mDropFilesHandler->OnDropFile(path, count, i);
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        break;
    }
    if (!IsQueued(message))
        return DefWindowProcW(window, message, wParam, lParam);

    // Stands before the modifier tracking, so keys pressed during the popup change neither the
    // queue nor sCtrl, sAlt and sWinKey. PumpWhileBoxed lifts this flag for a while to let records
    // through.
    if (sPopupActive.load()) {
        // A close is dropped rather than handed to the system, which would destroy the window
        // under the running application.
        return message == WM_CLOSE ? 0 : DefWindowProcW(window, message, wParam, lParam);
    }
    // These flags change as the message arrives, ahead of the queued record. The codes are Control
    // (17), Alt (18) and the two Windows keys (91 and 92).
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (wParam == 17)
            sCtrl = down;
        else if (wParam == 18)
            sAlt = down;
        else if (wParam == 91 || wParam == 92)
            sWinKey = down;
    }
    // Whether the queue accepts the record does not matter below: a refused one still gets the
    // same answer to the system.
    platform.mQueue.Push({ window, message, wParam, lParam });

    switch (message) {
    case WM_SIZE:
    case WM_SYSKEYUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Code 115 is F4. The default procedure turns Alt+F4 into a WM_CLOSE, which comes back
        // through here and is queued; other keys stop here, so F10 does not open menu mode.
        return wParam == 115 ? DefWindowProcW(window, message, wParam, lParam) : 0;
    default:
        // For WM_CLOSE this answer keeps the window alive until HandleDeferred calls Shutdown; the
        // default procedure would destroy it.
        return 0;
    }
}

// Windows gives the same number to every process that registers the same string, so instances with
// the same application name understand each other.
UINT QuodleAppBase::RegisterNotifyMessage()
{
    vorn::AppInfo* info = vorn::AppInfo::Instance();
    std::string name = "Notify";
    if (info)
        name += info->AppName().c_str();
    // CreateWindowClasses reads the last error after this call, so a value left by earlier work
    // must not remain.
    SetLastError(0);
    return RegisterWindowMessageW(Wide(name.c_str()).c_str());
}

// The handover check comes before anything is created, so a start that ends there leaves no
// window. False means that a class or the invisible window could not be made.
bool QuodleAppBase::CreateWindowClasses()
{
    AppPlatform& platform = Platform();
    platform.mNotifyMessage = RegisterNotifyMessage();
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        BroadcastAndExit();

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!gInvisWindowClass) {
        WNDCLASSEXW invisible {};
        invisible.cbSize = sizeof invisible;
        invisible.lpfnWndProc = &QuodleAppBase::WindowProc;
        invisible.hInstance = instance;
        invisible.lpszClassName = kInvisClass;
        gInvisWindowClass = RegisterClassExW(&invisible);
        VORN_ASSERT(gInvisWindowClass);

        WNDCLASSEXW main {};
        main.cbSize = sizeof main;
        // CS_DBLCLKS is what makes Windows send double-click messages; without it HandleDeferred
        // would never see a click count of 2 or -2.
        main.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        main.lpfnWndProc = &QuodleAppBase::WindowProc;
        main.hInstance = instance;
        main.lpszClassName = kMainClass;
        gMainWindowClass = RegisterClassExW(&main);
        VORN_ASSERT(gMainWindowClass);
    }
    if (!gInvisWindowClass || !gMainWindowClass)
        return false;
    platform.mInvisWindow
        = CreateWindowExW(0, kInvisClass, kInvisClass, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!platform.mInvisWindow)
        return false;
    // Messages sent during CreateWindowExW came before this and went to the default procedure.
    SetWindowLongPtrW(platform.mInvisWindow, GWL_USERDATA, reinterpret_cast<std::intptr_t>(this));
    return true;
}

// Replaces the main window: settles the mode, creates the window, initialises the renderer until
// it succeeds or falls back to windowed mode, then brings focus, mute and paint state in line and
// shows the result. A mWindowed of -1 means that no mode was chosen yet.
void QuodleAppBase::MakeWindow()
{
    AppPlatform& platform = Platform();
    VORN_LOG("\n1.makeWindow_()");
    if (mWindowed == -1)
        mWindowed = mDefaultWindowed;
    PreMakeWindow();
    if (platform.mMainWindow) {
        platform.DestroyMainWindow();
        VORN_LOG("\n2.makeWindow_()");
        vorn::thread::Sleep(10);
    }
    VORN_LOG("\n3.makeWindow_()" << mWindowed);
    std::u16string title = Wide(mTitle.c_str());
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const TRect<int>& game = sGameScreen;
    if (mWindowed == 1) {
        // The game's size is meant for the client area, so the rectangle is widened by the frame.
        // Its left and top can turn negative, which is why the size is taken as a difference.
        RECT outer { 0, 0, game.mWidth, game.mHeight };
        AdjustWindowRectEx(&outer, kWindowedStyle, FALSE, 0);
        const int outerWidth = outer.right - outer.left;
        const int outerHeight = outer.bottom - outer.top;
        RECT work {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        WindowPlacement placement
            = PlaceWindow(work, outerWidth, outerHeight, game.mWidth, game.mHeight, mMaximized == -1);
        // The window is still created at its normal size; ShowWindow further down maximises it.
        // The flag makes later SwitchScreenMode calls that pass -1 choose maximised too.
        if (placement.maximise) {
            mMaximized = 1;
            sAutoMaximized = true;
        }
        platform.mMainWindow = CreateWindowExW(0, kMainClass, title.c_str(), kWindowedStyle, placement.x,
            placement.y, outerWidth, outerHeight, nullptr, nullptr, instance, nullptr);
        mWindowed = 1;
    } else {
        platform.mMainWindow = CreateWindowExW(WS_EX_TOPMOST, kMainClass, title.c_str(), kFullScreenStyle, 0,
            0, game.mWidth, game.mHeight, nullptr, nullptr, instance, nullptr);
        mWindowed = 0;
    }
    HWND window = platform.mMainWindow;
    // Must precede the renderer's initialisation, so that messages arriving from here on reach the
    // application.
    SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<std::intptr_t>(this));
    // The renderer outlives the window; InitDDInterface hands it the new handle each time.
    if (!mRender)
        mRender
            = CreateD3DInterface(vorn::AppProps::Instance() ? &vorn::AppProps::Instance()->Props() : nullptr);
    VORN_LOG("\n4.makeWindow_()");
    vorn::debug::FlushLog();
    vorn::thread::Sleep(10);

    // Zero is success. Each failure goes to HandleRenderFailure and, if that returns, leads to
    // another attempt.
    for (int result = InitDDInterface(); result != 0; result = InitDDInterface()) {
        VORN_LOG("\n5.makeWindow_()" << result);
        // Only full screen can fall back, only for these two failures and only while the renderer
        // counts at most eight initialisations.
        if (mWindowed == 0 && mRender->InitCount() <= 8
            && (result == vorn::Render::RESULT_SURFACE_FAIL
                || result == vorn::Render::RESULT_EXCLUSIVE_FAIL)) {
            VORN_LOG("\n5.makeWindow_() -> switchScreenMode( true )");
            // The mode differs, so this call runs MakeWindow again for a windowed window.
            // Returning avoids finishing the setup twice.
            SwitchScreenMode(1, mAspectCorrected, mMaximized);
            return;
        }
        VORN_LOG("\n5.makeWindow_() - onDDInterfaceError_");
        HandleRenderFailure(result);
        vorn::thread::Sleep(10);
    }

    vorn::thread::Sleep(10);
    VORN_LOG("\n6.makeWindow_()" << mWindowed);
    mMinimizedNow = false;
    bool wasActive = mActive;
    // Asked of the system, since activation messages sent before the pointer was stored never
    // reached mActive.
    mActive = GetActiveWindow() == window;
    // Minimising raised the mute count in HandleDeferred. The new window starts out open, so that
    // raise is taken back exactly once.
    if (mMinimized) {
        mMinimized = false;
        LowerMuteCount();
        TrackFocus();
    }
    if (wasActive != mActive)
        TrackFocus();
    InvalidateEveryImage();
    if (WidgetManager* wm = WidgetManager::Instance())
        wm->MarkAllDirty();

    // The timer and the acceptance of dropped files belong to one window handle, so both are set
    // up again for each new window. The tick drives CheckMouseInside.
    SetTimer(window, AppPlatform::kTimerId, AppPlatform::kTimerPeriodMs, nullptr);
    if (mDropFilesHandler)
        DragAcceptFiles(window, TRUE);
    ShowWindow(window, mMaximized == 1 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    // Showing the window maximised can change the client area after InitDDInterface measured it.
    if (mWindowed == 1)
        UpdatePresentationRect();
    VORN_LOG("\n7.makeWindow_()" << mWindowed);
    vorn::debug::FlushLog();
}

// Gives the renderer the current window, game size and mode, and passes its result on with 0 as
// success. The presentation rectangle is refreshed only then, because full screen reads it back
// from the renderer.
int QuodleAppBase::InitDDInterface()
{
    VORN_LOG("\n1.initDDInterface_()");
    vorn::AppProps* props = vorn::AppProps::Instance();
    int result = mRender->Init(Platform().mMainWindow, sGameScreen.mWidth, sGameScreen.mHeight,
        mWindowed == 1, props ? &props->Props() : nullptr);
    if (result == 0)
        UpdatePresentationRect();
    VORN_LOG("\n2.initDDInterface_()==" << result);
    return result;
}

// Passing -1 for the mode or the maximised state keeps the current one, except that an automatic
// maximise wins over mMaximized. A change within the same mode adjusts the existing window; a
// change of mode builds a new one.
void QuodleAppBase::SwitchScreenMode(int windowed, bool aspectCorrected, int maximised)
{
    if (windowed == -1)
        windowed = mWindowed;
    if (maximised == -1)
        maximised = sAutoMaximized ? 1 : mMaximized;
    if (windowed == mWindowed && aspectCorrected == mAspectCorrected && maximised == mMaximized)
        return;
    // Presses are cancelled while the old window still stands, before the layout under the mouse
    // changes.
    if (WidgetManager* wm = WidgetManager::Instance())
        wm->CancelMouseDown();
    // Both comparisons need the old members, which are overwritten next.
    const bool sameMode = windowed == mWindowed;
    const bool maximisedChanged = maximised != mMaximized;
    mWindowed = windowed;
    mAspectCorrected = aspectCorrected;
    mMaximized = maximised;
    if (sameMode && mRender) {
        if (mWindowed == 1 && maximisedChanged)
            ShowWindow(Platform().mMainWindow, mMaximized == 1 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        UpdatePresentationRect();
    } else {
        MakeWindow();
    }
    // A key released during the change may never be reported, so no key is left marked as held.
    ClearKeyStates();
    OnScreenModeChanged(windowed, aspectCorrected, maximised == 1);
}

// Recomputes where the game appears in the window and tells the renderer and the widget manager.
// Windowed mode, or a missing renderer, fits the rectangle to the client area; full screen takes
// the viewport that the renderer reports.
void QuodleAppBase::UpdatePresentationRect()
{
    HWND window = Platform().mMainWindow;
    RECT client {};
    if (window)
        GetClientRect(window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (mWindowed == 1 || !mRender) {
        mPresentation
            = FitPresentationRect(width, height, sGameScreen.mWidth, sGameScreen.mHeight, mAspectCorrected);
        if (mRender)
            mRender->SetPresentRects({ 0, 0, sGameScreen.mWidth, sGameScreen.mHeight }, mPresentation);
    } else {
        // The old limit goes first and returns below only if the picture leaves bars, so the
        // cursor cannot stay confined to an outdated rectangle.
        ClipCursorTo(nullptr);
        mRender->UpdateViewport(mAspectCorrected && IsDisplaySizeDifferent());
        mPresentation = mRender->PresentedViewport();
        // The device draws the scene at the game's size and scales it once into the letterbox.
        mRender->SetPresentRects({ 0, 0, sGameScreen.mWidth, sGameScreen.mHeight }, mPresentation);
        if (mPresentation.mWidth < width || mPresentation.mHeight < height)
            ClipCursorTo(&mPresentation);
    }
    if (WidgetManager* wm = WidgetManager::Instance())
        // The manager maps its source rectangle onto its destination: window points onto the game.
        wm->Resize(sGameScreen, mPresentation);
    // Asks for a repaint without erasing the background first.
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

// Works in two phases: dispatching lets WindowProc fill the queue, then the records are acted on
// in order. A quit stops the dispatching, yet the records already waiting are still drained;
// HandleDeferred checks sQuit where it matters.
void QuodleAppBase::PumpMessages()
{
    MSG message;
    while (!sQuit.load() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeferredMessage record;
    while (Platform().mQueue.Pop(record))
        HandleDeferred(record);
}

// A reduced pump: a close, the modifier keys and the key bindings take effect, typed text and
// mouse input are discarded, and the remaining records go back into the queue.
void QuodleAppBase::PumpWhileBoxed()
{
    // This pump keeps what may end the program, which the full-screen popup's drop would lose.
    const bool popup = sPopupActive.exchange(false);
    MSG message;
    while (!sQuit.load() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    sPopupActive = popup;
    // The window's other news (its size, its activation, the display's change) waits for the loop.
    std::vector<DeferredMessage> kept;
    DeferredMessage record;
    while (Platform().mQueue.Pop(record)) {
        const int key = static_cast<int>(record.wParam);
        switch (record.message) {
        case WM_CLOSE:
            HandleDeferred(record);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Applied before the binding is looked up, so OnKey sees the modifiers with this key
            // included.
            ApplyModifier(key, true);
            if (vorn::KbdBinds* binds = vorn::KbdBinds::Instance())
                binds->OnKey(key, sModifiers);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            ApplyModifier(key, false);
            break;
        case WM_CHAR:
        case WM_MOUSEWHEEL:
            break;
        default:
            // Moves and buttons are dropped, while sizes, activations, display changes and timer
            // ticks are kept.
            if (record.message < WM_MOUSEMOVE || record.message > WM_MBUTTONUP)
                kept.push_back(record);
            break;
        }
    }
    // Put back only after the queue ran empty; pushing inside the loop would let Pop return the
    // same records forever. The queue's rules apply again, so two ticks once separated by a
    // dropped key merge into one.
    for (const DeferredMessage& news : kept)
        Platform().mQueue.Push(news);
}

// Acts on one record after dispatching is over. The window handle is compared because MakeWindow
// may have replaced the window since the record was queued.
void QuodleAppBase::HandleDeferred(const DeferredMessage& record)
{
    AppPlatform& platform = Platform();
    WidgetManager* wm = WidgetManager::Instance();
    const bool mainWindow = record.window == platform.mMainWindow;
    const bool quitting = sQuit.load();
    switch (record.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Input is stamped with the last timer tick, not with the current time; CheckIdle measures
        // idleness from it.
        sLastInputTime = sLastTimerTick;
        KeyDown(static_cast<int>(record.wParam));
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        sLastInputTime = sLastTimerTick;
        KeyUp(static_cast<int>(record.wParam));
        return;
    case WM_CHAR:
        sLastInputTime = sLastTimerTick;
        if (wm) {
            // An é reaches the widgets as two calls, with the bytes 0xC3 and 0xA9.
            for (char c : TypedText(record.wParam))
                wm->KeyChar(c);
        }
        return;
    case WM_SIZE:
        if (!mainWindow || quitting)
            return;
        // Only a real change gets in, so repeated size messages cannot raise or lower the mute
        // count twice.
        if ((record.wParam == SIZE_MINIMIZED) != mMinimized) {
            mMinimized = record.wParam == SIZE_MINIMIZED;
            if (mMinimized) {
                ++vorn::sound::gMuteCount;
            } else {
                LowerMuteCount();
                if (wm)
                    wm->MarkAllDirty();
            }
            TrackFocus();
        }
        // The low and high words of lParam are the new client width and height. The renderer
        // learns them before the rectangle is recomputed.
        if ((record.wParam == SIZE_RESTORED || record.wParam == SIZE_MAXIMIZED) && mRender && wm) {
            // Full screen, the display is the back buffer, whatever size the window reports.
            if (mWindowed == 1)
                mRender->SetDisplaySize(LOWORD(record.lParam), HIWORD(record.lParam));
            UpdatePresentationRect();
            OnScreenModeChanged(-1, mAspectCorrected, record.wParam == SIZE_MAXIMIZED);
        }
        return;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if (!mainWindow || quitting)
            return;
        // WindowProc has already set mActive from the message; here the rest of the application
        // catches up.
        TrackFocus();
        if (mActive && wm)
            wm->MarkAllDirty();
        return;
    case WM_CLOSE:
        // Either current window ends the application, but a close queued for a window since
        // replaced is ignored.
        if (mainWindow || record.window == platform.mInvisWindow)
            Shutdown();
        return;
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        if (wm) {
            wm->SysColorChangedAll();
            wm->MarkAllDirty();
        }
        return;
    case WM_MOUSEWHEEL:
        if (wm)
            wm->MouseWheel(GET_WHEEL_DELTA_WPARAM(record.wParam));
        return;
    case WM_TIMER:
        // CheckMouseInside uses the widget manager without testing it, so the test here is its
        // precondition.
        if (!quitting && sStarted && wm)
            CheckMouseInside();
        return;
    default:
        break;
    }
    if (record.message < WM_MOUSEMOVE || record.message > WM_MBUTTONUP || quitting || !wm)
        return;
    // These macros keep the sign. With the mouse captured, a point left of the window can be -5,
    // which a plain low word would turn into 65531.
    int x = GET_X_LPARAM(record.lParam);
    int y = GET_Y_LPARAM(record.lParam);
    wm->MapMouse(x, y);
    sLastInputTime = sLastTimerTick;
    // Sent for every mouse record ahead of its button action, so the manager knows the position
    // before a press or release.
    wm->MouseDrag(x, y);
    if (!mMouseInWindow) {
        mMouseInWindow = true;
        EnforceCursor();
    }
    auto press = [&](int clicks) {
        // Capturing the mouse brings the release here even if it happens outside the window.
        SetCapture(platform.mMainWindow);
        wm->MouseDown(x, y, clicks);
    };
    auto release = [&](int clicks, int bit) {
        // mHeldButtons is read before MouseUp and the released button is masked out. If the right
        // button is still down when the left one goes up, its bit remains and the capture stays.
        if ((wm->mHeldButtons & ~bit) == 0)
            ReleaseCapture();
        wm->MouseUp(x, y, clicks);
    };
    // Click counts carry the button: 1 and 2 for left, -1 and -2 for right, 3 for middle. A plain
    // move needs nothing more than the drag above.
    switch (record.message) {
    case WM_LBUTTONDOWN:
        press(1);
        break;
    case WM_LBUTTONUP:
        release(1, WidgetManager::kLeftButton);
        break;
    case WM_LBUTTONDBLCLK:
        press(2);
        break;
    case WM_RBUTTONDOWN:
        press(-1);
        break;
    case WM_RBUTTONUP:
        release(-1, WidgetManager::kRightButton);
        break;
    case WM_RBUTTONDBLCLK:
        press(-2);
        break;
    case WM_MBUTTONDOWN:
        press(3);
        break;
    case WM_MBUTTONUP:
        release(3, WidgetManager::kMiddleButton);
        break;
    default:
        break;
    }
}

// Polls the cursor on each handled timer tick and reacts only when it crosses the edge of the
// picture. The tick time stored here also serves as the clock for input stamps.
void QuodleAppBase::CheckMouseInside()
{
    WidgetManager* wm = WidgetManager::Instance();
    HWND window = Platform().mMainWindow;
    sLastTimerTick = vorn::timer::ElapsedMs();
    POINT mouse {};
    bool inside = false;
    // WindowFromPoint also rules out places where another window covers this one.
    if (window && GetCursorPos(&mouse) && WindowFromPoint(mouse) == window) {
        // The test uses the presented picture, not the client area, so the bars beside it count as
        // outside. The right and bottom edges are exclusive.
        POINT origin { mPresentation.mX, mPresentation.mY };
        ClientToScreen(window, &origin);
        inside = mouse.x >= origin.x && mouse.y >= origin.y && mouse.x < origin.x + mPresentation.mWidth
            && mouse.y < origin.y + mPresentation.mHeight;
    }
    if (inside == mMouseInWindow)
        return;
    // Leaving is reported with the position mapped to game coordinates; entering only needs the
    // flag and the cursor.
    if (!inside) {
        POINT client = mouse;
        ScreenToClient(window, &client);
        int x = client.x;
        int y = client.y;
        wm->MapMouse(x, y);
        wm->MouseExit(x, y);
    }
    mMouseInWindow = inside;
    EnforceCursor();
}

// Watches whether drawing works and, after a failure, tries to initialise the renderer again until
// it does. Nothing happens during drawing, after a quit or while suspended for idleness.
void QuodleAppBase::CheckDevice(bool drawn)
{
    if (sDrawing || sQuit.load() || sIdleSuspended)
        return;
    if (drawn && mRender && mRender->DeviceReady()) {
        sDeviceLost = false;
        // Zero lets the next loss be retried without waiting out the interval, once the timer has
        // passed 1000 ms.
        sLastDeviceCheck = 0;
        return;
    }
    sDeviceLost = true;
    std::uint32_t now = vorn::timer::ElapsedMs();
    // Leaves at least 1001 ms between attempts; the unsigned difference stays right when the
    // counter wraps. An inactive or minimised window waits.
    if (!mActive || now - sLastDeviceCheck < 1001 || mWindowed == -1 || mMinimized || !mRender)
        return;
    sLastDeviceCheck = now;
    int result = InitDDInterface();
    if (result == 0) {
        sDeviceLost = false;
        InvalidateEveryImage();
        if (WidgetManager* wm = WidgetManager::Instance())
            wm->MarkAllDirty();
    } else {
        HandleRenderFailure(result);
    }
}

void QuodleAppBase::CheckIdle(std::uint32_t now)
{
    // Full screen never enters the idle state from here.
    if (mWindowed != 1)
        return;
    const compat::ScreenSaverInfo saver = compat::QueryScreenSaver(Platform().mMainWindow);
    // With the screen saver switched off there is nothing to wait for, so a suspension in force
    // ends.
    if (!saver.enabled) {
        SetIdleSuspended(false);
        return;
    }
    // Two seconds before the screen saver would start, so that it finds the program idle.
    const std::uint32_t timeout = saver.timeoutSeconds > 3 ? (saver.timeoutSeconds - 2) * 1000 : 1000;
    // Input outside the window counts too: the user may be working in another program.
    const std::uint32_t idle = std::min(now - sLastInputTime, saver.idleMs);
    // A 600-second saver gives a threshold of 598000 ms. Suspension begins above it and ends only
    // when idleness is below it and the saver is no longer running.
    if (!sIdleSuspended)
        SetIdleSuspended(idle > timeout);
    else if (!saver.running && idle < timeout)
        SetIdleSuspended(false);
}

void QuodleAppBase::SetIdleSuspended(bool suspended)
{
    // Only changes pass, so the screen saver setting and the repaint follow each transition once.
    if (suspended == sIdleSuspended)
        return;
    sIdleSuspended = suspended;
    compat::AllowScreenSaver(suspended);
    if (!suspended) {
        if (WidgetManager* wm = WidgetManager::Instance())
            wm->MarkAllDirty();
    }
}

// Asks the running instance to show itself and ends this process without returning to the caller.
// The message is posted, so the exit does not wait for an answer.
void QuodleAppBase::BroadcastAndExit()
{
    // A start that ends at once says why, where whoever started it looks and in the log.
    std::fprintf(stderr, "%s\n", kHandedOver);
    VORN_LOG("\n" << kHandedOver << "\n");
    if (Platform().mNotifyMessage)
        PostMessageW(HWND_BROADCAST, Platform().mNotifyMessage, 0, 0);
    ExitProcess(0);
}

void QuodleAppBase::Minimize()
{
    if (HWND window = Platform().mMainWindow)
        ShowWindow(window, SW_SHOWMINIMIZED);
}

void QuodleAppBase::HideWindow()
{
    if (HWND window = MainWindow())
        ShowWindow(window, SW_HIDE);
}

void QuodleAppBase::CopyToClipboard(const char* text)
{
    // The text stays UTF-8 all the way: no detour through a code page that cannot hold it.
    compat::SetClipboardText(text ? text : "");
}

nstd::string QuodleAppBase::GetClipboard()
{
    return nstd::string(compat::GetClipboardText().c_str());
}

// Takes game coordinates through the presentation rectangle to the client area and then to the
// screen, the reverse of the mouse mapping.
void QuodleAppBase::SetCursorPosition(int x, int y)
{
    if (mRender && sGameScreen.mWidth > 0 && sGameScreen.mHeight > 0) {
        // Multiplying first keeps the precision of integer division: an 800-wide game shown 1440
        // wide at offset 240 puts x 400 at 960.
        x = mPresentation.mWidth * x / sGameScreen.mWidth + mPresentation.mX;
        y = mPresentation.mHeight * y / sGameScreen.mHeight + mPresentation.mY;
    }
    POINT point { x, y };
    if (HWND window = Platform().mMainWindow)
        ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
}

void QuodleAppBase::ClipCursorTo(const TRect<int>* rect)
{
    if (!rect) {
        ClipCursor(nullptr);
        return;
    }
    // ClipCursor expects screen coordinates. The client rectangle can be used unchanged because
    // the full-screen window is created at 0, 0.
    RECT clip { rect->mX, rect->mY, rect->mX + rect->mWidth, rect->mY + rect->mHeight };
    ClipCursor(&clip);
}

} // namespace Quodle
