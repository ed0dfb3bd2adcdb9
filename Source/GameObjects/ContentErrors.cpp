#include "GameObjects/ContentErrors.h"

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"

void ShowContentError(const nstd::string& text)
{
    Quodle::ReportContentError(text);
}

void RequestGameQuit()
{
    if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
        app->RequestQuit();
}

void ReportDeveloperMessage(const char* file, int line, const nstd::string& text)
{
    VORN_LOG_AT(file, line, text.c_str());
    vorn::debug::Report("DBG_MSGBOX", "", false);
}

namespace {

nstd::string UnreadableXmlText(const VFS::LoaderXml& loader, const nstd::string& file)
{
    return vorn::Format("%s\n%s: Row[%d] Col[%d]", file.c_str(), loader.GetErrorDesc(), loader.GetErrorRow(),
        loader.GetErrorColumn());
}

} // namespace

void ReportUnreadableXml(const VFS::LoaderXml& loader, const nstd::string& file)
{
    ShowContentError(UnreadableXmlText(loader, file));
}

void ReportUnreadableXmlOnce(const VFS::LoaderXml& loader, const nstd::string& file)
{
    Quodle::ReportContentErrorOnce(UnreadableXmlText(loader, file));
}
