// A block of memory owned by the script, with an optional delegate, type tag and release hook.
#pragma once

#include "squirrel/squirrel/SQTable.h"

struct SQUserData : SQCollectable {
    static SQUserData* create(SQSharedState* ss, SQInteger size);
    ~SQUserData() override;

    SQUserPointer data() { return _data; }

    SQInteger _size = 0;
    SQTable* _delegate = nullptr;
    SQUserPointer _typetag = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    alignas(16) unsigned char _data[1];

    void destroy() override;
    void traverse(SQVisitor visit, void* ctx) override
    {
        if (_delegate)
            visit(_delegate, ctx);
    }
    void clearRefs() override { setDelegate(nullptr); }
    void setDelegate(SQTable* d);

private:
    SQUserData(SQSharedState* ss, SQInteger size)
        : SQCollectable(ss, sizeof(SQUserData) + size_t(size))
    {
    }
};
