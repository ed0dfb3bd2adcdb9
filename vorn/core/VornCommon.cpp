/*
 * Routes a text command to the handlers registered for its prefix. AddCommandHandler fills a fixed
 * table that DispatchCommand walks in order of registration, and a command that matches no row
 * ends in VornCM_OnCommandFinally.
 */
#include "vorn/core/VornCommon.h"

#include "vorn/core/Debug.h"

#include <cstring>

namespace vorn {

namespace {

constexpr int kMaxPrefix = 63;

struct CommandRow {
    int prefixLength;
    char prefix[kMaxPrefix + 1];
    CommandHandlerFn handler;
};

// Filled at start-up and read on the main thread, like the rest of the command chain.
struct CommandTable {
    CommandRow rows[kMaxCommandHandlers];
    int count = 0;
};

CommandTable& Table()
{
    // Built on the first call, so a handler can be added even during static initialisation.
    static CommandTable table;
    return table;
}

} // namespace

bool AddCommandHandler(const char* prefix, CommandHandlerFn handler)
{
    std::size_t length = std::strlen(prefix);
    CommandTable& table = Table();
    // A prefix of more than 63 characters or a null handler is refused as well; 63 characters and
    // the terminator just fill the row.
    if (table.count == kMaxCommandHandlers || length > kMaxPrefix || !handler)
        return false;
    CommandRow& row = table.rows[table.count++];
    row.prefixLength = static_cast<int>(length);
    std::memcpy(row.prefix, prefix, length + 1);
    row.handler = handler;
    return true;
}

int DispatchCommand(const char* command, const char* argument, std::intptr_t extra)
{
    const CommandTable& table = Table();
    bool called = false;
    int result = 0;
    for (int i = 0; i < table.count; ++i) {
        const CommandRow& row = table.rows[i];
        if (row.prefixLength == 0 || std::strncmp(command, row.prefix, row.prefixLength) == 0) {
            // A match does not end the walk: later rows run too, and their result replaces this
            // one.
            result = row.handler(command, argument, extra);
            called = true;
        }
    }
    return called ? result : VornCM_OnCommandFinally(command, argument, extra);
}

} // namespace vorn

int VornCM_OnCommandFinally(const char* command, const char* argument, std::intptr_t)
{
    if (std::strncmp(command, "cm:", 3) != 0)
        return 1;
    VORN_LOG_AT("..\\..\\..\\vorn\\core\\VornCommon", 32,
        "VornCM_OnCommandFinally( \"" << command << "\", " << (argument ? argument : "") << " )");
    vorn::debug::Report("DBG_MSGBOX", nullptr, false);
    return 0;
}
