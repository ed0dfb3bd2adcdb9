#pragma once

// The system clipboard, text only, in UTF-8.

#include <string>
#include <string_view>

namespace compat {

// False when no clipboard can be reached.
bool SetClipboardText(std::string_view utf8);
// Empty when the clipboard holds no text or cannot be reached.
std::string GetClipboardText();

} // namespace compat
