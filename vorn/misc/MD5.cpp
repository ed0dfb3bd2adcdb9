/*
 * Computes MD5 digests from input that arrives in pieces of any size, and separately writes bytes
 * as hex digits. Update counts the bytes, gathers partial blocks in the buffer and passes each
 * full 64 bytes to Transform, which mixes them into the four state words. Final sends its padding
 * and the length through Update as well, so count and state are used up afterwards and Init must
 * run before the next digest.
 */
#include "vorn/misc/MD5.h"

#include <cstring>
#include <istream>
#include <ostream>

namespace vorn {

namespace {

std::uint32_t Rotate(std::uint32_t x, int n)
{
    // Valid for n from 1 to 31, as a shift by 32 is undefined; the table's amounts lie between 4
    // and 23.
    return (x << n) | (x >> (32 - n));
}

std::uint32_t ReadLe32(const unsigned char* p)
{
    // Reading byte by byte works for any alignment and byte order of the machine.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}

void WriteLe32(std::uint32_t v, unsigned char* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Per-step shift amounts of the four rounds and the sine-derived constants.
constexpr int kShift[4][4] = { { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 } };
constexpr std::uint32_t kSine[64] = {
    0xd76aa478,
    0xe8c7b756,
    0x242070db,
    0xc1bdceee,
    0xf57c0faf,
    0x4787c62a,
    0xa8304613,
    0xfd469501,
    0x698098d8,
    0x8b44f7af,
    0xffff5bb1,
    0x895cd7be,
    0x6b901122,
    0xfd987193,
    0xa679438e,
    0x49b40821,
    0xf61e2562,
    0xc040b340,
    0x265e5a51,
    0xe9b6c7aa,
    0xd62f105d,
    0x02441453,
    0xd8a1e681,
    0xe7d3fbc8,
    0x21e1cde6,
    0xc33707d6,
    0xf4d50d87,
    0x455a14ed,
    0xa9e3e905,
    0xfcefa3f8,
    0x676f02d9,
    0x8d2a4c8a,
    0xfffa3942,
    0x8771f681,
    0x6d9d6122,
    0xfde5380c,
    0xa4beea44,
    0x4bdecfa9,
    0xf6bb4b60,
    0xbebfbc70,
    0x289b7ec6,
    0xeaa127fa,
    0xd4ef3085,
    0x04881d05,
    0xd9d4d039,
    0xe6db99e5,
    0x1fa27cf8,
    0xc4ac5665,
    0xf4292244,
    0x432aff97,
    0xab9423a7,
    0xfc93a039,
    0x655b59c3,
    0x8f0ccc92,
    0xffeff47d,
    0x85845dd1,
    0x6fa87e4f,
    0xfe2ce6e0,
    0xa3014314,
    0x4e0811a1,
    0xf7537e82,
    0xbd3af235,
    0x2ad7d2bb,
    0xeb86d391,
};

} // namespace

void MD5::Init()
{
    // The buffer needs no clearing: a count of zero marks all of it as unused.
    mCount[0] = mCount[1] = 0;
    mState[0] = 0x67452301;
    mState[1] = 0xEFCDAB89;
    mState[2] = 0x98BADCFE;
    mState[3] = 0x10325476;
}

void MD5::Transform(const unsigned char block[64])
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = ReadLe32(block + 4 * i);
    std::uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];
    for (int step = 0; step < 64; ++step) {
        int round = step / 16;
        std::uint32_t f;
        int word;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            word = step;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // The full step number serves here because multiples of 16 vanish in the remainder:
            // step 16 reads word 1 and step 17 word 6. The odd factors make each round read every
            // word once.
            word = (5 * step + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * step + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * step) % 16;
            break;
        }
        // The sums are meant to wrap at 32 bits.
        std::uint32_t next = b + Rotate(a + f + x[word] + kSine[step], kShift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    mState[0] += a;
    mState[1] += b;
    mState[2] += c;
    mState[3] += d;
}

void MD5::Update(const void* bytes, std::size_t n)
{
    if (n == 0)
        return;
    const auto* input = static_cast<const unsigned char*>(bytes);
    // Taken before the count moves on, as it tells how much of the buffer is already filled.
    std::size_t used = mCount[0] & 63;
    // Joining both words carries an overflow of the low word into the high one.
    std::uint64_t count = (std::uint64_t(mCount[1]) << 32 | mCount[0]) + n;
    mCount[0] = static_cast<std::uint32_t>(count);
    mCount[1] = static_cast<std::uint32_t>(count >> 32);

    if (used != 0) {
        std::size_t take = 64 - used;
        if (n < take) {
            std::memcpy(mBuffer + used, input, n);
            return;
        }
        // With 60 bytes waiting and 10 arriving, 4 complete the block and the other 6 start the
        // next one.
        std::memcpy(mBuffer + used, input, take);
        Transform(mBuffer);
        input += take;
        n -= take;
    }
    for (; n >= 64; input += 64, n -= 64)
        Transform(input);
    // Fewer than 64 bytes remain, and they begin a fresh buffer.
    std::memcpy(mBuffer, input, n);
}

void MD5::Final(unsigned char digest[16])
{
    unsigned char length[8];
    // The length in bits must be saved before padding, because Update counts the padding too. The
    // top three bits of the low word move into the high word.
    WriteLe32(mCount[0] << 3, length);
    WriteLe32(mCount[1] << 3 | mCount[0] >> 29, length + 4);

    static constexpr unsigned char kPadding[64] = { 0x80 };
    std::size_t used = mCount[0] & 63;
    // Fills up to 8 bytes short of a block end, always with at least the 0x80 byte: 3 used bytes
    // take 53 more, while 60 take another 60 and spill into a second block.
    Update(kPadding, used < 56 ? 56 - used : 120 - used);
    Update(length, 8);
    for (int i = 0; i < 4; ++i)
        WriteLe32(mState[i], digest + 4 * i);
}

void MD5::HexDigest(std::istream& in, std::ostream& out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    char byte;
    while (in.get(byte)) {
        // Unsigned, so that bytes from 0x80 up do not give a negative digit index.
        auto value = static_cast<unsigned char>(byte);
        out.put(kDigits[value & 0xF]);
        out.put(kDigits[value >> 4]);
    }
}

} // namespace vorn
