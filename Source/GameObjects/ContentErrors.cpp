/*
 * Hands content errors, quit requests and developer messages on to the application and the debug
 * log; without an application instance, a quit request does nothing.
 */
#include "GameObjects/ContentErrors.h"

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/core/Debug.h"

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
