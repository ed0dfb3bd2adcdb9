/*
 * Parses values out of one piece of text held in a string stream. SetText starts a new text; after
 * that the calls share the read position, so each continues where the last one stopped. A failed
 * number or a short Chars leaves the stream failed, and later reads then return nothing until the
 * next SetText.
 */
#include "vorn/_zeth/serial/ValueInpTxt.h"

#include <locale>

namespace VFS {

namespace {

// Degrees to radians, as data files write angles.
constexpr float kDegreesToRadians = 0.01745329238474369f;

// Takes the int that peek returns; the end of the text matches no blank, so the skipping loops
// stop there.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

ValueInpTxt::ValueInpTxt()
{
    // Keeps "1.5" readable whatever global locale the program has set.
    mStream.imbue(std::locale::classic());
}

void ValueInpTxt::SetText(const char* text)
{
    // Replacing the string does not reset the end and failure flags of the previous text.
    mStream.clear();
    mStream.str(text ? text : "");
}

bool ValueInpTxt::Delimiter(const DelimiterText& text)
{
    if (!text.text)
        return true;
    // Each mark is optional: a blank steps over a whole run of white space, another character over
    // at most one match. So " , " applied to " ,,5" leaves ",5".
    for (const char* mark = text.text; *mark; ++mark) {
        if (!mStream.good())
            break;
        if (*mark == ' ') {
            while (IsBlank(mStream.peek()))
                mStream.get();
        } else if (mStream.peek() == static_cast<unsigned char>(*mark)) {
            mStream.get();
        }
    }
    return true;
}

template <class T> int ValueInpTxt::ReadIntegers(T* values, int count)
{
    if (mStream.fail())
        return 0;
    // Steps from one group to the next: after 1 and 2 of "(1,2) (3,4)" are read, this passes ") ("
    // and the next call starts at 3.
    Delimiter(DelimiterText { " ) ( ," });
    int read = 0;
    while (read < count && mStream >> values[read]) {
        ++read;
        if (mStream.good())
            Delimiter(DelimiterText { " , " });
    }
    return read;
}

int ValueInpTxt::Values(unsigned* values, int count)
{
    return ReadIntegers(values, count);
}

int ValueInpTxt::Values(int* values, int count)
{
    return ReadIntegers(values, count);
}

int ValueInpTxt::Values(unsigned short* values, int count)
{
    return ReadIntegers(values, count);
}

int ValueInpTxt::Values(float* values, int count)
{
    if (mStream.fail())
        return 0;
    int read = 0;
    for (; read < count; ++read) {
        Delimiter(DelimiterText { read == 0 ? " ) ( " : " , " });
        // Read into a local first, since a failed extraction may store zero and would wipe the
        // caller's default.
        float value;
        if (!(mStream >> value))
            break;
        // A "d" right behind the number marks degrees: 90d is stored as about 1.5708.
        if (mStream.peek() == 'd') {
            mStream.get();
            value *= kDegreesToRadians;
        }
        values[read] = value;
    }
    return read;
}

int ValueInpTxt::Values(bool* values, int count)
{
    if (mStream.fail())
        return 0;
    int read = 0;
    for (; read < count; ++read) {
        Delimiter(DelimiterText { read == 0 ? " ) ( " : " , " });
        int next = mStream.peek();
        if (IsLetter(next)) {
            std::string word;
            while (IsLetter(mStream.peek()))
                word += static_cast<char>(mStream.get());
            // Case matters: "True" ends the reading and leaves its value as it was.
            if (word != "true" && word != "false")
                break;
            values[read] = word == "true";
        } else if (IsDigit(next)) {
            long number = 0;
            if (!(mStream >> number))
                break;
            values[read] = number != 0;
        } else {
            break;
        }
    }
    return read;
}

int ValueInpTxt::Chars(char* chars, int count)
{
    if (mStream.fail() || count <= 0)
        return 0;
    // A short read sets the failure flag, but gcount still tells how many characters came.
    mStream.read(chars, count);
    return static_cast<int>(mStream.gcount());
}

bool ValueInpTxt::Block(BlockRef& block)
{
    if (!mStream.good())
        return false;
    while (IsBlank(mStream.peek()))
        mStream.get();
    int copied = 0;
    while (copied < block.length) {
        int c = mStream.peek();
        // The stopping character stays unread for the next Delimiter. With nothing to copy, the
        // result is still true, with length 0.
        if (c == std::char_traits<char>::eof() || IsBlank(c) || c == ',' || c == ')')
            break;
        block.data[copied++] = static_cast<char>(mStream.get());
    }
    // A completely filled block gets no zero, so callers must go by the length or keep a spare
    // zero byte.
    if (copied < block.length)
        block.data[copied] = '\0';
    block.length = copied;
    return true;
}

} // namespace VFS
