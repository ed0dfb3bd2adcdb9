#pragma once

// Registered window messages reach other processes of the same user through a channel per
// message name: the first process to register a name holds the channel, later ones send to it.

#include "compat/win32/WinTypes.h"

#include <vector>

struct MSG;

namespace compat::detail {

// Messages that other processes broadcast to this one since the last call, addressed to no
// window yet.
std::vector<MSG> ReceiveBroadcasts();

// Hands a broadcast of a registered message to the process that holds its name, when that is
// another process. Returns false for messages that are not registered.
bool ForwardBroadcast(UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace compat::detail
