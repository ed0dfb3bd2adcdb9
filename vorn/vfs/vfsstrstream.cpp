/*
 * Serves reads and seeks straight from memory: the get area spans the whole block, so nothing is
 * refilled.
 */
#include "vorn/vfs/vfsstrstream.h"

namespace vorn::vfs {

vfsstrstream::Buffer::Buffer(char* data, std::size_t size)
{
    setg(data, data, data + size);
}

vfsstrstream::Buffer::pos_type vfsstrstream::Buffer::seekoff(
    off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur)
        base = gptr() - eback();
    else if (direction == std::ios_base::end)
        base = egptr() - eback();
    off_type target = base + offset;
    // The end itself is a valid target: with 10 bytes, -3 from the end gives 7, and 10 is accepted
    // but 11 fails without moving.
    if (target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

vfsstrstream::Buffer::pos_type vfsstrstream::Buffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

vfsstrstream::vfsstrstream(std::unique_ptr<char[]> data, std::size_t size)
    : std::istream(nullptr)
    , mData(std::move(data))
    , mBuffer(mData.get(), size)
{
    // The base is built before mBuffer exists, hence the null at first; setting the buffer here
    // also clears the bad state that null caused.
    rdbuf(&mBuffer);
}

} // namespace vorn::vfs
