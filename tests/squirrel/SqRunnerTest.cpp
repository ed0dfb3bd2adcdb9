// The sq command-line runner, run as a program: its options, standard input as a script, the
// interactive prompt, and how it reports what it cannot run.

#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using testing_support::ProgramRun;
using testing_support::TempDir;

ProgramRun RunSq(const std::vector<std::string>& words, const std::string& input)
{
    return testing_support::RunProgram(SQ_RUNNER, words, input);
}

struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string input;
    int exitCode;
    const char* out; // a regular expression the output must contain
    const char* err; // the same for standard error
};

} // namespace

TEST(SqRunner, OptionsInputAndFailures)
{
    TempDir folder;
    const std::string uncaught = folder.write("uncaught.nut",
        "function inner() {\n"
        "    throw \"boom\";\n"
        "}\n"
        "print(\"before\\n\");\n"
        "inner();\n"
        "print(\"never\\n\");\n").string();
    const Case cases[] = {
        { "--help", { "--help" }, "", 0, "^usage: sq [\\s\\S]*--version", "^$" },
        { "-h", { "-h" }, "", 0, "^usage: sq ", "^$" },
        { "--version", { "--version" }, "", 0, "^Squirrel 3\\.0 ", "^$" },
        { "unknown option", { "--nothing" }, "", 2, "^$", "unknown option '--nothing'" },
        { "stdin", { "-", "word" }, "print(vargv[0] + \" from stdin\\n\")", 0, "^word from stdin\n$", "^$" },
        { "folder", { folder.path().string() }, "", 2, "^$", "is a folder, not a script" },
        { "missing", { (folder / "none.nut").string() }, "", 2, "^$", "cannot open" },
        { "stack overflow", { "-" }, "function f(n) { return f(n + 1); }\nf(0);", 1, "^$",
            "AN ERROR HAS OCCURED \\[stack overflow\\][\\s\\S]*more levels\n[\\s\\S]*\\[main\\(\\)\\] stdin line \\[2\\]" },
        // Exit code 1, not a crash: the error and each frame of its call stack, and nothing after it ran.
        { "uncaught error", { uncaught }, "", 1, "^before\n$",
            "AN ERROR HAS OCCURED \\[boom\\][\\s\\S]*CALLSTACK[\\s\\S]*inner\\(\\)\\] .*uncaught\\.nut line \\[2\\]"
            "[\\s\\S]*main\\(\\)\\] .*uncaught\\.nut line \\[5\\]" },
        // A script that grows its data past the machine's memory is stopped with an error, and the
        // local holding the growing string is shown by its start only.
        { "memory limit", { "-" }, "local s = \"x\";\nfor (local i = 0; i < 40; ++i) s = s + s;", 1, "^$",
            "AN ERROR HAS OCCURED \\[the memory limit is reached\\][\\s\\S]*stdin line \\[2\\]"
            "[\\s\\S]*\\[s\\] \"x{256}\"\\.\\.\\.\n" },
        // An address prints once prefixed, at full pointer width.
        { "pointer", { "-" }, "print({}.tostring())", 0,
            sizeof(void*) == 8 ? "^\\(table : 0x[0-9a-f]{16}\\)$" : "^\\(table : 0x[0-9a-f]{8}\\)$", "^$" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = RunSq(c.words, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(std::regex_search(run.out, std::regex(c.out))) << run.out;
        EXPECT_TRUE(std::regex_search(run.err, std::regex(c.err))) << run.err;
    }
}

TEST(SqRunner, InteractivePromptRunsEntriesUntilQuit)
{
    ProgramRun run = RunSq({},
        "x <- 6\n"
        "=x * 7\n"
        "function twice(a) {\n"
        "  return a * 2\n"
        "}\n"
        "=twice(\\\n"
        "  5)\n"
        "=nothing\n"
        "quit()\n"
        "=1000\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(std::regex_search(run.out, std::regex("^Squirrel 3\\.0 ")));
    EXPECT_NE(run.out.find("sq> 42\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("... ... sq> "), std::string::npos) << run.out; // the function's lines went on
    EXPECT_NE(run.out.find("... 10\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("1000"), std::string::npos) << run.out;
    // An error is reported and the prompt goes on.
    EXPECT_NE(run.err.find("the index 'nothing' does not exist"), std::string::npos) << run.err;

    // The end of the input ends the prompt as well.
    EXPECT_EQ(RunSq({}, "=1 + 1").exitCode, 0);
}
