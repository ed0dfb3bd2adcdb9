/*
 * Keeps one machine pointer for widget code, without owning the machine.
 */
#include "vorn/_zeth/gui/ScriptHost.h"

namespace Zeth::Gui {

namespace {

Sqwrap::VM* gHost = nullptr;

} // namespace

Sqwrap::VM* ScriptHost()
{
    return gHost;
}

void SetScriptHost(Sqwrap::VM* host)
{
    gHost = host;
}

} // namespace Zeth::Gui
