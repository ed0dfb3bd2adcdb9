#pragma once

// What every fuzz entry needs: the input served as a file, and assertion boxes that answer at once
// (malformed input may assert; nothing may wait for a click while fuzzing).

#include "vorn/_quodle/res/PakInterface.h"

#include <cstddef>
#include <cstdint>

namespace testing_support {

// Every later assertion box answers at once, without a window.
void SilenceBoxes();

// Serves one buffer from memory while it exists, so the code under test reads the input without
// touching the disk. Without a name every file opens as the buffer; with one, only that file opens,
// and only while it is not open already, so includes and string tables read nothing but the input.
class MemoryPakInterface : public PakInterface {
public:
    MemoryPakInterface(const std::uint8_t* data, std::size_t size, const char* onlyName = nullptr);
    ~MemoryPakInterface() override;

    PakFileHandle* Open(const vorn::Path& path, const char* mode, const vorn::vfs::ReadLimit& limit) override;
    int Close(PakFileHandle* handle) override;
    int Seek(PakFileHandle* handle, long offset, int origin) override;
    long Tell(PakFileHandle* handle) override;
    std::size_t Read(void* buffer, std::size_t size, std::size_t count, PakFileHandle* handle) override;
    int Eof(PakFileHandle* handle) override;

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    const char* mOnlyName;
    std::size_t mPosition = 0;
    bool mOpen = false;
    PakFileHandle mHandle {};
    PakInterface* mPrevious;
};

} // namespace testing_support
