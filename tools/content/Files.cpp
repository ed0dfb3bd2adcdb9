/*
 * Reads and writes whole files as raw bytes, and judges by its text alone whether a name stays
 * inside a folder. WriteIfChanged compares sizes before it reads the old file back through
 * ReadFile.
 */
#include "tools/content/Files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace content {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteIfChanged(const fs::path& file, const std::string& bytes)
{
    std::error_code missing;
    if (fs::file_size(file, missing) == bytes.size() && !missing && ReadFile(file) == bytes)
        return;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the one test below covers a failed open, write or flush.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

bool InsideFolder(const std::string& name)
{
    const fs::path path(name);
    if (name.empty() || path.is_absolute() || name.find('\\') != std::string::npos)
        return false;
    // Any ".." part is refused, even in "a/../b", which would end up inside.
    for (const fs::path& part : path) {
        if (part == "..")
            return false;
    }
    return true;
}

} // namespace content
