#include "StdLibScript.h"

#include "squirrel/SquirrelTestVM.h"

#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"
#include "squirrel/include/sqstdmath.h"
#include "squirrel/include/sqstdstring.h"
#include "squirrel/include/sqstdsystem.h"

std::string runWithStdLibs(const std::string& script)
{
    SquirrelTestVM vm;
    sq_pushroottable(vm.vm());
    sqstd_register_bloblib(vm.vm());
    sqstd_register_iolib(vm.vm());
    sqstd_register_mathlib(vm.vm());
    sqstd_register_stringlib(vm.vm());
    sqstd_register_systemlib(vm.vm());
    sq_pop(vm.vm(), 1);
    if (!vm.run(script))
        vm.output += "ERROR: " + (vm.compileError.empty() ? vm.runtimeError : vm.compileError);
    return vm.output;
}
