#pragma once

// Reads values from plain text: numbers separated by blanks, tuples in parentheses with commas,
// booleans as 0, 1, true or false, angles in degrees with a trailing "d".

#include "vorn/_zeth/serial/ValueIOStream.h"

#include <sstream>
#include <string>

namespace VFS {

class ValueInpTxt : public ValueIOStream {
public:
    ValueInpTxt();

    // Replaces the text and clears the error state.
    void SetText(const char* text);

    bool IsLoading() const override { return true; }
    bool IsBinary() const override { return false; }
    int Values(unsigned* values, int count) override;
    int Values(int* values, int count) override;
    int Values(unsigned short* values, int count) override;
    int Values(float* values, int count) override;
    int Values(bool* values, int count) override;
    int Chars(char* chars, int count) override;
    // Skips white space, then copies up to length characters, stopping before a blank, ',' or ')'.
    bool Block(BlockRef& block) override;
    // A blank skips any white space; any other character is consumed when it comes next.
    bool Delimiter(const DelimiterText& text) override;

private:
    template <class T> int ReadIntegers(T* values, int count);

    std::istringstream mStream;
};

} // namespace VFS
