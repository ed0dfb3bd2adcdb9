#pragma once

// A start that cannot go on says why in one sentence naming the folder or file and the cause: as
// one line on standard error, in the log, and in the player's box (no source file, no line). The
// program then ends with the exit code of a failed start.

#include "vorn/core/String.h"

// The exit code of a start that failed.
constexpr int kStartupFailed = 3;

// Only the line on standard error ("korvane: " and the sentence), for failures that come before
// a box could be shown.
void WriteStartupFailureLine(const nstd::string& sentence);
// The line and the box "Popup", without the log: for a start that may not touch the player's folder.
void SayStartupRefusal(const nstd::string& sentence);
// The line, the log and the box "Popup"; returns kStartupFailed.
int ReportStartupFailure(const nstd::string& sentence);

// Why a step of the start failed: the damaged archive member that reads of this thread met since
// the count was damagedBefore, for that is what broke it; else the step's own sentence.
nstd::string StartupFailureReason(unsigned damagedBefore, const nstd::string& own);
