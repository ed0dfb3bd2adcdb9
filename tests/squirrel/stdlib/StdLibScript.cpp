#include "StdLibScript.h"

#include "squirrel/SquirrelTestVM.h"

#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"
#include "squirrel/include/sqstdmath.h"
#include "squirrel/include/sqstdstring.h"
#include "squirrel/include/sqstdsystem.h"

void registerStdLibs(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sqstd_register_iolib(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sqstd_register_systemlib(v);
    sq_pop(v, 1);
}

std::string runWithStdLibs(const std::string& script)
{
    SquirrelTestVM vm;
    registerStdLibs(vm.vm());
    if (!vm.run(script))
        vm.output += "ERROR: " + (vm.compileError.empty() ? vm.runtimeError : vm.compileError);
    return vm.output;
}
