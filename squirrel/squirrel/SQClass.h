// Classes: a flat member table (inherited members are copied in), per-instance field defaults and
// class-level values (methods and static members).
#pragma once

#include "squirrel/squirrel/SQMetaMethod.h"
#include "squirrel/squirrel/SQTable.h"

#include <vector>

struct SQInstance;

struct SQClassMember {
    Value val;
    Value attrs;
};

struct SQClass : SQCollectable {
    static constexpr SQInteger kField = 0x01000000;
    static constexpr SQInteger kMethod = 0x02000000;
    static constexpr SQInteger kIndexMask = 0x00ffffff;

    SQClass(SQSharedState* ss, SQClass* base);
    ~SQClass() override;

    // Adds or replaces a member; false when the class is locked and the member is new.
    bool newSlot(const SQObject& key, const SQObject& val, bool isStatic);
    bool get(const SQObject& key, Value& out) const;
    // Changes an existing member's value (a field's default or a class-level value).
    bool set(const SQObject& key, const SQObject& val);
    bool setAttributes(const SQObject& key, const SQObject& attrs);
    bool getAttributes(const SQObject& key, Value& out) const;
    SQInstance* createInstance();
    const Value& metaMethod(SQMetaMethod mm) const { return _metamethods[mm]; }

    SQClass* base() const { return _base.isNull() ? nullptr : _base._unVal.pClass; }
    // The member "constructor", null when the class has none.
    const Value* constructor() const;

    Value _base;
    SQTable* _members;
    std::vector<SQClassMember> _defaultValues;
    std::vector<SQClassMember> _methods;
    Value _metamethods[MT_COUNT];
    Value _attributes;
    SQUserPointer _typetag = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    SQInteger _udsize = 0;
    // The member "constructor"'s descriptor (field or method, and its index); -1 when none.
    SQInteger _constructor = -1;
    bool _locked = false;

    void traverse(SQVisitor visit, void* ctx) override;
    void clearRefs() override;
};
