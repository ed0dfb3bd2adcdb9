#include "compat/win32/WinInstanceChannel.h"

#include "compat/win32/WinError.h"
#include "compat/win32/WinMessage.h"
#include "compat/win32/WinText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A name's lock file and socket live in the user's private runtime folder. The lock (flock) is
// what makes a process the holder: the system drops it when the process ends however it ends, so
// a crashed holder never leaves a stale claim; its socket file is then replaced by the next one.
struct Channel {
    UINT number = 0;
    int lockFd = -1; // held by this process
    int socketFd = -1; // receives the broadcasts of other processes
    bool heldElsewhere = false;
    std::string socketPath;
};

std::mutex gLock;
std::map<std::u16string, Channel> gChannels;

constexpr char kMagic[8] = { 'V', 'O', 'R', 'N', 'M', 'S', 'G', '1' };

struct Datagram {
    char magic[8];
    std::uint64_t wParam;
    std::int64_t lParam;
};

// $XDG_RUNTIME_DIR, else a folder of our own under /tmp that only this user may enter. Empty when
// neither can be had safely.
std::string RuntimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    std::string folder = "/tmp/vorn-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat info { };
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()
        || (info.st_mode & 077) != 0)
        return {};
    return folder;
}

// A file-name stem for any message name: the readable part cut short, and a hash of the whole
// name to keep long or similar names apart.
std::string FileStem(const std::u16string& name)
{
    std::string readable;
    for (char c : compat::Utf16ToUtf8(name)) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.';
        if (readable.size() < 48)
            readable += plain ? c : '_';
    }
    std::uint32_t hash = 2166136261u;
    for (char16_t unit : name) {
        hash = (hash ^ (unit & 0xFF)) * 16777619u;
        hash = (hash ^ (unit >> 8)) * 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return "vorn-" + readable + "-" + hex;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void OpenChannel(const std::u16string& name, Channel& channel)
{
    std::string folder = RuntimeFolder();
    if (folder.empty())
        return;
    std::string stem = folder + "/" + FileStem(name);
    channel.socketPath = stem + ".sock";
    int lockFd = open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        channel.heldElsewhere = errno == EWOULDBLOCK;
        close(lockFd);
        return;
    }
    channel.lockFd = lockFd;
    sockaddr_un address;
    if (!FillAddress(channel.socketPath, address))
        return;
    unlink(channel.socketPath.c_str());
    int socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return;
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(socketFd);
        return;
    }
    channel.socketFd = socketFd;
}

} // namespace

UINT RegisterWindowMessageW(const char16_t* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(gLock);
    auto [it, added] = gChannels.try_emplace(name);
    Channel& channel = it->second;
    if (added) {
        if (gChannels.size() > 0x3FFF) {
            gChannels.erase(it);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        channel.number = static_cast<UINT>(0xC000 + gChannels.size() - 1);
        OpenChannel(it->first, channel);
    }
    SetLastError(channel.heldElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return channel.number;
}

namespace compat::detail {

std::vector<MSG> ReceiveBroadcasts()
{
    std::vector<MSG> received;
    std::lock_guard<std::mutex> lock(gLock);
    for (auto& [name, channel] : gChannels) {
        if (channel.socketFd < 0)
            continue;
        Datagram datagram;
        ssize_t size;
        while ((size = recv(channel.socketFd, &datagram, sizeof datagram, 0)) >= 0) {
            if (size == sizeof datagram && std::memcmp(datagram.magic, kMagic, sizeof kMagic) == 0)
                received.push_back({ nullptr, channel.number, static_cast<WPARAM>(datagram.wParam),
                    static_cast<LPARAM>(datagram.lParam), 0, {} });
        }
    }
    return received;
}

bool ForwardBroadcast(UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(gLock);
    for (auto& [name, channel] : gChannels) {
        if (channel.number != msg)
            continue;
        sockaddr_un address;
        if (!channel.heldElsewhere || !FillAddress(channel.socketPath, address))
            return true;
        int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true;
        Datagram datagram {};
        std::memcpy(datagram.magic, kMagic, sizeof kMagic);
        datagram.wParam = wParam;
        datagram.lParam = lParam;
        // A holder that has just ended cannot be reached; the message is then lost, as on Windows.
        sendto(fd, &datagram, sizeof datagram, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
            sizeof address);
        close(fd);
        return true;
    }
    return false;
}

} // namespace compat::detail
