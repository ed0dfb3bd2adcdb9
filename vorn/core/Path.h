#pragma once

// File names inside the program are UTF-8 text in which '/' and '\' are one separator and ASCII
// letters (and five Cyrillic letters of code page 1251) compare without regard to case. The
// virtual file system's index compares and hashes names through the fold table below, so two
// names that compare equal always hash equal.

#include "vorn/core/String.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

namespace detail {

constexpr std::array<unsigned char, 256> MakePathFoldTable()
{
    std::array<unsigned char, 256> table {};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<unsigned char>(c - 'A' + 'a');
    table['/'] = '\\';
    // Cyrillic letters of code page 1251 whose partners do not sit 32 apart.
    table[131] = 129;
    table[162] = 161;
    table[179] = 178;
    table[180] = 165;
    table[190] = 189;
    return table;
}

} // namespace detail

// Maps every byte (taken as unsigned) to the byte it compares as.
inline constexpr std::array<unsigned char, 256> PathFoldTable = detail::MakePathFoldTable();

inline unsigned char PathFold(char c)
{
    return PathFoldTable[static_cast<unsigned char>(c)];
}
inline bool IsPathSeparator(char c)
{
    return PathFold(c) == '\\';
}

// Difference of the first pair of folded bytes that differ, 0 when both texts end together.
int PathCompare(const char* a, const char* b);
// The same over at most n bytes; 0 when n is below 1.
int PathCompareN(const char* a, const char* b, int n);
// Index of the first separator, the length when there is none.
std::size_t FindFirstSlash(const char* text);
// Hash of the folded text; stores the text's length in length.
std::uint32_t PathHash(const char* text, std::size_t& length);

// A normalised path: separators stored as '\', no trailing separator, and leading "..\" steps that
// found nothing to remove kept as a count. Paths are built with '/' (join with a separator) and
// '+' (join without one); each join is evaluated at once.
class Path {
public:
    // Bit 0: names a place in the real file system, so the virtual file system skips archives.
    static constexpr unsigned kDisk = 1;
    // Bit 1: the last text it was made from began with ".\".
    static constexpr unsigned kDotStart = 2;
    static constexpr unsigned kMaxUpCount = 63;

    Path() = default;
    explicit Path(const char* text, bool disk = false);
    explicit Path(const nstd::string& text, bool disk = false);

    const nstd::string& Text() const { return mText; }
    const char* c_str() const { return mText.c_str(); }
    bool empty() const { return mText.empty(); }
    unsigned Flags() const { return mFlags; }
    bool IsDisk() const { return (mFlags & kDisk) != 0; }
    bool StartsWithDot() const { return (mFlags & kDotStart) != 0; }
    unsigned UpCount() const { return mUpCount; }

    // The path up to its last separator (when there is one after the first character).
    Path Parent() const;

    friend Path operator/(const Path& path, const Path& operand);
    friend Path operator/(const Path& path, const nstd::string& operand);
    friend Path operator/(const Path& path, const char* operand);
    friend Path operator+(const Path& path, const Path& operand);
    friend Path operator+(const Path& path, const nstd::string& operand);
    friend Path operator+(const Path& path, const char* operand);

    // Makes this the normal form of the text (flags and up count start afresh).
    void Normalise(const char* text, std::size_t length);
    void Normalise(const nstd::string& text) { Normalise(text.data(), text.size()); }

private:
    void Append(const char* text, std::size_t length, bool withSeparator);
    void Append(const Path& operand, bool withSeparator);
    void Join(const char* text, std::size_t length, unsigned upSteps, bool withSeparator);

    nstd::string mText;
    unsigned mFlags = 0;
    unsigned mUpCount = 0;
};

} // namespace vorn
