// Command-line runner: executes a script file (or standard input, named "-") with the standard
// libraries, printing to standard output; with no script it offers an interactive prompt. An uncaught
// error is reported with its call stack on standard error and the exit code is 1.
#include "squirrel/include/sqstdaux.h"
#include "squirrel/include/squirrel.h"
#include "squirrel/sq/StdLibs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kUsage = "usage: sq [script.nut | -] [arguments]\n"
                               "  script.nut    runs the script, passing it the arguments\n"
                               "  -             reads the script from standard input\n"
                               "  (no script)   starts an interactive prompt\n"
                               "  -h, --help    shows this text\n"
                               "  --version     shows the version\n";

// The interactive prompt: a line beginning with '=' prints the value of the expression after it.
constexpr const char* kPromptHelp = "Enter statements; '=expression' prints a value; a line ending in '\\'\n"
                                    "or an open brace goes on in the next line; quit() or end of input leaves.\n";

bool gQuit = false;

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

SQInteger quit(HSQUIRRELVM)
{
    gQuit = true;
    return 0;
}

HSQUIRRELVM openVM()
{
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, printToStdout, printToStderr);
    sqstd_seterrorhandlers(v);
    registerStdLibs(v);
    return v;
}

// Reads the whole script; false, with the reason on standard error, when there is none to read.
bool readScript(const char* name, std::string& source)
{
    std::stringstream text;
    if (std::strcmp(name, "-") == 0) {
        text << std::cin.rdbuf();
        source = text.str();
        return true;
    }
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
        fprintf(stderr, "sq: '%s' is a folder, not a script\n", name);
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        fprintf(stderr, "sq: cannot open '%s'\n", name);
        return false;
    }
    text << in.rdbuf();
    source = text.str();
    return true;
}

// Runs a script with the arguments after its name; the exit code of the runner.
int runScript(HSQUIRRELVM v, const char* name, int argc, char** argv)
{
    std::string source;
    if (!readScript(name, source))
        return 2;
    const char* sourceName = std::strcmp(name, "-") == 0 ? "stdin" : name;
    if (SQ_FAILED(sq_compilebuffer(v, source.data(), SQInteger(source.size()), sourceName, SQTrue)))
        return 1;
    sq_pushroottable(v);
    for (int i = 0; i < argc; ++i)
        sq_pushstring(v, argv[i], -1);
    const bool ok = SQ_SUCCEEDED(sq_call(v, argc + 1, SQFalse, SQTrue));
    sq_pop(v, 1);
    return ok ? 0 : 1;
}

// How many braces the text leaves open; strings and comments are not told apart, which at worst
// asks for one more line.
int openBraces(const std::string& text)
{
    int depth = 0;
    for (char c : text)
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    return depth;
}

// Compiles and runs one entry of the prompt; a leading '=' prints the expression's value.
void runEntry(HSQUIRRELVM v, std::string entry)
{
    const bool printValue = !entry.empty() && entry[0] == '=';
    if (printValue)
        entry = "return (" + entry.substr(1) + ")";
    const SQInteger top = sq_gettop(v);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, entry.data(), SQInteger(entry.size()), "interactive", SQTrue))) {
        sq_pushroottable(v);
        if (SQ_SUCCEEDED(sq_call(v, 1, printValue ? SQTrue : SQFalse, SQTrue)) && printValue) {
            const SQChar* text = "";
            if (SQ_SUCCEEDED(sq_tostring(v, -1)) && SQ_SUCCEEDED(sq_getstring(v, -1, &text)))
                printf("%s\n", text);
        }
    }
    sq_settop(v, top);
}

int interactive(HSQUIRRELVM v)
{
    printf("%s %s (%d-bit)\n%s", SQUIRREL_VERSION, SQUIRREL_COPYRIGHT, int(sizeof(SQInteger) * 8), kPromptHelp);
    sq_pushroottable(v);
    sq_pushstring(v, "quit", -1);
    sq_newclosure(v, quit, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);

    std::string entry;
    std::string line;
    while (!gQuit) {
        fputs(entry.empty() ? "sq> " : "... ", stdout);
        fflush(stdout);
        if (!std::getline(std::cin, line)) {
            putchar('\n');
            break;
        }
        const bool continued = !line.empty() && line.back() == '\\';
        if (continued)
            line.pop_back();
        entry += line;
        entry += '\n';
        if (continued || openBraces(entry) > 0)
            continue;
        runEntry(v, entry);
        entry.clear();
        fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* first = argc > 1 ? argv[1] : nullptr;
    if (first && (std::strcmp(first, "-h") == 0 || std::strcmp(first, "--help") == 0)) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (first && std::strcmp(first, "--version") == 0) {
        printf("%s %s\n", SQUIRREL_VERSION, SQUIRREL_COPYRIGHT);
        return 0;
    }
    if (first && first[0] == '-' && first[1] != '\0') {
        fprintf(stderr, "sq: unknown option '%s'\n%s", first, kUsage);
        return 2;
    }

    HSQUIRRELVM v = openVM();
    const int status = first ? runScript(v, first, argc - 2, argv + 2) : interactive(v);
    fflush(stdout);
    sq_close(v);
    return status;
}
