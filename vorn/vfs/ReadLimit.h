#pragma once

// The largest file a reader takes. The file system refuses a loose file or an archive member larger
// than its reader's limit by the size it has on disk or that the archive's directory gives, before
// a byte of it is read, and reports it once as faulty content naming it: no reader allocates or
// unpacks in proportion to a size nobody checked. Pictures, videos and sounds declare theirs beside
// their readers; the text formats, read by readers of several layers, here.

#include <cstdint>
#include <limits>

namespace vorn::vfs {

struct ReadLimit {
    std::uint64_t bytes = std::numeric_limits<std::uint64_t>::max();
    // What the reader calls its files in a refusal: "picture", "script".
    const char* what = "file";
};

// Description files: the largest level, manifest or interface of a game is some hundred kilobytes.
inline constexpr ReadLimit kXmlFile { std::uint64_t { 64 } << 20, "description file" };
// Font and text descriptors hold a line for each glyph or entry of a game's few fonts and texts.
inline constexpr ReadLimit kDescriptorFile { std::uint64_t { 4 } << 20, "descriptor" };
// Scripts are read whole and compiled whole.
inline constexpr ReadLimit kScriptFile { std::uint64_t { 16 } << 20, "script" };

} // namespace vorn::vfs
