// Hash table with open addressing; keys are any non-null value, strings compared by identity.
#pragma once

#include "squirrel/squirrel/SQString.h"

struct SQTable : SQCollectable {
    struct Node {
        Value key; // OT_NULL marks a free node
        Value val;
    };

    explicit SQTable(SQSharedState* ss, SQInteger sizeHint = 0);
    ~SQTable() override;

    // The first few slots of a probe cost nothing beyond the instruction that looks; a longer probe
    // (keys whose hashes crowd one stretch of the table) goes on out of line and pays for the slots
    // beyond them.
    Node* find(const SQObject& key) const
    {
        // null is never a key: it would match the first free node
        if (_count == 0 || key._type == OT_NULL)
            return nullptr;
        const SQUnsignedInteger mask = _cap - 1;
        // A table larger than the caches misses them on nearly every look: such a look pays more.
        if (mask >= kCachedNodes)
            payUncachedLook();
        SQUnsignedInteger i = hashOf(key) & mask;
        for (int near = kNearProbes; near != 0; --near) {
            Node& n = _nodes[i];
            if (sqRawEqual(n.key, key))
                return &n;
            if (n.key._type == OT_NULL)
                return nullptr;
            i = (i + 1) & mask;
        }
        return findFar(key, i);
    }
    bool get(const SQObject& key, Value& out) const
    {
        if (Node* n = find(key)) {
            out = n->val;
            return true;
        }
        return false;
    }
    // Overwrites an existing slot only.
    bool set(const SQObject& key, const SQObject& val)
    {
        if (Node* n = find(key)) {
            n->val = val;
            return true;
        }
        return false;
    }
    void newSlot(const SQObject& key, const SQObject& val);
    bool remove(const SQObject& key);
    // Iteration: returns the index after the slot found at or after `from`, -1 at the end.
    SQInteger next(SQInteger from, Value& key, Value& val) const;
    SQInteger count() const { return SQInteger(_count); }
    // Whether the node lies in the current slot array (a remembered node may be from before a rehash).
    bool holds(const Node* n) const { return n >= _nodes && n < _nodes + _cap; }
    void clear();
    // A new table with the same slots and delegate.
    Value clone() const;
    bool setDelegate(SQTable* d);

    void traverse(SQVisitor visit, void* ctx) override;
    void clearRefs() override;

    // Strings carry their hash; every other key is hashed from its bits and the machine's seed, so that
    // keys whose hashes crowd one stretch of a table cannot be worked out beforehand.
    SQHash hashOf(const SQObject& key) const
    {
        if (key._type == OT_STRING)
            return key._unVal.pString->_hash;
        return mixHash(key._unVal.raw, _seed);
    }
    static SQHash mixHash(uint64_t bits, uint64_t seed)
    {
        uint64_t x = bits + seed;
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ULL;
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ULL;
        x ^= x >> 32;
        return SQHash(x);
    }

    SQTable* _delegate = nullptr;

private:
    static constexpr int kNearProbes = 8;
    // 32,768 nodes are a megabyte; a look that misses the caches costs about as much as 8 plain
    // instructions.
    static constexpr SQUnsignedInteger kCachedNodes = 32768;
    static constexpr SQWork kUncachedLookSteps = 8;
    Node* findFar(const SQObject& key, SQUnsignedInteger from) const;
    void payUncachedLook() const;
    // The slot where a new key goes: the first free one or tombstone of its probe.
    SQUnsignedInteger freeSlot(const Node* nodes, SQUnsignedInteger mask, const SQObject& key) const;
    void rehash(SQUnsignedInteger cap);
    // Node arrays, counted against the machine's memory: a new one against the current account, which
    // pays for it as long as the table keeps it.
    Node* allocateNodes(SQUnsignedInteger cap);
    // What a node array given up holds: its values, or bit-for-bit copies of values that another array
    // holds now (the references went along with them).
    enum class Contents { Held, Moved };
    void freeNodes(Node* nodes, SQUnsignedInteger cap, SQAccountId account, Contents contents);
    // Makes the new array the table's, letting the old one go.
    void replaceNodes(Node* nodes, SQUnsignedInteger cap, Contents old);
    Node* _nodes;
    SQUnsignedInteger _cap;
    SQUnsignedInteger _count;
    SQUnsignedInteger _used; // live slots plus tombstones
    SQAccountId _nodesAccount; // charged with _nodes
    uint64_t _seed;
};
