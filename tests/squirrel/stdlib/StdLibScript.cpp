/*
 * Runs each script on a fresh machine, so no case sees another's globals or output.
 */
#include "StdLibScript.h"

#include "squirrel/SquirrelTestVM.h"

std::string runWithStdLibs(const std::string& script)
{
    SquirrelTestVM vm;
    registerStdLibs(vm.vm());
    if (!vm.run(script))
        vm.output += "ERROR: " + (vm.compileError.empty() ? vm.runtimeError : vm.compileError);
    return vm.output;
}
