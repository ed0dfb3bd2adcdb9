#pragma once

// A saving archive that writes no file: every value passing through it is fed, in binary form,
// into an MD5 state. Running a record's serializer against it digests exactly the values a save
// would write (names of elements and attributes, and floats, do not enter the digest).

#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/ValueIOStream.h"

namespace vorn {
class MD5;
}

namespace VFS {

class BinDumperMd5 : public IOArchive {
public:
    // The caller initialises the state, feeds whatever comes first and finalises it afterwards.
    explicit BinDumperMd5(vorn::MD5& digest);

    bool IsLoading() const override { return false; }
    bool IsBinary() const override { return true; }
    const char* GetSectionName() const override { return nullptr; }
    bool IsSectionEnd() override { return true; }
    bool EnterSection(const char*) override { return true; }
    bool EnterNextSection() override { return true; }
    void LeaveSection() override { }
    bool Attrib(const char*) override { return true; }
    bool ResetSection() override { return true; }
    using IOArchive::Tag;
    bool Tag() override { return true; }
    bool IsSection(const char*) const override { return true; }
    bool Tag(const char*) override { return true; }
    ValueIOStream& GetValueStream() override { return mValues; }

private:
    class Stream : public ValueIOStream {
    public:
        explicit Stream(vorn::MD5& digest)
            : mDigest(digest)
        {
        }
        bool IsLoading() const override { return false; }
        bool IsBinary() const override { return true; }
        int Values(unsigned* values, int count) override;
        int Values(int* values, int count) override;
        int Values(unsigned short* values, int count) override;
        int Values(float* values, int count) override;
        int Values(bool* values, int count) override;
        int Chars(char* chars, int count) override;
        bool Block(BlockRef& block) override;
        bool Delimiter(const DelimiterText&) override { return true; }

    private:
        int Feed(const void* bytes, int count, int size);

        vorn::MD5& mDigest;
    };

    Stream mValues;
};

} // namespace VFS
