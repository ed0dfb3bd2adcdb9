// The byte stream behind the standard library's classes blob and file, and the script class
// "std_stream" that gives both their reading, writing and seeking methods.
#pragma once

#include "squirrel/include/squirrel.h"

class SQStdStream {
public:
    virtual ~SQStdStream() = default;

    // Both return the number of bytes moved, which is less than size at the end of the stream.
    virtual SQInteger Read(void* buffer, SQInteger size) = 0;
    virtual SQInteger Write(const void* buffer, SQInteger size) = 0;
    // 0 on success.
    virtual SQInteger Flush() = 0;
    virtual SQInteger Tell() = 0;
    virtual SQInteger Len() = 0;
    // origin is one of SQ_SEEK_SET, SQ_SEEK_CUR and SQ_SEEK_END; 0 on success.
    virtual SQInteger Seek(SQInteger offset, SQInteger origin) = 0;
    virtual bool IsValid() = 0;
    virtual bool EOS() = 0;
};

// The instance's stream, or null when the value at idx is no stream (or one that was never
// constructed).
SQStdStream* sqstdGetStream(HSQUIRRELVM v, SQInteger idx);

// The release hook of every stream instance.
SQInteger sqstdReleaseStream(SQUserPointer p, SQInteger size);

// Pushes the class "std_stream", making it once per machine (kept in the registry table).
void sqstdPushStreamClass(HSQUIRRELVM v);

// Makes a class derived from "std_stream" with the given tag and methods, binds it under name in the
// table on top of the stack and keeps it in the registry under registryKey.
void sqstdDeclareStreamClass(HSQUIRRELVM v, const SQChar* name, const SQChar* registryKey,
    SQUserPointer typetag, const SQRegFunction* methods);

// Pushes the class kept in the registry under key; false when it is not there.
bool sqstdPushRegistryClass(HSQUIRRELVM v, const SQChar* key);
