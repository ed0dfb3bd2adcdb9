/*
 * Hands the command to the event bus and passes back what that returns.
 */
#include "vorn/core/AppCommand.h"

#include "vorn/core/Generator.h"

namespace vorn {

AppCommand RaiseAppCommand(const AppCommand& command)
{
    return Zeth::RaiseEvent(command);
}

} // namespace vorn
