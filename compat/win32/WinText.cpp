/*
 * Converts text between UTF-16 and UTF-8 one code point at a time: a decoding step yields a 32-bit
 * value, and an append helper writes it in the other encoding. Bad input is replaced while
 * decoding, so the append helpers receive only valid code points. The path functions convert where
 * needed, then swap separators.
 */
#include "compat/win32/WinText.h"

namespace compat {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

// Decodes one code point at text[i] and advances i past it; overlong forms, surrogates and
// truncated sequences give the replacement character and consume one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    auto lead = static_cast<unsigned char>(text[i]);
    ++i;
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    // i already stands just after the lead byte. On failure it stays there, so the bytes that
    // follow are decoded again on their own: E2 82 at the end of the text gives two replacement
    // characters.
    if (i + extra > text.size())
        return kReplacement;
    for (int k = 0; k < extra; ++k) {
        auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (next & 0x3F);
    }
    // The minimum for each length catches overlong forms: C0 80 yields 0, below 0x80. C3 A9 yields
    // (3 << 6) | 0x29 = 0xE9 and passes.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    i += extra;
    return c;
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Stepping over the low half
            // keeps it from being read again as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // No sequence decodes to more UTF-16 units than it has bytes, so this is room enough.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
        AppendUtf16(out, DecodeUtf8(text, i));
    return out;
}

std::string Utf16ToUtf8(const char16_t* text)
{
    return text ? Utf16ToUtf8(std::u16string_view(text)) : std::string();
}

std::string ToSystemPath(std::string_view path)
{
    std::string out(path);
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so a backslash byte is a real
    // backslash.
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string ToSystemPath(const char16_t* path)
{
    return ToSystemPath(Utf16ToUtf8(path));
}

} // namespace compat
