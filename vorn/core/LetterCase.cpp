#include "vorn/core/LetterCase.h"

#include "vorn/core/utf8.h"

namespace vorn {

namespace {

constexpr std::uint32_t kNotUtf8 = 0xFFFFFFFFu;

// Runs of Latin Extended-A where capital and small letter stand side by side, the capital first on
// the run's even or odd code points.
bool SmallInPairedRun(std::uint32_t c)
{
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)
        || (c >= 0x218 && c <= 0x21B))
        return (c & 1) != 0;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) == 0;
    return false;
}

} // namespace

std::uint32_t UpperCaseLetter(std::uint32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (SmallInPairedRun(c))
        return c - 1;
    switch (c) {
    case 0xFF: // ÿ
        return 0x178;
    case 0x131: // dotless ı
        return 'I';
    case 0x17F: // long ſ
        return 'S';
    default:
        return c;
    }
}

nstd::string ToUpperLetters(const nstd::string& text)
{
    nstd::string upper;
    upper.reserve(text.size());
    const char* at = text.c_str();
    std::size_t left = text.size();
    while (left > 0) {
        std::size_t count = left;
        const std::uint32_t letter = Utf8DecodeOne(at, count, kNotUtf8);
        const std::uint32_t capital = letter == kNotUtf8 ? letter : UpperCaseLetter(letter);
        char encoded[4];
        const int length = capital == letter ? 0 : EncodeUtf8(capital, encoded, 4);
        if (length > 0)
            upper.append(encoded, static_cast<std::size_t>(length));
        else
            upper.append(at, count);
        at += count;
        left -= count;
    }
    return upper;
}

} // namespace vorn
