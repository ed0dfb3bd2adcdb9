#include "vorn/vfs/VfsFwd.h"

#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/vfs/Vfs.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace vorn::vfs {

namespace {

// Starts xdg-open on the file without a shell. The path is made to start with a folder so that
// xdg-open can never take it for an option. Returns 0 or the error code.
int LaunchOpener(const std::string& systemPath)
{
    std::string argument = systemPath[0] == '/' ? systemPath : "./" + systemPath;
    char program[] = "xdg-open";
    char* arguments[] = { program, argument.data(), nullptr };
    pid_t child = 0;
    int error = posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
    if (error != 0)
        return error;
    // The opener returns quickly; waiting for it on the side keeps it from lingering as a zombie.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return 0;
}

} // namespace

bool FileOpenMe(const char* path, unsigned flags)
{
    nstd::string target(path ? path : "");
    if ((flags & kOpenMeLocate) && !Locate(target.c_str(), Read | NeedDiskFile, &target))
        return false;
    std::string systemPath;
    int code = ENOENT;
    if (fs::ToSystemPath(target.c_str(), systemPath) && fs::GetKind(target.c_str()) == fs::kFile)
        code = LaunchOpener(systemPath);
    if (code == 0 || (flags & kOpenMeIgnoreFailure))
        return true;
    VORN_LOG("FileOpenMe( " << target.c_str() << " ) failed with code = " << code);
    debug::Report("DBG_MSGBOX", "", false);
    return false;
}

} // namespace vorn::vfs
