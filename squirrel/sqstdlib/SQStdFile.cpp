/*
 * Passes stream calls to the C library, over a handle given by the caller or one opened here on
 * the bytes in mContents. Once Close drops the handle, Read and Write return 0, Flush, Tell, Len
 * and Seek return -1, and EOS is true.
 */
#include "SQStdFile.h"

#include <cstdio>

SQStdFile::SQStdFile(SQFILE file, bool owns)
    : mFile(file)
    , mOwns(owns)
{
}

SQStdFile::SQStdFile(HSQMEMORY memory, std::string contents)
    : mContents(std::move(contents))
    , mFile(nullptr)
    , mOwns(true)
{
    sq_chargememory(memory, mContents.size());
    mMemory = memory;
    mCharged = mContents.size();
    mFile = fmemopen(mContents.data(), mContents.size(), "rb");
}

SQStdFile::~SQStdFile()
{
    Close();
    // The charge outlives Close and is credited only here.
    if (mMemory)
        sq_creditmemory(mMemory, mCharged);
}

void SQStdFile::Close()
{
    // A memory stream reads out of mContents, so it must be closed before the string is cleared.
    if (mFile && mOwns)
        sqstd_fclose(mFile);
    mFile = nullptr;
    mContents.clear();
}

SQInteger SQStdFile::Read(void* buffer, SQInteger size)
{
    return mFile ? sqstd_fread(buffer, 1, size, mFile) : 0;
}

SQInteger SQStdFile::Write(const void* buffer, SQInteger size)
{
    return mFile ? sqstd_fwrite(const_cast<void*>(buffer), 1, size, mFile) : 0;
}

SQInteger SQStdFile::Flush()
{
    return mFile ? sqstd_fflush(mFile) : -1;
}

SQInteger SQStdFile::Tell()
{
    return mFile ? sqstd_ftell(mFile) : -1;
}

SQInteger SQStdFile::Len()
{
    if (!mFile)
        return -1;
    // The size is found by seeking to the end, so the position is put back afterwards.
    SQInteger at = sqstd_ftell(mFile);
    sqstd_fseek(mFile, 0, SQ_SEEK_END);
    SQInteger size = sqstd_ftell(mFile);
    sqstd_fseek(mFile, at, SQ_SEEK_SET);
    return size;
}

SQInteger SQStdFile::Seek(SQInteger offset, SQInteger origin)
{
    return mFile ? sqstd_fseek(mFile, offset, origin) : -1;
}

bool SQStdFile::EOS()
{
    return !mFile || sqstd_feof(mFile) != 0;
}
