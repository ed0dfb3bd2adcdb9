#pragma once

// The program's one reporting service: a message stream that carries a source location and a text
// into the log file, and the assertion and fatal-error boxes. Every layer reports through it.
//
// A site that logs: SetLocation(file, line), write into MessageStream(), EndMessage(). The text
// reaches the log with the next SetLocation, FlushMessage or FlushLog of the same thread. Each
// thread writes into a message buffer of its own, and every write into the log file is locked, so
// a loading thread may log while the main thread does.
//
// A site that checks: the same, then AssertFailed(expression text, address of the site's ignore
// flag). The macros below write such sites.

#include "compat/win32/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <ostream>
#include <string>

namespace vorn {

// Developer mode: set from the properties, flipped by developer commands. An assertion box offers
// Abort/Retry/Ignore while it is on and only OK while it is off.
extern std::atomic<bool> gDeveloperMode;

} // namespace vorn

namespace vorn::debug {

// The exit code of a process ended by an assertion or fatal-error box.
constexpr int kExitCode = 3;

// Capacity of one message and of one report; longer text is cut.
constexpr int kMessageSize = 256;
constexpr int kReportSize = 768;
// The most a run writes into the log (64 MiB); one line saying so ends it.
constexpr std::int64_t kLogLimit = std::int64_t { 64 } << 20;

// Shows a box (UTF-8 text and caption, box flags) and returns the code of the button chosen, or 0
// when no box could be shown.
using MessageBoxFn = int (*)(const char* text, const char* caption, unsigned flags);

// Read at every report. The application base installs its own while it exists; tests install a
// recorder (support/MessageBoxRecorder) so that no box blocks or ends a test run.
extern std::atomic<MessageBoxFn> MessageBoxHook;

// The hook's default: the platform box without an owner window.
int DefaultMessageBox(const char* text, const char* caption, unsigned flags);
// The text a box shows for a UTF-8 text: all of it, unless a runaway report is cut (marked "…").
std::u16string BoxText(const char* text);
// The platform box over a window (or none) with UTF-8 text.
int MessageBoxUtf8(HWND window, const char* text, const char* caption, unsigned flags);

// Flushes this thread's pending message, then records the location of the next one.
void SetLocation(const char* file, int line);
// This thread's message stream (kMessageSize characters; "C" locale).
std::ostream& MessageStream();
// Ends the text written so far with a zero and returns its length.
int EndMessage();
// Empties the message and forgets the pending location.
void ResetMessage();
// Writes the pending message into the log and resets it.
void FlushMessage();

// Appends length bytes of text to the log, opening it on first use. Every text ends its line:
// one that does not end with a line end gets one, and one that begins with a line end (written so
// that it starts a line of its own) starts the next line without leaving an empty one.
void WriteLog(const char* text, int length);
// Names (when name is not null: at most 123 characters, then ".log") and opens the log; nothing
// while a log is open. The first open of a run truncates the file, later ones append.
void OpenLog(const char* name);
void CloseLog();
// Writes this thread's pending message and flushes the file; never opens the log.
void FlushLog();
// Closes the log and keeps it closed for the rest of the run (fuzz programs, which would fill it).
void SilenceLog();
// The log's current file name (without folder).
std::string LogName();

// Keeps the log open while at least one holder exists.
class LogHolder {
public:
    explicit LogHolder(const char* name);
    ~LogHolder();
    LogHolder(const LogHolder&) = delete;
    LogHolder& operator=(const LogHolder&) = delete;
};

// The text itself when it has at most n characters, else "..." and its last n - 3 characters.
std::string ShortenLeft(const char* text, int n);

// Logs and shows a report of the pending location, the expression and the pending message;
// returns the box's result code. A box without a choice (OK only) is queued instead (see
// ShowQueuedReport), and answers IDOK at once.
int Report(const char* caption, const char* expression, bool offerChoices);

// No report waits for the player where it is made: inside a draw, a load, a call into the scripts,
// a lock, or on a thread other than the main one. Its log lines and the error list's entry are
// written at once, and its box waits in a queue that the main loop empties between frames. Boxes
// whose answer decides what happens next (a developer's Abort, a fatal error) are still shown where
// they are made.
// Main loop: shows the oldest queued box through the hook; false when none was waiting.
bool ShowQueuedReport();
// Forgets the queued boxes (at the program's end; their reports are in the log).
void DropQueuedReports();
// Told of every assertion that is reported, and of every fault of a script, before its box, in one
// text naming its source, line and message: the game keeps these in its error list, which a full log
// does not stop. Any thread may report; null tells no one.
using AssertionListenerFn = void (*)(const char* text);
extern std::atomic<AssertionListenerFn> AssertionListener;
// Nothing when *ignoreFlag is set. Otherwise reports "Assertion Failed!"; Abort ends the process
// with kExitCode, Ignore sets *ignoreFlag, and so does OK, the one answer outside developer mode
// (malformed content must not end the game), which ends the process only in developer mode.
void AssertFailed(const char* expression, std::atomic<bool>* ignoreFlag);
// Reports; OK and Abort end the process with kExitCode, Retry and Ignore are returned, and a box
// that nobody answered (one with choices where no box can be shown) aborts the process.
int Fail(const char* caption, const char* text, bool offerChoices);
int FatalError(const char* text);
// Reports an exception that reached a place that cannot handle it, as an assertion.
void ReportException(const std::exception& error);

} // namespace vorn::debug

// Logs a message: VORN_LOG("loaded " << count << " files").
#define VORN_LOG(message) VORN_LOG_AT(__FILE__, __LINE__, message)
#define VORN_LOG_AT(file, line, message)                                                                     \
    do {                                                                                                     \
        ::vorn::debug::SetLocation(file, line);                                                              \
        ::vorn::debug::MessageStream() << message;                                                           \
        ::vorn::debug::EndMessage();                                                                         \
    } while (0)

// Asserts a condition; the message (stream insertions) goes with the report.
#define VORN_ASSERT(condition) VORN_ASSERT_AT(__FILE__, __LINE__, condition, "")
#define VORN_ASSERT_MSG(condition, message) VORN_ASSERT_AT(__FILE__, __LINE__, condition, message)
#define VORN_ASSERT_AT(file, line, condition, message)                                                       \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            static ::std::atomic<bool> vornAssertIgnored_ { false };                                         \
            VORN_LOG_AT(file, line, message);                                                                \
            ::vorn::debug::AssertFailed(#condition, &vornAssertIgnored_);                                    \
        }                                                                                                    \
    } while (0)

// Marks a branch that must never run, or an operation a class does not support.
#define VORN_RTNEVER() VORN_RTNEVER_AT(__FILE__, __LINE__)
#define VORN_RTNEVER_AT(file, line)                                                                          \
    do {                                                                                                     \
        static ::std::atomic<bool> vornAssertIgnored_ { false };                                             \
        VORN_LOG_AT(file, line, "");                                                                         \
        ::vorn::debug::AssertFailed("RTNEVER", &vornAssertIgnored_);                                         \
    } while (0)
