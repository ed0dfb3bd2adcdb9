/*
 * Turns a cursor name from content into an index, trying the built-in names first, so a custom
 * name equal to one of them is never reached.
 */
#include "vorn/_quodle/app/CursorNames.h"

#include "vorn/core/CaseCompare.h"

#include <cstring>

namespace Quodle {

namespace {

// Cursor names by index; "CUSTOM" has no cursor of its own.
constexpr const char* kCursorNames[kBuiltInCursors] = { "POINTER", "HAND", "DRAGGING", "TEXT", "CIRCLE_SLASH",
    "SIZEALL", "SIZENESW", "SIZENS", "SIZENWSE", "SIZEWE", "WAIT", "NONE", "CUSTOM" };

// Steps text past the prefix on a match and leaves it alone otherwise. Only text is upper-cased,
// so prefix must be given in capitals.
bool StartsWithNoCase(const char*& text, const char* prefix)
{
    std::size_t n = std::strlen(prefix);
    for (std::size_t i = 0; i < n; ++i) {
        char a = text[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (a != prefix[i])
            return false;
    }
    text += n;
    return true;
}

} // namespace

int CursorIndexAmong(const char* name, const vorn::vector<nstd::string>& customNames)
{
    if (!name || !*name)
        return -1;
    const char* rest = name;
    // Either prefix may be absent, but the order is fixed: "image_custom_cursor_hand" becomes
    // "hand", index 1.
    StartsWithNoCase(rest, "IMAGE_CUSTOM_");
    StartsWithNoCase(rest, "CURSOR_");
    for (int i = 0; i < kBuiltInCursors; ++i) {
        if (vorn::EqualsNoCase(rest, kCursorNames[i]))
            return i;
    }
    for (std::size_t i = 0; i < customNames.size(); ++i) {
        if (vorn::EqualsNoCase(name, customNames[i].c_str()))
            return kBuiltInCursors + static_cast<int>(i);
    }
    return -1;
}

} // namespace Quodle
