#include "vorn/core/Debug.h"

#include "compat/win32/WinMessageBox.h"
#include "compat/win32/WinText.h"
#include "vorn/core/FileOutStream.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/Path.h"
#include "vorn/misc/AppProps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <locale>
#include <memory>
#include <mutex>
#include <new>
#include <streambuf>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace vorn {

std::atomic<bool> gDeveloperMode { false };

} // namespace vorn

namespace vorn::debug {

namespace {

constexpr int kLogNameLimit = 123;
// A box scrolls what does not fit on the screen, so its text is cut only where a runaway report
// would take the layout long; the cut is marked.
constexpr std::size_t kBoxTextLimit = 16384;
constexpr std::size_t kBoxCaptionLimit = 512;
constexpr const char* kRule = "----------------";

// A stream buffer over a fixed array: what does not fit is refused, which puts the stream into
// its bad state, so the text is cut at the capacity.
class FixedStreamBuf : public std::streambuf {
public:
    FixedStreamBuf(char* begin, int capacity) { setp(begin, begin + capacity); }
    int length() const { return static_cast<int>(pptr() - pbase()); }
    void rewind() { setp(pbase(), epptr()); }
};

// A fixed text buffer with a stream over it; the array keeps one byte more than the capacity for
// the terminating zero.
template <int Capacity> struct FixedText {
    char text[Capacity + 1] = {};
    FixedStreamBuf buffer { text, Capacity };
    std::ostream stream { &buffer };

    FixedText() { stream.imbue(std::locale::classic()); }

    // Ends the text with a zero and returns its length (the capacity once it overflowed).
    int end()
    {
        int length = buffer.length();
        text[length] = '\0';
        return length;
    }
    void reset()
    {
        stream.clear();
        buffer.rewind();
        text[0] = '\0';
    }
};

struct MessageState {
    FixedText<kMessageSize> message;
    const char* file = nullptr;
    int line = 0;
};

// Each thread builds its message in a buffer of its own. A thread's buffer is flushed and freed
// when the thread ends; code that still logs on the main thread after that (static destructors)
// gets a buffer that is never destroyed.
thread_local MessageState* tMessage = nullptr;
thread_local bool tMessageGone = false;

struct MessageOwner {
    ~MessageOwner()
    {
        if (!tMessage)
            return;
        FlushMessage();
        delete tMessage;
        tMessage = nullptr;
        tMessageGone = true;
    }
};
thread_local MessageOwner tMessageOwner;

MessageState& LateMessage()
{
    alignas(MessageState) static unsigned char storage[sizeof(MessageState)];
    static MessageState* state = new (storage) MessageState;
    return *state;
}

MessageState& Message()
{
    if (tMessage)
        return *tMessage;
    if (tMessageGone)
        return LateMessage();
    (void)&tMessageOwner; // constructs the owner, whose destructor frees the buffer
    tMessage = new MessageState;
    return *tMessage;
}

// The log outlives every static that may log at exit, so it is never destroyed; the default
// holder closes the file at exit.
struct LogState {
    std::recursive_mutex lock;
    std::unique_ptr<FileOutStream> file;
    bool open = false;
    char name[kLogNameLimit + sizeof(".log")] = "app_retail.log";
    int users = 0;
    int reopenCount = 0;
    bool defaultUser = false; // the default holder has counted itself
    bool silenced = false;
    std::int64_t written = 0; // bytes this run, across opens
    bool full = false;
};

LogState& Log()
{
    alignas(LogState) static unsigned char storage[sizeof(LogState)];
    static LogState* state = new (storage) LogState;
    return *state;
}

// The default holder: the first write to the log counts it as a user (under the log's lock, so
// two threads that write first at once neither deadlock nor open twice); at exit it lets go.
struct DefaultHolder {
    ~DefaultHolder()
    {
        LogState& log = Log();
        std::lock_guard guard(log.lock);
        if (log.defaultUser && --log.users == 0)
            CloseLog();
    }
} gDefaultHolder;

std::u16string CutBoxText(const char* text, std::size_t limit)
{
    std::u16string wide = compat::Utf8ToUtf16(text ? text : "");
    if (wide.size() > limit) {
        std::size_t cut = limit;
        if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] < 0xDC00)
            --cut; // never leave half a surrogate pair
        wide.resize(cut);
        wide += u"\u2026";
    }
    return wide;
}

// Writes a piece of a report through the message stream, which cuts it like any message.
void WritePiece(const char* head, const char* text, const char* tail)
{
    MessageStream() << head << text << tail;
    FlushMessage();
}

// Opens the log at a place: appended to, and emptied first when the run opens it the first time.
// False when it cannot be opened there; `refused` then tells whether something that is no regular
// file (a named pipe, a socket, a device, a folder, a link) has the name, which is left alone.
bool OpenLogAt(LogState& log, const Path& place, bool empty, bool& refused)
{
    fs::Kind kind = fs::kMissing;
    const unsigned flags = fs::kForWrite | fs::kCreate | fs::kAppend | (empty ? unsigned { fs::kTruncate } : 0u);
    const int fd = fs::OpenRegularFile(place.c_str(), flags, &kind);
    refused = kind != fs::kMissing && kind != fs::kFile;
    if (fd < 0)
        return false;
    log.file = std::make_unique<FileOutStream>(fd);
    return true;
}

// Says on standard error where the log goes when its place holds something else: the player finds
// no log where it is looked for.
void SayLogRefused(const Path& refused, const Path* instead)
{
    const std::string shown = fs::ShownPath(refused.c_str());
    if (instead)
        std::fprintf(stderr,
            "%s: \"%s\" is not a regular file (a named pipe, a socket, a device, a folder or a link): "
            "it is left alone, and the log is written to \"%s\" instead.\n",
            ProgramName().c_str(), shown.c_str(), fs::ShownPath(instead->c_str()).c_str());
    else
        std::fprintf(stderr,
            "%s: \"%s\" is not a regular file (a named pipe, a socket, a device, a folder or a link): "
            "it is left alone, and the game runs without a log.\n",
            ProgramName().c_str(), shown.c_str());
    std::fflush(stderr);
}

[[noreturn]] void EndProcess()
{
    std::_Exit(kExitCode);
}

} // namespace

std::atomic<MessageBoxFn> MessageBoxHook { &DefaultMessageBox };

std::u16string BoxText(const char* text)
{
    return CutBoxText(text, kBoxTextLimit);
}

int MessageBoxUtf8(HWND window, const char* text, const char* caption, unsigned flags)
{
    std::u16string wideText = BoxText(text);
    std::u16string wideCaption = CutBoxText(caption, kBoxCaptionLimit);
    return MessageBoxW(window, wideText.c_str(), wideCaption.c_str(), flags);
}

int DefaultMessageBox(const char* text, const char* caption, unsigned flags)
{
    return MessageBoxUtf8(nullptr, text, caption, flags);
}

void SetLocation(const char* file, int line)
{
    FlushMessage();
    MessageState& state = Message();
    state.file = file;
    state.line = line;
}

std::ostream& MessageStream()
{
    return Message().message.stream;
}

int EndMessage()
{
    return Message().message.end();
}

void ResetMessage()
{
    MessageState& state = Message();
    state.message.reset();
    state.file = nullptr;
    state.line = 0;
}

void FlushMessage()
{
    MessageState& state = Message();
    int length = state.message.end();
    WriteLog(state.message.text, length);
    ResetMessage();
}

void WriteLog(const char* text, int length)
{
    if (!text || length <= 0)
        return;
    LogState& log = Log();
    std::lock_guard guard(log.lock);
    if (!log.defaultUser) {
        log.defaultUser = true;
        ++log.users;
        OpenLog(log.name);
    }
    if (!log.open || log.full)
        return;
    // Writers either end their lines or begin them: the log does both, so that no two texts share
    // a line, whatever their writers did.
    if (text[0] == '\n') {
        ++text;
        --length;
        if (length == 0)
            return;
    }
    const bool ended = text[length - 1] == '\n';
    const std::int64_t size = std::int64_t { length } + (ended ? 0 : 1);
    // Whatever content makes the game log, over and over, fills no disk.
    if (log.written + size > kLogLimit) {
        static constexpr char kFull[] = "(The log is full: nothing more is written to it in this run.)\n";
        log.file->write(kFull, sizeof kFull - 1);
        log.file->flush();
        log.full = true;
        return;
    }
    log.file->write(text, length);
    if (!ended)
        log.file->put('\n');
    log.written += size;
}

void OpenLog(const char* name)
{
    LogState& log = Log();
    std::lock_guard guard(log.lock);
    if (log.open || log.silenced)
        return;
    if (name && name != log.name) {
        std::size_t length = strnlen(name, kLogNameLimit);
        std::memcpy(log.name, name, length);
        std::memcpy(log.name + length, ".log", sizeof(".log"));
    }
    // The user's folder is the game's alone while it runs (the folder's lock), so the first open of
    // a run empties the log; a reopen appends.
    const bool firstOpen = log.reopenCount == 0;
    // The user's folder first, then the program's folder. Never the current directory: a program
    // run from a checkout would litter it. Programs without an application record (tests,
    // benchmarks, tools) log beside their executable, which lives in a build folder.
    std::vector<Path> places;
    if (const AppInfo* info = AppInfo::Instance()) {
        if (!info->UserDataFolder().empty() && CreateDirectories(info->UserDataFolder().Text()))
            places.push_back(info->UserDataFolder() / log.name);
        places.push_back(info->ModuleFolder() / log.name);
    } else {
        places.push_back(Path(ModuleFileName(), true).Parent() / log.name);
    }
    const Path* refused = nullptr;
    const Path* opened = nullptr;
    for (const Path& place : places) {
        bool notAFile = false;
        if (OpenLogAt(log, place, firstOpen, notAFile)) {
            opened = &place;
            break;
        }
        if (notAFile && !refused)
            refused = &place;
    }
    log.open = opened != nullptr;
    if (refused)
        SayLogRefused(*refused, opened);
}

void CloseLog()
{
    LogState& log = Log();
    std::lock_guard guard(log.lock);
    if (!log.open)
        return;
    FlushLog();
    log.file->Close();
    log.file.reset();
    ++log.reopenCount;
    log.open = false;
}

void FlushLog()
{
    LogState& log = Log();
    std::lock_guard guard(log.lock);
    if (!log.open)
        return;
    FlushMessage();
    log.file->flush();
}

void SilenceLog()
{
    LogState& log = Log();
    std::lock_guard guard(log.lock);
    CloseLog();
    log.silenced = true;
}

std::string LogName()
{
    LogState& log = Log();
    std::lock_guard guard(log.lock);
    return log.name;
}

LogHolder::LogHolder(const char* name)
{
    LogState& log = Log();
    std::lock_guard guard(log.lock);
    ++log.users;
    OpenLog(name);
}

LogHolder::~LogHolder()
{
    LogState& log = Log();
    std::lock_guard guard(log.lock);
    if (--log.users == 0)
        CloseLog();
}

namespace {

// A source file as the project names it. Every source is compiled from the same build folder, so
// each name the compiler hands out begins the way this file's own does before "vorn/core/"; that
// beginning (the build machine's folders, or the way back to the sources from the build folder)
// says nothing to a reader of a box or a log.
const char* ProjectRelative(const char* file)
{
    constexpr std::string_view kOwnPlace = "vorn/core/Debug.cpp";
    constexpr std::string_view kOwn = __FILE__;
    if (!kOwn.ends_with(kOwnPlace))
        return file;
    constexpr std::string_view kRoot = kOwn.substr(0, kOwn.size() - kOwnPlace.size());
    return !kRoot.empty() && std::strncmp(file, kRoot.data(), kRoot.size()) == 0 ? file + kRoot.size() : file;
}

} // namespace

std::string ShortenLeft(const char* text, int n)
{
    std::size_t length = std::strlen(text);
    if (n < 3 || length <= static_cast<std::size_t>(n))
        return text;
    return std::string("...") + (text + length - n + 3);
}

namespace {

// An assertion in one text: its source and line, and its message, or its expression when it has
// no message.
std::string AssertionText(const char* caption, const MessageState& state, const char* expression)
{
    std::string text = caption;
    if (state.file)
        text += std::string(" ") + ProjectRelative(state.file) + ", line " + std::to_string(state.line);
    std::string message = state.message.text;
    message.erase(message.find_last_not_of(" \t\r\n") + 1);
    if (message.empty() && expression)
        message = expression;
    if (!message.empty())
        text += ": " + message;
    return text;
}

// The boxes waiting for the main loop. Never destroyed: a static's destructor may still report.
struct BoxQueue {
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };
    std::mutex lock;
    std::deque<Box> boxes;
};

BoxQueue& Queue()
{
    static BoxQueue* queue = new BoxQueue;
    return *queue;
}

// The most boxes that wait at once: a script that fails on every call of a loading thread must not
// fill the memory with boxes nobody will read; their reports are in the log.
constexpr std::size_t kQueuedBoxLimit = 64;

// Report, telling the listener (when there is one) of the report before its box. Unless it must be
// shown here, a box that offers no choice waits in the queue and answers OK, its one answer, at
// once.
int ReportTelling(const char* caption, const char* expression, bool offerChoices,
    AssertionListenerFn listener, bool showHere)
{
    if (!caption)
        caption = "";
    FixedText<kReportSize> report;
    std::string told;
    {
        LogState& log = Log();
        std::lock_guard guard(log.lock);
        MessageState& state = Message();
        report.stream << "App: " << ProgramName().c_str() << "\n";
        if (state.file) {
            report.stream << "File: " << ShortenLeft(ProjectRelative(state.file), 50) << "\n"
                          << "Line: " << state.line << "\n\n";
        }
        if (expression && *expression)
            report.stream << "Expression: " << ShortenLeft(expression, 50) << "\n\n";
        if (EndMessage() > 0)
            report.stream << state.message.text << "   \n\n";
        if (listener)
            told = AssertionText(caption, state, expression);
        ResetMessage();
        int length = report.end();

        // The report goes into the log in one piece, so that no other thread's message falls
        // into the middle of it; an empty line before it sets it apart.
        WritePiece("\n\n", caption, "");
        WritePiece("", kRule, "\n");
        WriteLog(report.text, length);
        WritePiece("", kRule, "\n");
        FlushLog();
    }
    if (listener)
        listener(told.c_str());
    unsigned flags
        = MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | (offerChoices ? MB_ABORTRETRYIGNORE : MB_OK);
    if (showHere || offerChoices)
        return MessageBoxHook.load()(report.text, caption, flags);
    BoxQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    if (queue.boxes.size() < kQueuedBoxLimit)
        queue.boxes.push_back({ report.text, caption, flags });
    return IDOK;
}

} // namespace

bool ShowQueuedReport()
{
    BoxQueue& queue = Queue();
    BoxQueue::Box box;
    {
        std::lock_guard guard(queue.lock);
        if (queue.boxes.empty())
            return false;
        box = std::move(queue.boxes.front());
        queue.boxes.pop_front();
    }
    MessageBoxHook.load()(box.text.c_str(), box.caption.c_str(), box.flags);
    return true;
}

void DropQueuedReports()
{
    BoxQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    queue.boxes.clear();
}

std::atomic<AssertionListenerFn> AssertionListener { nullptr };

int Report(const char* caption, const char* expression, bool offerChoices)
{
    return ReportTelling(caption, expression, offerChoices, nullptr, false);
}

void AssertFailed(const char* expression, std::atomic<bool>* ignoreFlag)
{
    if (ignoreFlag && ignoreFlag->load())
        return;
    const bool developer = gDeveloperMode.load();
    int result = ReportTelling("Assertion Failed!", expression, developer, AssertionListener.load(), false);
    // A player's box has one answer, OK. Malformed or hostile content reaches some of these
    // sites, and it must not end the game: the player's OK goes on, as Ignore does, and the site
    // stays silent from then on. The developer's Abort ends the process.
    if (result == IDABORT || (result == IDOK && developer))
        EndProcess();
    if ((result == IDIGNORE || result == IDOK) && ignoreFlag)
        ignoreFlag->store(true);
}

int Fail(const char* caption, const char* text, bool offerChoices)
{
    // The process ends on the answer: the box is shown here, whatever the thread.
    int result = ReportTelling(caption, text, offerChoices, nullptr, true);
    if (result == IDOK || result == IDABORT)
        EndProcess();
    if (result == IDRETRY || result == IDIGNORE)
        return result;
    std::abort();
}

int FatalError(const char* text)
{
    return Fail("Fatal Error!", text, false);
}

void ReportException(const std::exception& error)
{
    SetLocation("..\\..\\..\\vorn\\core\\Debug", 297);
    MessageStream() << error.what();
    EndMessage();
    AssertFailed("", nullptr);
}

} // namespace vorn::debug
