/*
 * Serves a block of memory through the interface the program opens its files with, and answers
 * assertion boxes without a window. Constructing the object installs it in place of the current
 * interface, and destroying it puts that one back. Reads go through one position shared by Open,
 * Seek, Tell, Eof and Read.
 */
#include "data/FuzzInput.h"

#include "vorn/core/CaseCompare.h"
#include "vorn/core/Debug.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace testing_support {

namespace {

int NoBox(const char*, const char*, unsigned)
{
    return 0;
}

} // namespace

void SilenceBoxes()
{
    vorn::debug::MessageBoxHook = NoBox;
}

// Neither the buffer nor the name is copied, so both must outlive the object. Nested instances
// must be destroyed in reverse order, or the wrong interface is put back.
MemoryPakInterface::MemoryPakInterface(const std::uint8_t* data, std::size_t size, const char* onlyName)
    : mData(data)
    , mSize(size)
    , mOnlyName(onlyName)
    , mPrevious(PakInterface::Install(this))
{
}

MemoryPakInterface::~MemoryPakInterface()
{
    PakInterface::Install(mPrevious);
}

PakFileHandle* MemoryPakInterface::Open(const vorn::Path& path, const char*, const vorn::vfs::ReadLimit&)
{
    if (mOnlyName && (vorn::PathCompare(path.c_str(), mOnlyName) != 0 || mOpen))
        return nullptr;
    mOpen = true;
    mHandle.owner = this;
    mPosition = 0;
    return &mHandle;
}

int MemoryPakInterface::Close(PakFileHandle*)
{
    mOpen = false;
    return 0;
}

int MemoryPakInterface::Seek(PakFileHandle*, long offset, int origin)
{
    const long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<long>(mPosition) : static_cast<long>(mSize);
    // Checking the offset before adding it keeps the position within 0 and mSize; a refused seek
    // leaves it unchanged.
    if (offset < -base || offset > static_cast<long>(mSize) - base)
        return -1;
    mPosition = static_cast<std::size_t>(base + offset);
    return 0;
}

long MemoryPakInterface::Tell(PakFileHandle*)
{
    return static_cast<long>(mPosition);
}

int MemoryPakInterface::Eof(PakFileHandle*)
{
    return mPosition >= mSize ? 1 : 0;
}

std::size_t MemoryPakInterface::Read(void* buffer, std::size_t size, std::size_t count, PakFileHandle*)
{
    // Rounds down to whole elements: with 10 bytes left, 3 elements of 4 bytes yield 8 bytes and a
    // result of 2.
    std::size_t bytes = size == 0 ? 0 : std::min(size * count, mSize - mPosition) / size * size;
    if (bytes > 0)
        std::memcpy(buffer, mData + mPosition, bytes);
    mPosition += bytes;
    return size == 0 ? 0 : bytes / size;
}

} // namespace testing_support
