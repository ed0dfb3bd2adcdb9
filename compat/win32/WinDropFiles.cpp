/*
 * Keeps a registry of live drops, so that a handle is followed only after it has been found there.
 * MakeDrop fills and registers a drop, the query functions look it up and copy a path out, and
 * DragFinish unregisters and frees it. Queries hold the registry's mutex throughout, so a drop
 * cannot be freed while it is being read.
 */
#include "compat/win32/WinDropFiles.h"

#include "compat/win32/WinText.h"
#include "compat/win32/WinWindow.h"
#include "compat/win32/WinWindowRecord.h"

#include <algorithm>
#include <mutex>

struct HDROP__ {
    // Both lists hold the same paths in the same order, so an index means the same file in either.
    std::vector<std::u16string> files;
    std::vector<std::string> utf8Files;
};

namespace {

std::mutex gDropsLock;
std::vector<HDROP> gDrops;

// Compares handle values without following them; the caller must hold gDropsLock.
bool IsDrop(HDROP drop)
{
    return drop && std::find(gDrops.begin(), gDrops.end(), drop) != gDrops.end();
}

constexpr UINT kCountQuery = 0xFFFFFFFFu;

template <typename Char> UINT CopyPath(const std::basic_string<Char>& path, Char* buffer, UINT size)
{
    if (!buffer)
        return static_cast<UINT>(path.size());
    if (size == 0)
        return 0;
    std::size_t count = std::min<std::size_t>(path.size(), size - 1);
    // For "aé" (3 bytes) and size 3, count starts at 2; path[2] is a continuation byte, so count
    // drops to 1 and only "a" is copied.
    if constexpr (sizeof(Char) == 1) {
        // Back off to the start of a UTF-8 sequence so that the cut leaves whole characters.
        while (count > 0 && count < path.size() && (static_cast<unsigned char>(path[count]) & 0xC0) == 0x80)
            --count;
    }
    std::copy_n(path.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<UINT>(count);
}

} // namespace

namespace compat::detail {

HDROP MakeDrop(const std::vector<std::string>& paths)
{
    // The registry's entry owns this object until DragFinish deletes it.
    auto* drop = new HDROP__;
    for (std::string path : paths) {
        std::replace(path.begin(), path.end(), '/', '\\');
        drop->files.push_back(Utf8ToUtf16(path));
        drop->utf8Files.push_back(std::move(path));
    }
    std::lock_guard<std::mutex> lock(gDropsLock);
    gDrops.push_back(drop);
    return drop;
}

} // namespace compat::detail

UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size)
{
    std::lock_guard<std::mutex> lock(gDropsLock);
    if (!IsDrop(drop))
        return 0;
    if (index == kCountQuery)
        return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    return CopyPath(drop->files[index], buffer, size);
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size)
{
    std::lock_guard<std::mutex> lock(gDropsLock);
    if (!IsDrop(drop))
        return 0;
    if (index == kCountQuery)
        return static_cast<UINT>(drop->utf8Files.size());
    if (index >= drop->utf8Files.size())
        return 0;
    return CopyPath(drop->utf8Files[index], buffer, size);
}

void DragFinish(HDROP drop)
{
    std::lock_guard<std::mutex> lock(gDropsLock);
    auto it = std::find(gDrops.begin(), gDrops.end(), drop);
    if (it == gDrops.end())
        return;
    gDrops.erase(it);
    delete drop;
}

void DragAcceptFiles(HWND window, BOOL accept)
{
    if (IsWindow(window))
        window->acceptsFiles = accept != FALSE;
}
