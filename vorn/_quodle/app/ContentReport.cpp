#include "vorn/_quodle/app/ContentReport.h"

#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/core/Path.h"

#include <atomic>
#include <mutex>
#include <set>

namespace Quodle {

namespace {

struct GivenReports {
    std::mutex lock;
    std::set<nstd::string> texts;
};

GivenReports& Given()
{
    static GivenReports given;
    return given;
}

std::atomic<ContentErrorListener> gListener { nullptr };

// The log keeps every report, also where no error list is kept or the player stopped the boxes.
void LogContentError(const nstd::string& text)
{
    VORN_LOG("Content error: " << text.c_str() << "\n");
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

void ReportContentErrorOnce(const nstd::string& text)
{
    bool first = false;
    {
        GivenReports& given = Given();
        std::lock_guard guard(given.lock);
        first = given.texts.insert(text).second;
    }
    if (first)
        ReportContentError(text);
    else
        LogContentError(text);
}

void ReportDamagedFile(const nstd::string& file, const char* what, const nstd::string& cause)
{
    ReportContentErrorOnce(file + ": the " + what + " is damaged (" + cause + ")");
}

nstd::string DescribeUnreadableXml(const VFS::LoaderXml& loader, const nstd::string& file)
{
    return vorn::Format("%s\n%s: Row[%d] Col[%d]", file.c_str(), loader.GetErrorDesc(), loader.GetErrorRow(),
        loader.GetErrorColumn());
}

void ReportUnreadableXml(const VFS::LoaderXml& loader, const nstd::string& file)
{
    ReportContentError(DescribeUnreadableXml(loader, file));
}

void ReportUnreadableXml(const XMLParser& parser, const char* reason)
{
    const nstd::string& why = parser.HasFailed() || !reason ? parser.GetErrorText() : nstd::string(reason);
    ReportContentError(vorn::Format("%s\n%s on Line %d", vorn::Path(parser.GetFileName()).c_str(), why.c_str(),
        parser.GetCurrentLineNum()));
}

ContentErrorListener SetContentErrorListener(ContentErrorListener listener)
{
    return gListener.exchange(listener);
}

} // namespace Quodle
