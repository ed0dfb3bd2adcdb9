#include "squirrel/squirrel/SQString.h"

#include "squirrel/squirrel/SQSharedState.h"

#include <cstdlib>
#include <new>

SQHash sqHashString(const SQChar* s, SQInteger len)
{
    SQHash h = 2166136261u;
    for (SQInteger i = 0; i < len; ++i) {
        h ^= static_cast<unsigned char>(s[i]);
        h *= 16777619u;
    }
    return h;
}

SQString* SQString::create(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    if (len < 0)
        len = SQInteger(strlen(s));
    return ss->_strings.add(ss, s, len);
}

void SQString::release()
{
    _ss->_strings.remove(this);
}

SQStringTable::SQStringTable() : _buckets(nullptr), _numBuckets(0), _count(0)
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

SQString* SQStringTable::add(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    SQHash h = sqHashString(s, len);
    SQUnsignedInteger b = h & (_numBuckets - 1);
    for (SQString* str = _buckets[b]; str; str = str->_nextInBucket) {
        if (str->_hash == h && str->_len == len && memcmp(str->_val, s, size_t(len)) == 0)
            return str;
    }
    void* mem = malloc(sizeof(SQString) + size_t(len));
    auto* str = new (mem) SQString;
    str->_ss = ss;
    str->_len = len;
    str->_hash = h;
    memcpy(str->_val, s, size_t(len));
    str->_val[len] = 0;
    str->_nextInBucket = _buckets[b];
    _buckets[b] = str;
    if (++_count > _numBuckets)
        resize(_numBuckets * 2);
    return str;
}

void SQStringTable::remove(SQString* s)
{
    SQString** link = &_buckets[s->_hash & (_numBuckets - 1)];
    while (*link != s)
        link = &(*link)->_nextInBucket;
    *link = s->_nextInBucket;
    --_count;
    s->~SQString();
    free(s);
}
