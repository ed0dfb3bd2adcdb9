/*
 * Builds plain text by streaming values into one string stream, which Take reads out and empties.
 * The Values overloads put a blank only between elements of the same call, so a separator between
 * two calls has to come through Delimiter or Chars. Once the stream has failed, they return 0
 * until Take clears the state.
 */
#include "vorn/_zeth/serial/ValueOutTxt.h"

#include <cstring>
#include <locale>

namespace VFS {

ValueOutTxt::ValueOutTxt()
{
    // The classic locale keeps the decimal sign a point and adds no grouping marks, whatever the
    // global locale is.
    mStream.imbue(std::locale::classic());
}

std::string ValueOutTxt::Take()
{
    std::string text = mStream.str();
    mStream.str(std::string());
    // Setting the string leaves the error flags alone, so they are cleared separately.
    mStream.clear();
    return text;
}

template <class T> int ValueOutTxt::Write(const T* values, int count)
{
    int written = 0;
    for (; written < count && mStream; ++written) {
        if (written > 0)
            mStream << ' ';
        mStream << values[written];
    }
    return mStream ? written : 0;
}

int ValueOutTxt::Values(unsigned* values, int count)
{
    return Write(values, count);
}

int ValueOutTxt::Values(int* values, int count)
{
    return Write(values, count);
}

int ValueOutTxt::Values(unsigned short* values, int count)
{
    return Write(values, count);
}

int ValueOutTxt::Values(float* values, int count)
{
    int written = 0;
    for (; written < count && mStream; ++written) {
        if (written > 0)
            mStream << ' ';
        mStream << static_cast<double>(values[written]);
    }
    return mStream ? written : 0;
}

int ValueOutTxt::Values(bool* values, int count)
{
    int written = 0;
    for (; written < count && mStream; ++written) {
        if (written > 0)
            mStream << ' ';
        mStream << (values[written] ? '1' : '0');
    }
    return mStream ? written : 0;
}

int ValueOutTxt::Chars(char* chars, int count)
{
    if (count <= 0)
        return 0;
    mStream.write(chars, count);
    return mStream ? count : 0;
}

bool ValueOutTxt::Block(BlockRef& block)
{
    // A length of 0 succeeds because Chars returns 0 for it; a negative length fails.
    return Chars(block.data, block.length) == block.length;
}

bool ValueOutTxt::Delimiter(const DelimiterText& text)
{
    if (text.text && *text.text)
        mStream << text.text;
    return true;
}

} // namespace VFS
