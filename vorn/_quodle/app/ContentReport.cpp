#include "vorn/_quodle/app/ContentReport.h"

#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/core/Debug.h"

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
    VORN_LOG("Content error: " << text.c_str());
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

ContentErrorListener SetContentErrorListener(ContentErrorListener listener)
{
    return gListener.exchange(listener);
}

} // namespace Quodle
