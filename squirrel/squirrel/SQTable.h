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

    Node* find(const SQObject& key) const
    {
        // null is never a key: it would match the first free node
        if (_count == 0 || key._type == OT_NULL)
            return nullptr;
        SQUnsignedInteger mask = _cap - 1;
        SQUnsignedInteger i = hashOf(key) & mask;
        for (;;) {
            Node& n = _nodes[i];
            if (sqRawEqual(n.key, key))
                return &n;
            if (n.key._type == OT_NULL)
                return nullptr;
            i = (i + 1) & mask;
        }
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
    SQTable* clone() const;
    bool setDelegate(SQTable* d);

    void traverse(SQVisitor visit, void* ctx) override;
    void clearRefs() override;

    static SQHash hashOf(const SQObject& key)
    {
        if (key._type == OT_STRING)
            return key._unVal.pString->_hash;
        uint64_t x = key._unVal.raw;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return SQHash(x);
    }

    SQTable* _delegate = nullptr;

private:
    void rehash(SQUnsignedInteger cap);
    // Node arrays, counted against the machine's memory.
    Node* allocateNodes(SQUnsignedInteger cap);
    void freeNodes(Node* nodes, SQUnsignedInteger cap);
    Node* _nodes;
    SQUnsignedInteger _cap;
    SQUnsignedInteger _count;
    SQUnsignedInteger _used; // live slots plus tombstones
};
