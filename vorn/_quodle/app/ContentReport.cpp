/*
 * Sends every content fault to the log and the listener, and passes it on to the application's
 * error display if there is an application. The damaged-file and XML reports only build a text and
 * go through ReportFileError, which decides whether the application hears of it;
 * ReportContentError always tells it.
 */
#include "vorn/_quodle/app/ContentReport.h"

#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/thread/LoadStop.h"
#include "vorn/vfs/Vfs.h"

#include <atomic>

namespace Quodle {

namespace {

// Atomic because reports may come from any thread while the listener is being exchanged.
std::atomic<ContentErrorListener> gListener { nullptr };

// The log keeps every report, also where no error list is kept or the player stopped the boxes.
void LogContentError(const nstd::string& text)
{
    VORN_LOG("Content error: " << text.c_str() << "\n");
    // One load serves both test and call, so a listener cleared in between cannot become a null
    // call.
    if (ContentErrorListener listener = gListener.load())
        listener(text);
}

} // namespace

void ReportContentError(const nstd::string& text)
{
    LogContentError(text);
    if (QuodleAppBase* app = QuodleAppBase::Instance())
        app->ShowError(text);
}

void ReportFileError(const nstd::string& file, const nstd::string& text, const nstd::string& part)
{
    // A load cut off by a quit is no fault of its file's.
    if (vorn::thread::LoadStopRequested())
        return;
    // Asked only after the stop test, so a cut-off load does not use up the file's first report.
    if (vorn::vfs::FirstReportOf(file.c_str(), part))
        ReportContentError(text);
    else
        LogContentError(text);
}

nstd::string ShownFileName(const nstd::string& file)
{
    return vorn::vfs::ShownName(file.c_str());
}

void ReportDamagedFile(const nstd::string& file, const char* what, const nstd::string& cause)
{
    ReportFileError(file, ShownFileName(file) + ": the " + what + " is damaged (" + cause + ")");
}

void ReportUnreadableXml(const VFS::LoaderXml& loader, const nstd::string& file)
{
    ReportFileError(file,
        vorn::Format("%s\n%s: Row[%d] Col[%d]", ShownFileName(file).c_str(), loader.GetErrorDesc(),
            loader.GetErrorRow(), loader.GetErrorColumn()));
}

void ReportUnreadableXml(const XMLParser& parser, const char* reason)
{
    // The parser's own error wins; reason serves only when the parser has not failed.
    const nstd::string& why = parser.HasFailed() || !reason ? parser.GetErrorText() : nstd::string(reason);
    ReportFileError(parser.GetFileName(),
        vorn::Format("%s\n%s on Line %d", ShownFileName(parser.GetFileName()).c_str(), why.c_str(),
            parser.GetCurrentLineNum()));
}

ContentErrorListener SetContentErrorListener(ContentErrorListener listener)
{
    return gListener.exchange(listener);
}

} // namespace Quodle
