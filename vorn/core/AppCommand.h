#pragma once

// An application command asks the program to do something by name ("cm:level.next"). Commands
// travel on the event bus; the command processor (Zeth::GameCPU) carries them out.

#include "vorn/core/String.h"

#include <cstdint>

namespace vorn {

struct AppCommand {
    // The command name, optionally followed directly by an argument text.
    nstd::string command;
    // An argument carried beside the text (a key binding's "param").
    nstd::string argument;
    // Set by whoever handled the command; 0 when posted.
    std::int32_t result = 0;
};

// Raises the command on the one command generator and returns it as the handlers left it.
AppCommand RaiseAppCommand(const AppCommand& command);

} // namespace vorn
