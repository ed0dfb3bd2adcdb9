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

} // namespace

// Long strings hash a sample of about 32 characters: building text piece by piece makes many long strings,
// and hashing each in full would cost as much as copying it again.
SQHash sqHashString(const SQChar* s, SQInteger len)
{
    SQHash h = 2166136261u ^ SQHash(len);
    SQInteger step = (len >> 5) + 1;
    for (SQInteger i = len; i >= step; i -= step) {
        h ^= static_cast<unsigned char>(s[i - 1]);
        h *= 16777619u;
    }
    return h;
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
    SQHash h = sqHashString(s, len);
    if (SQString* existing = find(s, len, h))
        return existing;
    SQString* str = allocate(ss, len);
    memcpy(str->_val, s, size_t(len));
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
    SQHash h = sqHashString(str->_val, len);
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
