#pragma once

// The mount table object. It exists from CreateMountTable to DestroyMountTable and, while it does,
// is the framework's file interface, so framework loaders read the mounted files too.

#include "vorn/_quodle/res/PakInterface.h"

#include <istream>
#include <memory>

namespace vorn::vfs {

class MP;

struct PakHandle : PakFileHandle {
    std::shared_ptr<std::istream> stream;
};

class MP : public PakInterface {
public:
    MP();
    ~MP() override;

    bool MountPak(const char* name) override;
    PakFileHandle* Open(const vorn::Path& path, const char* mode, const ReadLimit& limit) override;
    int Close(PakFileHandle* handle) override;
    int Seek(PakFileHandle* handle, long offset, int origin) override;
    long Tell(PakFileHandle* handle) override;
    std::size_t Read(void* buffer, std::size_t size, std::size_t count, PakFileHandle* handle) override;
    int Getc(PakFileHandle* handle) override;
    int Ungetc(int c, PakFileHandle* handle) override;
    char16_t* GetsWide(char16_t* buffer, int size, PakFileHandle* handle) override;
    char* Gets(char* buffer, int size, PakFileHandle* handle) override;
    int Eof(PakFileHandle* handle) override;

    int OpenCount() const { return mOpenCount; }

private:
    // The handle's stream with its state cleared; null for a handle another interface made.
    std::istream* StreamOf(PakFileHandle* handle) const;

    int mOpenCount = 0;
    PakInterface* mPrevious;
};

} // namespace vorn::vfs
