#include "vorn/misc/CrashReport.h"

#include "support/TempDir.h"
#include "vorn/misc/AppProps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kChildVariable = "VORN_CRASH_CHILD";

// Stands in for the application object; its crash hook leaves a mark that the test can see.
class FakeApplication : public vorn::CrashApplication {
public:
    void SEHOccured() override { std::fclose(std::fopen("hook-ran", "w")); }
    bool IsFullscreen() const override { return true; }
    nstd::string GetCrashReportText() override { return "not part of the report"; }
};

// Its crash hook sends a second thread into a fault while the first report is being written.
std::atomic<bool> gSecondThreadGo { false };
class SecondFaultApplication : public FakeApplication {
public:
    void SEHOccured() override
    {
        gSecondThreadGo.store(true);
        usleep(300 * 1000);
        FakeApplication::SEHOccured();
    }
};

// Its crash hook faults: the report's later steps never come, the first write must stand alone.
class FaultingHookApplication : public FakeApplication {
public:
    void SEHOccured() override { vorn::CrashReport::Provoke(); }
};

// Goes deeper until the stack runs out; the flag keeps the compiler from seeing an endless recursion.
volatile bool gKeepRecursing = true;
[[gnu::noinline]] int Recurse(int depth)
{
    volatile char frame[2048];
    frame[0] = static_cast<char>(depth);
    return gKeepRecursing ? Recurse(depth + 1) + frame[0] : 0;
}

// Separate, named frames, so that the report's stack can be checked for them.
[[gnu::noinline]] void CrashThroughSwitch()
{
    vorn::CrashReport::Provoke();
}

[[gnu::noinline]] void CrashAs(const std::string& kind)
{
    if (kind == "segv")
        CrashThroughSwitch();
    if (kind == "app") {
        static FakeApplication application;
        vorn::AppInfo::Instance()->SetTitle("Crash Test Title");
        vorn::CrashReport::SetApplication(&application);
        CrashThroughSwitch();
    }
    if (kind == "hookfault") {
        static FaultingHookApplication application;
        vorn::CrashReport::SetApplication(&application);
        CrashThroughSwitch();
    }
    if (kind == "two") {
        static SecondFaultApplication application;
        vorn::CrashReport::SetApplication(&application);
        std::thread([] {
            while (!gSecondThreadGo.load())
                usleep(1000);
            vorn::CrashReport::Provoke();
        }).detach();
        CrashThroughSwitch();
    }
#if defined(__x86_64__)
    if (kind == "ill")
        asm volatile("ud2");
    if (kind == "trap")
        asm volatile("int3");
    if (kind == "intdiv") {
        // In assembly, so that the sanitizers' own division check does not get there first.
        int zero = 0;
        asm volatile("mov $1, %%eax\n\tcltd\n\tidivl %0" : : "r"(zero) : "eax", "edx");
    }
#endif
    if (kind == "abort")
        std::abort();
    if (kind == "overflow")
        Recurse(0);
    if (kind == "throw")
        throw std::runtime_error("nobody catches this");
    std::_Exit(99);
}

// The child side: the test program runs again with the variable set and crashes before any test.
[[maybe_unused]] const bool gChild = [] {
    if (const char* kind = std::getenv(kChildVariable)) {
        // The user's folder is "user" in the folder the child runs in.
        vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path("user"));
        vorn::CrashReport::Install();
        CrashAs(kind);
    }
    return false;
}();

struct ChildResult {
    int signal = 0;
    std::string report;
    bool hookRan = false;
    bool inWorkingFolder = false;
};

ChildResult RunCrashingChild(const char* kind, const std::string& mapFile = "")
{
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir / "user");
    if (!mapFile.empty())
        dir.write("game.map", mapFile);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0)
            _exit(98);
        setenv(kChildVariable, kind, 1);
        // The sanitizer must leave the fault signals to the handlers under test.
        setenv("ASAN_OPTIONS",
            "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0:detect_leaks=0", 1);
        setenv("UBSAN_OPTIONS",
            "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0", 1);
        execl("/proc/self/exe", "/proc/self/exe", "--gtest_list_tests", static_cast<char*>(nullptr));
        _exit(97);
    }
    ChildResult result;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.report = testing_support::TempDir::read(dir / "user" / "crash.txt");
    result.inWorkingFolder = std::filesystem::exists(dir / "crash.txt");
    result.hookRan = std::filesystem::exists(dir / "hook-ran");
    return result;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find("\r\n"));
}

} // namespace

TEST(CrashReport, AccessViolationNamesTheFaultAndTheFunctions)
{
    ChildResult child = RunCrashingChild("segv");
    EXPECT_EQ(child.signal, SIGSEGV);
    ASSERT_FALSE(child.report.empty());
    std::string first = FirstLine(child.report);
    EXPECT_EQ(first.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << first;
    EXPECT_NE(child.report.find("\r\nModule: "), std::string::npos);
    EXPECT_NE(child.report.find("\r\nLogical Address: "), std::string::npos);
    // The stack starts at the faulting function and goes on through its callers, by their C++ names.
    std::size_t provoke = child.report.find(" vorn::CrashReport::Provoke()+");
    std::size_t caller = child.report.find("CrashThroughSwitch()+");
    ASSERT_NE(provoke, std::string::npos) << child.report;
    ASSERT_NE(caller, std::string::npos) << child.report;
    EXPECT_LT(provoke, caller);
    EXPECT_EQ(child.report.find("OnSignal"), std::string::npos) << "the report's own frames are left out";
    EXPECT_NE(child.report.find("\r\nParams: "), std::string::npos);
    EXPECT_NE(child.report.find("\r\nRIP:"), std::string::npos);
    EXPECT_NE(child.report.find("\r\nFlags:"), std::string::npos);
    EXPECT_NE(child.report.find(" Ver: "), std::string::npos);
    // Without an application object there is no application block.
    EXPECT_EQ(child.report.find("Product: "), std::string::npos);
    EXPECT_FALSE(child.hookRan);
    EXPECT_FALSE(child.inWorkingFolder) << "the report goes into the user's folder only";
}

TEST(CrashReport, TheFirstWriteStandsWhenTheRestOfTheReportFails)
{
    ChildResult child = RunCrashingChild("hookfault");
    EXPECT_EQ(child.signal, SIGSEGV);
    EXPECT_EQ(FirstLine(child.report).rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u)
        << child.report;
    // The raw stack and the registers, without the names that the later steps add.
    EXPECT_NE(child.report.find("\r\nRIP:"), std::string::npos);
    EXPECT_NE(child.report.find("\r\nFlags:"), std::string::npos);
    EXPECT_EQ(child.report.find("\r\nModule: "), std::string::npos);
    EXPECT_EQ(child.report.find("CrashThroughSwitch"), std::string::npos);
}

TEST(CrashReport, AMapFileInTheFolderNamesTheLogicalAddress)
{
    // A symbol every MiB of every loadable segment, so that the fault's address is named whatever it is.
    std::string map;
    char line[96];
    for (int section = 1; section <= 9; ++section)
        for (unsigned offset = 0; offset < 0x8000000; offset += 0x100000) {
            std::snprintf(line, sizeof(line), " %04X:%08X       segment_mark         00000000 f x.obj\r\n",
                section, offset);
            map += line;
        }
    ChildResult child = RunCrashingChild("segv", map);
    EXPECT_EQ(child.signal, SIGSEGV);
    std::size_t logical = child.report.find("\r\nLogical Address: ");
    ASSERT_NE(logical, std::string::npos);
    EXPECT_EQ(child.report.substr(logical + 32, 16), " segment_mark+0x") << child.report.substr(logical, 60);
}

TEST(CrashReport, WithAnApplicationTheHookRunsAndTheApplicationBlockFollows)
{
    ChildResult child = RunCrashingChild("app");
    EXPECT_TRUE(child.hookRan);
    EXPECT_EQ(FirstLine(child.report).rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u);
    std::size_t product = child.report.find("\r\nProduct: Crash Test Title\r\nVersion:  v0.2189.alpha\r\n"
                                            "Time Loaded: ");
    ASSERT_NE(product, std::string::npos) << child.report;
    EXPECT_NE(child.report.find("\r\nFullscreen: Yes\r\nPrimary ThreadId: ", product), std::string::npos);
    EXPECT_EQ(child.report.find("not part of the report"), std::string::npos);
}

TEST(CrashReport, ASecondThreadThatFaultsDuringTheReportWaitsForIt)
{
    ChildResult child = RunCrashingChild("two");
    EXPECT_EQ(child.signal, SIGSEGV);
    EXPECT_TRUE(child.hookRan);
    EXPECT_EQ(FirstLine(child.report).rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u)
        << child.report;
    EXPECT_NE(child.report.find("CrashThroughSwitch()+"), std::string::npos) << "the first fault is reported";
}

TEST(CrashReport, EachFaultKindGetsItsExceptionLine)
{
    struct Case {
        const char* kind;
        int signal;
        const char* firstLineStart;
    };
    const Case cases[] = {
#if defined(__x86_64__)
        { "ill", SIGILL, "Exception: Illegal Instruction (code 0xc000001d) at address " },
        { "trap", SIGTRAP, "Exception: Breakpoint (code 0x80000003) at address " },
        { "intdiv", SIGFPE, "Exception: Integer Divide by Zero (code 0xc0000094) at address " },
#endif
        { "abort", SIGABRT, "Unknown exception: (code 0x40000015) at address " },
        { "overflow", SIGSEGV, "Exception: Stack Overflow (code 0xc00000fd) at address " },
        { "throw", SIGABRT, "Unknown exception: (code 0xe06d7363) at address " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ChildResult child = RunCrashingChild(c.kind);
        EXPECT_EQ(child.signal, c.signal);
        std::string first = FirstLine(child.report);
        EXPECT_EQ(first.rfind(c.firstLineStart, 0), 0u) << first;
        // One report per crash, even where an abort follows the first one.
        EXPECT_EQ(child.report.find("xception", first.size()), std::string::npos);
        // The stack shown ends after its first frames; a deep recursion fills them all.
        EXPECT_NE(child.report.find(std::string(c.kind) == "overflow" ? "Recurse(int)+" : "CrashAs("),
            std::string::npos)
            << child.report;
    }
}

TEST(CrashReport, SignalsMapToTheirExceptionCodes)
{
    constexpr std::uintptr_t sp = 0x7fff0000;
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGSEGV, SEGV_MAPERR, 0x10, sp), 0xC0000005u);
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGSEGV, SEGV_ACCERR, sp - 8, sp), 0xC00000FDu);
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGSEGV, SEGV_MAPERR, sp + 8, sp), 0xC00000FDu);
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGSEGV, SEGV_MAPERR, sp - 0x100000, sp), 0xC0000005u);
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGBUS, BUS_ADRALN, 0, sp), 0x80000002u);
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGBUS, BUS_ADRERR, 0, sp), 0xC0000006u);
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGFPE, FPE_FLTDIV, 0, sp), 0xC000008Eu);
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGILL, ILL_PRVOPC, 0, sp), 0xC0000096u);
    EXPECT_EQ(vorn::CrashReport::ExceptionCode(SIGTRAP, TRAP_TRACE, 0, sp), 0x80000004u);
    EXPECT_STREQ(vorn::CrashReport::ExceptionName(0xC000013A), "Ctrl+C Exit");
    EXPECT_STREQ(vorn::CrashReport::ExceptionName(0x00000000), "Wait 0");
    EXPECT_EQ(vorn::CrashReport::ExceptionName(0x12345678), nullptr);
}
