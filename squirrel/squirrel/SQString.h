// Interned, immutable strings: equal texts share one object, so equality is identity.
#pragma once

#include "squirrel/squirrel/SQTextHash.h"
#include "squirrel/squirrel/Value.h"

#include <algorithm>

// Text with its number (SQTextHash): a string's, or characters written for the moment, which are made
// into a string only as part of a longer one.
struct SQText {
    const SQChar* chars;
    SQInteger len;
    uint64_t number;
};

struct SQString : SQRefCounted {
    SQSharedState* _ss;
    SQInteger _len;
    SQHash _hash;
    // The text's number (SQTextHash), which a concatenation extends from its parts without reading them
    // again.
    uint64_t _text;
    SQAccountId _account; // the account it was made for, which its bytes are counted against
    SQChar _val[1];

    static SQString* create(SQSharedState* ss, const SQChar* s, SQInteger len = -1);
    void release() override;
    SQText text() const { return { _val, _len, _text }; }
};

// The set of live strings of one shared state. Making a string reads and copies all of it: it is paid
// for from the step budget a piece at a time, so that making a long one notices an interrupt.
class SQStringTable {
public:
    explicit SQStringTable(uint64_t seed);
    ~SQStringTable();
    SQString* add(SQSharedState* ss, const SQChar* s, SQInteger len);
    // Short characters as text, paid for as making them a string would be.
    SQText text(SQSharedState* ss, const SQChar* s, SQInteger len) const;
    // The string made of `a` followed by `b`, built in place.
    SQString* concat(SQSharedState* ss, const SQText& a, const SQText& b);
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
    // holder = holder + b, for a string that `holder` holds the only reference to (and no weak one): the
    // string grows in place where it can, rather than being copied whole into a new one. On an error the
    // holder keeps the string as it was.
    void append(SQSharedState* ss, Value& holder, const SQText& b);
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
    // Puts a string whose hash is set in a free slot; there must be one besides the one that ends probes.
    void place(SQString* str);
    // Takes a string out of the table, leaving it as it is.
    void unlink(SQString* s);
    bool resize(SQUnsignedInteger size);
    // The strings lie in the slots themselves (open addressing, linear probing), each beside its hash: a
    // look-up reads the text of a string only when the hash matches, and moving or removing one does
    // not read the string at all.
    struct Slot {
        SQString* str;
        SQHash hash;
    };
    SQTextHash _textHash;
    Slot* _slots;
    SQUnsignedInteger _capacity; // a power of two
    SQUnsignedInteger _count;
};
