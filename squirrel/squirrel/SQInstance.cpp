/*
 * Gives each object its own copy of the class's default field values, in the class's order because
 * member descriptors index both, plus a zeroed native block when the class asks for one.
 */
#include "squirrel/squirrel/SQInstance.h"

#include <cstdlib>

SQInstance::SQInstance(SQSharedState* ss, SQClass* cls)
    : SQCollectable(
        ss, sizeof(SQInstance) + cls->_defaultValues.size() * sizeof(Value) + size_t(cls->_udsize))
    , _class(OT_CLASS, cls)
{
    _values.reserve(cls->_defaultValues.size());
    for (const auto& m : cls->_defaultValues)
        _values.push_back(m.val);
    _hook = cls->_hook;
    if (cls->_udsize > 0) {
        _udmem = calloc(1, size_t(cls->_udsize));
        _userpointer = _udmem;
    }
}

SQInstance::~SQInstance()
{
    // The hook runs before the block is freed, since its pointer may lead there.
    SQRELEASEHOOK hook = _hook;
    _hook = nullptr;
    if (hook)
        hook(_userpointer, _class.isNull() ? 0 : cls()->_udsize);
    free(_udmem);
}

SQInstance* SQInstance::clone() const
{
    auto* inst = cls()->createInstance();
    inst->_values = _values;
    return inst;
}

void SQInstance::traverse(SQVisitor visit, void* ctx)
{
    sqVisitValue(_class, visit, ctx);
    for (const Value& v : _values)
        sqVisitValue(v, visit, ctx);
}

void SQInstance::clearRefs()
{
    // The class stays, as the destructor still reads the block's size from it.
    _values.clear();
}
