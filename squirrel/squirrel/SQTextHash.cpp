#include "squirrel/squirrel/SQTextHash.h"

namespace {

constexpr uint64_t kPrime = (uint64_t { 1 } << 61) - 1;

uint64_t addMod(uint64_t a, uint64_t b)
{
    const uint64_t r = a + b;
    return r >= kPrime ? r - kPrime : r;
}

// Any value below 2^122 modulo the prime, always the same representative: one text reached two ways (read
// whole, or joined from its parts) must get the same number.
uint64_t reduce(unsigned __int128 x)
{
    uint64_t r = (static_cast<uint64_t>(x) & kPrime) + static_cast<uint64_t>(x >> 61);
    r = (r & kPrime) + (r >> 61);
    return r >= kPrime ? r - kPrime : r;
}

uint64_t mulMod(uint64_t a, uint64_t b)
{
    return reduce(static_cast<unsigned __int128>(a) * b);
}

uint64_t power(uint64_t base, SQInteger n)
{
    uint64_t result = 1;
    for (uint64_t b = base; n > 0; n >>= 1, b = mulMod(b, b)) {
        if (n & 1)
            result = mulMod(result, b);
    }
    return result;
}

} // namespace

SQTextHash::SQTextHash(uint64_t seed)
    // a base of 0 or 1 would make every text of one length, or of one sum, alike
    : _base(2 + seed % (kPrime - 3))
{
    uint64_t p = 1;
    for (int j = kBlock - 1; j >= 0; --j) {
        _powers[kBlock - 1 - j] = p;
        for (int part = 0; part < kParts; ++part)
            _powerParts[part][j] = int16_t((p >> (part * kPartBits)) & ((1u << kPartBits) - 1));
        p = mulMod(p, _base);
    }
    _powers[kBlock] = p;
}

uint64_t SQTextHash::extend(uint64_t number, const SQChar* s, size_t len) const
{
    const auto* c = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    for (; i + kBlock <= len; i += kBlock)
        number = addMod(mulMod(number, _powers[kBlock]), blockNumber(c + i, kBlock));
    const size_t rest = len - i;
    if (rest > kShortTail)
        return addMod(mulMod(number, _powers[rest]), blockNumber(c + i, rest));
    for (; i < len; ++i)
        number = addMod(mulMod(number, _base), c[i]);
    return number;
}

uint64_t SQTextHash::blockNumber(const unsigned char* c, size_t n) const
{
    // The last n powers of a block are those of n characters: base^(n - 1) down to 1.
    const size_t first = kBlock - n;
    // each part sum is below 64 * 255 * 2^15 < 2^31
    int32_t sums[kParts];
    for (int part = 0; part < kParts; ++part) {
        int32_t sum = 0;
        for (size_t j = 0; j < n; ++j)
            sum += int32_t(int16_t(c[j])) * int32_t(_powerParts[part][first + j]);
        sums[part] = sum;
    }
    unsigned __int128 block = 0;
    for (int part = 0; part < kParts; ++part)
        block += static_cast<unsigned __int128>(uint32_t(sums[part])) << (part * kPartBits);
    return reduce(block);
}

uint64_t SQTextHash::join(uint64_t a, uint64_t b, SQInteger lenB) const
{
    // most joins add a few characters, whose power is at hand
    return addMod(mulMod(a, lenB <= kBlock ? _powers[lenB] : power(_base, lenB)), b);
}

SQHash SQTextHash::hashOf(uint64_t number, SQInteger len)
{
    uint64_t x = number ^ (static_cast<uint64_t>(len) * 0x9e3779b97f4a7c15u);
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9u;
    x ^= x >> 29;
    return static_cast<SQHash>(x ^ (x >> 32));
}
