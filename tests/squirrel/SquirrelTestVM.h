// A virtual machine for tests: print and error output, runtime errors and compile errors are collected
// in strings instead of going to the console.
#pragma once

#include "squirrel/include/squirrel.h"

#include <string>

class SquirrelTestVM {
public:
    SquirrelTestVM();
    ~SquirrelTestVM();
    SquirrelTestVM(const SquirrelTestVM&) = delete;
    SquirrelTestVM& operator=(const SquirrelTestVM&) = delete;

    // Compiles and runs the text with the root table as `this`; false on a compile or runtime error.
    bool run(const std::string& source, const std::string& name = "test.nut");

    HSQUIRRELVM vm() const { return _vm; }
    std::string output; // everything printed
    std::string errorOutput; // everything written through the error function
    std::string runtimeError; // the last error that reached the error handler
    std::string compileError; // "description (line, column)" of the last compile error
    int errorHandlerCalls = 0;

private:
    HSQUIRRELVM _vm;
};
