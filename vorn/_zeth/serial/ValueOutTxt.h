#pragma once

// Writes values as plain text into a string stream: numbers separated by one blank (floats with six
// significant digits), booleans as 0 and 1, characters and delimiters as they stand.

#include "vorn/_zeth/serial/ValueIOStream.h"

#include <sstream>
#include <string>

namespace VFS {

class ValueOutTxt : public ValueIOStream {
public:
    ValueOutTxt();

    // The text gathered since the last Take, which empties the stream.
    std::string Take();

    bool IsLoading() const override { return false; }
    bool IsBinary() const override { return false; }
    int Values(unsigned* values, int count) override;
    int Values(int* values, int count) override;
    int Values(unsigned short* values, int count) override;
    int Values(float* values, int count) override;
    int Values(bool* values, int count) override;
    int Chars(char* chars, int count) override;
    bool Block(BlockRef& block) override;
    bool Delimiter(const DelimiterText& text) override;

private:
    template <class T> int Write(const T* values, int count);

    std::ostringstream mStream;
};

} // namespace VFS
