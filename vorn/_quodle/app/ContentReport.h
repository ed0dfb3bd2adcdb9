#pragma once

// Faulty game content is reported in one way wherever it is met: logged, and given to the
// application's error report (its error list and box), which any thread may call. Without an
// application (tools, some tests) the log alone keeps it.

#include "vorn/core/String.h"

namespace VFS {
class LoaderXml;
}

namespace Quodle {

class XMLParser;

void ReportContentError(const nstd::string& text);

// The same for a fault that is met again each time its file is asked for (a picture refused for
// its size, a font descriptor that does not load): the application hears of each once a run, the
// log of every meeting.
void ReportContentErrorOnce(const nstd::string& text);

// A data file that is there but cannot be used whole (a picture, a video or a sound that does not
// decode, or that ends early), once a run: "<file>: the <what> is damaged (<cause>)".
void ReportDamagedFile(const nstd::string& file, const char* what, const nstd::string& cause);

// A description file that does not parse: its name, then on a line of its own the parser's reason
// and where it stopped. Describe gives the text for a site that reports it once a run.
nstd::string DescribeUnreadableXml(const VFS::LoaderXml& loader, const nstd::string& file);
void ReportUnreadableXml(const VFS::LoaderXml& loader, const nstd::string& file);
// The same for a file read with the framework's parser; reason says what is wrong when the parser
// itself found nothing (the file ended before the reader had what it needs).
void ReportUnreadableXml(const XMLParser& parser, const char* reason = nullptr);

// A content check run without an application hears every report, also one met again, on the
// thread that makes it. Null stops the hearing. Returns the listener it replaces.
using ContentErrorListener = void (*)(const nstd::string& text);
ContentErrorListener SetContentErrorListener(ContentErrorListener listener);

} // namespace Quodle
