// An object of a class: its own field values plus the native pointer and release hook set by the host.
#pragma once

#include "squirrel/squirrel/SQClass.h"

struct SQInstance : SQCollectable {
    SQInstance(SQSharedState* ss, SQClass* cls);
    ~SQInstance() override;

    SQClass* cls() const { return _class._unVal.pClass; }
    // The value of a member, given its descriptor from the class's member table.
    const Value& member(SQInteger descriptor) const
    {
        size_t idx = size_t(descriptor & SQClass::kIndexMask);
        return (descriptor & SQClass::kField) ? _values[idx] : cls()->_methods[idx].val;
    }
    bool get(const SQObject& key, Value& out) const
    {
        SQTable::Node* n = cls()->_members->find(key);
        if (!n)
            return false;
        out = member(n->val._unVal.nInteger);
        return true;
    }
    // The instance's own value of a field; null for a method or a key its class lacks.
    Value* field(const SQObject& key)
    {
        SQTable::Node* n = cls()->_members->find(key);
        if (!n || !(n->val._unVal.nInteger & SQClass::kField))
            return nullptr;
        return &_values[size_t(n->val._unVal.nInteger & SQClass::kIndexMask)];
    }
    SQInstance* clone() const;

    Value _class;
    std::vector<Value> _values;
    SQUserPointer _userpointer = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    void* _udmem = nullptr;

    void traverse(SQVisitor visit, void* ctx) override;
    void clearRefs() override;
};
