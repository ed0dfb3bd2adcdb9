#pragma once

// The crash report: when a fault or an exception ends the program, "crash.txt" receives what
// happened and where, the stack with symbol names, the registers, the system and the application's
// identity. A static object installs the handlers before the entry runs and removes them at exit.
//
// Faults arrive as signals, handled on an alternate stack so that a stack overflow still gets its
// report; an exception that no handler catches arrives through std::terminate. Both are reported
// with the exception codes and names that the program's reports have always used, so that reports
// from every platform read alike.

#include "vorn/core/String.h"

#include <cstdint>

namespace vorn {

// What the report asks of the application object while one exists. The base library cannot name
// the application base, which registers itself through CrashReport::SetApplication.
class CrashApplication {
public:
    virtual ~CrashApplication() = default;
    // Silences the program, asks it to quit and gives the cursor back; runs before the report.
    virtual void SEHOccured() = 0;
    virtual bool IsFullscreen() const = 0;
    // Asked once the report is complete; the report does not carry it.
    virtual nstd::string GetCrashReportText() = 0;
};

class CrashReport {
public:
    // Exception codes of faults that have no code of their own elsewhere: an abort, and a C++
    // exception that reached std::terminate.
    static constexpr std::uint32_t kAbortCode = 0x40000015;
    static constexpr std::uint32_t kCppExceptionCode = 0xE06D7363;

    // Takes over the fault signals and std::terminate, keeping what was there before. A second
    // call changes nothing.
    static void Install();
    // Puts back what Install replaced.
    static void RestoreFilter();

    // The application object, or null when there is none (then no application block is written
    // and nothing goes to the clipboard).
    static void SetApplication(CrashApplication* application);

    // The name of an exception code, or null for a code the report does not know.
    static const char* ExceptionName(std::uint32_t code);
    // The exception code that a fault signal stands for, by its signal code (si_code); the fault
    // address tells a stack overflow from other access violations.
    static std::uint32_t ExceptionCode(
        int signal, int signalCode, std::uintptr_t faultAddress, std::uintptr_t stackPointer);

    // Faults at once through a bad address, so that the report's own path runs: the program's
    // "-crash" switch.
    [[noreturn]] static void Provoke();
};

} // namespace vorn
