#include "squirrel/squirrel/SQString.h"

#include "squirrel/squirrel/SQVM.h"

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

SQStringTable::SQStringTable(uint64_t seed)
    : _textHash(seed)
    , _buckets(nullptr)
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
    const SQAccountId account = ss->_account;
    ss->charge(account, bytesOf(len));
    void* mem = malloc(bytesOf(len));
    if (!mem) {
        ss->credit(account, bytesOf(len));
        throw std::bad_alloc();
    }
    auto* str = new (mem) SQString;
    str->_ss = ss;
    str->_account = account;
    str->_len = len;
    str->_val[len] = 0;
    return str;
}

void SQStringTable::discard(SQSharedState* ss, SQString* str)
{
    ss->credit(str->_account, bytesOf(str->_len));
    str->~SQString();
    free(str);
}

void SQStringTable::pay(SQSharedState* ss, SQInteger bytes, SQWork weight)
{
    // a string shorter than a step's bytes is paid for by the instruction that makes it
    if (const SQWork steps = bytes * weight / kBytesPerStep)
        ss->payWorkOrThrow(steps);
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

SQString* SQStringTable::intern(SQSharedState* ss, SQString* str, uint64_t number)
{
    const SQHash h = SQTextHash::hashOf(number, str->_len);
    if (SQString* existing = find(str->_val, str->_len, h)) {
        discard(ss, str);
        return existing;
    }
    str->_text = number;
    return insert(str, h);
}

SQString* SQStringTable::add(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    if (len < 0)
        throw SQMemoryRefused();
    if (len > kWorkPieceBytes)
        return make(ss, len,
            [s](SQChar* dst, SQInteger from, SQInteger to) { memcpy(dst, s + from, size_t(to - from)); });
    // a short text is looked for before anything is made: most are there already
    pay(ss, len, kTextWeight);
    const uint64_t number = _textHash.extend(0, s, size_t(len));
    const SQHash h = SQTextHash::hashOf(number, len);
    if (SQString* existing = find(s, len, h))
        return existing;
    SQString* str = allocate(ss, len);
    memcpy(str->_val, s, size_t(len));
    str->_text = number;
    return insert(str, h);
}

SQString* SQStringTable::concat(SQSharedState* ss, const SQString* a, const SQString* b)
{
    if (b->_len > kMaxLength - a->_len)
        throw SQMemoryRefused();
    const SQInteger len = a->_len + b->_len;
    SQString* str = allocate(ss, len);
    try {
        for (SQInteger at = 0; at < len;) {
            const SQInteger to = at + SQInteger(std::min<SQWork>(len - at, kWorkPieceBytes));
            // copied, not read again for the number
            pay(ss, to - at, 1);
            for (SQInteger i = at; i < to;) {
                const bool first = i < a->_len;
                const SQString* part = first ? a : b;
                const SQInteger offset = first ? i : i - a->_len;
                const SQInteger n = std::min(to - i, part->_len - offset);
                memcpy(str->_val + i, part->_val + offset, size_t(n));
                i += n;
            }
            at = to;
        }
    } catch (...) {
        discard(ss, str);
        throw;
    }
    return intern(ss, str, _textHash.join(a->_text, b->_text, b->_len));
}

void SQStringTable::remove(SQString* s)
{
    SQString** link = &_buckets[s->_hash & (_numBuckets - 1)];
    while (*link != s)
        link = &(*link)->_nextInBucket;
    *link = s->_nextInBucket;
    --_count;
    s->_ss->credit(s->_account, bytesOf(s->_len));
    s->~SQString();
    free(s);
}
