#pragma once

// Reporting faulty game content found while reading object and level files. The texts go to the
// application's error list (and its pop-up), which is safe to call from the location loading
// thread; readers report and go on with what they could read.

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/core/String.h"

// Logged, and given to the application's error report when there is an application (not in tools
// and some tests).
void ShowContentError(const nstd::string& text);

// A description file that does not parse: its name, the parser's reason and where it stopped;
// the application hears of it once a run, however often the file is read again.
using Quodle::ReportUnreadableXml;
// How a report names a data file; a file that cannot be used, told once a run.
using Quodle::ReportFileError;
using Quodle::ShownFileName;

// Content that the game cannot run without: ends the game through the application's quit request.
void RequestGameQuit();

// The developer message box ("DBG_MSGBOX"): logged with the reporting site and shown without
// choices; the game goes on.
void ReportDeveloperMessage(const char* file, int line, const nstd::string& text);

#define GAME_DEVELOPER_MESSAGE(text) ReportDeveloperMessage(__FILE__, __LINE__, text)
