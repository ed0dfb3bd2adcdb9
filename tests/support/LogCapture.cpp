/*
 * Sends the log to a file in a temporary folder for the length of a test and reads it back,
 * flushing first.
 */
#include "support/LogCapture.h"

#include "vorn/core/Debug.h"
#include "vorn/misc/AppProps.h"

namespace testing_support {

LogCapture::LogCapture(const char* name)
{
    vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(mDir.path().c_str(), true));
    vorn::debug::ResetMessage();
    // A log already open is closed first, so that OpenLog starts one under the new folder.
    vorn::debug::CloseLog();
    vorn::debug::OpenLog(name);
}

LogCapture::~LogCapture()
{
    vorn::debug::ResetMessage();
    vorn::debug::CloseLog();
    vorn::AppInfo::Destroy();
}

std::string LogCapture::Text() const
{
    vorn::debug::FlushLog();
    return TempDir::read(mDir / vorn::debug::LogName());
}

} // namespace testing_support
