/*
 * Ties the life of heap values to memory accounts and the collector's chain. A collectable is
 * charged and linked when constructed; its destructor credits the same account and unlinks it.
 * Growing buffers move their charge between accounts through SQGrowthCharge. When a count reaches
 * zero, release() destroys the object, queueing deep chains instead of recursing.
 */
#include "squirrel/squirrel/Value.h"

#include "squirrel/squirrel/SQSharedState.h"
#include "squirrel/squirrel/SQWeakRef.h"

SQRefCounted::~SQRefCounted()
{
    // The null type also keeps a later SQWeakRef::release from writing into this freed object.
    if (_weakref) {
        _weakref->_obj._type = OT_NULL;
        _weakref->_obj._unVal.raw = 0;
    }
}

void sqCredit(SQSharedState* ss, SQAccountId account, size_t bytes)
{
    ss->credit(account, bytes);
}

SQAccountId sqCurrentAccount(const SQSharedState* ss)
{
    return ss->_account;
}

// Growing 64 to 128 bytes charges 64 if the payer is the current account, else all 128. If the
// charge throws, the destructor never runs, so nothing is credited back.
SQGrowthCharge::SQGrowthCharge(SQSharedState* ss, SQAccountId& payer, size_t from, size_t to)
    : _ss(ss)
    , _payer(payer)
    , _charged(ss->_account)
    , _from(from)
    , _amount(_charged == payer ? to - from : to)
{
    ss->charge(_charged, _amount);
}

SQGrowthCharge::~SQGrowthCharge()
{
    if (!_kept)
        _ss->credit(_charged, _amount);
}

void SQGrowthCharge::grown()
{
    _kept = true;
    if (_payer != _charged) {
        _ss->credit(_payer, _from);
        _payer = _charged;
    }
}

// Four values, one a reference, cost (4 + 7) / 4 = 2 steps; three plain ones cost none.
void sqPayValues(SQSharedState* ss, SQWork values, SQWork references)
{
    // a few values are paid for by the instruction that copies them
    if (const SQWork steps = (values + references * kReferenceCopyWeight) / kValuesPerStep)
        ss->payWorkOrThrow(steps);
}

SQCollectable::SQCollectable(SQSharedState* ss, size_t bytes)
    : _ss(ss)
    , _charged(bytes)
    , _account(ss->_account)
{
    // Charged before linking, so that a throw here leaves no half-built object on the chain.
    ss->charge(_account, bytes);
    _gcnext = ss->_gcchain;
    if (_gcnext)
        _gcnext->_gcprev = this;
    ss->_gcchain = this;
}

void SQCollectable::release()
{
    // Plain values only: this may run while the program's thread-local objects are already gone.
    static thread_local int depth = 0;
    static thread_local SQCollectable* waiting = nullptr;
    // The outermost call drains the queue with depth still 1, so objects queued by those destroys
    // are freed by the same loop.
    if (depth >= 64) {
        _nextWaiting = waiting;
        waiting = this;
        return;
    }
    ++depth;
    destroy();
    if (depth == 1) {
        while (SQCollectable* o = waiting) {
            // The link is read first, since destroy() may free o.
            waiting = o->_nextWaiting;
            o->destroy();
        }
    }
    --depth;
}

SQCollectable::~SQCollectable()
{
    _ss->credit(_account, _charged);
    if (_gcprev)
        _gcprev->_gcnext = _gcnext;
    else
        _ss->_gcchain = _gcnext;
    if (_gcnext)
        _gcnext->_gcprev = _gcprev;
}

const SQChar* sqTypeName(SQObjectType t)
{
    switch (t) {
    case OT_NULL:
        return "null";
    case OT_INTEGER:
        return "integer";
    case OT_FLOAT:
        return "float";
    case OT_BOOL:
        return "bool";
    case OT_STRING:
        return "string";
    case OT_TABLE:
        return "table";
    case OT_ARRAY:
        return "array";
    case OT_USERDATA:
        return "userdata";
    case OT_CLOSURE:
        return "function";
    case OT_NATIVECLOSURE:
        return "function";
    case OT_GENERATOR:
        return "generator";
    case OT_USERPOINTER:
        return "userpointer";
    case OT_THREAD:
        return "thread";
    case OT_FUNCPROTO:
        return "function";
    case OT_CLASS:
        return "class";
    case OT_INSTANCE:
        return "instance";
    case OT_WEAKREF:
        return "weakref";
    case OT_OUTER:
        return "outer";
    }
    return "unknown";
}
