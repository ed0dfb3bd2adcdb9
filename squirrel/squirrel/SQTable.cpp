#include "squirrel/squirrel/SQTable.h"

#include "squirrel/squirrel/SQSharedState.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr SQObjectType kTombstone = SQObjectType(0);
// Far beyond any limit, and low enough that the load arithmetic on capacities cannot overflow.
constexpr SQUnsignedInteger kMaxCapacity = SQUnsignedInteger(1) << 28;
// What walking a table costs: a step for this many slots passed (a probe's, an iteration's, a copy's).
constexpr SQWork kSlotsPerStep = 2;
// How far ahead a rehash asks for the strings of the keys it is about to move.
constexpr SQUnsignedInteger kPrefetchNodes = 16;

bool isLive(const SQTable::Node& n)
{
    return n.key._type != OT_NULL && n.key._type != kTombstone;
}

} // namespace

SQTable::SQTable(SQSharedState* ss, SQInteger sizeHint)
    : SQCollectable(ss, sizeof(SQTable))
    , _count(0)
    , _used(0)
    , _seed(ss->_hashSeed)
{
    size_t cap = 4;
    while (cap * 3 < size_t(sizeHint < 0 ? 0 : sizeHint) * 4 + 4 && cap <= kMaxCapacity)
        cap *= 2;
    _nodes = allocateNodes(SQUnsignedInteger(cap));
    _cap = SQUnsignedInteger(cap);
    _nodesAccount = ss->_account;
}

SQTable::~SQTable()
{
    setDelegate(nullptr);
    freeNodes(_nodes, _cap, _nodesAccount, Contents::Held);
}

SQTable::Node* SQTable::allocateNodes(SQUnsignedInteger cap)
{
    if (cap > kMaxCapacity)
        throw SQMemoryRefused();
    _ss->charge(_ss->_account, cap * sizeof(Node));
    auto* nodes = static_cast<Node*>(malloc(cap * sizeof(Node)));
    if (!nodes) {
        _ss->credit(_ss->_account, cap * sizeof(Node));
        throw std::bad_alloc();
    }
    std::uninitialized_default_construct_n(nodes, cap);
    return nodes;
}

void SQTable::freeNodes(Node* nodes, SQUnsignedInteger cap, SQAccountId account, Contents contents)
{
    // back to front, as the array's own destruction would: releasing a value can run a release hook
    if (contents == Contents::Held) {
        for (SQUnsignedInteger i = cap; i-- > 0;)
            nodes[i].~Node();
    }
    free(nodes);
    _ss->credit(account, cap * sizeof(Node));
}

void SQTable::replaceNodes(Node* nodes, SQUnsignedInteger cap, Contents old)
{
    Node* const oldNodes = _nodes;
    const SQUnsignedInteger oldCap = _cap;
    const SQAccountId oldAccount = _nodesAccount;
    _nodes = nodes;
    _cap = cap;
    _nodesAccount = _ss->_account;
    freeNodes(oldNodes, oldCap, oldAccount, old);
}

bool SQTable::setDelegate(SQTable* d)
{
    for (SQTable* t = d; t; t = t->_delegate) {
        if (t == this)
            return false;
    }
    sqAssignRef(_delegate, d);
    return true;
}

void SQTable::payUncachedLook() const
{
    _ss->_stepsLeft -= kUncachedLookSteps;
}

// Probes this long are not met by chance; the lookup's instruction has paid for the near ones, the
// rest are taken off the count, which the next loop, call or return looks at.
SQTable::Node* SQTable::findFar(const SQObject& key, SQUnsignedInteger from) const
{
    const SQUnsignedInteger mask = _cap - 1;
    SQUnsignedInteger i = from;
    Node* found = nullptr;
    for (;; i = (i + 1) & mask) {
        Node& n = _nodes[i];
        if (sqRawEqual(n.key, key)) {
            found = &n;
            break;
        }
        if (n.key._type == OT_NULL)
            break;
    }
    _ss->_stepsLeft -= SQWork((i - from) & mask) / kSlotsPerStep;
    return found;
}

SQUnsignedInteger SQTable::freeSlot(const Node* nodes, SQUnsignedInteger mask, const SQObject& key) const
{
    const SQUnsignedInteger from = hashOf(key) & mask;
    SQUnsignedInteger i = from;
    while (nodes[i].key._type != OT_NULL && nodes[i].key._type != kTombstone)
        i = (i + 1) & mask;
    const SQUnsignedInteger probes = (i - from) & mask;
    if (probes > SQUnsignedInteger(kNearProbes))
        _ss->_stepsLeft -= SQWork(probes - kNearProbes) / kSlotsPerStep;
    return i;
}

void SQTable::rehash(SQUnsignedInteger cap)
{
    // The nodes are copied bit for bit, references and all, and in the end only one array keeps them:
    // a rehash stopped midway (a spent budget, an interrupt) lets the new array go and leaves the
    // table as it was.
    Node* nodes = allocateNodes(cap);
    try {
        SQWork passed = 0;
        for (SQUnsignedInteger j = 0; j < _cap; ++j) {
            if (++passed == kWorkPieceElements) {
                _ss->payWorkOrThrow(passed / kSlotsPerStep);
                passed = 0;
            }
            // a string key's hash is read from the string, which may lie anywhere in memory: asked for
            // ahead, it is at hand by the time its node is reached
            if (j + kPrefetchNodes < _cap && _nodes[j + kPrefetchNodes].key._type == OT_STRING)
                __builtin_prefetch(_nodes[j + kPrefetchNodes].key._unVal.pString);
            const Node& n = _nodes[j];
            if (!isLive(n))
                continue;
            Node& to = nodes[freeSlot(nodes, cap - 1, n.key)];
            static_cast<SQObject&>(to.key) = n.key;
            static_cast<SQObject&>(to.val) = n.val;
        }
        _ss->_stepsLeft -= passed / kSlotsPerStep;
    } catch (...) {
        freeNodes(nodes, cap, _ss->_account, Contents::Moved);
        throw;
    }
    replaceNodes(nodes, cap, Contents::Moved);
    _used = _count;
}

void SQTable::newSlot(const SQObject& key, const SQObject& val)
{
    if (Node* n = find(key)) {
        n->val = val;
        return;
    }
    if ((_used + 1) * 4 > _cap * 3)
        rehash((_count + 1) * 2 * 4 > _cap * 3 ? _cap * 2 : _cap);
    Node& n = _nodes[freeSlot(_nodes, _cap - 1, key)];
    if (n.key._type == OT_NULL)
        ++_used;
    n.key = key;
    n.val = val;
    ++_count;
}

bool SQTable::remove(const SQObject& key)
{
    Node* n = find(key);
    if (!n)
        return false;
    Value k = std::move(n->key);
    Value v = std::move(n->val);
    n->key._type = kTombstone;
    --_count;
    return true;
}

// The free slots between two keys grow with what the table once held, not with the keys it gives (a
// table emptied by deletion has nothing but them): they are paid for, a piece at a time.
SQInteger SQTable::next(SQInteger from, Value& key, Value& val) const
{
    SQWork passed = 0;
    for (SQUnsignedInteger i = SQUnsignedInteger(from); i < _cap; ++i) {
        const Node& n = _nodes[i];
        if (isLive(n)) {
            _ss->_stepsLeft -= passed / kSlotsPerStep;
            key = n.key;
            val = n.val;
            return SQInteger(i + 1);
        }
        if (++passed == kWorkPieceElements) {
            _ss->payWorkOrThrow(passed / kSlotsPerStep);
            passed = 0;
        }
    }
    _ss->_stepsLeft -= passed / kSlotsPerStep;
    return -1;
}

void SQTable::clear()
{
    Node* nodes = allocateNodes(4);
    _count = 0;
    _used = 0;
    replaceNodes(nodes, 4, Contents::Held);
}

Value SQTable::clone() const
{
    // One machine, one seed: every key of the copy belongs in the slot it holds here, so the slots are
    // copied where they lie, tombstones and all. Held from the start: the copy may stop halfway.
    Value copy(OT_TABLE, new SQTable(_ss));
    SQTable* t = copy._unVal.pTable;
    Node* nodes = t->allocateNodes(_cap);
    t->replaceNodes(nodes, _cap, Contents::Held);
    for (SQUnsignedInteger from = 0; from < _cap; from += SQUnsignedInteger(kWorkPieceElements)) {
        const SQUnsignedInteger to = std::min(_cap, from + SQUnsignedInteger(kWorkPieceElements));
        SQWork values = 0, references = 0;
        for (SQUnsignedInteger i = from; i < to; ++i) {
            const Node& n = _nodes[i];
            if (isLive(n)) {
                nodes[i].key = n.key;
                nodes[i].val = n.val;
                values += 2;
                references += (n.key._type & SQOBJECT_REF_COUNTED ? 1 : 0)
                    + (n.val._type & SQOBJECT_REF_COUNTED ? 1 : 0);
            } else {
                nodes[i].key._type = n.key._type;
            }
        }
        _ss->_stepsLeft -= SQWork(to - from) / kSlotsPerStep;
        sqPayValues(_ss, values, references);
    }
    t->_count = _count;
    t->_used = _used;
    t->setDelegate(_delegate);
    return copy;
}

void SQTable::traverse(SQVisitor visit, void* ctx)
{
    if (_delegate)
        visit(_delegate, ctx);
    for (SQUnsignedInteger i = 0; i < _cap; ++i) {
        const Node& n = _nodes[i];
        if (isLive(n)) {
            sqVisitValue(n.key, visit, ctx);
            sqVisitValue(n.val, visit, ctx);
        } else {
            static_cast<SQWalk*>(ctx)->pass();
        }
    }
}

// The collector breaks cycles while a call may run at the memory limit, where a fresh slot array might
// be refused: the slots are let go where they lie.
void SQTable::clearRefs()
{
    setDelegate(nullptr);
    _count = 0;
    _used = 0;
    for (SQUnsignedInteger i = 0; i < _cap; ++i) {
        _nodes[i].key.setNull();
        _nodes[i].val.setNull();
    }
}
