/*
 * Creates a named pipe, a socket and a link to the pipe, reporting failed system calls as test
 * failures.
 */
#include "support/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {

std::vector<std::string> MakeNonRegularFiles(const std::filesystem::path& folder)
{
    EXPECT_EQ(mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket.txt").string();
    // A socket address holds only a short path, so the folder's path must be short too.
    EXPECT_LT(socketPath.size(), sizeof address.sun_path);
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The socket's name stays in the folder after its descriptor is closed.
    close(fd);
    std::filesystem::create_symlink(folder / "pipe.txt", folder / "link.txt");
    return { "pipe.txt", "socket.txt", "link.txt" };
}

} // namespace testing_support
