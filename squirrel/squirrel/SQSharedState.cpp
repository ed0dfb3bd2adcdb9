#include "squirrel/squirrel/SQSharedState.h"

#include "squirrel/squirrel/SQDefaultDelegates.h"

#include <vector>

SQSharedState::SQSharedState() = default;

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

namespace {

void unmarkChild(SQCollectable* child, void*)
{
    child->_gcrefs--;
}

void markChild(SQCollectable* child, void* ctx)
{
    if (child->_gcrefs != -1) {
        child->_gcrefs = -1;
        static_cast<std::vector<SQCollectable*>*>(ctx)->push_back(child);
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

SQInteger SQSharedState::collectGarbage()
{
    // Whatever is referenced more often than the chain's own objects refer to it is held from outside
    // (a stack, a native, the registry): that and everything it reaches stays.
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext)
        o->_gcrefs = SQInteger(o->_uiRef);
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext)
        o->traverse(unmarkChild, nullptr);
    std::vector<SQCollectable*> work;
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext) {
        if (o->_gcrefs > 0) {
            o->_gcrefs = -1;
            work.push_back(o);
        }
    }
    while (!work.empty()) {
        SQCollectable* o = work.back();
        work.pop_back();
        o->traverse(markChild, &work);
    }
    std::vector<SQCollectable*> garbage;
    for (SQCollectable* o = _gcchain; o; o = o->_gcnext) {
        if (o->_gcrefs != -1)
            garbage.push_back(o);
    }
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
