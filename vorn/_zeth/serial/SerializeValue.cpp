/*
 * Moves typed values through a ValueIOStream, with one function serving both directions and both
 * formats. Compound types are broken into arrays of numbers, runs of characters or single items,
 * and the stream is asked for its direction and format only where the steps differ. Binary lists
 * carry a count in front, while text lists of strings and integers run until the reader finds no
 * further item. Loading overwrites the caller's value, which in several overloads also serves as
 * the default for what the stream does not supply.
 */
#include "vorn/_zeth/serial/SerializeValue.h"

#include "vorn/_zeth/serial/IOArchive.h"

#include <algorithm>
#include <cstring>

namespace VFS {

namespace {

constexpr int kStringChunk = 2047;
constexpr int kIntChunk = 128;
constexpr int kByteChunk = 256;
constexpr int kEnumNameSize = 32;

// The upper bound is raised to at least the minimum, because std::clamp is undefined for reversed
// bounds. A range of 0 to -1 thus gives 0.
int Clamp(const EnumInfo& info, int value)
{
    return std::clamp(value, info.Minimum(), std::max(info.Minimum(), info.Maximum()));
}

} // namespace

bool SerializeValue(ValueIOStream& stream, unsigned& value)
{
    return stream.Values(&value, 1) == 1;
}

bool SerializeValue(ValueIOStream& stream, int& value)
{
    return stream.Values(&value, 1) == 1;
}

bool SerializeValue(ValueIOStream& stream, unsigned short& value)
{
    return stream.Values(&value, 1) == 1;
}

// Goes through Chars rather than Values, so the text reader takes one raw character: "7" gives
// '7', not the number 7, and a blank counts as a character.
bool SerializeValue(ValueIOStream& stream, char& value)
{
    return stream.Chars(&value, 1) == 1;
}

bool SerializeValue(ValueIOStream& stream, float& value)
{
    return stream.Values(&value, 1) == 1;
}

bool SerializeValue(ValueIOStream& stream, BlockRef& value)
{
    return stream.Block(value);
}

bool SerializeValue(ValueIOStream& stream, bool& value)
{
    if (stream.IsSaving() && !value) {
        stream.Values(&value, 1);
        return true;
    }
    // When saving, the value is already true here. When loading, this is the default that stays if
    // the stream holds no boolean: empty text gives true, "0" gives false.
    value = true;
    stream.Values(&value, 1);
    return true;
}

bool SerializeValue(ValueIOStream& stream, Quodle::TPoint<int>& value)
{
    // The old coordinates are the starting values, so a short read keeps what did not come: text
    // "5" read over (1, 2) gives (5, 2) and returns false.
    int numbers[2] = { value.mX, value.mY };
    bool done = stream.Values(numbers, 2) == 2;
    if (stream.IsLoading()) {
        value.mX = numbers[0];
        value.mY = numbers[1];
    }
    return done;
}

bool SerializeValue(ValueIOStream& stream, Quodle::TRect<int>& value)
{
    int numbers[4] = { value.mX, value.mY, value.mWidth, value.mHeight };
    bool done = stream.Values(numbers, 4) == 4;
    if (stream.IsLoading())
        value = Quodle::TRect<int> { numbers[0], numbers[1], numbers[2], numbers[3] };
    return done;
}

bool SerializeValue(ValueIOStream& stream, nstd::string& value)
{
    if (stream.IsSaving()) {
        if (stream.IsBinary()) {
            unsigned short length = static_cast<unsigned short>(std::min<std::size_t>(value.size(), 0xffff));
            stream.Values(&length, 1);
        }
        if (value.empty())
            return true;
        return stream.Chars(const_cast<char*>(value.data()), static_cast<int>(value.size()))
            == static_cast<int>(value.size());
    }
    value = nstd::string();
    if (stream.IsBinary()) {
        unsigned short length = 0;
        stream.Values(&length, 1);
        value.reserve(length);
    }
    char chunk[kStringChunk];
    int got;
    // A full chunk means that more may follow, and a shorter one ends the text: 5000 characters
    // arrive as 2047, 2047 and 906. Text of exactly 2047 characters needs a second pass, which
    // gets nothing.
    do {
        got = stream.Chars(chunk, kStringChunk);
        std::size_t kept = static_cast<std::size_t>(std::max(got, 0));
        // Of a chunk with a zero byte in it, only the characters before the zero are kept.
        const void* zero = std::memchr(chunk, '\0', kept);
        if (zero)
            kept = static_cast<std::size_t>(static_cast<const char*>(zero) - chunk);
        value.append(chunk, kept);
    } while (got == kStringChunk);
    return true;
}

bool SerializeValue(ValueIOStream& stream, vorn::vector<nstd::string>& value)
{
    stream.Delimiter(DelimiterText { " , ) ( " });
    if (stream.IsBinary()) {
        int count = static_cast<int>(value.size());
        stream.Values(&count, 1);
        // Serves both directions: when saving, the count is the present size and nothing changes;
        // when loading, the list gets its items here and the loop at the end fills them. A
        // negative count gives an empty list.
        value.resize(static_cast<std::size_t>(std::max(count, 0)));
        stream.Delimiter(DelimiterText { " , ) ( " });
    }
    if (stream.IsLoading() && !stream.IsBinary()) {
        // For "(a, b)" the delimiter above has consumed the parenthesis; Block then yields "a" and
        // stops at the comma, the delimiter steps over it, Block yields "b", and the next Block
        // stops at once at the closing parenthesis with length 0.
        value.clear();
        stream.Delimiter(DelimiterText { " , " });
        char item[kStringChunk + 1];
        for (;;) {
            BlockRef block { item, kStringChunk };
            // An item of no characters means the list has ended (at a closing parenthesis, say);
            // going on would add empty items for ever.
            if (!stream.Block(block) || block.length <= 0)
                break;
            value.push_back(nstd::string(item, static_cast<std::size_t>(block.length)));
            stream.Delimiter(DelimiterText { " , " });
        }
        return true;
    }
    bool done = true;
    for (nstd::string& item : value) {
        stream.Delimiter(DelimiterText { " , " });
        // The call stands before "&& done" so that the remaining items are still transferred after
        // one has failed.
        done = SerializeValue(stream, item) && done;
    }
    return done;
}

bool SerializeValue(ValueIOStream& stream, vorn::vector<std::int32_t>& value)
{
    if (stream.IsBinary()) {
        int count = static_cast<int>(value.size());
        stream.Values(&count, 1);
        value.resize(static_cast<std::size_t>(std::max(count, 0)));
    }
    if (stream.IsLoading() && !stream.IsBinary()) {
        value.clear();
        int chunk[kIntChunk];
        int got;
        // Same rule as for strings: 300 numbers arrive as 128, 128 and 44, and the short chunk
        // ends the list.
        do {
            got = stream.Values(chunk, kIntChunk);
            for (int i = 0; i < got; ++i)
                value.push_back(chunk[i]);
        } while (got == kIntChunk);
        return true;
    }
    int count = static_cast<int>(value.size());
    return stream.Values(value.data(), count) == count;
}

bool SerializeValue(ValueIOStream& stream, vorn::vector<std::uint8_t>& value)
{
    int count = static_cast<int>(value.size());
    stream.Values(&count, 1);
    if (stream.IsLoading()) {
        // The vector grows with the bytes that come, so a count read from a file costs no more
        // memory than the bytes behind it.
        value.clear();
        bool chunk[kByteChunk];
        while (static_cast<int>(value.size()) < count) {
            // The last request is cut to what is still due, so a count of 600 is read as 256, 256
            // and 88, and no value behind the list is consumed.
            int length = std::min(kByteChunk, count - static_cast<int>(value.size()));
            stream.Delimiter(DelimiterText { " " });
            int got = std::max(stream.Values(chunk, length), 0);
            for (int i = 0; i < got; ++i)
                value.push_back(chunk[i] ? 1 : 0);
            // The bytes that did arrive stay in the vector.
            if (got < length)
                return false;
        }
        return true;
    }
    // The bytes travel through the boolean operation as they stand; the binary archives that carry
    // player records copy them without looking at them.
    bool done = true;
    for (std::size_t at = 0; at < value.size(); at += kByteChunk) {
        int length = static_cast<int>(std::min<std::size_t>(kByteChunk, value.size() - at));
        stream.Delimiter(DelimiterText { " " });
        done = stream.Values(reinterpret_cast<bool*>(value.data() + at), length) == length && done;
    }
    return done;
}

bool SerializeEnum(ValueIOStream& stream, const EnumInfo& info, int& value)
{
    // Brings the number into range before NameOf is asked for its name, and leaves a valid value
    // behind if no name can be read.
    value = Clamp(info, value);
    if (stream.IsBinary()) {
        stream.Values(&value, 1);
    } else {
        // The extra zeroed byte keeps the name terminated when all 32 characters are used, as
        // neither strncpy nor a full Block then adds a zero.
        char name[kEnumNameSize + 1] = {};
        BlockRef block { name, kEnumNameSize };
        if (stream.IsSaving()) {
            std::strncpy(name, info.NameOf(value), kEnumNameSize);
            // Only the name itself is written, never the zero fill behind it.
            block.length = static_cast<int>(std::strlen(name));
        }
        if (!stream.Block(block))
            return false;
        if (stream.IsLoading())
            value = info.ValueOf(name);
    }
    // What was just read may lie outside the range, so it is clamped again.
    value = Clamp(info, value);
    return true;
}

bool SerializeDelimiter(ValueIOStream& stream, const char* text)
{
    return stream.Delimiter(DelimiterText { text });
}

bool ReadTriple(ValueIOStream& stream, Vector3& value)
{
    float numbers[3] = { value.x, value.y, value.z };
    int got = stream.Values(numbers, 3);
    // All or nothing: two numbers out of three leave the vector untouched, unlike the integer
    // points and rectangles above, which take a partial read.
    if (stream.IsLoading() && got == 3)
        value = Vector3 { numbers[0], numbers[1], numbers[2] };
    return got == 3;
}

bool ReadPair(ValueIOStream& stream, TVector2<float>& value)
{
    float numbers[2] = { value.x, value.y };
    int got = stream.Values(numbers, 2);
    if (stream.IsLoading() && got == 2)
        value = TVector2<float> { numbers[0], numbers[1] };
    return got == 2;
}

// A short read can still change the rectangle, so false does not mean that the old value was kept.
bool ReadQuad(IOArchive& archive, Quodle::TRect<int>& value)
{
    return SerializeValue(archive.GetValueStream(), value);
}

} // namespace VFS
