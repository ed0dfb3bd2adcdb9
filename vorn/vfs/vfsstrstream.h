#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>

namespace vorn::vfs {

// An input stream over a heap buffer that it owns: an archive member unpacked whole. It seeks like
// a file stream.
class vfsstrstream : public std::istream {
public:
    vfsstrstream(std::unique_ptr<char[]> data, std::size_t size);

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(char* data, std::size_t size);

    protected:
        pos_type seekoff(
            off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    };

    std::unique_ptr<char[]> mData;
    Buffer mBuffer;
};

} // namespace vorn::vfs
