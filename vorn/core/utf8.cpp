/*
 * Converts text between UTF-8 and UTF-16 in buffers that the caller supplies. Utf8ToWideZ takes
 * code points one at a time from Utf8DecodeOne and splits the large ones into surrogate pairs;
 * WideToUtf8 joins pairs and hands each code point to EncodeUtf8. Both report a buffer below the
 * worst-case size, yet their loops still keep to the room there is and cut the text between whole
 * characters.
 */
#include "vorn/core/utf8.h"

#include "vorn/core/Debug.h"

#include <cstring>

namespace vorn {

namespace {

constexpr char16_t kQuestionMark = u'?';

// Sequence length by the lead byte's top five bits; 0 marks a byte that cannot start one.
constexpr unsigned char kSequenceLength[32] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0x00-0x7F
    0, 0, 0, 0, 0, 0, 0, 0, // 0x80-0xBF: continuation bytes
    2, 2, 2, 2, // 0xC0-0xDF
    3, 3, // 0xE0-0xEF
    4, // 0xF0-0xF7
    0, // 0xF8-0xFF
};

// Payload bits of the lead byte, indexed by sequence length.
constexpr unsigned char kLeadMask[5] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };

bool IsHighSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

int EncodeUtf8(std::uint32_t value, char* out, int room)
{
    int length = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
    if (length > room)
        return 0;
    static constexpr unsigned char kLeadBits[5] = { 0, 0x00, 0xC0, 0xE0, 0xF0 };
    // Filled from the last byte back, six bits at a time: 0xE9 takes two bytes, first 0xA9 at the
    // end, then 0xC0 | 0x03 = 0xC3 in front.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    out[0] = static_cast<char>(kLeadBits[length] | value);
    return length;
}

std::uint32_t Utf8DecodeOne(const char* bytes, std::size_t& count, std::uint32_t replacement)
{
    if (count == 0)
        return replacement;
    auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = kSequenceLength[lead >> 3];
    // A sequence cut off by the end of the input gives up only its lead byte, so the bytes after
    // it are examined one by one.
    if (length == 0 || count < length) {
        count = 1;
        return replacement;
    }
    std::uint32_t value = lead & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            count = i;
            return replacement;
        }
        // For E2 82 AC the value runs 2, 2 * 64 + 2 = 130, 130 * 64 + 44 = 0x20AC.
        value = value * 64 + (next & 0x3F);
    }
    count = length;
    return value;
}

int Utf8ToWideZ(const char* text, int length, char16_t* buffer, int bufferSize)
{
    if (bufferSize < 2)
        return 0;
    buffer[0] = 0;
    const int theWCsLen = bufferSize;
    const int theLength = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    // The worst case is ASCII, one unit per byte, so longer sequences may trip this check although
    // their text would fit.
    if (!(theWCsLen < 0 || theWCsLen >= theLength + 1)) {
        static std::atomic<bool> ignored { false };
        VORN_LOG_AT(__FILE__, __LINE__, "");
        debug::AssertFailed("theWCsLen<0 || theWCsLen>=theLength+1", &ignored);
    }

    const int room = bufferSize - 1;
    int written = 0;
    std::size_t pos = 0;
    const auto end = static_cast<std::size_t>(theLength);
    while (pos < end && written < room) {
        std::size_t count = end - pos;
        std::uint32_t value = Utf8DecodeOne(text + pos, count, kQuestionMark);
        if (value > 0xFFFF) {
            // Half a pair is no character: stop before a pair that does not fit whole.
            if (written + 2 > room)
                break;
            // 0x1F600 becomes 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits
            // 0x200 give 0xDE00.
            value -= 0x10000;
            buffer[written++] = static_cast<char16_t>(0xD800 | ((value >> 10) & 0x3FF));
            buffer[written++] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            buffer[written++] = static_cast<char16_t>(value);
        }
        // At least one byte is consumed even for bad input, so the loop always advances.
        pos += count;
    }
    buffer[written] = 0;
    return written;
}

int WideToUtf8(const char16_t* text, int length, char* buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return 0;
    buffer[0] = 0;
    int theWCsLen = length;
    if (theWCsLen < 0) {
        theWCsLen = 0;
        while (text[theWCsLen])
            ++theWCsLen;
    }
    const int theLength = bufferSize;
    // Compared in 64 bits because four times a large length would overflow an int.
    if (!(static_cast<long long>(theLength) >= static_cast<long long>(theWCsLen) * 4 + 1)) {
        static std::atomic<bool> ignored { false };
        VORN_LOG_AT(__FILE__, __LINE__, "");
        debug::AssertFailed("theLength>=theWCsLen*4+1", &ignored);
    }

    const int room = bufferSize - 1;
    int written = 0;
    for (int i = 0; i < theWCsLen; ++i) {
        std::uint32_t value = text[i];
        if (IsHighSurrogate(value)) {
            if (i + 1 >= theWCsLen)
                break;
            std::uint32_t low = text[i + 1];
            if (IsLowSurrogate(low)) {
                // The reverse of the split: 0xD83D and 0xDE00 give 0x10000 + 0xF600 = 0x1F600, and
                // the extra step of i skips the low half.
                value = 0x10000 + (((value & 0x3FF) << 10) | (low & 0x3FF));
                ++i;
            } else {
                // An unpaired high half: the unit after it is a character of its own.
                value = kQuestionMark;
            }
        } else if (IsLowSurrogate(value)) {
            value = kQuestionMark;
        }
        // Zero means the whole sequence does not fit; stopping here keeps a partial one out of the
        // buffer.
        int bytes = EncodeUtf8(value, buffer + written, room - written);
        if (bytes == 0)
            break;
        written += bytes;
    }
    buffer[written] = 0;
    return written;
}

} // namespace vorn
