#pragma once

// Runs a program of the build as its user would: with words on its command line and text on its
// standard input, collecting what it writes and how it ends.

#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int exitCode = -1; // -1 when it could not be started or did not end by itself
    std::string out;
    std::string err;
};

ProgramRun RunProgram(
    const std::string& program, const std::vector<std::string>& words, const std::string& input = "");

} // namespace testing_support
