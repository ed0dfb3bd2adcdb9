/*
 * Turns the text of a linker map into three tables and uses them to name the addresses in a
 * report. Load hands the file's text to Parse, which appends symbols, line entries and source file
 * names; Annotate then only reads those tables while it copies the report. Line entries refer to
 * their source file by index, which stays valid because the file list only grows, so a further
 * Parse adds to what is there. The tables stay in the order of the text, and each lookup scans
 * them in full.
 */
#include "vorn/misc/CrashMapFile.h"

#include "vorn/core/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vorn {

namespace {

// Takes the whole text or fails: one foreign character, or no text at all, gives false. "001A"
// gives 26. Nine or more digits would lose the high bits, so callers pass at most eight.
bool ParseHex(std::string_view text, std::uint32_t& value)
{
    value = 0;
    if (text.empty())
        return false;
    for (char c : text) {
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : (c >= 'a' && c <= 'f')                            ? c - 'a' + 10
            : (c >= 'A' && c <= 'F')                            ? c - 'A' + 10
                                                                : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

// "SSSS:OOOOOOOO" at the start of text.
bool ParseAddress(std::string_view text, std::uint32_t& section, std::uint32_t& offset)
{
    // 13 is four digits, the colon and eight digits. The size test must come first, as it guards
    // text[4]. What follows the address is left for the caller to judge.
    return text.size() >= 13 && text[4] == ':' && ParseHex(text.substr(0, 4), section)
        && ParseHex(text.substr(5, 8), offset);
}

// One line-table entry: a decimal line number, blanks, an address.
bool ParseLineEntry(std::string_view entry, int& line, std::uint32_t& section, std::uint32_t& offset)
{
    std::size_t i = entry.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return false;
    line = 0;
    std::size_t digits = 0;
    for (; i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])); ++i, ++digits)
        line = line * 10 + (entry[i] - '0');
    if (digits == 0)
        return false;
    // Digits that run to the end of the entry leave nothing to find here, so a number without an
    // address is refused.
    i = entry.find_first_not_of(' ', i);
    return i != std::string_view::npos && ParseAddress(entry.substr(i), section, offset);
}

} // namespace

std::string CrashMapFile::FindIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            // Copied at once, since the next readdir may overwrite the entry.
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".map") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    if (names.empty())
        return {};
    // The folder's own order differs between file systems; the first by name is the same everywhere.
    return folder + "/" + *std::min_element(names.begin(), names.end());
}

bool CrashMapFile::Load(const std::string& path)
{
    // Never waits on what has a map file's name and is no file.
    const int fd = vorn::fs::OpenFileAt(AT_FDCWD, path.c_str(), vorn::fs::kForRead);
    if (fd < 0)
        return false;
    std::string text;
    const bool read = vorn::fs::ReadToEnd(fd, text);
    close(fd);
    // A read that fails partway adds nothing to the tables.
    if (read)
        Parse(text);
    return read;
}

void CrashMapFile::Parse(std::string_view text)
{
    bool inLineTable = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline. Without this case npos + 1 would wrap to 0 and the
        // same text would come round for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A carriage return left in place would make an 80-character table row count as 81.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        if (line.rfind("Line numbers", 0) == 0) {
            std::size_t open = line.find('(');
            std::size_t close = line.find(')', open);
            // A heading without a complete pair of parentheses closes the table, so the rows below
            // it are not credited to the previous file.
            inLineTable = open != std::string_view::npos && close != std::string_view::npos;
            if (inLineTable)
                mFiles.emplace_back(line.substr(open + 1, close - open - 1));
            continue;
        }
        if (inLineTable && line.size() == 80) {
            for (int i = 0; i < 4; ++i) {
                int number = 0;
                std::uint32_t section = 0;
                std::uint32_t offset = 0;
                // A blank or malformed entry is skipped alone; the others in its row still count.
                // The index cannot underflow, because a table is only open once its file name has
                // been added.
                if (ParseLineEntry(
                        line.substr(static_cast<std::size_t>(i) * 20, 20), number, section, offset))
                    mLines.push_back({ section, offset, number, mFiles.size() - 1 });
            }
            continue;
        }
        // The length test covers both line[5] and the cut at 21 below.
        if (line.size() >= 23 && line[5] == ':') {
            std::uint32_t section = 0;
            std::uint32_t offset = 0;
            if (!ParseAddress(line.substr(1), section, offset))
                continue;
            std::string_view rest = line.substr(21);
            std::size_t first = rest.find_first_not_of(' ');
            if (first == std::string_view::npos)
                continue;
            rest = rest.substr(first);
            mSymbols.push_back({ section, offset, std::string(rest.substr(0, rest.find(' '))) });
        }
    }
}

std::string CrashMapFile::Annotate(std::string_view report) const
{
    std::string out;
    out.reserve(report.size());
    std::size_t i = 0;
    while (i < report.size()) {
        std::uint32_t section = 0;
        std::uint32_t offset = 0;
        // An address stands on its own: no hex digit right before it.
        bool boundary = i == 0 || !std::isxdigit(static_cast<unsigned char>(report[i - 1]));
        // A hex digit right behind the address also rules it out, so a longer number such as
        // 0001:000012345 is copied unchanged, one character at a time.
        if (!boundary || !ParseAddress(report.substr(i), section, offset)
            || (i + 13 < report.size() && std::isxdigit(static_cast<unsigned char>(report[i + 13])))) {
            out += report[i++];
            continue;
        }
        out.append(report.substr(i, 13));
        i += 13;

        const Symbol* symbol = nullptr;
        // Picks the nearest symbol at or below the address: with symbols at 0x1000 and 0x1200,
        // 0x1234 gets the second and +0x34. Testing s.offset <= offset first keeps the unsigned
        // subtraction from wrapping. Of two symbols at the same offset the first stays.
        for (const Symbol& s : mSymbols)
            if (s.section == section && s.offset <= offset && offset - s.offset <= kMaxSymbolDistance
                && (!symbol || s.offset > symbol->offset))
                symbol = &s;
        const Line* line = nullptr;
        for (const Line& l : mLines)
            if (l.section == section && l.offset <= offset && offset - l.offset <= kMaxLineDistance
                && (!line || l.offset > line->offset))
                line = &l;
        // Holds only the numbers; names of any length go straight into the string.
        char buffer[64];
        if (symbol) {
            std::snprintf(buffer, sizeof(buffer), "+0x%X", offset - symbol->offset);
            out += " " + symbol->name + buffer;
        }
        if (line) {
            std::snprintf(buffer, sizeof(buffer), " line %d +0x%X", line->line, offset - line->offset);
            out += "\r\n    " + mFiles[line->file] + buffer;
        }
    }
    return out;
}

} // namespace vorn
