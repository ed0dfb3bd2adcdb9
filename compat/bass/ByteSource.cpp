/*
 * Gives decoders one way to read bytes from memory, from a window of a disk file or through
 * caller-supplied functions. The three Make functions choose the source, and callers then see just
 * the ByteSource interface. Each source keeps its own position, counted from the start of its
 * data, which moves on with reads and changes on a successful seek. Memory stays the caller's,
 * while the file handle and the user functions' close call belong to the source and end with it.
 */
#include "compat/bass/ByteSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace compat::bass {
namespace {

class MemorySource final : public ByteSource {
public:
    MemorySource(const void* data, std::uint64_t length)
        : mData(static_cast<const unsigned char*>(data))
        , mLength(length)
    {
    }

    std::size_t Read(void* buffer, std::size_t bytes) override
    {
        // Seek keeps mPos within mLength, so the subtraction cannot wrap. With 10 bytes and mPos
        // at 8, a request for 4 gives 2, and the next one gives 0.
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, mLength - mPos));
        std::memcpy(buffer, mData + mPos, n);
        mPos += n;
        return n;
    }
    bool Seek(std::uint64_t offset) override
    {
        // An offset equal to the length is allowed; the next read then returns 0.
        if (offset > mLength)
            return false;
        mPos = offset;
        return true;
    }
    std::uint64_t Tell() const override { return mPos; }
    std::uint64_t Length() const override { return mLength; }

private:
    const unsigned char* mData;
    std::uint64_t mLength;
    std::uint64_t mPos = 0;
};

// A window of an open file, which it closes when destroyed. The file must already stand at `base`
// on construction, because mPos starts at 0 and Read does not seek first.
class FileSource final : public ByteSource {
public:
    FileSource(std::FILE* file, std::uint64_t base, std::uint64_t length)
        : mFile(file)
        , mBase(base)
        , mLength(length)
    {
    }
    ~FileSource() override { std::fclose(mFile); }

    std::size_t Read(void* buffer, std::size_t bytes) override
    {
        // Stops at the window's end even when the file goes on, so bytes after it are not taken
        // for sound.
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, mLength - mPos));
        std::size_t n = std::fread(buffer, 1, want, mFile);
        mPos += n;
        return n;
    }
    bool Seek(std::uint64_t offset) override
    {
        // With a base of 100, offset 20 goes to file position 120. A refused offset leaves mPos as
        // it was.
        if (offset > mLength || fseeko(mFile, static_cast<off_t>(mBase + offset), SEEK_SET) != 0)
            return false;
        mPos = offset;
        return true;
    }
    std::uint64_t Tell() const override { return mPos; }
    std::uint64_t Length() const override { return mLength; }

private:
    std::FILE* mFile;
    std::uint64_t mBase;
    std::uint64_t mLength;
    std::uint64_t mPos = 0;
};

class UserSource final : public ByteSource {
public:
    UserSource(const BASS_FILEPROCS& procs, void* user)
        : mProcs(procs)
        , mUser(user)
    {
    }
    ~UserSource() override
    {
        if (mProcs.close)
            mProcs.close(mUser);
    }

    std::size_t Read(void* buffer, std::size_t bytes) override
    {
        // The cap keeps the size from being cut down by the cast to DWORD and keeps it apart from
        // the failure value 0xffffffff. A larger request simply comes back short.
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes, 0x7fffffff));
        DWORD n = mProcs.read ? mProcs.read(buffer, want, mUser) : 0;
        // A reader reporting failure (-1) or more than was asked for has nothing usable left.
        if (n == 0xffffffffu || n > want)
            return 0;
        mPos += n;
        return n;
    }
    bool Seek(std::uint64_t offset) override
    {
        if (!mProcs.seek || !mProcs.seek(offset, mUser))
            return false;
        mPos = offset;
        return true;
    }
    std::uint64_t Tell() const override { return mPos; }
    std::uint64_t Length() const override { return mProcs.length ? mProcs.length(mUser) : 0; }

private:
    BASS_FILEPROCS mProcs;
    void* mUser;
    std::uint64_t mPos = 0;
};

std::string Utf16ToUtf8(const char16_t* text)
{
    std::string out;
    for (; *text; ++text) {
        char32_t c = *text;
        // Joins a surrogate pair: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600, written
        // below as f0 9f 98 80. Looking at text[1] stays inside the string, since at worst it is
        // the terminator. An unpaired half is written as three bytes like other values of that
        // size.
        if (c >= 0xd800 && c < 0xdc00 && text[1] >= 0xdc00 && text[1] < 0xe000) {
            c = 0x10000 + ((c - 0xd800) << 10) + (text[1] - 0xdc00);
            ++text;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

} // namespace

std::unique_ptr<ByteSource> MakeMemorySource(const void* data, std::uint64_t length)
{
    return std::make_unique<MemorySource>(data, length);
}

std::unique_ptr<ByteSource> MakeFileSource(
    const void* path, bool utf16, std::uint64_t offset, std::uint64_t length, int& error)
{
    std::string name
        = utf16 ? Utf16ToUtf8(static_cast<const char16_t*>(path)) : static_cast<const char*>(path);
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        error = BASS_ERROR_FILEOPEN;
        return nullptr;
    }
    std::uint64_t size = 0;
    if (fseeko(file, 0, SEEK_END) == 0)
        size = static_cast<std::uint64_t>(ftello(file));
    // Testing offset first keeps size - offset from wrapping, and offset + length is never formed,
    // so it cannot overflow. In a 100-byte file at offset 40, length 0 gives a window of 60 and
    // length 70 is refused. The seek puts the file where FileSource expects it.
    if (offset > size || (length && length > size - offset)
        || fseeko(file, static_cast<off_t>(offset), SEEK_SET)) {
        std::fclose(file);
        error = BASS_ERROR_FILEOPEN;
        return nullptr;
    }
    return std::make_unique<FileSource>(file, offset, length ? length : size - offset);
}

std::unique_ptr<ByteSource> MakeUserSource(const BASS_FILEPROCS& procs, void* user)
{
    return std::make_unique<UserSource>(procs, user);
}

} // namespace compat::bass
