#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Puts into the folder (which must exist) what a careless read would wait on for ever: a named
// pipe "pipe.txt", a socket "socket.txt" and a link "link.txt" to the pipe. Returns their names.
std::vector<std::string> MakeNonRegularFiles(const std::filesystem::path& folder);

} // namespace testing_support
