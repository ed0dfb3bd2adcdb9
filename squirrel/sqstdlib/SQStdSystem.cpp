/*
 * Native functions that give scripts the host's clock, environment, command processor and file
 * operations. Each native reads its arguments from stack position 2 on, position 1 being the
 * call's environment object. It returns 1 when a result is on top of the stack, 0 when there is
 * none, and the value of sq_throwerror() to fail. The two tables at the end carry each function's
 * argument count and type mask, and the register functions choose which tables a machine gets.
 */
#include "squirrel/include/sqstdsystem.h"

#include "SQStdRegistration.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

SQInteger system_getenv(HSQUIRRELVM v)
{
    const SQChar* name = nullptr;
    sq_getstring(v, 2, &name);
    // A variable that is not set gives null, which a script can tell apart from one set to an
    // empty string.
    const char* value = getenv(name);
    if (value)
        sq_pushstring(v, value, -1);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger system_system(HSQUIRRELVM v)
{
    const SQChar* command = nullptr;
    sq_getstring(v, 2, &command);
    sq_pushinteger(v, SQInteger(system(command)));
    return 1;
}

// Processor time of the program in seconds.
SQInteger system_clock(HSQUIRRELVM v)
{
    sq_pushfloat(v, SQFloat(double(clock()) / CLOCKS_PER_SEC));
    return 1;
}

SQInteger system_time(HSQUIRRELVM v)
{
    sq_pushinteger(v, SQInteger(time(nullptr)));
    return 1;
}

SQInteger system_remove(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    sq_getstring(v, 2, &path);
    if (remove(path) != 0)
        return sq_throwerror(v, "remove() failed");
    return 0;
}

SQInteger system_rename(HSQUIRRELVM v)
{
    const SQChar *from = nullptr, *to = nullptr;
    sq_getstring(v, 2, &from);
    sq_getstring(v, 3, &to);
    if (rename(from, to) != 0)
        return sq_throwerror(v, "rename() failed");
    return 0;
}

void setField(HSQUIRRELVM v, const SQChar* name, SQInteger value)
{
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    // The table lies under the key and the value, hence -3; the new slot takes both off, so the
    // table is on top again for the next field.
    sq_newslot(v, -3, SQFalse);
}

// date([time [, format]]): the broken-down time as a table, local ('l', the default) or UTC ('u').
SQInteger system_date(HSQUIRRELVM v)
{
    SQInteger seconds = SQInteger(time(nullptr));
    SQInteger format = 'l';
    if (sq_gettop(v) > 1)
        sq_getinteger(v, 2, &seconds);
    if (sq_gettop(v) > 2)
        sq_getinteger(v, 3, &format);
    time_t t = time_t(seconds);
    tm parts {};
    // A format other than 'u' means local time. The _r variants fill the caller's own tm instead
    // of a static one shared by the process.
    bool ok = format == 'u' ? gmtime_r(&t, &parts) != nullptr : localtime_r(&t, &parts) != nullptr;
    if (!ok)
        return sq_throwerror(v, "crt api failure");
    sq_newtable(v);
    setField(v, "sec", parts.tm_sec);
    setField(v, "min", parts.tm_min);
    setField(v, "hour", parts.tm_hour);
    setField(v, "day", parts.tm_mday);
    // Months count from 0, so January is 0 and December 11.
    setField(v, "month", parts.tm_mon);
    // tm_year counts from 1900: 124 becomes 2024.
    setField(v, "year", parts.tm_year + 1900);
    setField(v, "wday", parts.tm_wday);
    setField(v, "yday", parts.tm_yday);
    return 1;
}

// A negative count is a minimum: date needs the environment object alone, and the mask's two
// numbers are optional.
const SQRegFunction timeFunctions[] = {
    { "clock", system_clock, 1, nullptr },
    { "time", system_time, 1, nullptr },
    { "date", system_date, -1, ".nn" },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction hostFunctions[] = {
    { "getenv", system_getenv, 2, ".s" },
    { "system", system_system, 2, ".s" },
    { "remove", system_remove, 2, ".s" },
    { "rename", system_rename, 3, ".ss" },
    { nullptr, nullptr, 0, nullptr },
};

} // namespace

SQRESULT sqstd_register_systemlib(HSQUIRRELVM v)
{
    sqRegisterFunctions(v, timeFunctions);
    sqRegisterFunctions(v, hostFunctions);
    return SQ_OK;
}

SQRESULT sqstd_register_timelib(HSQUIRRELVM v)
{
    sqRegisterFunctions(v, timeFunctions);
    return SQ_OK;
}
