#include "vorn/misc/AppProps.h"

#include "vorn/core/FileSystem.h"

#include <unistd.h>

#include <atomic>
#include <climits>

namespace vorn {

namespace {

std::atomic<AppInfo*> gAppInfo { nullptr };

// The executable's own path, as the system knows it; empty when it cannot be told.
nstd::string ModuleFileName()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return nstd::string();
    buffer[length] = '\0';
    return fs::FromSystemPath(buffer);
}

} // namespace

AppInfo* AppInfo::Create()
{
    AppInfo* info = new AppInfo;
    info->mModulePath = Path(ModuleFileName(), true);
    info->mModuleFolder = info->mModulePath.Parent();
    delete gAppInfo.exchange(info);
    return info;
}

void AppInfo::Destroy()
{
    delete gAppInfo.exchange(nullptr);
}

AppInfo* AppInfo::Instance()
{
    return gAppInfo.load();
}

} // namespace vorn
