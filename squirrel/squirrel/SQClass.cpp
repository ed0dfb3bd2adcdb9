/*
 * Builds classes, stores and looks up their members, and exposes their references to the
 * collector. The member table maps a name to an integer descriptor, a kind bit combined with an
 * index, and the value itself sits in either the field defaults or the class-level list. Lookups,
 * writes and attributes all decode that descriptor. A subclass starts as a copy of its base, so
 * later changes to the base do not reach it. Creating an instance locks the class and its bases
 * against new members.
 */
#include "squirrel/squirrel/SQClass.h"

#include "squirrel/squirrel/SQClosure.h"
#include "squirrel/squirrel/SQInstance.h"
#include "squirrel/squirrel/SQSharedState.h"

SQClass::SQClass(SQSharedState* ss, SQClass* base)
    : SQCollectable(ss, sizeof(SQClass))
{
    if (base) {
        _base = Value(OT_CLASS, base);
        // The cloned descriptors stay valid because both value lists are copied in the same order.
        // The extra reference must be taken while the local still holds the clone; otherwise the
        // table would be freed at the end of this block.
        const Value members = base->_members->clone();
        _members = members._unVal.pTable;
        _members->_uiRef++;
        _defaultValues = base->_defaultValues;
        _methods = base->_methods;
        for (int i = 0; i < MT_COUNT; ++i)
            _metamethods[i] = base->_metamethods[i];
        _typetag = nullptr;
        _hook = base->_hook;
        _udsize = base->_udsize;
        _constructor = base->_constructor;
    } else {
        _members = new SQTable(ss);
        _members->_uiRef++;
    }
}

SQClass::~SQClass()
{
    sqReleaseRef(_members);
}

bool SQClass::newSlot(const SQObject& key, const SQObject& val, bool isStatic)
{
    // Functions are class-level even when not declared static; other values become per-instance
    // field defaults.
    bool classLevel = isStatic || val._type == OT_CLOSURE || val._type == OT_NATIVECLOSURE;
    SQTable::Node* n = _members->find(key);
    if (_locked && !n)
        return false;
    if (n) {
        SQInteger d = n->val._unVal.nInteger;
        size_t idx = size_t(d & kIndexMask);
        if ((d & kField) && !classLevel) {
            _defaultValues[idx].val = val;
            return true;
        }
        // A member that is already class-level keeps its slot whatever the new value's type. A
        // field given a class-level value falls through instead: it gets a new method entry and
        // descriptor, and its old default slot stays so that other fields keep their indexes.
        if (d & kMethod) {
            _methods[idx].val = val;
            goto cached;
        }
    }
    if (classLevel) {
        // The index is the list's size before the append, so the fourth method gets 0x02000003.
        _members->newSlot(key, Value(SQInteger(kMethod | SQInteger(_methods.size()))));
        _methods.push_back({ Value(val), Value() });
    } else {
        _members->newSlot(key, Value(SQInteger(kField | SQInteger(_defaultValues.size()))));
        _defaultValues.push_back({ Value(val), Value() });
    }
cached:
    // A closure is tied to a base class only once, so one that already has a base keeps it.
    if (val._type == OT_CLOSURE && val._unVal.pClosure->_base.isNull() && !_base.isNull())
        val._unVal.pClosure->_base = _base;
    if (key._type == OT_STRING) {
        for (int i = 0; i < MT_COUNT; ++i) {
            if (sqRawEqual(_ss->_metaNames[i], key)) {
                _metamethods[i] = val;
                break;
            }
        }
        if (sqRawEqual(_ss->_constructorName, key))
            _constructor = _members->find(key)->val._unVal.nInteger;
    }
    return true;
}

const Value* SQClass::constructor() const
{
    // This test must come first: -1 has every bit set and would otherwise pass for a field.
    if (_constructor < 0)
        return nullptr;
    const auto& list = (_constructor & kField) ? _defaultValues : _methods;
    const size_t idx = size_t(_constructor & kIndexMask);
    return idx < list.size() ? &list[idx].val : nullptr;
}

bool SQClass::get(const SQObject& key, Value& out) const
{
    SQTable::Node* n = _members->find(key);
    if (!n)
        return false;
    SQInteger d = n->val._unVal.nInteger;
    out = (d & kField) ? _defaultValues[size_t(d & kIndexMask)].val : _methods[size_t(d & kIndexMask)].val;
    return true;
}

bool SQClass::set(const SQObject& key, const SQObject& val)
{
    if (!_members->find(key))
        return false;
    return newSlot(key, val, false);
}

bool SQClass::setAttributes(const SQObject& key, const SQObject& attrs)
{
    // A null key addresses the attributes of the class itself.
    if (key._type == OT_NULL) {
        _attributes = attrs;
        return true;
    }
    SQTable::Node* n = _members->find(key);
    if (!n)
        return false;
    SQInteger d = n->val._unVal.nInteger;
    auto& list = (d & kField) ? _defaultValues : _methods;
    list[size_t(d & kIndexMask)].attrs = attrs;
    return true;
}

bool SQClass::getAttributes(const SQObject& key, Value& out) const
{
    if (key._type == OT_NULL) {
        out = _attributes;
        return true;
    }
    SQTable::Node* n = _members->find(key);
    if (!n)
        return false;
    SQInteger d = n->val._unVal.nInteger;
    const auto& list = (d & kField) ? _defaultValues : _methods;
    out = list[size_t(d & kIndexMask)].attrs;
    return true;
}

// The walk up the bases can stop at the first locked class, since the walk that locked it went on
// through its bases.
SQInstance* SQClass::createInstance()
{
    // A base is as fixed as its subclasses: their instances already carry its members.
    for (SQClass* c = this; c && !c->_locked; c = c->base())
        c->_locked = true;
    return new SQInstance(_ss, this);
}

void SQClass::traverse(SQVisitor visit, void* ctx)
{
    sqVisitValue(_base, visit, ctx);
    visit(_members, ctx);
    for (const auto& m : _defaultValues) {
        sqVisitValue(m.val, visit, ctx);
        sqVisitValue(m.attrs, visit, ctx);
    }
    for (const auto& m : _methods) {
        sqVisitValue(m.val, visit, ctx);
        sqVisitValue(m.attrs, visit, ctx);
    }
    for (const auto& m : _metamethods)
        sqVisitValue(m, visit, ctx);
    sqVisitValue(_attributes, visit, ctx);
}

void SQClass::clearRefs()
{
    _base.setNull();
    // The table is emptied but not released, because the destructor still drops the reference held
    // on it.
    _members->clearRefs();
    _defaultValues.clear();
    _methods.clear();
    _constructor = -1;
    for (auto& m : _metamethods)
        m.setNull();
    _attributes.setNull();
}
