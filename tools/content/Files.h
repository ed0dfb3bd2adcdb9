#pragma once

#include <filesystem>
#include <string>

namespace content {

// The whole file; throws std::runtime_error when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

// Writes the bytes, creating the folders, unless the file already holds exactly these bytes: an
// unchanged output keeps its time stamp, so the steps after it have nothing to redo. Throws
// std::runtime_error when the file cannot be written.
void WriteIfChanged(const std::filesystem::path& file, const std::string& bytes);

// True for a relative path that stays inside the folder it is taken in: the names under which the
// recipes write their outputs.
bool InsideFolder(const std::string& name);

} // namespace content
