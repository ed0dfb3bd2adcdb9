#include "squirrel/include/sqstdio.h"

#include "SQStdFile.h"
#include "SQStdRegistration.h"

#include "squirrel/squirrel/SQWork.h"
#include "vorn/core/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

FILE* cfile(SQFILE file)
{
    return static_cast<FILE*>(file);
}

const SQUserPointer kFileTag = const_cast<char*>("std_file");
// Where a confined machine keeps its reader, in the registry table.
const SQChar* const kReaderKey = "std_file_reader";

// The reader of a confined machine; null for a machine whose scripts open the system's files.
SQFILEREADER confinedReader(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    sq_pushregistrytable(v);
    sq_pushstring(v, kReaderKey, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
        sq_getuserpointer(v, -1, &p);
        sq_pop(v, 1);
    }
    sq_pop(v, 1);
    return reinterpret_cast<SQFILEREADER>(p);
}

// A byte read costs as much as this many bytes copied: it comes from the host's reader into memory that
// grows for it, a page at a time.
constexpr SQWork kReadWeight = 32;

// A file's text as it is read, paid for as it comes: once a payment is refused, or the text grows longer
// than a script integer can count, the rest is not taken.
struct FileText {
    explicit FileText(HSQUIRRELVM machine)
        : v(machine)
        , meter(machine)
    {
    }
    // The bytes taken: all of them, or none once the reading is stopped (the error raised).
    SQInteger take(const void* data, SQInteger size)
    {
        if (stopped || size <= 0)
            return 0;
        if (size_t(size) > size_t(std::numeric_limits<SQInteger>::max()) - text.size()) {
            sq_throwerror(v, "the file is too long");
            stopped = true;
            return 0;
        }
        if (!meter.bytes(sqWorkProduct(size, kReadWeight))) {
            stopped = true;
            return 0;
        }
        text.append(static_cast<const char*>(data), size_t(size));
        return size;
    }
    HSQUIRRELVM v;
    SQWorkMeter meter;
    std::string text;
    bool stopped = false;
};

SQInteger appendText(SQUserPointer file, SQUserPointer data, SQInteger size)
{
    return static_cast<FileText*>(file)->take(data, size);
}

enum class ReadOutcome { Read, Missing, Stopped };

// The whole file, through the machine's reader when it is confined: Missing when it cannot be read,
// Stopped (the error raised) when its reading was refused a payment or it is too long.
ReadOutcome readWholeFile(HSQUIRRELVM v, const SQChar* path, std::string& text)
{
    FileText file(v);
    if (SQFILEREADER reader = confinedReader(v)) {
        if (!reader(path, appendText, &file))
            return ReadOutcome::Missing;
    } else {
        FILE* f = cfile(sqstd_fopen(path, "rb"));
        if (!f)
            return ReadOutcome::Missing;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0 && file.take(chunk, SQInteger(n)) > 0) { }
        fclose(f);
    }
    if (file.stopped || !file.meter.pay())
        return ReadOutcome::Stopped;
    text = std::move(file.text);
    return ReadOutcome::Read;
}

SQStdFile* fileAt(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer p = nullptr;
    if (sq_gettype(v, idx) != OT_INSTANCE || SQ_FAILED(sq_getinstanceup(v, idx, &p, kFileTag)) || !p)
        return nullptr;
    return static_cast<SQStdFile*>(static_cast<SQStdStream*>(p));
}

// In a confined machine a file is only read, and only through the host's reader.
SQInteger openConfined(HSQUIRRELVM v)
{
    const SQChar *path = nullptr, *mode = nullptr;
    if (sq_gettop(v) != 3 || SQ_FAILED(sq_getstring(v, 2, &path)) || SQ_FAILED(sq_getstring(v, 3, &mode)))
        return sq_throwerror(v, "invalid argument");
    if (strpbrk(mode, "wa+"))
        return sq_throwerror(v, "files can only be read here");
    std::string contents;
    switch (readWholeFile(v, path, contents)) {
    case ReadOutcome::Missing:
        return sq_throwerror(v, "cannot open file");
    case ReadOutcome::Stopped:
        return SQ_ERROR;
    case ReadOutcome::Read:
        break;
    }
    sq_setinstanceup(v, 1, static_cast<SQStdStream*>(new SQStdFile(sq_getmemory(v), std::move(contents))));
    sq_setreleasehook(v, 1, sqstdReleaseStream);
    return 0;
}

// file(path, mode) opens a file; file(userpointer [, owns]) wraps a FILE* of the host.
SQInteger file_constructor(HSQUIRRELVM v)
{
    if (confinedReader(v))
        return openConfined(v);
    SQFILE handle = nullptr;
    bool owns = true;
    if (sq_gettype(v, 2) == OT_STRING) {
        const SQChar *path = nullptr, *mode = nullptr;
        sq_getstring(v, 2, &path);
        if (sq_gettop(v) < 3 || SQ_FAILED(sq_getstring(v, 3, &mode)))
            return sq_throwerror(v, "invalid argument");
        handle = sqstd_fopen(path, mode);
        if (!handle)
            return sq_throwerror(v, "cannot open file");
    } else if (sq_gettype(v, 2) == OT_USERPOINTER) {
        sq_getuserpointer(v, 2, &handle);
        owns = false;
        if (sq_gettop(v) > 2) {
            SQBool b = SQFalse;
            sq_tobool(v, 3, &b);
            owns = b != SQFalse;
        }
    } else {
        return sq_throwerror(v, "wrong parameter");
    }
    sq_setinstanceup(v, 1, static_cast<SQStdStream*>(new SQStdFile(handle, owns)));
    sq_setreleasehook(v, 1, sqstdReleaseStream);
    return 0;
}

SQInteger file_close(HSQUIRRELVM v)
{
    SQStdFile* f = fileAt(v, 1);
    if (!f)
        return sq_throwerror(v, "invalid file");
    f->Close();
    return 0;
}

SQInteger file_typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "file", -1);
    return 1;
}

const SQRegFunction fileMethods[] = {
    { "constructor", file_constructor, -2, "x" },
    { "close", file_close, 1, "x" },
    { "_typeof", file_typeof, 1, "x" },
    { nullptr, nullptr, 0, nullptr },
};

bool optionalBool(HSQUIRRELVM v, SQInteger idx)
{
    SQBool b = SQFalse;
    if (sq_gettop(v) >= idx)
        sq_tobool(v, idx, &b);
    return b != SQFalse;
}

SQInteger io_loadfile(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    sq_getstring(v, 2, &path);
    if (SQ_FAILED(sqstd_loadfile(v, path, optionalBool(v, 3))))
        return -1;
    return 1;
}

// Runs the file with the caller's "this" and returns what the script returns.
SQInteger io_dofile(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    sq_getstring(v, 2, &path);
    sq_push(v, 1);
    if (SQ_FAILED(sqstd_dofile(v, path, SQTrue, optionalBool(v, 3))))
        return -1;
    return 1;
}

SQInteger io_writeclosuretofile(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    sq_getstring(v, 2, &path);
    sq_push(v, 3);
    if (SQ_FAILED(sqstd_writeclosuretofile(v, path)))
        return -1;
    return 0;
}

const SQRegFunction loadFunctions[] = {
    { "loadfile", io_loadfile, -2, ".sb" },
    { "dofile", io_dofile, -2, ".sb" },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction writeFunctions[] = {
    { "writeclosuretofile", io_writeclosuretofile, 3, ".sc" },
    { nullptr, nullptr, 0, nullptr },
};

void bindStandardFile(HSQUIRRELVM v, const SQChar* name, FILE* file)
{
    sq_pushstring(v, name, -1);
    sqstd_createfile(v, file, SQFalse);
    sq_newslot(v, -3, SQFalse);
}

// A compiled script already read into memory, handed to the machine's reader.
struct MemoryReader {
    const std::string& bytes;
    size_t pos = 0;
};

SQInteger readMemory(SQUserPointer p, SQUserPointer buffer, SQInteger size)
{
    auto* reader = static_cast<MemoryReader*>(p);
    size_t n = std::min(size_t(size), reader->bytes.size() - reader->pos);
    memcpy(buffer, reader->bytes.data() + reader->pos, n);
    reader->pos += n;
    return SQInteger(n);
}

SQInteger writeFile(SQUserPointer file, SQUserPointer data, SQInteger size)
{
    return sqstd_fwrite(data, 1, size, file);
}

// How the program's one open takes a C library mode: "r", "w" or "a", then "+" and "b" in any order;
// false for any other mode.
bool openFlags(const SQChar* mode, unsigned& flags)
{
    namespace fs = vorn::fs;
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return false;
    bool update = false;
    for (const SQChar* c = mode + 1; *c; ++c) {
        if (*c == '+')
            update = true;
        else if (*c != 'b')
            return false;
    }
    flags = update ? fs::kForReadWrite : mode[0] == 'r' ? fs::kForRead : fs::kForWrite;
    if (mode[0] == 'w')
        flags |= fs::kCreate | fs::kTruncate;
    else if (mode[0] == 'a')
        flags |= fs::kCreate | fs::kAppend;
    return true;
}

} // namespace

SQFILE sqstd_fopen(const SQChar* path, const SQChar* mode)
{
    // Only a regular file opens, and no open waits: a named pipe or a device that a script names
    // fails as a missing file does instead of holding the machine.
    unsigned flags = 0;
    if (!path || !openFlags(mode, flags)) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = vorn::fs::OpenFileAt(AT_FDCWD, path, flags);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, mode);
    if (!file)
        close(fd);
    return file;
}

SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    return SQInteger(fread(buffer, size_t(size), size_t(count), cfile(file)));
}

SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    return SQInteger(fwrite(buffer, size_t(size), size_t(count), cfile(file)));
}

SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin)
{
    int whence = origin == SQ_SEEK_CUR ? SEEK_CUR : origin == SQ_SEEK_END ? SEEK_END : SEEK_SET;
    return SQInteger(fseek(cfile(file), long(offset), whence));
}

SQInteger sqstd_ftell(SQFILE file)
{
    return SQInteger(ftell(cfile(file)));
}

SQInteger sqstd_fflush(SQFILE file)
{
    return SQInteger(fflush(cfile(file)));
}

SQInteger sqstd_fclose(SQFILE file)
{
    return SQInteger(fclose(cfile(file)));
}

SQInteger sqstd_feof(SQFILE file)
{
    return SQInteger(feof(cfile(file)));
}

SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own)
{
    SQInteger top = sq_gettop(v);
    if (!sqstdPushRegistryClass(v, "std_file"))
        return sq_throwerror(v, "the io library is not registered");
    sq_pushroottable(v);
    sq_pushuserpointer(v, file);
    sq_pushbool(v, own);
    if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_remove(v, -2);
    return SQ_OK;
}

SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file)
{
    SQStdFile* f = fileAt(v, idx);
    if (!f)
        return sq_throwerror(v, "not a file");
    *file = f->File();
    return SQ_OK;
}

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror)
{
    std::string text;
    switch (readWholeFile(v, filename, text)) {
    case ReadOutcome::Missing:
        return sq_throwerror(v, "cannot open the file");
    case ReadOutcome::Stopped:
        return SQ_ERROR;
    case ReadOutcome::Read:
        break;
    }
    if (text.size() >= 2 && (unsigned char)text[0] == (SQ_BYTECODE_STREAM_TAG & 0xFF)
        && (unsigned char)text[1] == (SQ_BYTECODE_STREAM_TAG >> 8)) {
        MemoryReader reader { text };
        if (SQ_SUCCEEDED(sq_readclosure(v, readMemory, &reader)))
            return SQ_OK;
        // the reader never knows the file its bytes came from, and a refusal must say which it was
        sq_getlasterror(v);
        const SQChar* error = "";
        sq_getstring(v, -1, &error);
        const std::string named = std::string(filename) + ": " + error;
        sq_pop(v, 1);
        return sq_throwerror(v, named.c_str());
    }
    return sq_compilebuffer(v, text.data(), SQInteger(text.size()), filename, printerror);
}

SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror)
{
    if (SQ_FAILED(sqstd_loadfile(v, filename, printerror)))
        return SQ_ERROR;
    // closure under "this"
    sq_push(v, -2);
    if (SQ_FAILED(sq_call(v, 1, retval, SQTrue))) {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    if (retval) {
        // closure, result -> result
        sq_remove(v, -2);
    } else {
        sq_pop(v, 1);
    }
    return SQ_OK;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename)
{
    SQFILE file = sqstd_fopen(filename, "wb");
    if (!file)
        return sq_throwerror(v, "cannot open the file");
    SQRESULT result = sq_writeclosure(v, writeFile, file);
    if (sqstd_fclose(file) != 0 && SQ_SUCCEEDED(result))
        return sq_throwerror(v, "io error");
    return result;
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v)
{
    sqstdDeclareStreamClass(v, "file", "std_file", kFileTag, fileMethods);
    sqRegisterFunctions(v, loadFunctions);
    sqRegisterFunctions(v, writeFunctions);
    bindStandardFile(v, "stdin", stdin);
    bindStandardFile(v, "stdout", stdout);
    bindStandardFile(v, "stderr", stderr);
    return SQ_OK;
}

SQRESULT sqstd_register_confined_iolib(HSQUIRRELVM v, SQFILEREADER reader)
{
    sq_pushregistrytable(v);
    sq_pushstring(v, kReaderKey, -1);
    sq_pushuserpointer(v, reinterpret_cast<SQUserPointer>(reader));
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    sqstdDeclareStreamClass(v, "file", "std_file", kFileTag, fileMethods);
    sqRegisterFunctions(v, loadFunctions);
    return SQ_OK;
}
