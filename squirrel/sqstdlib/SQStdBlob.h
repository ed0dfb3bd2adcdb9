// A growable byte buffer with a read/write position: the stream behind the script class blob.
#pragma once

#include "SQStdCounted.h"
#include "SQStdStream.h"

#include <vector>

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
    // Resize to a larger size a piece at a time, each piece paid for before it is filled; false, with the
    // size as it was and the error raised, once a payment is refused.
    bool Grow(SQInteger size, HSQUIRRELVM v);
    unsigned char* Data() { return mData.data(); }

private:
    std::vector<unsigned char, SQStdCountedAllocator<unsigned char>> mData;
    SQInteger mPos = 0;
};

// Pushes a new blob instance of size bytes, zero-filled and paid for; null (nothing pushed) when the blob
// library is not registered in this machine or the size is refused.
SQStdBlob* sqstdPushBlob(HSQUIRRELVM v, SQInteger size);
