#include "compat/win32/WinMessage.h"

#include "compat/win32/EventTranslator.h"
#include "compat/win32/WinDropFiles.h"
#include "compat/win32/WinError.h"
#include "compat/win32/WinInstanceChannel.h"
#include "compat/win32/WinKeyboard.h"
#include "compat/win32/WinTime.h"
#include "compat/win32/WinWindow.h"
#include "compat/win32/WinWindowRecord.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

namespace {

struct Timer {
    HWND window;
    std::uintptr_t id;
    UINT period;
    DWORD last;
    TIMERPROC proc;
};

struct Queue {
    std::mutex lock;
    std::deque<MSG> messages;
    std::vector<Timer> timers;
    compat::EventTranslator translator;
    // The clock's start at first: long enough ago for the first calls to look.
    std::chrono::steady_clock::time_point lastLook;
    std::chrono::steady_clock::time_point lastChannelLook;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

void Append(Queue& queue, MSG msg)
{
    msg.time = timeGetTime();
    queue.messages.push_back(msg);
}

// Looking at the display's connection and the instance channel costs system calls each time. A
// loop that takes its messages one at a time, as a main loop does, looks at them once: a look in
// the last millisecond took all they held then. Events that SDL has queued meanwhile (a window of
// ours resized, an event pushed) are still taken at every call. The instance channel only brings
// word of another start of the program, which nobody notices a few frames late: a look every
// tenth of a second spares most frames its system call.
constexpr std::chrono::microseconds kSystemLookInterval(1000);
constexpr std::chrono::milliseconds kChannelLookInterval(100);

struct Looks {
    bool display;
    bool channel;
};

Looks TimeToLook(Queue& queue)
{
    const auto now = std::chrono::steady_clock::now();
    const auto due = [now](std::chrono::steady_clock::time_point& last, std::chrono::microseconds interval) {
        if (now - last < interval)
            return false;
        last = now;
        return true;
    };
    std::lock_guard<std::mutex> lock(queue.lock);
    return { due(queue.lastLook, kSystemLookInterval), due(queue.lastChannelLook, kChannelLookInterval) };
}

void ReadSystemEvents(Queue& queue, bool look)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    // One pump for every event waiting: polling event by event would pump again for each.
    if (look)
        SDL_PumpEvents();
    std::vector<MSG> made;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        queue.translator.Translate(event, made);
        if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT || event.type == SDL_DROPBEGIN
            || event.type == SDL_DROPCOMPLETE)
            SDL_free(event.drop.file);
    }
    std::lock_guard<std::mutex> lock(queue.lock);
    for (const MSG& msg : made)
        Append(queue, msg);
}

void ReadBroadcasts(Queue& queue)
{
    auto received = compat::detail::ReceiveBroadcasts();
    std::lock_guard<std::mutex> lock(queue.lock);
    for (const MSG& msg : received)
        for (HWND window : compat::detail::LiveWindows())
            Append(queue, { window, msg.message, msg.wParam, msg.lParam, 0, {} });
}

// Like Windows, a timer never piles up: one WM_TIMER waits at most, and the periods that pass
// while it waits are not made up afterwards.
void FireDueTimers(Queue& queue)
{
    std::lock_guard<std::mutex> lock(queue.lock);
    const DWORD now = timeGetTime();
    for (Timer& timer : queue.timers) {
        if (now - timer.last < timer.period)
            continue;
        bool waiting = std::any_of(queue.messages.begin(), queue.messages.end(), [&](const MSG& m) {
            return m.message == WM_TIMER && m.hwnd == timer.window && m.wParam == timer.id;
        });
        timer.last = now;
        if (waiting)
            continue;
        Append(queue, { timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), 0, {} });
    }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

} // namespace

namespace compat::detail {

void PostToQueue(const std::vector<MSG>& messages)
{
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.lock);
    for (const MSG& msg : messages)
        Append(queue, msg);
}

void ForgetWindowMessages(HWND window)
{
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.lock);
    for (const MSG& msg : queue.messages)
        if (msg.hwnd == window && msg.message == WM_DROPFILES)
            DragFinish(reinterpret_cast<HDROP>(msg.wParam));
    std::erase_if(queue.messages, [&](const MSG& msg) { return msg.hwnd == window; });
    std::erase_if(queue.timers, [&](const Timer& timer) { return timer.window == window; });
}

} // namespace compat::detail

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    Queue& queue = TheQueue();
    const Looks looks = TimeToLook(queue);
    ReadSystemEvents(queue, looks.display);
    if (looks.channel)
        ReadBroadcasts(queue);
    FireDueTimers(queue);
    std::lock_guard<std::mutex> lock(queue.lock);
    auto it = std::find_if(queue.messages.begin(), queue.messages.end(),
        [&](const MSG& m) { return Matches(m, window, filterMin, filterMax); });
    if (it != queue.messages.end()) {
        *msg = *it;
        if (removeFlags & PM_REMOVE) {
            // Usually the oldest message is taken, which the queue gives up without moving the rest.
            if (it == queue.messages.begin())
                queue.messages.pop_front();
            else
                queue.messages.erase(it);
        }
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    return msg && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Queue& queue = TheQueue();
    if (window == HWND_BROADCAST) {
        {
            std::lock_guard<std::mutex> lock(queue.lock);
            for (HWND target : compat::detail::LiveWindows())
                Append(queue, { target, msg, wParam, lParam, 0, {} });
        }
        compat::detail::ForwardBroadcast(msg, wParam, lParam);
        return TRUE;
    }
    // Checked under the queue's lock: a window destroyed meanwhile on another thread leaves the
    // live list before its messages are dropped, so nothing posted here outlives it.
    std::lock_guard<std::mutex> lock(queue.lock);
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Append(queue, { window, msg, wParam, lParam, 0, {} });
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (window == HWND_BROADCAST) {
        // A copy: a procedure may create or destroy windows.
        std::vector<HWND> targets = compat::detail::LiveWindows();
        for (HWND target : targets)
            if (IsWindow(target))
                target->proc(target, msg, wParam, lParam);
        return 0;
    }
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return window->proc(window, msg, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)))
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_DROPFILES:
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_QUERYOPEN:
        return TRUE;
    default:
        return 0;
    }
}

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT periodMs, TIMERPROC proc)
{
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.lock);
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Windows holds a period of at least 10 ms.
    UINT period = std::max<UINT>(periodMs, 10);
    for (Timer& timer : queue.timers) {
        if (timer.window == window && timer.id == id) {
            timer = { window, id, period, timeGetTime(), proc };
            return id;
        }
    }
    queue.timers.push_back({ window, id, period, timeGetTime(), proc });
    return id;
}

BOOL KillTimer(HWND window, std::uintptr_t id)
{
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.lock);
    auto removed = std::erase_if(
        queue.timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
    std::erase_if(queue.messages,
        [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == window && m.wParam == id; });
    return removed ? TRUE : FALSE;
}
