#include "StackConv.h"

#include "vorn/core/Debug.h"

namespace Sqwrap {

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
    if (SQ_FAILED(sq_tostring(vm, idx)))
        return false;
    const SQChar* text = nullptr;
    sq_getstring(vm, -1, &text);
    *dest = nstd::string(text, nstd::string::size_type(sq_getsize(vm, -1)));
    sq_pop(vm, 1);
    return true;
}

bool StackIO<nstd::string>::Push(HSQUIRRELVM vm, const nstd::string& value)
{
    sq_pushstring(vm, value.c_str(), SQInteger(value.size()));
    return true;
}

bool StackIO<const char*>::Get(HSQUIRRELVM vm, SQInteger idx, const char** dest)
{
    if (sq_gettype(vm, idx) != OT_STRING)
        return false;
    if (dest)
        sq_getstring(vm, idx, dest);
    return true;
}

bool StackIO<const char*>::Push(HSQUIRRELVM vm, const char* value)
{
    sq_pushstring(vm, value, -1);
    return true;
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
    return true;
}

bool StackIO<Object>::Push(HSQUIRRELVM vm, const Object& value)
{
    value.Push(vm);
    return true;
}

} // namespace Sqwrap
