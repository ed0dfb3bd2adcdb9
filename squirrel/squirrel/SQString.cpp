#include "squirrel/squirrel/SQString.h"

#include "squirrel/squirrel/SQSharedState.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Lengths are script integers, so no string is longer than the largest of them.
constexpr SQInteger kMaxLength = std::numeric_limits<SQInteger>::max();

size_t bytesOf(SQInteger len)
{
    return sizeof(SQString) + size_t(len);
}

// A string's text as a number in base kTextBase modulo the prime 2^61 - 1. Unlike a hash of a sample
// of the characters, two texts of one length that differ anywhere differ here, so a script cannot
// make many strings of one hash by varying characters a sample skips; and the number of a + b is
// that of a times kTextBase^len(b) plus that of b, so building text piece by piece reads each piece once.
constexpr uint64_t kTextPrime = (uint64_t { 1 } << 61) - 1;
constexpr uint64_t kTextBase = 0x1c3a5f0e9b72d41u % kTextPrime;

uint64_t addMod(uint64_t a, uint64_t b)
{
    const uint64_t r = a + b;
    return r >= kTextPrime ? r - kTextPrime : r;
}

uint64_t mulMod(uint64_t a, uint64_t b)
{
    const unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
    return addMod(static_cast<uint64_t>(m) & kTextPrime, static_cast<uint64_t>(m >> 61));
}

uint64_t textNumber(const SQChar* s, SQInteger len)
{
    uint64_t t = 0;
    for (SQInteger i = 0; i < len; ++i)
        t = addMod(mulMod(t, kTextBase), static_cast<unsigned char>(s[i]));
    return t;
}

uint64_t basePower(SQInteger n)
{
    uint64_t result = 1;
    for (uint64_t b = kTextBase; n > 0; n >>= 1, b = mulMod(b, b)) {
        if (n & 1)
            result = mulMod(result, b);
    }
    return result;
}

SQHash hashOf(uint64_t text, SQInteger len)
{
    uint64_t x = text ^ (static_cast<uint64_t>(len) * 0x9e3779b97f4a7c15u);
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9u;
    x ^= x >> 29;
    return static_cast<SQHash>(x ^ (x >> 32));
}

} // namespace

SQHash sqHashString(const SQChar* s, SQInteger len)
{
    return hashOf(textNumber(s, len), len);
}

SQString* SQString::create(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    if (len < 0) {
        const size_t n = strlen(s);
        if (n > size_t(kMaxLength))
            throw SQMemoryRefused();
        len = SQInteger(n);
    }
    return ss->_strings.add(ss, s, len);
}

void SQString::release()
{
    _ss->_strings.remove(this);
}

SQStringTable::SQStringTable()
    : _buckets(nullptr)
    , _numBuckets(0)
    , _count(0)
{
    resize(256);
}

SQStringTable::~SQStringTable()
{
    // Strings still alive here were leaked by their holders; the memory goes with the state.
    for (SQUnsignedInteger i = 0; i < _numBuckets; ++i) {
        SQString* s = _buckets[i];
        while (s) {
            SQString* next = s->_nextInBucket;
            s->~SQString();
            free(s);
            s = next;
        }
    }
    free(_buckets);
}

void SQStringTable::resize(SQUnsignedInteger size)
{
    auto** buckets = static_cast<SQString**>(calloc(size, sizeof(SQString*)));
    // Without room for more buckets the chains only grow longer.
    if (!buckets)
        return;
    for (SQUnsignedInteger i = 0; i < _numBuckets; ++i) {
        SQString* s = _buckets[i];
        while (s) {
            SQString* next = s->_nextInBucket;
            SQUnsignedInteger b = s->_hash & (size - 1);
            s->_nextInBucket = buckets[b];
            buckets[b] = s;
            s = next;
        }
    }
    free(_buckets);
    _buckets = buckets;
    _numBuckets = size;
}

SQString* SQStringTable::find(const SQChar* s, SQInteger len, SQHash h) const
{
    for (SQString* str = _buckets[h & (_numBuckets - 1)]; str; str = str->_nextInBucket) {
        if (str->_hash == h && str->_len == len && memcmp(str->_val, s, size_t(len)) == 0)
            return str;
    }
    return nullptr;
}

SQString* SQStringTable::allocate(SQSharedState* ss, SQInteger len)
{
    ss->charge(bytesOf(len));
    void* mem = malloc(bytesOf(len));
    if (!mem) {
        ss->credit(bytesOf(len));
        throw std::bad_alloc();
    }
    auto* str = new (mem) SQString;
    str->_ss = ss;
    str->_len = len;
    str->_val[len] = 0;
    return str;
}

SQString* SQStringTable::insert(SQString* str, SQHash h)
{
    str->_hash = h;
    SQUnsignedInteger b = h & (_numBuckets - 1);
    str->_nextInBucket = _buckets[b];
    _buckets[b] = str;
    if (++_count > _numBuckets)
        resize(_numBuckets * 2);
    return str;
}

SQString* SQStringTable::add(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    if (len < 0)
        throw SQMemoryRefused();
    const uint64_t text = textNumber(s, len);
    const SQHash h = hashOf(text, len);
    if (SQString* existing = find(s, len, h))
        return existing;
    SQString* str = allocate(ss, len);
    memcpy(str->_val, s, size_t(len));
    str->_text = text;
    return insert(str, h);
}

SQString* SQStringTable::concat(SQSharedState* ss, const SQString* a, const SQString* b)
{
    if (b->_len > kMaxLength - a->_len)
        throw SQMemoryRefused();
    SQInteger len = a->_len + b->_len;
    SQString* str = allocate(ss, len);
    memcpy(str->_val, a->_val, size_t(a->_len));
    memcpy(str->_val + a->_len, b->_val, size_t(b->_len));
    str->_text = addMod(mulMod(a->_text, basePower(b->_len)), b->_text);
    const SQHash h = hashOf(str->_text, len);
    if (SQString* existing = find(str->_val, len, h)) {
        ss->credit(bytesOf(len));
        str->~SQString();
        free(str);
        return existing;
    }
    return insert(str, h);
}

void SQStringTable::remove(SQString* s)
{
    SQString** link = &_buckets[s->_hash & (_numBuckets - 1)];
    while (*link != s)
        link = &(*link)->_nextInBucket;
    *link = s->_nextInBucket;
    --_count;
    s->_ss->credit(bytesOf(s->_len));
    s->~SQString();
    free(s);
}
