// Command-line runner: executes a script file with the base library, printing to standard output.
// An uncaught error is reported with its call stack on standard error and the exit code is 1.
#include "squirrel/include/squirrel.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void printToStdout(HSQUIRRELVM, const SQChar* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stdout, fmt, ap);
    va_end(ap);
}

// Standard output is flushed before anything goes to standard error, so that the two keep their order
// when they end up in the same place.
void printToStderr(HSQUIRRELVM, const SQChar* fmt, ...)
{
    fflush(stdout);
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void reportCompileError(
    HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column)
{
    fflush(stdout);
    fprintf(stderr, "%s line = (%d) column = (%d) : error %s\n", source, line, column, desc);
}

SQInteger reportRuntimeError(HSQUIRRELVM v)
{
    const SQChar* message = "unknown";
    if (sq_gettop(v) >= 2) {
        if (SQ_SUCCEEDED(sq_tostring(v, 2)))
            sq_getstring(v, -1, &message);
    }
    fflush(stdout);
    fprintf(stderr, "\nAN ERROR HAS OCCURRED [%s]\n\nCALLSTACK\n", message);
    SQStackInfos si;
    // level 0 is this handler itself
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level)
        fprintf(stderr, "*FUNCTION [%s()] %s line [%d]\n", si.funcname, si.source, si.line);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: sq <script.nut> [arguments]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "sq: cannot open '%s'\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();

    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, printToStdout, printToStderr);
    sq_setcompilererrorhandler(v, reportCompileError);
    sq_newclosure(v, reportRuntimeError, 0);
    sq_seterrorhandler(v);

    int status = 0;
    if (SQ_FAILED(sq_compilebuffer(v, source.data(), SQInteger(source.size()), argv[1], SQTrue))) {
        status = 1;
    } else {
        sq_pushroottable(v);
        for (int i = 2; i < argc; ++i)
            sq_pushstring(v, argv[i], -1);
        if (SQ_FAILED(sq_call(v, argc - 1, SQFalse, SQTrue)))
            status = 1;
        sq_pop(v, 1);
    }
    fflush(stdout);
    sq_close(v);
    return status;
}
