/*
 * Moves values between script stack slots and native types, and makes text pay for itself from the
 * machine's step budget. Text is charged through PayForText before it is copied or made into a
 * script string, so a spent budget or an interrupt ends the work early. Numbers, booleans, user
 * pointers and objects are not charged here.
 */
#include "StackConv.h"

#include "vorn/core/Debug.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Sqwrap {

SQWork PassSteps(SQWork bytes, SQWork passes)
{
    SQWork steps = 0;
    // 1000 bytes in 2 passes give 2000 steps; a negative count must not come out as a cheap or
    // negative charge.
    if (bytes < 0 || passes < 0 || __builtin_mul_overflow(bytes, passes, &steps))
        return std::numeric_limits<SQWork>::max();
    return steps;
}

bool PayForText(HSQUIRRELVM vm, SQWork bytes, SQWork passes)
{
    // A 100-byte text in one pass costs 100 + 16 = 116 steps. The fixed part is left off near the
    // maximum, where adding it would overflow.
    const SQWork steps = PassSteps(bytes, passes);
    return SQ_SUCCEEDED(sq_chargesteps(
        vm, steps > std::numeric_limits<SQWork>::max() - kTextSteps ? steps : steps + kTextSteps));
}

namespace detail {

bool UnboundRead()
{
    VORN_RTNEVER_AT("sqwrap/sqwrap_stackcvs", 13);
    return false;
}

bool UnboundPush()
{
    VORN_RTNEVER_AT("sqwrap/sqwrap_stackcvs", 8);
    return false;
}

} // namespace detail

bool StackIO<bool>::Get(HSQUIRRELVM vm, SQInteger idx, bool* dest)
{
    if (dest) {
        SQBool b = SQFalse;
        *dest = sq_gettype(vm, idx) == OT_BOOL && SQ_SUCCEEDED(sq_getbool(vm, idx, &b)) && b;
    }
    return true;
}

bool StackIO<bool>::Push(HSQUIRRELVM vm, bool value)
{
    sq_pushbool(vm, value ? SQTrue : SQFalse);
    return true;
}

bool StackIO<int>::Get(HSQUIRRELVM vm, SQInteger idx, int* dest)
{
    SQInteger i = 0;
    if (SQ_FAILED(sq_getinteger(vm, idx, &i)))
        return false;
    if (dest)
        *dest = i;
    return true;
}

bool StackIO<int>::Push(HSQUIRRELVM vm, int value)
{
    sq_pushinteger(vm, value);
    return true;
}

bool StackIO<float>::Get(HSQUIRRELVM vm, SQInteger idx, float* dest)
{
    SQFloat f = 0;
    if (SQ_FAILED(sq_getfloat(vm, idx, &f)))
        return false;
    if (dest)
        *dest = f;
    return true;
}

bool StackIO<float>::Push(HSQUIRRELVM vm, float value)
{
    sq_pushfloat(vm, value);
    return true;
}

bool StackIO<nstd::string>::Get(HSQUIRRELVM vm, SQInteger idx, nstd::string* dest)
{
    if (!dest)
        return true;
    // The converted text is pushed on top of the stack, so every return after this succeeds has to
    // pop it.
    if (SQ_FAILED(sq_tostring(vm, idx)))
        return false;
    const SQChar* text = nullptr;
    sq_getstring(vm, -1, &text);
    const std::size_t size = std::size_t(sq_getsize(vm, -1));
    // A text the budget cannot cover is refused before any of it is copied.
    if (const SQWork left = sq_getstepbudget(vm); left != 0 && PassSteps(SQWork(size)) > left) {
        // This charge is made for the error it raises, as it is already known to exceed what is
        // left. A budget of 0 skips this check.
        PayForText(vm, SQWork(size));
        sq_pop(vm, 1);
        return false;
    }
    // Built aside, so that *dest keeps its old value when a later piece is refused.
    nstd::string copy;
    copy.reserve(size);
    std::size_t done = 0;
    // The body runs once even for an empty text, which still pays kTextSteps. A text of 153600
    // bytes goes in pieces of 65536, 65536 and 22528, each charged with its own kTextSteps.
    do {
        const std::size_t piece = std::min(kWorkPiece, size - done);
        if (!PayForText(vm, SQWork(piece))) {
            sq_pop(vm, 1);
            return false;
        }
        copy.append(text + done, piece);
        done += piece;
    } while (done < size);
    sq_pop(vm, 1);
    *dest = std::move(copy);
    return true;
}

namespace {

// Pushes the text when the machine pays for making it a script string (and no script string is
// too short for it); else null, so that the values pushed after it still land in their slots.
bool PushPaidText(HSQUIRRELVM vm, const char* text, std::size_t size)
{
    // The size is tested first, so the casts below cannot turn it negative.
    if (size > std::size_t(std::numeric_limits<SQInteger>::max()) || !PayForText(vm, SQWork(size))) {
        sq_pushnull(vm);
        return false;
    }
    sq_pushstring(vm, text, SQInteger(size));
    return true;
}

} // namespace

bool StackIO<nstd::string>::Push(HSQUIRRELVM vm, const nstd::string& value)
{
    return PushPaidText(vm, value.c_str(), value.size());
}

bool StackIO<const char*>::Get(HSQUIRRELVM vm, SQInteger idx, const char** dest)
{
    // Other types are refused rather than converted: the pointer handed out belongs to the string
    // in the slot, and a temporary one would be popped.
    if (sq_gettype(vm, idx) != OT_STRING)
        return false;
    // Leaving before the charge keeps a mere test of the slot free.
    if (!dest)
        return true;
    if (!PayForText(vm, sq_getsize(vm, idx)))
        return false;
    sq_getstring(vm, idx, dest);
    return true;
}

bool StackIO<const char*>::Push(HSQUIRRELVM vm, const char* value)
{
    // A null pointer is a valid value and succeeds, unlike the null pushed for unpaid text.
    if (!value) {
        sq_pushnull(vm);
        return true;
    }
    return PushPaidText(vm, value, std::strlen(value));
}

bool StackIO<void*>::Get(HSQUIRRELVM vm, SQInteger idx, void** dest)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getuserpointer(vm, idx, &p)))
        return false;
    if (dest)
        *dest = p;
    return true;
}

bool StackIO<void*>::Push(HSQUIRRELVM vm, void* value)
{
    sq_pushuserpointer(vm, value);
    return true;
}

bool StackIO<Object>::Get(HSQUIRRELVM vm, SQInteger idx, Object* dest)
{
    if (dest)
        *dest = Object::FromStack(vm, idx);
    // Any slot fits an Object, so a test always accepts it.
    return true;
}

bool StackIO<Object>::Push(HSQUIRRELVM vm, const Object& value)
{
    value.Push(vm);
    return true;
}

} // namespace Sqwrap
