/*
 * Checks small value helpers: colour arithmetic, a repeatable random generator, MD5 digests, and
 * clamping, angle and float-to-int functions. The expected values are exact where callers could
 * notice a change, as in the random sequence and the rounding of colours. Extreme inputs such as
 * INT_MIN, infinity and NaN are included because a plain conversion or sum would overflow on them.
 */
#include "vorn/misc/Color.h"
#include "vorn/misc/MD5.h"
#include "vorn/misc/MathUtil.h"
#include "vorn/misc/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

using Zeth::Color;

namespace {

// Feeds the text in pieces of the given size, the last one shorter, and spells the digest with the
// high digit of each byte first. The chunk must not be 0, or the loop would never advance; empty
// text goes straight to Final.
std::string DigestOf(const std::string& text, std::size_t chunk)
{
    vorn::MD5 md5;
    for (std::size_t at = 0; at < text.size(); at += chunk)
        md5.Update(text.data() + at, std::min(chunk, text.size() - at));
    unsigned char digest[16];
    md5.Final(digest);
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (unsigned char b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

} // namespace

TEST(Color, ConstructionAndChannels)
{
    // The packed form is alpha, red, green, blue from the top byte down, while the constructor
    // takes red, green, blue, alpha: 0x80 is the 128 at the end.
    Color c(0x80FF4000u);
    EXPECT_EQ(c, Color(255, 64, 0, 128));
    EXPECT_EQ(Color(0x12345678u, 7), Color(0x34, 0x56, 0x78, 7));
    // Construction does not clamp, so out-of-range channels are kept until a product limits them.
    EXPECT_EQ(Color(300, -1, 2, 3)[0], 300);
    *c.Channel(2) = 9;
    EXPECT_EQ(c.blue, 9);
    EXPECT_EQ(c[3], 128);
    EXPECT_NE(c, Color(0x80FF4000u));
}

TEST(Color, ModulationAndInterpolation)
{
    Color any(12, 200, 99, 1);
    EXPECT_EQ(Color(255, 255, 255, 255) * any, any);
    EXPECT_EQ(Color(0, 0, 0, 0) * any, Color(0, 0, 0, 0));
    // Products are scaled by 255: 128 * 128 / 255 is about 64.25, which gives 64.
    EXPECT_EQ(Color(128, 128, 128, 128) * Color(128, 128, 128, 128), Color(64, 64, 64, 64));
    EXPECT_EQ(Color(400, 255, 0, 0) * Color(400, 255, 0, 0), Color(255, 255, 0, 0));
    EXPECT_EQ(Color::MultiplyPacked(0xFFFFFFFFu, 0x80402010u), 0x80402010u);
    EXPECT_EQ(Color::MultiplyPacked(0x80808080u, 0x80808080u), 0x40404040u);

    // Halves round to the even neighbour: 127.5 gives 128, 0.5 gives 0, and both 1.5 and 2.5 give
    // 2.
    EXPECT_EQ(Color::Lerp(Color(0, 0, 0, 0), Color(255, 1, 3, 5), 0.5f), Color(128, 0, 2, 2));
    // The factor is not limited to 0..1: 10 + 2 * 10 = 30.
    EXPECT_EQ(Color::Lerp(Color(10, 10, 10, 10), Color(20, 20, 20, 20), 2.0f), Color(30, 30, 30, 30));
    EXPECT_EQ(Color::Lerp(Color(10, 0, 0, 0), Color(20, 0, 0, 0), -1.0f).red, 0);

    // A channel may hold any int (a script sets them): products and blends stay within range.
    const Color extreme(INT_MAX, INT_MIN, INT_MAX, -1);
    EXPECT_EQ(extreme * Color(255, 255, 2, 255), Color(255, 0, 255, 0));
    // The exact blend is 1073741823.25, and the nearest float is 1073741824.
    EXPECT_EQ(Color::Lerp(Color(INT_MIN, 0, 0, 0), extreme, 0.75f).red, 1073741824);
    EXPECT_EQ(Color::Lerp(Color(0, 0, 0, 0), extreme, 2.0f), Color(INT_MAX, INT_MIN, INT_MAX, -2));
    EXPECT_EQ(Color::Lerp(Color(0, 0, 0, 0), extreme, std::nanf("")), Color(0, 0, 0, 0));
}

TEST(Random, SequenceFromTheFixedStart)
{
    vorn::Random generator;
    EXPECT_EQ(generator.Next(), 41);
    // The draw is the state without its low 16 bits: 2745024 / 65536 is 41 in whole numbers.
    EXPECT_EQ(generator.State(), 2745024u);
    EXPECT_EQ(generator.Next(), 18467);

    vorn::Random a(1);
    // The factor is about 1/32767, so the largest 15-bit draw maps to 1, which is why the check
    // below includes 1.
    EXPECT_EQ(a.NextUnit(), 41 * 3.0518509e-05f);
    vorn::Random c(1);
    EXPECT_EQ(c.Next32(), (((41u << 8) ^ 18467u) << 9) ^ 6334u);

    vorn::Random unit(1);
    for (int i = 0; i < 1000; ++i) {
        float u = unit.NextUnit();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
    }
}

TEST(Random, RangeStaysInsideItsBounds)
{
    vorn::Random generator(99);
    struct Case {
        int lo;
        int hi;
    };
    // The full int range has 2^32 values, one more than 32 bits can count. Reversed bounds give
    // the lower argument.
    const Case cases[]
        = { { 0, 0 }, { -5, 5 }, { 10, 11 }, { INT_MIN, INT_MAX }, { 0, INT_MAX }, { 7, 3 }, { 1, 0 } };
    for (const Case& c : cases) {
        for (int i = 0; i < 200; ++i) {
            int value = generator.Range(c.lo, c.hi);
            if (c.hi < c.lo) {
                EXPECT_EQ(value, c.lo);
            } else {
                EXPECT_GE(value, c.lo);
                EXPECT_LE(value, c.hi);
            }
        }
    }
    // Every call takes one draw, whatever its bounds.
    vorn::Random x(5), y(5);
    x.Range(3, 3);
    x.Range(9, 1);
    y.Next();
    y.Next();
    EXPECT_EQ(x.State(), y.State());

    vorn::Random f(3);
    float value = vorn::RandomGenerator::RandomFloat(f, 2.0f, 4.0f);
    EXPECT_GE(value, 2.0f);
    EXPECT_LE(value, 4.0f);
}

TEST(MD5, KnownDigestsWhateverTheChunking)
{
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
        { std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21" },
    };
    for (const Case& c : cases) {
        // MD5 works on blocks of 64 bytes, so 63 makes pieces straddle a block's end, 64 fills one
        // exactly and 1000 spans several.
        for (std::size_t chunk : { std::size_t(1), std::size_t(63), std::size_t(64), std::size_t(1000) }) {
            // Skips a million one-byte updates.
            if (c.text.size() > 1000 && chunk == 1)
                continue;
            EXPECT_EQ(DigestOf(c.text, chunk), c.digest) << c.text.size() << " bytes in chunks of " << chunk;
        }
    }
}

TEST(MD5, HexDigestSwapsTheDigitsOfEachByte)
{
    vorn::MD5 md5;
    unsigned char digest[16];
    md5.Final(digest);
    // The length is passed because the digest contains a zero byte, at which a plain C string
    // would end.
    std::istringstream in(std::string(reinterpret_cast<char*>(digest), 16));
    std::ostringstream out;
    vorn::MD5::HexDigest(in, out);
    EXPECT_EQ(out.str(), "4dd1c89df8002b409e089089ce8f24e7");

    std::istringstream one("\xa5");
    std::ostringstream hex;
    vorn::MD5::HexDigest(one, hex);
    EXPECT_EQ(hex.str(), "5a");
}

TEST(MathUtil, ClampsAndHelpers)
{
    // The value to clamp is the middle argument, between the two limits.
    EXPECT_EQ(vorn::Clamp(0, 5, 10), 5);
    EXPECT_EQ(vorn::Clamp(0, -5, 10), 0);
    EXPECT_EQ(vorn::Clamp(0, 15, 10), 10);
    EXPECT_EQ(vorn::Clamp(0.0f, 1.5f, 1.0f), 1.0f);
    EXPECT_EQ(vorn::Clamp(0.0f, -0.5f, 1.0f), 0.0f);
    EXPECT_EQ(vorn::Min(3, -3), -3);

    const std::uint32_t powers[][2] = { { 0, 0 }, { 1, 1 }, { 5, 8 }, { 1024, 1024 }, { 1025, 2048 } };
    for (const auto& p : powers)
        EXPECT_EQ(vorn::NextPowerOfTwo(p[0]), p[1]) << p[0];

    const float twoPi = 6.2831855f;
    EXPECT_FLOAT_EQ(vorn::WrapAngle(-0.5f), twoPi - 0.5f);
    EXPECT_FLOAT_EQ(vorn::WrapAngle(7.0f), 7.0f - twoPi);
    EXPECT_EQ(vorn::WrapAngle(1.0f), 1.0f);
    // One turn is not enough here: -7 + 6.283 is still negative, so a second has to be added.
    EXPECT_FLOAT_EQ(vorn::WrapAngle(-7.0f), 2 * twoPi - 7.0f);
}

// Floats into ints toward zero: the saturating form stops at the ends of int, the screen's form at
// the screen's reach; NaN gives 0 in both.
TEST(MathUtil, FloatsBecomeIntsWithinTheirRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    const int reach = vorn::kScreenReach;
    // 2147483520 is the largest float below 2^31, so it must convert exactly and not saturate. 5e6
    // fits an int but lies beyond the screen's reach, which tells the two forms apart.
    const struct {
        float value;
        int saturating;
        int screen;
    } cases[] = {
        { 2.9f, 2, 2 },
        { -2.9f, -2, -2 },
        { std::nanf(""), 0, 0 },
        { inf, INT_MAX, reach },
        { -inf, INT_MIN, -reach },
        { 3e38f, INT_MAX, reach },
        { -2147483648.0f, INT_MIN, -reach },
        { 2147483520.0f, 2147483520, reach },
        { 5e6f, 5000000, reach },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vorn::SaturatingInt(c.value), c.saturating) << c.value;
        EXPECT_EQ(vorn::ScreenInt(c.value), c.screen) << c.value;
    }
}
