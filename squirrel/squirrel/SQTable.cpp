#include "squirrel/squirrel/SQTable.h"

#include "squirrel/squirrel/SQSharedState.h"

namespace {

constexpr SQObjectType kTombstone = SQObjectType(0);
// Far beyond any limit, and low enough that the load arithmetic on capacities cannot overflow.
constexpr SQUnsignedInteger kMaxCapacity = SQUnsignedInteger(1) << 28;

} // namespace

SQTable::SQTable(SQSharedState* ss, SQInteger sizeHint)
    : SQCollectable(ss, sizeof(SQTable))
    , _count(0)
    , _used(0)
{
    size_t cap = 4;
    while (cap * 3 < size_t(sizeHint < 0 ? 0 : sizeHint) * 4 + 4 && cap <= kMaxCapacity)
        cap *= 2;
    _nodes = allocateNodes(SQUnsignedInteger(cap));
    _cap = SQUnsignedInteger(cap);
}

SQTable::~SQTable()
{
    setDelegate(nullptr);
    freeNodes(_nodes, _cap);
}

SQTable::Node* SQTable::allocateNodes(SQUnsignedInteger cap)
{
    if (cap > kMaxCapacity)
        throw SQMemoryRefused();
    _ss->charge(cap * sizeof(Node));
    try {
        return new Node[cap];
    } catch (...) {
        _ss->credit(cap * sizeof(Node));
        throw;
    }
}

void SQTable::freeNodes(Node* nodes, SQUnsignedInteger cap)
{
    delete[] nodes;
    _ss->credit(cap * sizeof(Node));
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

void SQTable::rehash(SQUnsignedInteger cap)
{
    Node* old = _nodes;
    SQUnsignedInteger oldCap = _cap;
    _nodes = allocateNodes(cap);
    _cap = cap;
    _used = _count;
    SQUnsignedInteger mask = cap - 1;
    for (SQUnsignedInteger j = 0; j < oldCap; ++j) {
        Node& n = old[j];
        if (n.key._type == OT_NULL || n.key._type == kTombstone)
            continue;
        SQUnsignedInteger i = hashOf(n.key) & mask;
        while (_nodes[i].key._type != OT_NULL)
            i = (i + 1) & mask;
        // relocated bit for bit: the references move along, no count changes
        static_cast<SQObject&>(_nodes[i].key) = n.key;
        static_cast<SQObject&>(_nodes[i].val) = n.val;
        n.key._type = OT_NULL;
        n.val._type = OT_NULL;
    }
    freeNodes(old, oldCap);
}

void SQTable::newSlot(const SQObject& key, const SQObject& val)
{
    if (Node* n = find(key)) {
        n->val = val;
        return;
    }
    if ((_used + 1) * 4 > _cap * 3)
        rehash((_count + 1) * 2 * 4 > _cap * 3 ? _cap * 2 : _cap);
    SQUnsignedInteger mask = _cap - 1;
    SQUnsignedInteger i = hashOf(key) & mask;
    while (_nodes[i].key._type != OT_NULL && _nodes[i].key._type != kTombstone)
        i = (i + 1) & mask;
    if (_nodes[i].key._type == OT_NULL)
        ++_used;
    _nodes[i].key = key;
    _nodes[i].val = val;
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

SQInteger SQTable::next(SQInteger from, Value& key, Value& val) const
{
    for (SQUnsignedInteger i = SQUnsignedInteger(from); i < _cap; ++i) {
        const Node& n = _nodes[i];
        if (n.key._type != OT_NULL && n.key._type != kTombstone) {
            key = n.key;
            val = n.val;
            return SQInteger(i + 1);
        }
    }
    return -1;
}

void SQTable::clear()
{
    Node* old = _nodes;
    SQUnsignedInteger oldCap = _cap;
    _nodes = allocateNodes(4);
    _cap = 4;
    _count = 0;
    _used = 0;
    freeNodes(old, oldCap);
}

SQTable* SQTable::clone() const
{
    auto* t = new SQTable(_ss, SQInteger(_count));
    for (SQUnsignedInteger i = 0; i < _cap; ++i) {
        const Node& n = _nodes[i];
        if (n.key._type != OT_NULL && n.key._type != kTombstone)
            t->newSlot(n.key, n.val);
    }
    t->setDelegate(_delegate);
    return t;
}

void SQTable::traverse(SQVisitor visit, void* ctx)
{
    if (_delegate)
        visit(_delegate, ctx);
    for (SQUnsignedInteger i = 0; i < _cap; ++i) {
        const Node& n = _nodes[i];
        if (n.key._type == OT_NULL || n.key._type == kTombstone)
            continue;
        sqVisitValue(n.key, visit, ctx);
        sqVisitValue(n.val, visit, ctx);
    }
}

void SQTable::clearRefs()
{
    setDelegate(nullptr);
    clear();
}
