#pragma once

// A binary output stream over a file descriptor that it owns: the files the program writes are
// opened through fs::OpenFileAt, and written through this.

#include <ext/stdio_filebuf.h>
#include <ostream>

namespace vorn {

class FileOutStream : public std::ostream {
public:
    explicit FileOutStream(int fd)
        : std::ostream(nullptr)
        , mBuffer(fd, std::ios::out | std::ios::binary)
    {
        rdbuf(&mBuffer);
    }
    FileOutStream(const FileOutStream&) = delete;
    FileOutStream& operator=(const FileOutStream&) = delete;

    // Writes what is buffered and closes the file; false, and the stream failed, when either fails.
    bool Close()
    {
        if (mBuffer.close())
            return true;
        setstate(std::ios::failbit);
        return false;
    }

private:
    __gnu_cxx::stdio_filebuf<char> mBuffer;
};

} // namespace vorn
