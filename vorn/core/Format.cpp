#include "vorn/core/Format.h"

#include "vorn/core/CLocale.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace vorn {

namespace {

constexpr int kStackSize = 8191;
constexpr int kGrowLimit = 0x100000;

// Every attempt walks its own copy of the arguments: a list that one attempt has read is spent.
int FormatInto(char* buffer, int size, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(buffer, static_cast<std::size_t>(size) + 1, format, copy);
    va_end(copy);
    return length;
}

bool Fits(int length, int size)
{
    return length >= 0 && length <= size;
}

} // namespace

nstd::string Format(const char* format, ...)
{
    CLocale locale;
    va_list args;
    va_start(args, format);
    char stackBuffer[kStackSize + 1];
    int size = kStackSize;
    int length = FormatInto(stackBuffer, size, format, args);
    if (Fits(length, size)) {
        va_end(args);
        return nstd::string(stackBuffer, static_cast<std::size_t>(length));
    }
    std::unique_ptr<char[]> heapBuffer;
    while (!Fits(length, size) && size < kGrowLimit) {
        size *= 2;
        // A known length that still does not fit needs no attempt at this size.
        if (length >= 0 && length > size)
            continue;
        heapBuffer.reset(new char[static_cast<std::size_t>(size) + 1]);
        length = FormatInto(heapBuffer.get(), size, format, args);
    }
    va_end(args);
    if (!heapBuffer || !Fits(length, size))
        return nstd::string();
    return nstd::string(heapBuffer.get(), static_cast<std::size_t>(length));
}

} // namespace vorn
