#pragma once

// UTF-8 <-> UTF-16 for the wide entry points of the stand-ins (window text, message boxes, paths).
// Malformed input never stops a conversion: each bad sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace compat {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// A null pointer is the empty text.
std::string Utf16ToUtf8(const char16_t* text);

// A path of the program (backslash separated, UTF-16 or UTF-8) as the operating system takes it.
std::string ToSystemPath(std::string_view path);
std::string ToSystemPath(const char16_t* path);

} // namespace compat
