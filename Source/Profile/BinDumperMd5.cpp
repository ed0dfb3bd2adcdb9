#include "Profile/BinDumperMd5.h"

#include "vorn/misc/MD5.h"

#include <bit>
#include <cstdint>

namespace VFS {

// Numbers enter the digest as they are held in memory, which on every platform the game runs on
// is little-endian: saved signatures depend on that byte order.
static_assert(std::endian::native == std::endian::little);

BinDumperMd5::BinDumperMd5(vorn::MD5& digest)
    : mValues(digest)
{
}

int BinDumperMd5::Stream::Feed(const void* bytes, int count, int size)
{
    if (count <= 0)
        return 0;
    mDigest.Update(bytes, static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
    return count;
}

int BinDumperMd5::Stream::Values(unsigned* values, int count)
{
    static_assert(sizeof(unsigned) == 4);
    return Feed(values, count, 4);
}

int BinDumperMd5::Stream::Values(int* values, int count)
{
    static_assert(sizeof(int) == 4);
    return Feed(values, count, 4);
}

int BinDumperMd5::Stream::Values(unsigned short* values, int count)
{
    return Feed(values, count, 2);
}

int BinDumperMd5::Stream::Values(float*, int count)
{
    // Floats are left out, so that the text form's rounding of a float never breaks a signature.
    return count > 0 ? count : 0;
}

int BinDumperMd5::Stream::Values(bool* values, int count)
{
    static_assert(sizeof(bool) == 1);
    return Feed(values, count, 1);
}

int BinDumperMd5::Stream::Chars(char* chars, int count)
{
    return Feed(chars, count, 1);
}

bool BinDumperMd5::Stream::Block(BlockRef& block)
{
    return Feed(block.data, block.length, 1) == block.length;
}

} // namespace VFS
