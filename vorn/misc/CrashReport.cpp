#include "vorn/misc/CrashReport.h"

#include "compat/win32/WinClipboard.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/CrashMapFile.h"
#include "vorn/thread/Timer.h"
#include "vorn/thread/VornThread.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <exception>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>
#include <utility>

namespace vorn {

namespace {

struct ExceptionRow {
    std::uint32_t code;
    const char* name;
};

constexpr ExceptionRow kExceptionNames[] = {
    { 0x40000005, "Segment Notification" },
    { 0x80000003, "Breakpoint" },
    { 0x80000004, "Single step" },
    { 0x00000000, "Wait 0" },
    { 0x00000080, "Abandoned Wait 0" },
    { 0x000000C0, "User APC" },
    { 0x00000102, "Timeout" },
    { 0x00000103, "Pending" },
    { 0x80000001, "Guard Page Violation" },
    { 0x80000002, "Data Type Misalignment" },
    { 0xC0000005, "Access Violation" },
    { 0xC0000006, "In Page Error" },
    { 0xC0000017, "No Memory" },
    { 0xC000001D, "Illegal Instruction" },
    { 0xC0000025, "Noncontinuable Exception" },
    { 0xC0000026, "Invalid Disposition" },
    { 0xC000008C, "Array Bounds Exceeded" },
    { 0xC000008D, "Float Denormal Operand" },
    { 0xC000008E, "Divide by Zero" },
    { 0xC000008F, "Float Inexact Result" },
    { 0xC0000090, "Float Invalid Operation" },
    { 0xC0000091, "Float Overflow" },
    { 0xC0000092, "Float Stack Check" },
    { 0xC0000093, "Float Underflow" },
    { 0xC0000094, "Integer Divide by Zero" },
    { 0xC0000095, "Integer Overflow" },
    { 0xC0000096, "Privileged Instruction" },
    { 0xC00000FD, "Stack Overflow" },
    { 0xC000013A, "Ctrl+C Exit" },
};

constexpr int kSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT };
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// A fault this close to the stack pointer ran into the end of the stack: the live stack around the
// pointer is mapped, so only a stack pointer past its end finds nothing there.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;
// Big enough for symbol lookup and demangling under the sanitizers.
constexpr std::size_t kAltStackSize = 1024 * 1024;
constexpr int kMaxFrames = 64;
// A clipboard that does not answer within this time ends the process; the file is written by then.
constexpr unsigned kClipboardSeconds = 3;

// The processor state at the fault, as far as the report shows it.
struct FaultState {
    std::uint32_t code = 0;
    std::uint64_t address = 0;
    std::uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    std::uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
    std::uint16_t cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
};

struct Frame {
    std::uint64_t ip;
    std::uint64_t cfa;
    // The faulting instruction itself rather than a return address, which may already lie past the
    // end of a function that ends in a call that does not return.
    bool exact;
};

struct Installed {
    bool active = false;
    struct sigaction previous[kSignalCount] { };
    std::terminate_handler previousTerminate = nullptr;
    void* altStack = nullptr;
};

Installed gInstalled;
std::atomic<CrashApplication*> gApplication { nullptr };
// Only the first fault is reported; a fault inside the report ends the process plainly.
std::atomic<bool> gReporting { false };
// The thread that writes the report (0 until one does).
std::atomic<std::uint32_t> gReporter { 0 };
// How long another failing thread waits for that report, in tenths of a second.
constexpr int kReportWaitTenths = 100;
std::uint32_t gPrimaryThreadId = 0;

// The report is built without the heap where it can be, since the heap may be what broke.
constexpr std::size_t kReportCapacity = 64 * 1024;
char gReport[kReportCapacity];
std::size_t gReportLength = 0;

// Where "crash.txt" goes: the user's folder, else the program's folder; made when the first report
// is written.
char gReportPath[4096];

// Appends without the heap, stdio or the locale, so that it is safe inside a signal handler.
void Put(const char* text)
{
    while (*text && gReportLength < kReportCapacity - 1)
        gReport[gReportLength++] = *text++;
    gReport[gReportLength] = 0;
}

// Hexadecimal, zero-padded to at least `digits` digits.
void PutHex(std::uint64_t value, int digits, bool upper = true)
{
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[17];
    int length = 0;
    do {
        text[16 - ++length] = symbols[value & 0xF];
        value >>= 4;
    } while ((value != 0 || length < digits) && length < 16);
    text[16] = 0;
    Put(text + 16 - length);
}

void Append(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Append(const char* format, ...)
{
    if (gReportLength >= kReportCapacity - 1)
        return;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(gReport + gReportLength, kReportCapacity - gReportLength, format, args);
    va_end(args);
    if (written > 0)
        gReportLength = std::min(gReportLength + static_cast<std::size_t>(written), kReportCapacity - 1);
}

// Copies size bytes (at most a pipe's capacity) from an address that may not be readable: the
// kernel checks the range when asked to copy it into a pipe, where touching it ourselves could
// fault again. Raw system calls, because stack words next to a frame are often what a memory
// checker fences off, and it would take the read for a fault of its own.
bool ReadMemory(std::uint64_t address, void* buffer, std::size_t size)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    bool copied = syscall(SYS_write, fds[1], address, size) == static_cast<long>(size)
        && syscall(SYS_read, fds[0], buffer, size) == static_cast<long>(size);
    close(fds[0]);
    close(fds[1]);
    return copied;
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Where an address lies: its module, the module's load bias, and the loadable segment (counted
// from 1) with the offset in it, which stand in for a section and its offset.
struct ModuleSpot {
    const char* path = "";
    std::uint64_t bias = 0;
    unsigned section = 0;
    std::uint64_t offset = 0;
    bool found = false;
};

ModuleSpot LocateAddress(std::uint64_t address)
{
    struct Search {
        std::uint64_t address;
        ModuleSpot spot;
    } search { address, {} };
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            unsigned loadIndex = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD)
                    continue;
                ++loadIndex;
                std::uint64_t start = info->dlpi_addr + header.p_vaddr;
                if (s->address >= start && s->address < start + header.p_memsz) {
                    s->spot.path = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "/proc/self/exe";
                    s->spot.bias = info->dlpi_addr;
                    s->spot.section = loadIndex;
                    s->spot.offset = s->address - start;
                    s->spot.found = true;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    if (search.spot.found && std::strcmp(search.spot.path, "/proc/self/exe") == 0) {
        // The executable has no name in the loader's list; its real file name reads better.
        static char exePath[512];
        ssize_t n = readlink("/proc/self/exe", exePath, sizeof(exePath) - 1);
        if (n > 0) {
            exePath[n] = 0;
            search.spot.path = exePath;
        }
    }
    return search.spot;
}

// The function symbol that holds a module-relative address, from the module file's full symbol
// table: the loader only knows exported names, and the program's own functions are not exported.
bool FindInSymbolTable(
    const char* path, std::uint64_t relative, char* name, std::size_t nameSize, std::uint64_t* start)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    void* map = MAP_FAILED;
    if (fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(sizeof(ElfW(Ehdr))))
        map = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(map);
    std::size_t size = static_cast<std::size_t>(info.st_size);
    const auto* header = static_cast<const ElfW(Ehdr)*>(map);
    bool found = false;
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_ident[EI_CLASS] == ELFCLASS64
        && header->e_shoff + std::size_t(header->e_shnum) * sizeof(ElfW(Shdr)) <= size) {
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(bytes + header->e_shoff);
        std::uint64_t bestStart = 0;
        for (unsigned i = 0; i < header->e_shnum; ++i) {
            const ElfW(Shdr)& table = sections[i];
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum
                || table.sh_offset + table.sh_size > size)
                continue;
            const ElfW(Shdr)& strings = sections[table.sh_link];
            if (strings.sh_offset + strings.sh_size > size)
                continue;
            const auto* symbols = reinterpret_cast<const ElfW(Sym)*>(bytes + table.sh_offset);
            std::size_t count = table.sh_size / sizeof(ElfW(Sym));
            for (std::size_t k = 0; k < count; ++k) {
                const ElfW(Sym)& symbol = symbols[k];
                if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0
                    || symbol.st_name >= strings.sh_size)
                    continue;
                std::uint64_t end = symbol.st_value + (symbol.st_size ? symbol.st_size : 1);
                if (relative < symbol.st_value || relative >= end || (found && symbol.st_value < bestStart))
                    continue;
                const char* text = reinterpret_cast<const char*>(bytes + strings.sh_offset + symbol.st_name);
                std::size_t length = strnlen(text, strings.sh_size - symbol.st_name);
                length = std::min(length, nameSize - 1);
                std::memcpy(name, text, length);
                name[length] = 0;
                bestStart = symbol.st_value;
                found = true;
            }
        }
        *start = bestStart;
    }
    munmap(map, size);
    return found;
}

// The readable name of the function at an address and the distance into it.
bool FindSymbol(std::uint64_t address, const ModuleSpot& spot, char* name, std::size_t nameSize,
    std::uint64_t* displacement)
{
    char raw[512];
    std::uint64_t start = 0;
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname && info.dli_saddr) {
        std::snprintf(raw, sizeof(raw), "%s", info.dli_sname);
        start = reinterpret_cast<std::uint64_t>(info.dli_saddr);
    } else if (spot.found && FindInSymbolTable(spot.path, address - spot.bias, raw, sizeof(raw), &start)) {
        start += spot.bias;
    } else {
        return false;
    }
    int status = -1;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::snprintf(name, nameSize, "%s", status == 0 && demangled ? demangled : raw);
    std::free(demangled);
    *displacement = address - start;
    return true;
}

struct FrameList {
    Frame frames[kMaxFrames];
    int count = 0;
};

int CollectFrames(Frame* frames, int capacity)
{
    struct Walk {
        Frame* frames;
        int capacity;
        int count;
    } walk { frames, capacity, 0 };
    _Unwind_Backtrace(
        [](_Unwind_Context* context, void* data) {
            auto* w = static_cast<Walk*>(data);
            if (w->count >= w->capacity)
                return _URC_END_OF_STACK;
            int beforeInstruction = 0;
            auto ip = static_cast<std::uint64_t>(_Unwind_GetIPInfo(context, &beforeInstruction));
            w->frames[w->count++]
                = { ip, static_cast<std::uint64_t>(_Unwind_GetCFA(context)), beforeInstruction != 0 };
            return _URC_NO_REASON;
        },
        &walk);
    return walk.count;
}

// The frames from the faulting one outwards: the walk begins inside the report itself. False when
// the unwinder did not get as far as the faulting frame, and so has nothing to tell.
bool AppendUnwoundStack(const FaultState& state, const Frame* frames, int count)
{
    int first = 0;
    while (first < count && frames[first].ip != state.rip)
        ++first;
    if (first == count)
        return false;
    for (int i = first; i < count; ++i) {
        const Frame& frame = frames[i];
        if (frame.ip == 0 || frame.cfa == 0)
            break;
        std::uint64_t lookup = frame.exact ? frame.ip : frame.ip - 1;
        ModuleSpot spot = LocateAddress(lookup);
        char name[512];
        std::uint64_t displacement = 0;
        if (FindSymbol(lookup, spot, name, sizeof(name), &displacement)) {
            displacement += frame.ip - lookup;
            Append(
                "%016" PRIX64 " %016" PRIX64 " %s+%" PRIX64 "\r\n", frame.ip, frame.cfa, name, displacement);
        } else {
            Append("%016" PRIX64 " %016" PRIX64 " %04X:%08" PRIX64 " %s\r\n", frame.ip, frame.cfa,
                spot.section, spot.offset + (frame.ip - lookup), BaseName(spot.path));
        }
        std::uint64_t params[4] = {};
        if (!ReadMemory(frame.cfa, params, sizeof(params)))
            std::memset(params, 0, sizeof(params));
        Append("Params: %016" PRIX64 " %016" PRIX64 " %016" PRIX64 " %016" PRIX64 "\r\n\r\n", params[0],
            params[1], params[2], params[3]);
    }
    return true;
}

// Without unwind information: the chain of saved frame pointers, each frame holding the caller's
// frame pointer and then the return address.
void AppendFramePointerWalk(const FaultState& state)
{
    ModuleSpot spot = LocateAddress(state.rip);
    Append("%016" PRIX64 "  %016" PRIX64 "  %04X:%08" PRIX64 " %s\r\n", state.rip, state.rbp, spot.section,
        spot.offset, BaseName(spot.path));
    std::uint64_t frame = state.rbp;
    std::uint64_t previous = 0;
    std::uint64_t words[2];
    while (frame % 8 == 0 && frame > previous && ReadMemory(frame, words, sizeof(words))) {
        std::uint64_t returnAddress = words[1];
        spot = LocateAddress(returnAddress);
        Append("%016" PRIX64 "  %016" PRIX64 "  %04X:%08" PRIX64 " %s\r\n", returnAddress, frame,
            spot.section, spot.offset, BaseName(spot.path));
        previous = frame;
        frame = words[0];
    }
}

void AppendSystem()
{
    utsname names {};
    if (uname(&names) == 0)
        Append("%s Ver: %s %s Build %s\r\n", names.sysname, names.release, names.version, names.machine);
}

void AppendApplication(CrashApplication& application)
{
    const AppInfo* info = AppInfo::Instance();
    Append("\r\nProduct: %s\r\n", info ? info->Title().c_str() : "");
    Append("Version: %s\r\n", " v0.2189.alpha");
    std::uint32_t seconds = timer::ElapsedMs() / 1000;
    Append("Time Loaded: %02u:%02u:%02u\r\n", seconds / 3600, seconds / 60 % 60, seconds % 60);
    Append("Fullscreen: %s\r\n", application.IsFullscreen() ? "Yes" : "No");
    Append("Primary ThreadId: %X\r\n", gPrimaryThreadId);
}

void PutExceptionLine(const FaultState& state)
{
    if (const char* name = CrashReport::ExceptionName(state.code)) {
        Put("Exception: ");
        Put(name);
        Put(" (code 0x");
    } else {
        Put("Unknown exception: (code 0x");
    }
    PutHex(state.code, 1, false);
    Put(") at address ");
    PutHex(state.address, 16);
    Put(" in thread ");
    PutHex(thread::CurrentThreadId(), 1);
    Put("\r\n");
}

void PutRegisters(const FaultState& state)
{
    const std::pair<const char*, std::uint64_t> general[] = { { "RAX:", state.rax }, { " RBX:", state.rbx },
        { " RCX:", state.rcx }, { " RDX:", state.rdx }, { " RSI:", state.rsi }, { " RDI:", state.rdi },
        { "\r\nRIP:", state.rip }, { " RSP:", state.rsp }, { "  RBP:", state.rbp } };
    for (const auto& [label, value] : general) {
        Put(label);
        PutHex(value, 16);
    }
    const std::pair<const char*, std::uint16_t> segments[] = { { "\r\nCS:", state.cs }, { " SS:", state.ss },
        { " DS:", state.ds }, { " ES:", state.es }, { " FS:", state.fs }, { " GS:", state.gs } };
    for (const auto& [label, value] : segments) {
        Put(label);
        PutHex(value, 4);
    }
    Put("\r\nFlags:");
    PutHex(state.flags, 8);
    Put("\r\n\r\n");
}

void ComposeReport(
    const FaultState& state, const Frame* frames, int frameCount, CrashApplication* application)
{
    gReportLength = 0;
    PutExceptionLine(state);

    ModuleSpot spot = LocateAddress(state.address);
    Append("Module: %s\r\n", BaseName(spot.path));
    Append("Logical Address: %04X:%08" PRIX64 "\r\n\r\n", spot.section, spot.offset);

    if (!AppendUnwoundStack(state, frames, frameCount))
        AppendFramePointerWalk(state);
    Append("\r\n");

    PutRegisters(state);

    AppendSystem();
    if (application)
        AppendApplication(*application);
}

// Copies the text into the report path at `at`, with '/' for every path separator; false when it
// does not fit.
bool PutPath(std::size_t& at, const char* text)
{
    for (; *text; ++text) {
        if (at + 1 >= sizeof gReportPath)
            return false;
        gReportPath[at++] = *text == '\\' ? '/' : *text;
    }
    gReportPath[at] = 0;
    return true;
}

// Opens the report path, making it first: the user's folder when the application record names
// one and "crash.txt" can be made there, else the program's own folder. Never the current folder,
// wherever the program was started from. Only async-signal-safe calls.
int OpenReportFile()
{
    // As every file the program writes: a regular file only, never through a link.
    const auto openReport = [](const char* path) {
        return fs::OpenFileAt(AT_FDCWD, path, fs::kForWrite | fs::kCreate | fs::kTruncate);
    };
    if (gReportPath[0])
        return openReport(gReportPath);
    std::size_t at = 0;
    const AppInfo* info = AppInfo::Instance();
    if (info && !info->UserDataFolder().empty() && PutPath(at, info->UserDataFolder().c_str())
        && PutPath(at, "/crash.txt")) {
        const int fd = openReport(gReportPath);
        if (fd >= 0)
            return fd;
    }
    char program[sizeof gReportPath];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return -1;
    program[length] = 0;
    if (char* slash = std::strrchr(program, '/'))
        slash[1] = 0;
    at = 0;
    if (!PutPath(at, program) || !PutPath(at, "crash.txt"))
        return -1;
    return openReport(gReportPath);
}

void WriteReportFile()
{
    int fd = OpenReportFile();
    if (fd < 0)
        return;
    const char* text = gReport;
    std::size_t left = gReportLength;
    while (left > 0) {
        ssize_t n = write(fd, text, left);
        if (n <= 0)
            break;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
    if (write(fd, "\r\n", 2) != 2) {
        // Nothing more can be done about a full disk here.
    }
    close(fd);
}

// Names the report's section:offset addresses from a map file in the current folder, when there is
// one; the file is rewritten with the names.
void AnnotateFromMapFile()
{
    std::string path = CrashMapFile::FindIn(".");
    CrashMapFile map;
    if (path.empty() || !map.Load(path) || map.Empty())
        return;
    std::string annotated = map.Annotate(std::string_view(gReport, gReportLength));
    gReportLength = std::min(annotated.size(), kReportCapacity - 1);
    std::memcpy(gReport, annotated.data(), gReportLength);
    WriteReportFile();
}

// The first form of the report, made and written with async-signal-safe steps alone: the fault, the
// chain of saved frame pointers and the registers. Whatever the rest of the report's path meets in
// a program that has just failed (a broken heap, a held lock), a report is on disk.
void WriteFirstReport(const FaultState& state)
{
    gReportLength = 0;
    PutExceptionLine(state);
    Put("\r\n");
    std::uint64_t frame = state.rbp;
    std::uint64_t previous = 0;
    std::uint64_t ip = state.rip;
    std::uint64_t words[2];
    for (int depth = 0; depth < kMaxFrames; ++depth) {
        PutHex(ip, 16);
        Put("  ");
        PutHex(frame, 16);
        Put("\r\n");
        if (frame % 8 != 0 || frame <= previous || !ReadMemory(frame, words, sizeof(words)))
            break;
        previous = frame;
        ip = words[1];
        frame = words[0];
    }
    Put("\r\n");
    PutRegisters(state);
    WriteReportFile();
}

// The whole path of one report. The file comes first, written again with the names once they are
// known: the application's own steps and the clipboard talk to other parts of a program that has
// just failed, and may never return.
void Report(FaultState& state)
{
    WriteFirstReport(state);
    FrameList list;
    list.count = CollectFrames(list.frames, kMaxFrames);
    CrashApplication* application = gApplication.load();
    if (application)
        application->SEHOccured();
    ComposeReport(state, list.frames, list.count, application);
    WriteReportFile();
    AnnotateFromMapFile();
    if (!application)
        return;
    nstd::string appText = application->GetCrashReportText();
    if (appText.size() > 0)
        debug::WriteLog(appText.c_str(), static_cast<int>(appText.size()));
    debug::FlushLog();
    alarm(kClipboardSeconds);
    compat::SetClipboardText(std::string_view(gReport, gReportLength));
}

void ReadRegisters(const ucontext_t& context, FaultState& state)
{
#if defined(__x86_64__)
    const greg_t* r = context.uc_mcontext.gregs;
    state.rax = static_cast<std::uint64_t>(r[REG_RAX]);
    state.rbx = static_cast<std::uint64_t>(r[REG_RBX]);
    state.rcx = static_cast<std::uint64_t>(r[REG_RCX]);
    state.rdx = static_cast<std::uint64_t>(r[REG_RDX]);
    state.rsi = static_cast<std::uint64_t>(r[REG_RSI]);
    state.rdi = static_cast<std::uint64_t>(r[REG_RDI]);
    state.rip = static_cast<std::uint64_t>(r[REG_RIP]);
    state.rsp = static_cast<std::uint64_t>(r[REG_RSP]);
    state.rbp = static_cast<std::uint64_t>(r[REG_RBP]);
    state.flags = static_cast<std::uint64_t>(r[REG_EFL]);
    // cs, gs, fs and ss packed 16 bits each; ds and es are not saved and hold what they held.
    auto segments = static_cast<std::uint64_t>(r[REG_CSGSFS]);
    state.cs = static_cast<std::uint16_t>(segments);
    state.gs = static_cast<std::uint16_t>(segments >> 16);
    state.fs = static_cast<std::uint16_t>(segments >> 32);
    state.ss = static_cast<std::uint16_t>(segments >> 48);
    asm volatile("mov %%ds, %0" : "=r"(state.ds));
    asm volatile("mov %%es, %0" : "=r"(state.es));
#else
    (void)context;
    (void)state;
#endif
}

// Called once a report is under way. The reporting thread ends the process when its report is
// written, so another thread that fails meanwhile gives it time for that instead of ending the
// process under its feet; a fault of the reporting thread itself falls through at once. A report
// that hangs does not keep the process alive for ever.
void WaitForAReportElsewhere()
{
    std::uint32_t reporter;
    // The reporting thread names itself right after it took the report.
    while ((reporter = gReporter.load()) == 0)
        usleep(1000);
    if (reporter == thread::CurrentThreadId())
        return;
    for (int tenths = 0; tenths < kReportWaitTenths; ++tenths)
        usleep(100 * 1000);
}

// Marks the calling thread as the reporting one; false when a report is already under way.
bool BeginReport()
{
    if (gReporting.exchange(true))
        return false;
    gReporter.store(thread::CurrentThreadId());
    return true;
}

// Lets the signal end the process as it would have without us.
void FallThrough(int signal, const siginfo_t* info)
{
    std::signal(signal, SIG_DFL);
    // A fault repeats when its instruction runs again; a sent signal must be sent again.
    if (info->si_code <= 0 || signal == SIGABRT || signal == SIGTRAP)
        raise(signal);
}

void OnSignal(int signal, siginfo_t* info, void* rawContext)
{
    if (!BeginReport()) {
        WaitForAReportElsewhere();
        FallThrough(signal, info);
        return;
    }
    FaultState state;
    ReadRegisters(*static_cast<ucontext_t*>(rawContext), state);
    auto faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    state.code = CrashReport::ExceptionCode(signal, info->si_code, faultAddress, state.rsp);
    state.address = state.rip;
    Report(state);
    FallThrough(signal, info);
}

[[noreturn]] void OnTerminate()
{
    if (BeginReport()) {
        ucontext_t context;
        getcontext(&context);
        FaultState state;
        ReadRegisters(context, state);
        // The report starts where the runtime called us.
        state.rip = reinterpret_cast<std::uint64_t>(__builtin_return_address(0));
        state.address = state.rip;
        state.code = CrashReport::kCppExceptionCode;
        Report(state);
    } else {
        WaitForAReportElsewhere();
    }
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// Installed before the entry runs and removed at exit.
struct CrashFilter {
    CrashFilter() { CrashReport::Install(); }
    ~CrashFilter() { CrashReport::RestoreFilter(); }
} gCrashFilter;

} // namespace

void CrashReport::Install()
{
    if (gInstalled.active)
        return;
    // Installed before the entry runs: this is the main thread.
    if (gPrimaryThreadId == 0)
        gPrimaryThreadId = thread::CurrentThreadId();
    if (!gInstalled.altStack) {
        void* memory
            = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            stack_t stack {};
            stack.ss_sp = memory;
            stack.ss_size = kAltStackSize;
            if (sigaltstack(&stack, nullptr) == 0)
                gInstalled.altStack = memory;
            else
                munmap(memory, kAltStackSize);
        }
    }
    // The unwinder loads its library on first use, which is no business for a crashed process.
    Frame warmUp[1] {};
    CollectFrames(warmUp, 1);

    struct sigaction action { };
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &gInstalled.previous[i]);
    gInstalled.previousTerminate = std::set_terminate(OnTerminate);
    gInstalled.active = true;
}

void CrashReport::RestoreFilter()
{
    if (!gInstalled.active)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gInstalled.previous[i], nullptr);
    std::set_terminate(gInstalled.previousTerminate);
    gInstalled.active = false;
}

void CrashReport::SetApplication(CrashApplication* application)
{
    gApplication.store(application);
}

const char* CrashReport::ExceptionName(std::uint32_t code)
{
    for (const ExceptionRow& row : kExceptionNames)
        if (row.code == code)
            return row.name;
    return nullptr;
}

std::uint32_t CrashReport::ExceptionCode(
    int signal, int signalCode, std::uintptr_t faultAddress, std::uintptr_t stackPointer)
{
    switch (signal) {
    case SIGSEGV:
        if ((faultAddress < stackPointer ? stackPointer - faultAddress : faultAddress - stackPointer)
            <= kStackOverflowReach)
            return 0xC00000FD;
        return 0xC0000005;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return 0xC0000090;
        }
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGTRAP:
        return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
    default:
        return kAbortCode;
    }
}

void CrashReport::Provoke()
{
    // Read through a volatile so that no compiler or checker sees the address before it is used:
    // the report's path is what must run. A page below any mapping is never valid.
    static volatile std::uintptr_t target = 0x10;
    *reinterpret_cast<volatile int*>(target) = 0;
    std::abort();
}

} // namespace vorn
