/*
 * Tells the player why a start failed: SayStartupRefusal adds the box to WriteStartupFailureLine's
 * line, and ReportStartupFailure adds the log to both.
 */
#include "StartupFailure.h"

#include "compat/win32/WinMessageBox.h"
#include "vorn/core/Debug.h"
#include "vorn/misc/AppProps.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <cstdio>
#include <string>

void WriteStartupFailureLine(const nstd::string& sentence)
{
    // One line, so that the player sees all of it and scripts can read it.
    std::string line = sentence.c_str();
    // Each character is replaced by itself, so "\r\n" becomes two spaces.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::fprintf(stderr, "%s: %s\n", vorn::ProgramName().c_str(), line.c_str());
    std::fflush(stderr);
}

void SayStartupRefusal(const nstd::string& sentence)
{
    WriteStartupFailureLine(sentence);
    vorn::debug::MessageBoxHook.load()(sentence.c_str(), "Popup", MB_ICONSTOP);
}

int ReportStartupFailure(const nstd::string& sentence)
{
    VORN_LOG("\nthe start failed: " << sentence.c_str());
    // Flushed before the box, which may stay up until the player closes it.
    vorn::debug::FlushLog();
    SayStartupRefusal(sentence);
    return kStartupFailed;
}

nstd::string StartupFailureReason(unsigned damagedBefore, const nstd::string& own)
{
    // damagedBefore must be counted on this same thread before the step runs; any difference
    // counts as new damage.
    return vorn::vfs::DamagedReadsOnThisThread() != damagedBefore ? vorn::vfs::LastDamageOnThisThread() : own;
}
