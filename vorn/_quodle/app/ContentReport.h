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

// The same for a data file that cannot be used (a picture refused for its size, a font descriptor
// that does not load): the application hears of the file once a run, whichever reader meets it
// again and whatever it finds, the log of every meeting. part names a part at fault while the rest
// is used (a section skipped), each part told once. The text names the file by ShownFileName.
void ReportFileError(
    const nstd::string& file, const nstd::string& text, const nstd::string& part = nstd::string());

// How every report names a data file: as the file is named where it was found, '/' separated.
nstd::string ShownFileName(const nstd::string& file);

// A data file that is there but cannot be used whole (a picture, a video or a sound that does not
// decode, or that ends early), once a run: "<file>: the <what> is damaged (<cause>)".
void ReportDamagedFile(const nstd::string& file, const char* what, const nstd::string& cause);

// A description file that does not parse, once a run: its name, then on a line of its own the
// parser's reason and where it stopped.
void ReportUnreadableXml(const VFS::LoaderXml& loader, const nstd::string& file);
// The same for a file read with the framework's parser; reason says what is wrong when the parser
// itself found nothing (the file ended before the reader had what it needs).
void ReportUnreadableXml(const XMLParser& parser, const char* reason = nullptr);

// A content check run without an application hears every report, also one met again, on the
// thread that makes it. Null stops the hearing. Returns the listener it replaces.
using ContentErrorListener = void (*)(const nstd::string& text);
ContentErrorListener SetContentErrorListener(ContentErrorListener listener);

} // namespace Quodle
