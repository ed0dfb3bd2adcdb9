#include "squirrel/squirrel/SQSharedState.h"

#include "squirrel/squirrel/SQDefaultDelegates.h"

#include <random>
#include <vector>

namespace {

uint64_t randomSeed()
{
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device();
}

// What a walk of the collector costs: a step for this many objects, values or free slots passed (each
// object is seldom near the one before).
constexpr SQWork kPassedPerStep = 1;

void unmarkChild(SQCollectable* child, void*)
{
    child->_gcrefs--;
}

struct Marking : SQWalk {
    using SQWalk::SQWalk;
    std::vector<SQCollectable*> reached;
};

void markChild(SQCollectable* child, void* ctx)
{
    if (child->_gcrefs != -1) {
        child->_gcrefs = -1;
        static_cast<Marking*>(ctx)->reached.push_back(child);
    }
}

// Holds every object of the list, drops what they hold, then lets them go: references among them are
// gone by then, so each one is freed by its own release unless something outside still holds it.
void breakAndRelease(const std::vector<SQCollectable*>& objects)
{
    for (SQCollectable* o : objects)
        o->_uiRef++;
    for (SQCollectable* o : objects)
        o->clearRefs();
    for (SQCollectable* o : objects)
        sqReleaseRef(o);
}

} // namespace

SQSharedState::SQSharedState()
    : _hashSeed(randomSeed())
    , _strings(randomSeed())
{
    for (int i = 0; i < kMemoryAccounts; ++i) {
        _accounts[i]._ss = this;
        _accounts[i]._id = SQAccountId(i);
    }
    _accounts[0]._open = true;
}

SQSharedState::~SQSharedState() = default;

void SQSharedState::init()
{
    static const SQChar* const names[] = {
#define SQ_METAMETHOD_NAME(id, name) name,
        SQ_METAMETHODS(SQ_METAMETHOD_NAME)
#undef SQ_METAMETHOD_NAME
    };
    for (int i = 0; i < MT_COUNT; ++i)
        _metaNames[i] = stringValue(names[i]);
    _constructorName = stringValue("constructor");
    _memoryLimitError = stringValue(SQMemoryRefused().what());
    _outOfMemoryError = stringValue("out of memory");
    _budgetSpentError = stringValue("the step budget is spent");
    _timeUpError = stringValue("the call's time is up");
    _stoppedError = stringValue("the scripts are stopped");
    _registry = Value(OT_TABLE, new SQTable(this));
    _consts = Value(OT_TABLE, new SQTable(this));
    _refs = Value(OT_TABLE, new SQTable(this));
    sqCreateDefaultDelegates(this);
}

SQInteger SQSharedState::openAccount(size_t limit)
{
    for (int i = 1; i < kMemoryAccounts; ++i) {
        SQMemoryAccount& a = _accounts[i];
        if (!a._open && a._used == 0) {
            a._open = true;
            a._limit = limit;
            return i;
        }
    }
    return -1;
}

void SQSharedState::releaseAccount(SQAccountId account)
{
    if (account == 0)
        return;
    // the limit stays: the values still charged to it may grow (a blob pays for itself)
    _accounts[account]._open = false;
    if (_account == account)
        _account = 0;
}

const Value* SQSharedState::workOverdue()
{
    if (const uint32_t why = _interrupt.load(std::memory_order_relaxed))
        return why & SQ_INTERRUPT_STOP ? &_stoppedError : &_timeUpError;
    if (_stepsLeft >= 0)
        return nullptr;
    if (!_budgetSet) {
        _stepsLeft = kUnlimitedSteps;
        return nullptr;
    }
    // spent for good: every later charge fails here again, and the count cannot run down further
    _stepsLeft = -1;
    return &_budgetSpentError;
}

void SQSharedState::stopWork()
{
    // What the host does outside a call is never stopped.
    if (workOverdue() && _runningCalls > 0)
        throw SQWorkStopped();
}

SQTable* SQSharedState::defaultDelegate(SQObjectType t) const
{
    const Value* d = nullptr;
    switch (t) {
    case OT_TABLE:
        d = &_tableDelegate;
        break;
    case OT_ARRAY:
        d = &_arrayDelegate;
        break;
    case OT_STRING:
        d = &_stringDelegate;
        break;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
        d = &_numberDelegate;
        break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        d = &_closureDelegate;
        break;
    case OT_GENERATOR:
        d = &_generatorDelegate;
        break;
    case OT_THREAD:
        d = &_threadDelegate;
        break;
    case OT_CLASS:
        d = &_classDelegate;
        break;
    case OT_INSTANCE:
        d = &_instanceDelegate;
        break;
    case OT_WEAKREF:
        d = &_weakrefDelegate;
        break;
    default:
        return nullptr;
    }
    return d->_type == OT_TABLE ? d->_unVal.pTable : nullptr;
}

void SQWalk::payPassed()
{
    const SQWork steps = _passed / kPassedPerStep;
    _passed -= steps * kPassedPerStep;
    if (steps > 0)
        _ss->payWorkOrThrow(steps);
}

SQInteger SQSharedState::collectGarbage()
{
    // Until the garbage is let go the walks change nothing but the counts they work with, so they can
    // stop anywhere (a spent budget, an interrupt) and leave the machine as it was. Letting go cannot
    // stop halfway, so it is paid for before it starts; the walks have paid for the values it drops.
    Marking walk(this);
    // Whatever is referenced more often than the chain's own objects refer to it is held from outside
    // (a stack, a native, the registry): that and everything it reaches stays.
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext) {
        walk.pass();
        o->_gcrefs = SQInteger(o->_uiRef);
    }
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext)
        o->traverse(unmarkChild, &walk);
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext) {
        walk.pass();
        if (o->_gcrefs > 0) {
            o->_gcrefs = -1;
            walk.reached.push_back(o);
        }
    }
    while (!walk.reached.empty()) {
        SQCollectable* o = walk.reached.back();
        walk.reached.pop_back();
        o->traverse(markChild, &walk);
    }
    std::vector<SQCollectable*> garbage;
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext) {
        walk.pass();
        if (o->_gcrefs != -1)
            garbage.push_back(o);
    }
    walk.pass(SQWork(garbage.size()));
    walk.payPassed();
    breakAndRelease(garbage);
    return SQInteger(garbage.size());
}

void SQSharedState::releaseAll()
{
    _registry.setNull();
    _consts.setNull();
    _refs.setNull();
    for (Value* d : { &_tableDelegate, &_arrayDelegate, &_stringDelegate, &_numberDelegate, &_closureDelegate,
             &_generatorDelegate, &_threadDelegate, &_classDelegate, &_instanceDelegate, &_weakrefDelegate })
        d->setNull();
    std::vector<SQCollectable*> all;
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext)
        all.push_back(o);
    breakAndRelease(all);
    for (auto& n : _metaNames)
        n.setNull();
    _constructorName.setNull();
    _memoryLimitError.setNull();
    _outOfMemoryError.setNull();
    _budgetSpentError.setNull();
    _timeUpError.setNull();
    _stoppedError.setNull();
}
