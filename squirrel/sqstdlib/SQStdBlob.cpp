/*
 * Implements the script's blob, a growable byte buffer with a read and write position, and the
 * functions that reinterpret or byte-swap single numbers. A script instance holds its SQStdBlob as
 * a stream pointer under a type tag, and the native methods get it back through blobAt before they
 * touch the bytes. Work that grows with the blob's size goes in pieces, each charged to the VM
 * first, so a refused charge can stop it midway. The C functions at the end create blobs by
 * calling the registered class, so registration has to come first.
 */
#include "SQStdBlob.h"

#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"

#include "SQStdRegistration.h"

#include "squirrel/squirrel/SQWork.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>

SQStdBlob::SQStdBlob(HSQMEMORY memory, SQInteger size)
    : mData(size_t(size), 0, SQStdCountedAllocator<unsigned char>(memory))
{
}

// Copies what lies between the position and the end, at most size bytes, and returns that count.
// With 10 bytes and the position at 8, a request for 4 gives 2, and the next gives 0. The size
// must not be negative, as it is the upper bound of the clamp.
SQInteger SQStdBlob::Read(void* buffer, SQInteger size)
{
    SQInteger n = std::clamp(Len() - mPos, SQInteger(0), size);
    if (n > 0)
        memcpy(buffer, mData.data() + mPos, size_t(n));
    mPos += n;
    return n;
}

// Overwrites from the position on and lengthens the blob only where the data passes its end: 4
// bytes written at position 8 of a 10-byte blob make it 12 long, with the position at 12.
SQInteger SQStdBlob::Write(const void* buffer, SQInteger size)
{
    // The length is a script integer: a blob never grows past the largest one.
    if (size <= 0 || size > std::numeric_limits<SQInteger>::max() - mPos)
        return 0;
    // The bytes may be this blob's own (a blob written into itself): a resize moves them, so they are
    // found again by their offset, and they may overlap where they go.
    const auto* from = static_cast<const unsigned char*>(buffer);
    // std::less orders pointers into unrelated buffers consistently, which the built-in < does not
    // promise.
    const std::less<const unsigned char*> before;
    const bool own = !before(from, mData.data()) && before(from, mData.data() + mData.size());
    const size_t offset = own ? size_t(from - mData.data()) : 0;
    if (mPos + size > Len())
        mData.resize(size_t(mPos + size));
    memmove(mData.data() + mPos, own ? mData.data() + offset : from, size_t(size));
    mPos += size;
    return size;
}

// Any origin other than SQ_SEEK_SET and SQ_SEEK_CUR counts from the end. The end itself is a valid
// position, where a write appends; a target outside the blob returns -1 and leaves the position
// alone.
SQInteger SQStdBlob::Seek(SQInteger offset, SQInteger origin)
{
    SQInteger base = origin == SQ_SEEK_SET ? 0 : origin == SQ_SEEK_CUR ? mPos : Len();
    // summed wide: an offset near the integers' ends would overflow them
    const int64_t to = int64_t(base) + offset;
    if (to < 0 || to > Len())
        return -1;
    mPos = SQInteger(to);
    return 0;
}

// Added bytes are zero. A position beyond the new end is pulled back to it, which keeps the
// position within the blob for Read and Write.
void SQStdBlob::Resize(SQInteger size)
{
    mData.resize(size_t(size), 0);
    mPos = std::min(mPos, size);
}

// Lengthens the blob to size with zero bytes, charging the VM for each piece before filling it.
// When a charge is refused, the blob returns to its original length and the result is false; the
// position is unaffected either way. It does not shrink: a size below the current length changes
// nothing.
bool SQStdBlob::Grow(SQInteger size, HSQUIRRELVM v)
{
    const SQInteger original = Len();
    // Reserving the full size up front keeps the piecewise resizes below from moving the bytes
    // again and again.
    mData.reserve(size_t(size));
    for (SQWork at = original; at < size; at += kWorkPieceBytes) {
        const SQWork n = std::min(size - at, kWorkPieceBytes);
        if (SQ_FAILED(sq_chargebytes(v, n))) {
            Resize(original);
            return false;
        }
        mData.resize(size_t(at + n), 0);
    }
    return true;
}

namespace {

// The tag is compared by address, so registration and blobAt must use this same constant; an equal
// string elsewhere would not match.
const SQUserPointer kBlobTag = const_cast<char*>("std_blob");

// Gives the blob behind the instance at idx, or null for another type, another class or an
// instance with no blob attached yet.
SQStdBlob* blobAt(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer p = nullptr;
    if (sq_gettype(v, idx) != OT_INSTANCE || SQ_FAILED(sq_getinstanceup(v, idx, &p, kBlobTag)) || !p)
        return nullptr;
    // The pointer was stored as an SQStdStream*, so it has to pass through that type on the way
    // back; a direct cast from void* would be wrong if the base lay at an offset.
    return static_cast<SQStdBlob*>(static_cast<SQStdStream*>(p));
}

// Declares b in the calling function and returns from that function on failure, so it only fits
// native methods that have the instance in slot 1.
#define SQSTD_BLOB_OR_THROW(v, b)                                                                            \
    SQStdBlob* b = blobAt(v, 1);                                                                             \
    if (!b)                                                                                                  \
        return sq_throwerror(v, "invalid blob");

SQInteger blob_constructor(HSQUIRRELVM v)
{
    SQInteger size = 0;
    if (sq_gettop(v) > 1)
        sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "cannot create blob with negative size");
    // The blob starts empty and is attached to the instance before it grows, so that a refused
    // charge leaves it owned by the instance and its release hook.
    auto* blob = new SQStdBlob(sq_getmemory(v), 0);
    sq_setinstanceup(v, 1, static_cast<SQStdStream*>(blob));
    sq_setreleasehook(v, 1, sqstdReleaseStream);
    return blob->Grow(size, v) ? 0 : SQ_ERROR;
}

SQInteger blob_resize(HSQUIRRELVM v)
{
    SQSTD_BLOB_OR_THROW(v, b);
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "negative size");
    // Shrinking costs nothing and can't be refused; only growth is charged.
    if (size <= b->Len()) {
        b->Resize(size);
        return 0;
    }
    return b->Grow(size, v) ? 0 : SQ_ERROR;
}

// Reverses the bytes of each of `count` words of Width bytes, a word at a time.
template <SQInteger Width> void swapBytes(unsigned char* p, SQWork count)
{
    using Word = std::conditional_t<Width == 2, std::uint16_t, std::uint32_t>;
    // The copies through w allow p to be unaligned. With Width 2, the bytes 12 34 become 34 12.
    for (SQWork i = 0; i < count; ++i, p += Width) {
        Word w;
        memcpy(&w, p, Width);
        w = Width == 2 ? Word(__builtin_bswap16(std::uint16_t(w)))
                       : Word(__builtin_bswap32(std::uint32_t(w)));
        memcpy(p, &w, Width);
    }
}

// Swaps the byte order of every whole 16- or 32-bit word; trailing bytes stay. A piece at a time, each
// paid for before it is swapped: stopped, the pieces already swapped are swapped back.
template <SQInteger Width> SQInteger blob_swap(HSQUIRRELVM v)
{
    SQSTD_BLOB_OR_THROW(v, b);
    constexpr SQWork kPieceWords = kWorkPieceBytes / Width;
    // The division drops an incomplete word: 7 bytes hold three 16-bit words, and the seventh byte
    // stays as it is.
    const SQWork words = b->Len() / Width;
    for (SQWork at = 0; at < words; at += kPieceWords) {
        const SQWork n = std::min(words - at, kPieceWords);
        if (SQ_FAILED(sq_chargebytes(v, n * Width))) {
            // Swapping a word twice restores it. The first `at` words are those already done; the
            // refused piece has not been touched.
            swapBytes<Width>(b->Data(), at);
            return SQ_ERROR;
        }
        swapBytes<Width>(b->Data() + at * Width, n);
    }
    return 0;
}

// Stores the low 8 bits of the value, so 256 is kept as 0 and -1 as 255. The result is the value
// as passed, not the byte stored. The stream position plays no part.
SQInteger blob_set(HSQUIRRELVM v)
{
    SQSTD_BLOB_OR_THROW(v, b);
    SQInteger index = 0, value = 0;
    sq_getinteger(v, 2, &index);
    sq_getinteger(v, 3, &value);
    if (index < 0 || index >= b->Len())
        return sq_throwerror(v, "index out of range");
    b->Data()[index] = static_cast<unsigned char>(value);
    sq_push(v, 3);
    return 1;
}

SQInteger blob_get(HSQUIRRELVM v)
{
    SQSTD_BLOB_OR_THROW(v, b);
    SQInteger index = 0;
    sq_getinteger(v, 2, &index);
    if (index < 0 || index >= b->Len())
        return sq_throwerror(v, "index out of range");
    sq_pushinteger(v, b->Data()[index]);
    return 1;
}

// Steps a foreach: null asks for the first index, and a null answer ends the loop. A blob of 3
// bytes gives 0, 1, 2 and then null; an empty one gives null at once.
SQInteger blob_nexti(HSQUIRRELVM v)
{
    SQSTD_BLOB_OR_THROW(v, b);
    if (sq_gettype(v, 2) == OT_NULL) {
        if (b->Len() > 0)
            sq_pushinteger(v, 0);
        else
            sq_pushnull(v);
        return 1;
    }
    SQInteger index = 0;
    sq_getinteger(v, 2, &index);
    if (index + 1 < b->Len())
        sq_pushinteger(v, index + 1);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger blob_typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "blob", -1);
    return 1;
}

// Runs with the new instance in slot 1 and the original in slot 2, and gives the new one its own
// copy of the bytes.
SQInteger blob_cloned(HSQUIRRELVM v)
{
    SQStdBlob* original = blobAt(v, 2);
    if (!original)
        return sq_throwerror(v, "invalid blob");
    // copied a piece at a time, each paid for before it is copied
    auto* copy = new SQStdBlob(sq_getmemory(v), 0);
    // Attached before the copying, so that a partial copy still has an owner when a charge is
    // refused.
    sq_setinstanceup(v, 1, static_cast<SQStdStream*>(copy));
    sq_setreleasehook(v, 1, sqstdReleaseStream);
    for (SQWork at = 0; at < original->Len(); at += kWorkPieceBytes) {
        const SQWork n = std::min(original->Len() - at, kWorkPieceBytes);
        if (SQ_FAILED(sq_chargebytes(v, n)))
            return SQ_ERROR;
        copy->Write(original->Data() + at, SQInteger(n));
    }
    // Each Write above moved the copy's position to its end, so the original's position can be set
    // only after the last piece.
    copy->Seek(original->Tell(), SQ_SEEK_SET);
    return 0;
}

#undef SQSTD_BLOB_OR_THROW

// Reinterprets the bits instead of converting the value: with a 32-bit float, 1065353216 gives
// 1.0.
SQInteger bloblib_casti2f(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    SQFloat f;
    memcpy(&f, &i, sizeof f);
    sq_pushfloat(v, f);
    return 1;
}

SQInteger bloblib_castf2i(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    SQInteger i;
    memcpy(&i, &f, sizeof i);
    sq_pushinteger(v, i);
    return 1;
}

// Uses the low 16 bits and returns them swapped as a signed number: 1 gives 256, while 128 gives
// -32768.
SQInteger bloblib_swap2(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    auto s = std::uint16_t(i);
    sq_pushinteger(v, std::int16_t(std::uint16_t((s >> 8) | (s << 8))));
    return 1;
}

// Reverses four bytes, so 1 becomes 16777216.
SQInteger bloblib_swap4(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    swapBytes<4>(reinterpret_cast<unsigned char*>(&i), 1);
    sq_pushinteger(v, i);
    return 1;
}

// The result carries the reversed bytes in a float; it has no arithmetic relation to the argument.
SQInteger bloblib_swapfloat(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    swapBytes<4>(reinterpret_cast<unsigned char*>(&f), 1);
    sq_pushfloat(v, f);
    return 1;
}

// The counts include the instance itself, and -1 means at least one, which makes the constructor's
// size optional. In the masks, x is an instance and n a number. The mask of _nexti leaves its
// argument open because it may be null. The null entry ends the table.
const SQRegFunction blobMethods[] = {
    { "constructor", blob_constructor, -1, "xn" },
    { "resize", blob_resize, 2, "xn" },
    { "swap2", blob_swap<2>, 1, "x" },
    { "swap4", blob_swap<4>, 1, "x" },
    { "_set", blob_set, 3, "xnn" },
    { "_get", blob_get, 2, "xn" },
    { "_nexti", blob_nexti, 2, "x" },
    { "_typeof", blob_typeof, 1, "x" },
    { "_cloned", blob_cloned, 2, "xx" },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction blobFunctions[] = {
    { "casti2f", bloblib_casti2f, 2, ".n" },
    { "castf2i", bloblib_castf2i, 2, ".n" },
    { "swap2", bloblib_swap2, 2, ".n" },
    { "swap4", bloblib_swap4, 2, ".n" },
    { "swapfloat", bloblib_swapfloat, 2, ".n" },
    { nullptr, nullptr, 0, nullptr },
};

} // namespace

// Creates a blob by calling the class as a script would, so blob_constructor does the checks and
// charges. On success the instance is left on top of the stack and owns the returned blob; when
// the call fails, the stack is restored and null returned.
SQStdBlob* sqstdPushBlob(HSQUIRRELVM v, SQInteger size)
{
    SQInteger top = sq_gettop(v);
    if (!sqstdPushRegistryClass(v, "std_blob")) {
        sq_throwerror(v, "the blob library is not registered");
        return nullptr;
    }
    sq_pushroottable(v);
    sq_pushinteger(v, size);
    if (SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse))) {
        sq_settop(v, top);
        return nullptr;
    }
    // Takes the class out from under the new instance.
    sq_remove(v, -2);
    return blobAt(v, -1);
}

// The returned bytes belong to the blob left on the stack; growing it may move them and make the
// pointer stale.
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size)
{
    SQStdBlob* blob = sqstdPushBlob(v, size);
    return blob ? blob->Data() : nullptr;
}

SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr)
{
    SQStdBlob* blob = blobAt(v, idx);
    if (!blob)
        return sq_throwerror(v, "not a blob");
    *ptr = blob->Data();
    return SQ_OK;
}

// Returns -1 for a value that is not a blob, which keeps it apart from an empty one, and raises no
// error.
SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx)
{
    SQStdBlob* blob = blobAt(v, idx);
    return blob ? blob->Len() : -1;
}

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v)
{
    // "std_blob" is the registry name that sqstdPushBlob looks up, so the two must agree.
    // registerStdLibs calls this with the root table on top of the stack.
    sqstdDeclareStreamClass(v, "blob", "std_blob", kBlobTag, blobMethods);
    sqRegisterFunctions(v, blobFunctions);
    return SQ_OK;
}
