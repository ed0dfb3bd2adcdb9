// Interned, immutable strings: equal texts share one object, so equality is identity.
#pragma once

#include "squirrel/squirrel/SQTextHash.h"
#include "squirrel/squirrel/Value.h"

#include <algorithm>

struct SQString : SQRefCounted {
    SQSharedState* _ss;
    SQString* _nextInBucket;
    SQInteger _len;
    SQHash _hash;
    // The text's number (SQTextHash), which a concatenation extends from its parts without reading them
    // again.
    uint64_t _text;
    SQAccountId _account; // the account it was made for, which its bytes are counted against
    SQChar _val[1];

    static SQString* create(SQSharedState* ss, const SQChar* s, SQInteger len = -1);
    void release() override;
};

// The set of live strings of one shared state. Making a string reads and copies all of it: it is paid
// for from the step budget a piece at a time, so that making a long one notices an interrupt.
class SQStringTable {
public:
    explicit SQStringTable(uint64_t seed);
    ~SQStringTable();
    SQString* add(SQSharedState* ss, const SQChar* s, SQInteger len);
    // The string made of `a` followed by `b`, built in place.
    SQString* concat(SQSharedState* ss, const SQString* a, const SQString* b);
    // The string of `len` characters that fill(dst, from, to) writes, the characters [from, to) at dst,
    // a piece at a time: new text is written straight into the string.
    template <class Fill> SQString* make(SQSharedState* ss, SQInteger len, Fill fill)
    {
        SQString* str = allocate(ss, len);
        uint64_t number = 0;
        try {
            for (SQInteger at = 0; at < len;) {
                const SQInteger to = at + SQInteger(std::min<SQWork>(len - at, kWorkPieceBytes));
                pay(ss, to - at, kTextWeight);
                fill(str->_val + at, at, to);
                number = _textHash.extend(number, str->_val + at, size_t(to - at));
                at = to;
            }
        } catch (...) {
            discard(ss, str);
            throw;
        }
        return intern(ss, str, number);
    }
    void remove(SQString* s);
    const SQTextHash& textHash() const { return _textHash; }

private:
    // Pays for bytes worked at that weight (kTextWeight to make a string, 1 to copy one).
    static void pay(SQSharedState* ss, SQInteger bytes, SQWork weight);
    SQString* find(const SQChar* s, SQInteger len, SQHash h) const;
    SQString* allocate(SQSharedState* ss, SQInteger len);
    // Frees a string that never made it into the table.
    static void discard(SQSharedState* ss, SQString* str);
    // The string of the text that `str` holds: `str` itself, or the one already there (`str` goes).
    SQString* intern(SQSharedState* ss, SQString* str, uint64_t number);
    SQString* insert(SQString* str, SQHash h);
    void resize(SQUnsignedInteger size);
    SQTextHash _textHash;
    SQString** _buckets;
    SQUnsignedInteger _numBuckets;
    SQUnsignedInteger _count;
};
