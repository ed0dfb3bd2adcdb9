// A growable byte buffer with a read/write position: the stream behind the script class blob.
#pragma once

#include "SQStdStream.h"

#include <memory>
#include <vector>

// Allocates a blob's bytes on its machine's memory count, so that its limit holds them too.
template <class T> struct SQStdCountedAllocator {
    using value_type = T;

    explicit SQStdCountedAllocator(HSQMEMORY m)
        : memory(m)
    {
    }
    template <class U>
    SQStdCountedAllocator(const SQStdCountedAllocator<U>& o)
        : memory(o.memory)
    {
    }
    T* allocate(size_t n)
    {
        sq_chargememory(memory, n * sizeof(T));
        try {
            return std::allocator<T>().allocate(n);
        } catch (...) {
            sq_creditmemory(memory, n * sizeof(T));
            throw;
        }
    }
    void deallocate(T* p, size_t n)
    {
        std::allocator<T>().deallocate(p, n);
        sq_creditmemory(memory, n * sizeof(T));
    }
    bool operator==(const SQStdCountedAllocator& o) const { return memory == o.memory; }

    HSQMEMORY memory;
};

class SQStdBlob : public SQStdStream {
public:
    SQStdBlob(HSQMEMORY memory, SQInteger size);

    SQInteger Read(void* buffer, SQInteger size) override;
    SQInteger Write(const void* buffer, SQInteger size) override;
    SQInteger Flush() override { return 0; }
    SQInteger Tell() override { return mPos; }
    SQInteger Len() override { return SQInteger(mData.size()); }
    SQInteger Seek(SQInteger offset, SQInteger origin) override;
    bool IsValid() override { return true; }
    bool EOS() override { return mPos >= Len(); }

    // Keeps the first bytes and zero-fills new ones; the position stays within the new size.
    void Resize(SQInteger size);
    unsigned char* Data() { return mData.data(); }

private:
    std::vector<unsigned char, SQStdCountedAllocator<unsigned char>> mData;
    SQInteger mPos = 0;
};

// Pushes a new blob instance of size bytes, zero-filled; null (nothing pushed) when the blob library is not
// registered in this machine or the size is refused.
SQStdBlob* sqstdPushBlob(HSQUIRRELVM v, SQInteger size);
