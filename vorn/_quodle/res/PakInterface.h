#pragma once

// The stdio-like file interface through which the framework's loaders (XML parser, images, video,
// font descriptors) and the sound loader read files. One interface is current at a time; the
// virtual file system's mount table installs itself over the default one, so every framework read
// goes through the mounted archives and folders. A handle remembers the interface that made it,
// and an interface hands operations on handles it did not make to the one that was current before
// it, so a handle opened before a switch still closes properly.

#include "vorn/core/Path.h"
#include "vorn/vfs/ReadLimit.h"

#include <cstddef>

class PakInterface;

// What every interface's handles start with.
struct PakFileHandle {
    PakInterface* owner;
};

class PakInterface {
public:
    virtual ~PakInterface() = default;

    virtual bool MountPak(const char* name);
    // A file larger than the limit is refused by its size before it is read (the interface reports it).
    virtual PakFileHandle* Open(const vorn::Path& path, const char* mode, const vorn::vfs::ReadLimit& limit);
    virtual int Close(PakFileHandle* handle);
    virtual int Seek(PakFileHandle* handle, long offset, int origin);
    virtual long Tell(PakFileHandle* handle);
    virtual std::size_t Read(void* buffer, std::size_t size, std::size_t count, PakFileHandle* handle);
    virtual int Getc(PakFileHandle* handle);
    virtual int Ungetc(int c, PakFileHandle* handle);
    virtual char16_t* GetsWide(char16_t* buffer, int size, PakFileHandle* handle);
    virtual char* Gets(char* buffer, int size, PakFileHandle* handle);
    virtual int Eof(PakFileHandle* handle);

    // The current interface; at start a default that opens nothing.
    static PakInterface* Current();
    // Makes the interface current and returns the one it replaces.
    static PakInterface* Install(PakInterface* pakInterface);
};

PakFileHandle* PakOpen(const vorn::Path& path, const char* mode, const vorn::vfs::ReadLimit& limit = {});
int PakClose(PakFileHandle* handle);
int PakSeek(PakFileHandle* handle, long offset, int origin);
long PakTell(PakFileHandle* handle);
std::size_t PakRead(void* buffer, std::size_t size, std::size_t count, PakFileHandle* handle);
int PakGetc(PakFileHandle* handle);
int PakEof(PakFileHandle* handle);
