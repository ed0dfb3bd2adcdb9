#pragma once

// The end of the command chain: commands that no processor handles pass through a small table of
// prefix handlers, and what is left of a "cm:" command is reported.

#include <cstdint>

namespace vorn {

// (command text, argument, extra value) -> result.
using CommandHandlerFn = int (*)(const char* command, const char* argument, std::intptr_t extra);

constexpr int kMaxCommandHandlers = 16;

// Adds a row to the table: the handler sees every command that begins with the prefix (every
// command for an empty prefix). False when the table is full.
bool AddCommandHandler(const char* prefix, CommandHandlerFn handler);

// Calls every row whose prefix the command begins with and returns the last result; without any,
// VornCM_OnCommandFinally.
int DispatchCommand(const char* command, const char* argument, std::intptr_t extra);

} // namespace vorn

// A "cm:" command that nobody handled is reported in a box; anything else is quietly ignored
// (nonzero result).
int VornCM_OnCommandFinally(const char* command, const char* argument, std::intptr_t extra);
