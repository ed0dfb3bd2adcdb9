/*
 * Compares and hashes file names byte by byte through one fold table, and keeps Path values in a
 * normal form. Text given to a path first loses its leading ".\" and "..\" steps in ReadPrefix;
 * Join then applies the steps to what is stored, adds the rest and tidies the separators. Joining
 * two Path values skips that scan, since the operand already holds its steps as a count. The
 * operators work on a copy of their left side, so neither operand changes.
 */
#include "vorn/core/Path.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vorn {

namespace {

// Length of the leading ".\" (0 or 2) and the number of "..\" steps after it, with the offset of
// the text that follows them.
struct Prefix {
    bool dotStart = false;
    unsigned steps = 0;
    std::size_t offset = 0;
};

// "./../../a" gives dotStart, 2 steps and offset 8. A step needs its separator, so a bare ".."
// stays in the text as a name.
Prefix ReadPrefix(const char* text, std::size_t length)
{
    Prefix prefix;
    // "./././a" names what "./a" does.
    while (length - prefix.offset >= 2 && text[prefix.offset] == '.'
        && IsPathSeparator(text[prefix.offset + 1])) {
        prefix.dotStart = true;
        prefix.offset += 2;
    }
    while (length - prefix.offset >= 3 && text[prefix.offset] == '.' && text[prefix.offset + 1] == '.'
        && IsPathSeparator(text[prefix.offset + 2])) {
        ++prefix.steps;
        prefix.offset += 3;
    }
    return prefix;
}

} // namespace

int PathCompare(const char* a, const char* b)
{
    // The comparison ends at the shorter string's terminator long before the count.
    return PathCompareN(a, b, std::numeric_limits<int>::max());
}

int PathCompareN(const char* a, const char* b, int n)
{
    for (; n > 0; --n, ++a, ++b) {
        int fa = PathFold(*a);
        int fb = PathFold(*b);
        // A text that ends first differs here, as no other byte folds to 0, so neither pointer
        // runs past its terminator.
        if (fa != fb)
            return fa - fb;
        if (fa == 0)
            return 0;
    }
    return 0;
}

std::size_t FindFirstSlash(const char* text)
{
    std::size_t i = 0;
    while (text[i] && !IsPathSeparator(text[i]))
        ++i;
    return i;
}

// Both sums wrap at 32 bits. "AB" folds to 97 and 98: h goes 97, 1747, s ends at 1844, and the
// result is 481.
std::uint32_t PathHash(const char* text, std::size_t& length)
{
    std::uint32_t h = 0;
    std::uint32_t s = 0;
    std::size_t i = 0;
    for (; text[i]; ++i) {
        h += (PathFold(text[i]) + (h << 4)) ^ (h >> 8);
        s += h;
    }
    length = i;
    return (h >> 8) ^ s ^ h;
}

Path::Path(const char* text, bool disk)
{
    Normalise(text, std::strlen(text));
    // Set last, because Normalise clears the flags.
    if (disk)
        mFlags |= kDisk;
}

Path::Path(const nstd::string& text, bool disk)
{
    Normalise(text.data(), text.size());
    if (disk)
        mFlags |= kDisk;
}

void Path::Normalise(const char* text, std::size_t length)
{
    mText.clear();
    mFlags = 0;
    mUpCount = 0;
    Append(text, length, true);
}

Path Path::Parent() const
{
    std::size_t last = nstd::string::npos;
    // Starting at 1 leaves a root separator out: "\a" comes back whole, while "a\b\c" becomes
    // "a\b".
    for (std::size_t i = 1; i < mText.size(); ++i) {
        if (mText[i] == '\\')
            last = i;
    }
    if (last == nstd::string::npos)
        return *this;
    Path parent;
    parent.mText = mText.substr(0, last);
    parent.mFlags = mFlags & kDisk;
    return parent;
}

void Path::Append(const char* text, std::size_t length, bool withSeparator)
{
    Prefix prefix = ReadPrefix(text, length);
    mFlags = prefix.dotStart ? (mFlags | kDotStart) : (mFlags & ~kDotStart);
    Join(text + prefix.offset, length - prefix.offset, prefix.steps, withSeparator);
}

void Path::Append(const Path& operand, bool withSeparator)
{
    // Read before Join fills the text: an empty left side takes the operand's disk bit, a filled
    // one keeps its own.
    bool wasEmpty = mText.empty();
    Join(operand.mText.data(), operand.mText.size(), operand.mUpCount, withSeparator);
    if (wasEmpty && !operand.mText.empty())
        mFlags = (mFlags & ~kDisk) | (operand.mFlags & kDisk);
}

void Path::Join(const char* text, std::size_t length, unsigned upSteps, bool withSeparator)
{
    // Steps act before the new text is added. From "a\b", three steps leave "a", then nothing,
    // then an up count of 1.
    for (; upSteps > 0; --upSteps) {
        if (mText.empty()) {
            mUpCount = std::min(mUpCount + 1, kMaxUpCount);
            continue;
        }
        std::size_t cut = 0;
        for (std::size_t i = mText.size(); i-- > 0;) {
            if (mText[i] == '\\') {
                cut = i;
                break;
            }
        }
        mText.erase(cut);
    }

    if (!mText.empty()) {
        // One leading separator goes, so "a" / "\b" is "a\b"; on an empty path it stays as the
        // first character.
        if (length > 0 && IsPathSeparator(text[0])) {
            ++text;
            --length;
        }
        if (withSeparator && length > 0)
            mText += '\\';
    }
    std::size_t start = mText.size();
    mText.append(text, length);
    for (std::size_t i = start; i < mText.size(); ++i) {
        if (IsPathSeparator(mText[i]) && mText[i] != '\\')
            *mText.At(i) = '\\';
    }
    // The size test lets a lone "\" survive as the root.
    while (mText.size() > 1 && mText[mText.size() - 1] == '\\')
        mText.erase(mText.size() - 1);
}

Path operator/(const Path& path, const Path& operand)
{
    Path result = path;
    result.Append(operand, true);
    return result;
}

Path operator/(const Path& path, const nstd::string& operand)
{
    Path result = path;
    result.Append(operand.data(), operand.size(), true);
    return result;
}

Path operator/(const Path& path, const char* operand)
{
    Path result = path;
    result.Append(operand, std::strlen(operand), true);
    return result;
}

Path operator+(const Path& path, const Path& operand)
{
    Path result = path;
    result.Append(operand, false);
    return result;
}

Path operator+(const Path& path, const nstd::string& operand)
{
    Path result = path;
    result.Append(operand.data(), operand.size(), false);
    return result;
}

// Extends the last name: "a\b" + ".txt" is "a\b.txt".
Path operator+(const Path& path, const char* operand)
{
    Path result = path;
    result.Append(operand, std::strlen(operand), false);
    return result;
}

} // namespace vorn
