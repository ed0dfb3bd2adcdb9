// The one file of a confined io library in the script tests and benchmarks: "data.nut", 16 MiB of
// script text, served in pieces of 4 KiB until the machine takes no more.
#pragma once

#include "squirrel/include/squirrel.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace testing_support {

inline const std::string& ServedScriptText()
{
    static const std::string text = [] {
        std::string s;
        while (s.size() < (size_t(16) << 20))
            s += "x = y * 3 + z;\n";
        return s;
    }();
    return text;
}

inline SQBool ServeScriptFile(const SQChar* path, SQWRITEFUNC sink, SQUserPointer up)
{
    if (strcmp(path, "data.nut") != 0)
        return SQFalse;
    const std::string& text = ServedScriptText();
    for (size_t at = 0; at < text.size(); at += 4096) {
        const SQInteger piece = SQInteger(std::min<size_t>(4096, text.size() - at));
        if (sink(up, const_cast<char*>(text.data() + at), piece) < piece)
            break;
    }
    return SQTrue;
}

} // namespace testing_support
