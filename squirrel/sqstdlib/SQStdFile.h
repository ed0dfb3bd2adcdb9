// A file of the C library as a stream: the object behind the script class file.
#pragma once

#include "SQStdStream.h"

#include "squirrel/include/sqstdio.h"

#include <string>

class SQStdFile : public SQStdStream {
public:
    // With owns set the file is closed when this object goes.
    SQStdFile(SQFILE file, bool owns);
    // A file that can only be read, over contents the host read for it.
    // Its bytes count against the machine's memory.
    SQStdFile(HSQMEMORY memory, std::string contents);
    ~SQStdFile() override;

    SQInteger Read(void* buffer, SQInteger size) override;
    SQInteger Write(const void* buffer, SQInteger size) override;
    SQInteger Flush() override;
    SQInteger Tell() override;
    SQInteger Len() override;
    SQInteger Seek(SQInteger offset, SQInteger origin) override;
    bool IsValid() override { return mFile != nullptr; }
    bool EOS() override;

    // Closes an owned file; a borrowed one (such as standard output) is only let go.
    void Close();
    SQFILE File() const { return mFile; }

private:
    std::string mContents;
    HSQMEMORY mMemory = nullptr;
    size_t mCharged = 0;
    SQFILE mFile;
    bool mOwns;
};
