#pragma once

// The engine's string lists as standard ones, which the test library prints and compares.

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <string>
#include <vector>

namespace game_testing {

inline std::vector<std::string> Texts(const vorn::vector<nstd::string>& list)
{
    std::vector<std::string> texts;
    for (const nstd::string& text : list)
        texts.push_back(text.c_str());
    return texts;
}

} // namespace game_testing
