/*
 * Starts a program with its three standard streams bound to files in a temporary folder, waits for
 * it, and returns its exit code and both outputs. With files instead of pipes, the child cannot
 * block on output nobody is reading yet.
 */
#include "support/ProgramRun.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

ProgramRun RunProgram(
    const std::string& program, const std::vector<std::string>& words, const std::string& input)
{
    TempDir dir;
    const std::string in = dir.write("in", input).string();
    const std::string out = (dir / "out").string();
    const std::string err = (dir / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argvText { program };
    argvText.insert(argvText.end(), words.begin(), words.end());
    // The pointers refer into argvText, which must not change until the program is started; the
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& word : argvText)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t child = 0;
    int status = 0;
    // posix_spawn does not search PATH, so program must be a usable path.
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0
        && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    posix_spawn_file_actions_destroy(&actions);
    run.out = TempDir::read(out);
    run.err = TempDir::read(err);
    return run;
}

} // namespace testing_support
