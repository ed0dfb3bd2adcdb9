/*
 * Gives scripts their methods for reading, writing and seeking on a byte stream, whatever class
 * stands behind it. Each native first fetches the stream of the instance it was called on through
 * sqstdGetStream, then goes through the virtual calls of SQStdStream. Blob transfers move in
 * pieces charged to the machine, while single numbers move as raw bytes. The base class is made on
 * first demand and kept in the registry table, from where sqstdDeclareStreamClass takes it as the
 * base of further classes.
 */
#include "SQStdStream.h"

#include "SQStdBlob.h"

#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"

#include "SQStdRegistration.h"

#include "squirrel/squirrel/SQWork.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The address serves as the tag, not the text; the registry key with the same spelling is
// separate.
const SQUserPointer kStreamTag = const_cast<char*>("std_stream");

// Declares s in the calling native and returns from that native when slot 1, the instance, has no
// usable stream. It expands to several statements, so it can't be the body of an if without
// braces.
#define SQSTD_STREAM_OR_THROW(v, s)                                                                          \
    SQStdStream* s = sqstdGetStream(v, 1);                                                                   \
    if (!s || !s->IsValid())                                                                                 \
        return sq_throwerror(v, "invalid stream");

SQInteger stream_readblob(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size <= 0)
        return sq_throwerror(v, "invalid size");
    // A stream that knows its length (not a pipe) needs no buffer beyond what it still holds.
    SQInteger length = s->Len(), at = s->Tell();
    // With length 100 and position 90, a request for 50 becomes 10; at the end it becomes 0, the
    // loop is skipped and the call ends in "no data left to read". A negative length or position
    // leaves the request as it was.
    if (length >= 0 && at >= 0)
        size = std::min(size, std::max(length - at, SQInteger(0)));
    // The blob is pushed first because it is also the return value; it grows piece by piece, so a
    // large request on a pipe takes memory only as data arrives.
    SQStdBlob* blob = sqstdPushBlob(v, 0);
    if (!blob)
        return -1;
    // read a piece at a time, each paid for before it is read; stopped, the stream goes back to where it
    // was, as far as it can
    SQInteger read = 0;
    for (SQWork n = 0; read < size; read += SQInteger(n)) {
        n = std::min<SQWork>(size - read, kWorkPieceBytes);
        if (SQ_FAILED(sq_chargebytes(v, n))) {
            s->Seek(at, SQ_SEEK_SET);
            return SQ_ERROR;
        }
        blob->Resize(read + SQInteger(n));
        const SQInteger got = s->Read(blob->Data() + read, SQInteger(n));
        // A short piece ends the loop by break, which skips the loop's own increment, so its bytes
        // are added here; a negative count adds nothing.
        if (got < n) {
            read += std::max(got, SQInteger(0));
            break;
        }
    }
    if (read <= 0) {
        // Takes the empty blob off the stack before the error is raised.
        sq_pop(v, 1);
        return sq_throwerror(v, "no data left to read");
    }
    // a short read leaves the blob with only what arrived
    blob->Resize(read);
    return 1;
}

// Reads or writes one number in one of the formats 'c' 'b' 's' 'w' 'i' 'l' 'f' 'd'.
template <typename T> bool readValue(SQStdStream* s, T& value)
{
    // The bytes are taken in the machine's own order, and a partial read counts as failure.
    return s->Read(&value, SQInteger(sizeof(T))) == SQInteger(sizeof(T));
}

SQInteger stream_readn(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    SQInteger format = 0;
    sq_getinteger(v, 2, &format);
    bool ok = false;
    switch (format) {
    case 'c': {
        std::int8_t x;
        // Pushes only after a full read. The type decides the sign: a byte 0xFF gives -1 here and
        // 255 under 'b'.
        if ((ok = readValue(s, x)))
            sq_pushinteger(v, x);
        break;
    }
    case 'b': {
        std::uint8_t x;
        if ((ok = readValue(s, x)))
            sq_pushinteger(v, x);
        break;
    }
    case 's': {
        std::int16_t x;
        if ((ok = readValue(s, x)))
            sq_pushinteger(v, x);
        break;
    }
    case 'w': {
        std::uint16_t x;
        if ((ok = readValue(s, x)))
            sq_pushinteger(v, x);
        break;
    }
    case 'i': {
        std::int32_t x;
        if ((ok = readValue(s, x)))
            sq_pushinteger(v, x);
        break;
    }
    case 'l': {
        // eight bytes, as on any 64-bit machine; the script's integers keep the low 32 bits
        std::int64_t x;
        if ((ok = readValue(s, x)))
            sq_pushinteger(v, SQInteger(x));
        break;
    }
    case 'f': {
        float x;
        if ((ok = readValue(s, x)))
            sq_pushfloat(v, x);
        break;
    }
    case 'd': {
        double x;
        if ((ok = readValue(s, x)))
            sq_pushfloat(v, SQFloat(x));
        break;
    }
    default:
        // An unknown format is refused before anything is read, so the stream has not moved.
        return sq_throwerror(v, "invalid format");
    }
    if (!ok)
        return sq_throwerror(v, "io error");
    return 1;
}

template <typename T> bool writeValue(SQStdStream* s, T value)
{
    return s->Write(&value, SQInteger(sizeof(T))) == SQInteger(sizeof(T));
}

SQInteger stream_writen(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    SQInteger format = 0;
    sq_getinteger(v, 3, &format);
    SQInteger i = 0;
    SQFloat f = 0;
    // The value is fetched in both forms, since the format decides which one is used. Integers are
    // cut to the width written: 300 under 'b' is stored as 44.
    sq_getinteger(v, 2, &i);
    sq_getfloat(v, 2, &f);
    bool ok;
    switch (format) {
    case 'c':
        ok = writeValue(s, std::int8_t(i));
        break;
    case 'b':
        ok = writeValue(s, std::uint8_t(i));
        break;
    case 's':
        ok = writeValue(s, std::int16_t(i));
        break;
    case 'w':
        ok = writeValue(s, std::uint16_t(i));
        break;
    case 'i':
        ok = writeValue(s, std::int32_t(i));
        break;
    case 'l':
        ok = writeValue(s, std::int64_t(i));
        break;
    case 'f':
        ok = writeValue(s, float(f));
        break;
    case 'd':
        ok = writeValue(s, double(f));
        break;
    default:
        return sq_throwerror(v, "invalid format");
    }
    if (!ok)
        return sq_throwerror(v, "io error");
    return 0;
}

SQInteger stream_writeblob(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    SQUserPointer data = nullptr;
    if (SQ_FAILED(sqstd_getblob(v, 2, &data)))
        return sq_throwerror(v, "invalid parameter");
    // written a piece at a time, each paid for before it is written: stopped, the stream keeps what was
    // written, as after a short write
    const SQInteger size = sqstd_getblobsize(v, 2);
    // The size was taken once before the loop, so a blob written into itself adds its original
    // bytes and the loop still ends.
    for (SQWork at = 0; at < size; at += kWorkPieceBytes) {
        const SQWork n = std::min(size - at, kWorkPieceBytes);
        if (SQ_FAILED(sq_chargebytes(v, n)))
            return SQ_ERROR;
        // read again for each piece: a blob written into itself moves its bytes as it grows
        sqstd_getblob(v, 2, &data);
        if (s->Write(static_cast<const unsigned char*>(data) + at, SQInteger(n)) != n)
            return sq_throwerror(v, "io error");
    }
    sq_pushinteger(v, size);
    return 1;
}

SQInteger stream_seek(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    SQInteger offset = 0;
    sq_getinteger(v, 2, &offset);
    SQInteger origin = SQ_SEEK_SET;
    // Slot 2 holds the offset, so a third slot means an origin was given; without one the offset
    // counts from the start.
    if (sq_gettop(v) > 2) {
        SQInteger o = 0;
        sq_getinteger(v, 3, &o);
        switch (o) {
        case 'b':
            origin = SQ_SEEK_SET;
            break;
        case 'c':
            origin = SQ_SEEK_CUR;
            break;
        case 'e':
            origin = SQ_SEEK_END;
            break;
        default:
            return sq_throwerror(v, "invalid origin");
        }
    }
    // The script gets the stream's own result, where 0 means success.
    sq_pushinteger(v, s->Seek(offset, origin));
    return 1;
}

SQInteger stream_tell(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    sq_pushinteger(v, s->Tell());
    return 1;
}

SQInteger stream_len(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    sq_pushinteger(v, s->Len());
    return 1;
}

// Documented as "a value other than null" for success; 1 serves.
SQInteger stream_flush(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    if (s->Flush() == 0)
        sq_pushinteger(v, 1);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger stream_eos(HSQUIRRELVM v)
{
    SQSTD_STREAM_OR_THROW(v, s);
    // Null counts as false in a script's condition, so the result can be tested directly.
    if (s->EOS())
        sq_pushinteger(v, 1);
    else
        sq_pushnull(v);
    return 1;
}

#undef SQSTD_STREAM_OR_THROW

// Counts include the instance itself; a negative one is a minimum, which makes seek's origin
// optional. The mask accepts any instance for writeblob, so the native itself must check that it
// got a blob.
const SQRegFunction streamMethods[] = {
    { "readblob", stream_readblob, 2, "xn" },
    { "readn", stream_readn, 2, "xn" },
    { "writeblob", stream_writeblob, -2, "xx" },
    { "writen", stream_writen, 3, "xnn" },
    { "seek", stream_seek, -2, "xnn" },
    { "tell", stream_tell, 1, "x" },
    { "len", stream_len, 1, "x" },
    { "eos", stream_eos, 1, "x" },
    { "flush", stream_flush, 1, "x" },
    { nullptr, nullptr, 0, nullptr },
};

void pushRegistryKey(HSQUIRRELVM v, const SQChar* key)
{
    // Leaves the registry table with the key above it, ready for a lookup or for a value and
    // sq_newslot.
    sq_pushregistrytable(v);
    sq_pushstring(v, key, -1);
}

} // namespace

SQStdStream* sqstdGetStream(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer p = nullptr;
    // The tag check also accepts classes derived from "std_stream", which is how instances with a
    // tag of their own pass.
    if (sq_gettype(v, idx) != OT_INSTANCE || SQ_FAILED(sq_getinstanceup(v, idx, &p, kStreamTag)))
        return nullptr;
    return static_cast<SQStdStream*>(p);
}

SQInteger sqstdReleaseStream(SQUserPointer p, SQInteger)
{
    // The virtual destructor lets this one hook free every kind of stream.
    delete static_cast<SQStdStream*>(p);
    return 1;
}

bool sqstdPushRegistryClass(HSQUIRRELVM v, const SQChar* key)
{
    pushRegistryKey(v, key);
    // The lookup takes the key off either way: on failure just the table is left to pop, on
    // success the table lies under the class and is removed from there.
    if (SQ_FAILED(sq_rawget(v, -2))) {
        sq_pop(v, 1);
        return false;
    }
    sq_remove(v, -2);
    return true;
}

void sqstdPushStreamClass(HSQUIRRELVM v)
{
    if (sqstdPushRegistryClass(v, "std_stream"))
        return;
    pushRegistryKey(v, "std_stream");
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, kStreamTag);
    sqRegisterFunctions(v, streamMethods);
    // Storing the class uses up both key and class, so it is looked up again below to leave it on
    // the stack, as the early return does.
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    sqstdPushRegistryClass(v, "std_stream");
}

void sqstdDeclareStreamClass(HSQUIRRELVM v, const SQChar* name, const SQChar* registryKey,
    SQUserPointer typetag, const SQRegFunction* methods)
{
    // The name goes under the class now, so that the last sq_newslot finds the caller's table at
    // -3.
    sq_pushstring(v, name, -1);
    sqstdPushStreamClass(v);
    // Takes the base class from the top of the stack and leaves the new class in its place.
    sq_newclass(v, SQTrue);
    sq_settypetag(v, -1, typetag);
    sqRegisterFunctions(v, methods);
    // registry[registryKey] = class, and the class stays on the stack for the slot below
    pushRegistryKey(v, registryKey);
    // The stack is class, registry, key, so -3 copies the class.
    sq_push(v, -3);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    sq_newslot(v, -3, SQFalse);
}
