// Interned, immutable strings: equal texts share one object, so equality is identity.
#pragma once

#include "squirrel/squirrel/Value.h"

struct SQString : SQRefCounted {
    SQSharedState* _ss;
    SQString* _nextInBucket;
    SQInteger _len;
    SQHash _hash;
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
    void remove(SQString* s);

private:
    void resize(SQUnsignedInteger size);
    SQString** _buckets;
    SQUnsignedInteger _numBuckets;
    SQUnsignedInteger _count;
};
