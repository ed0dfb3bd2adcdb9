#pragma once

// A linker map file beside the program names the code behind the crash report's section:offset
// addresses: the crash report inserts the public symbol, and where the map has them the source
// file and line, behind every such address.
//
// Public-symbol lines have ':' as their sixth character, the section's four hex digits before it,
// the offset's eight after it, and the symbol name from the 22nd character on. A line beginning
// with "Line numbers" opens the table of the source file named in its parentheses; its lines of
// exactly 80 characters hold four entries of 20 characters, each a decimal line number and a
// section:offset address.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class CrashMapFile {
public:
    // A symbol or line entry farther than this below an address does not describe it.
    static constexpr std::uint32_t kMaxSymbolDistance = 0x100000;
    static constexpr std::uint32_t kMaxLineDistance = 0x10000;

    // The first file of the folder whose name ends in ".map"; empty when there is none.
    static std::string FindIn(const std::string& folder);

    // False when the file cannot be read.
    bool Load(const std::string& path);
    void Parse(std::string_view text);

    // The report with the annotation inserted behind each address the map describes.
    std::string Annotate(std::string_view report) const;

    bool Empty() const { return mSymbols.empty() && mLines.empty(); }

private:
    struct Symbol {
        std::uint32_t section;
        std::uint32_t offset;
        std::string name;
    };
    struct Line {
        std::uint32_t section;
        std::uint32_t offset;
        int line;
        std::size_t file; // index into mFiles
    };

    std::vector<Symbol> mSymbols;
    std::vector<Line> mLines;
    std::vector<std::string> mFiles;
};

} // namespace vorn
