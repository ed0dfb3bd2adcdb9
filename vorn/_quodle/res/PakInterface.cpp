/*
 * Supplies failure answers for every file operation of the base interface and routes the free
 * stdio-like functions to whichever interface is current. Each free call looks the pointer up
 * afresh, so a call made after a switch goes to the new interface even when its handle came from
 * the old one. The new interface therefore has to recognise foreign handles and pass them back to
 * its predecessor.
 */
#include "vorn/_quodle/res/PakInterface.h"

#include "vorn/core/Debug.h"

#include <atomic>
#include <cstdio>

namespace {

// The program's first interface knows no files: every open needs the mount table, and the default
// answers for every handle that reaches it is a failure.
PakInterface gDefaultInterface;
// Atomic so that a reader on another thread sees either the old or the new pointer. It does not
// keep the interface alive, so an installed object must outlive its use.
std::atomic<PakInterface*> gCurrent { &gDefaultInterface };

} // namespace

bool PakInterface::MountPak(const char*)
{
    return false;
}

PakFileHandle* PakInterface::Open(const vorn::Path&, const char*, const vorn::vfs::ReadLimit&)
{
    VORN_ASSERT(false);
    return nullptr;
}

int PakInterface::Close(PakFileHandle*)
{
    return -1;
}

int PakInterface::Seek(PakFileHandle*, long, int)
{
    return -1;
}

long PakInterface::Tell(PakFileHandle*)
{
    return -1;
}

std::size_t PakInterface::Read(void*, std::size_t, std::size_t, PakFileHandle*)
{
    return 0;
}

int PakInterface::Getc(PakFileHandle*)
{
    return EOF;
}

int PakInterface::Ungetc(int, PakFileHandle*)
{
    return -1;
}

char16_t* PakInterface::GetsWide(char16_t*, int, PakFileHandle*)
{
    return nullptr;
}

char* PakInterface::Gets(char*, int, PakFileHandle*)
{
    return nullptr;
}

int PakInterface::Eof(PakFileHandle*)
{
    return 0;
}

PakInterface* PakInterface::Current()
{
    return gCurrent.load();
}

PakInterface* PakInterface::Install(PakInterface* pakInterface)
{
    // The exchange swaps and returns in one step, so two installers cannot both receive the same
    // predecessor. The caller needs that result to forward older handles.
    return gCurrent.exchange(pakInterface);
}

PakFileHandle* PakOpen(const vorn::Path& path, const char* mode, const vorn::vfs::ReadLimit& limit)
{
    return PakInterface::Current()->Open(path, mode, limit);
}

int PakClose(PakFileHandle* handle)
{
    return PakInterface::Current()->Close(handle);
}

int PakSeek(PakFileHandle* handle, long offset, int origin)
{
    return PakInterface::Current()->Seek(handle, offset, origin);
}

long PakTell(PakFileHandle* handle)
{
    return PakInterface::Current()->Tell(handle);
}

std::size_t PakRead(void* buffer, std::size_t size, std::size_t count, PakFileHandle* handle)
{
    return PakInterface::Current()->Read(buffer, size, count, handle);
}

int PakGetc(PakFileHandle* handle)
{
    return PakInterface::Current()->Getc(handle);
}

int PakEof(PakFileHandle* handle)
{
    return PakInterface::Current()->Eof(handle);
}
