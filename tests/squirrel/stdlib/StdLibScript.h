// Runs a script in a machine with every standard library registered, in the engine's order, and
// gives back what it printed, followed by "ERROR: " and the message when it failed.
#pragma once

#include "squirrel/sq/StdLibs.h"

#include <ostream>
#include <string>

std::string runWithStdLibs(const std::string& script);

// One row of a table of scripts and what they print.
struct ScriptCase {
    const char* script;
    const char* expected;
};

// Failures show the script instead of the bytes of the row.
inline void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.script;
}
