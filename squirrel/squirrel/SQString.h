// Interned, immutable strings: equal texts share one object, so equality is identity.
#pragma once

#include "squirrel/squirrel/Value.h"

struct SQString : SQRefCounted {
    SQSharedState* _ss;
    SQString* _nextInBucket;
    SQInteger _len;
    SQHash _hash;
    // Every character feeds the hash: `_text` is the text read as a number in base kTextBase
    // modulo 2^61 - 1, which a concatenation extends from its parts without reading them again.
    uint64_t _text;
    SQChar _val[1];

    static SQString* create(SQSharedState* ss, const SQChar* s, SQInteger len = -1);
    void release() override;
};

SQHash sqHashString(const SQChar* s, SQInteger len);

// The set of live strings of one shared state.
class SQStringTable {
public:
    SQStringTable();
    ~SQStringTable();
    SQString* add(SQSharedState* ss, const SQChar* s, SQInteger len);
    // The string made of `a` followed by `b`, built in place.
    SQString* concat(SQSharedState* ss, const SQString* a, const SQString* b);
    void remove(SQString* s);

private:
    SQString* find(const SQChar* s, SQInteger len, SQHash h) const;
    SQString* allocate(SQSharedState* ss, SQInteger len);
    SQString* insert(SQString* str, SQHash h);
    void resize(SQUnsignedInteger size);
    SQString** _buckets;
    SQUnsignedInteger _numBuckets;
    SQUnsignedInteger _count;
};
