/*
 * Measures text one character at a time, letting the virtual NextChar set the step, so multi-byte
 * encodings share the loop.
 */
#include "vorn/_quodle/font/Font.h"

#include <cstring>

namespace Quodle {

int Font::NextChar(const char* text, int* length) const
{
    *length = 1;
    return static_cast<unsigned char>(*text);
}

int Font::StringWidth(const char* text, int length, int previous)
{
    const int size = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    int width = 0;
    for (int pos = 0; pos < size;) {
        // NextChar must give back at least 1, or the loop never ends.
        int used = size - pos;
        const int c = NextChar(text + pos, &used);
        width += CharWidthKern(c, previous);
        previous = c;
        pos += used;
    }
    return width;
}

} // namespace Quodle
