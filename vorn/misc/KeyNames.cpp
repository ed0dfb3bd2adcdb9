/*
 * Turns a key name into its virtual-key code. The name is copied in upper case into a small
 * buffer, single characters are mostly computed directly, and the rest is searched for in a table.
 * A result of 0 stands for a failed lookup as well as for the name "UNKNOWN".
 */
#include "vorn/misc/KeyNames.h"

#include <cstring>

namespace Quodle {

namespace {

struct KeyName {
    const char* name;
    int code;
};

// Looked up in this order, so the first of several names for one code is never shadowed.
constexpr KeyName kKeyNames[] = {
    { "UNKNOWN", 0 },
    { "LBUTTON", 1 },
    { "RBUTTON", 2 },
    { "CANCEL", 3 },
    { "MBUTTON", 4 },
    { "BACK", 8 },
    { "TAB", 9 },
    { "CLEAR", 12 },
    { "RETURN", 13 },
    { "SHIFT", 16 },
    { "CONTROL", 17 },
    { "MENU", 18 },
    { "PAUSE", 19 },
    { "CAPITAL", 20 },
    { "KANA", 21 },
    { "HANGEUL", 21 },
    { "HANGUL", 21 },
    { "JUNJA", 23 },
    { "FINAL", 24 },
    { "HANJA", 25 },
    { "KANJI", 25 },
    { "ESCAPE", 27 },
    { "CONVERT", 28 },
    { "NONCONVERT", 29 },
    { "ACCEPT", 30 },
    { "MODECHANGE", 31 },
    { "SPACE", 32 },
    { "PRIOR", 33 },
    { "NEXT", 34 },
    { "END", 35 },
    { "HOME", 36 },
    { "LEFT", 37 },
    { "UP", 38 },
    { "RIGHT", 39 },
    { "DOWN", 40 },
    { "SELECT", 41 },
    { "PRINT", 42 },
    { "EXECUTE", 43 },
    { "SNAPSHOT", 44 },
    { "INSERT", 45 },
    { "DELETE", 46 },
    { "HELP", 47 },
    { "LWIN", 91 },
    { "RWIN", 92 },
    { "APPS", 93 },
    { "NUMPAD0", 96 },
    { "NUMPAD1", 97 },
    { "NUMPAD2", 98 },
    { "NUMPAD3", 99 },
    { "NUMPAD4", 100 },
    { "NUMPAD5", 101 },
    { "NUMPAD6", 102 },
    { "NUMPAD7", 103 },
    { "NUMPAD8", 104 },
    { "NUMPAD9", 105 },
    { "MULTIPLY", 106 },
    { "ADD", 107 },
    { "SEPARATOR", 108 },
    { "SUBTRACT", 109 },
    { "DECIMAL", 110 },
    { "DIVIDE", 111 },
    { "F1", 112 },
    { "F2", 113 },
    { "F3", 114 },
    { "F4", 115 },
    { "F5", 116 },
    { "F6", 117 },
    { "F7", 118 },
    { "F8", 119 },
    { "F9", 120 },
    { "F10", 121 },
    { "F11", 122 },
    { "F12", 123 },
    { "F13", 124 },
    { "F14", 125 },
    { "F15", 126 },
    { "F16", 127 },
    { "F17", 128 },
    { "F18", 129 },
    { "F19", 130 },
    { "F20", 131 },
    { "F21", 132 },
    { "F22", 133 },
    { "F23", 134 },
    { "F24", 135 },
    { "NUMLOCK", 144 },
    { "SCROLL", 145 },
};
// Pins the number of entries, so adding or dropping a name must be matched here.
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 87);

// Sizes the buffer below and must not fall under the longest table name, now ten characters.
constexpr std::size_t kLongestName = 14;

} // namespace

int GetKeyCodeFromName(const nstd::string& name)
{
    // Must come before the copy, which has room for this many characters and a terminator.
    if (name.size() > kLongestName)
        return 0;
    char upper[kLongestName + 1] = {};
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // Only ASCII letters change, whatever the locale.
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (name.size() == 1) {
        // Digits, upper-case letters and the marks between them are their own codes; the marks
        // from '[' to '`' sit 128 higher among the virtual keys.
        unsigned char c = static_cast<unsigned char>(upper[0]);
        if (c >= '0' && c <= 'Z')
            return c;
        // '[' is 91, which the table gives to "LWIN", so it moves to 219; likewise '`' moves from
        // 96, the code of "NUMPAD0", to 224.
        if (c >= '[' && c <= '`')
            return c + 128;
    }
    // An empty name and marks outside the ranges above, such as '+', match nothing here and give
    // 0.
    for (const KeyName& key : kKeyNames) {
        if (std::strcmp(upper, key.name) == 0)
            return key.code;
    }
    return 0;
}

} // namespace Quodle
