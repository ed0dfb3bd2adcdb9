/*
 * Turns text into numbers and integers into text, holding a CLocale during each parse so that the
 * user's locale cannot change the decimal sign. The single-value readers scan into a local and
 * copy it out only on success, which StringToIntOr relies on. Both list readers share one
 * comma-splitting loop and differ just in the conversion.
 */
#include "vorn/core/NumberText.h"

#include "vorn/core/CLocale.h"

#include <cstdio>
#include <cstdlib>

namespace vorn {

namespace {

template <class T, class Convert> int ParseList(const nstd::string& text, T* out, int max, Convert convert)
{
    if (text.empty() || max < 1)
        return 0;
    CLocale locale;
    std::size_t pos = 0;
    int count = 0;
    for (;;) {
        out[count++] = convert(text.c_str() + pos);
        std::size_t comma = FindFirstOf(text, ",", pos, 1);
        if (comma == nstd::string::npos)
            return count;
        // Each conversion stops by itself at the comma, and a trailing comma opens one more empty
        // field: "1,,3," gives 1, 0, 3, 0 if max allows.
        pos = comma + 1;
        if (count == max)
            return count;
    }
}

} // namespace

bool StringToFloat(const char* text, float& out)
{
    CLocale locale;
    float value;
    if (std::sscanf(text, "%f", &value) != 1)
        return false;
    out = value;
    return true;
}

bool StringToFloat(const nstd::string& text, float& out)
{
    return StringToFloat(text.c_str(), out);
}

bool StringToInt(const char* text, int& out)
{
    CLocale locale;
    int value;
    if (std::sscanf(text, "%d", &value) == 1) {
        out = value;
        return true;
    }
    unsigned hex;
    // Reached only when no decimal number leads the text: "12ab" has already given 12, while "ff"
    // gives 255 here.
    if (std::sscanf(text, "%x", &hex) == 1) {
        out = static_cast<int>(hex);
        return true;
    }
    return false;
}

bool StringToInt(const nstd::string& text, int& out)
{
    return StringToInt(text.c_str(), out);
}

int StringToIntOr(const nstd::string& text, int fallback)
{
    int value = fallback;
    StringToInt(text, value);
    return value;
}

int ParseFloatList(const nstd::string& text, float* out, int max)
{
    return ParseList(text, out, max, [](const char* field) { return static_cast<float>(std::atof(field)); });
}

int ParseIntList(const nstd::string& text, int* out, int max)
{
    return ParseList(text, out, max, [](const char* field) { return std::atoi(field); });
}

nstd::string IntToString(int value)
{
    // The longest value, "-2147483648", takes 11 characters and a terminator.
    char digits[16];
    int length = std::snprintf(digits, sizeof(digits), "%d", value);
    return nstd::string(digits, static_cast<std::size_t>(length));
}

} // namespace vorn
