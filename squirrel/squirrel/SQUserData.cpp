/*
 * Holds a userdata's header and payload in one malloc block, which is why `destroy` runs the
 * release hook, then the destructor, then `free`.
 */
#include "squirrel/squirrel/SQUserData.h"

#include <cstdlib>
#include <new>

SQUserData* SQUserData::create(SQSharedState* ss, SQInteger size)
{
    if (size < 0)
        throw SQMemoryRefused();
    void* mem = malloc(sizeof(SQUserData) + size_t(size));
    if (!mem)
        throw std::bad_alloc();
    SQUserData* ud;
    try {
        ud = new (mem) SQUserData(ss, size);
    } catch (...) {
        free(mem);
        throw;
    }
    ud->_size = size;
    // The extra byte is `_data[1]`, already counted in sizeof.
    memset(ud->_data, 0, size_t(size) + 1);
    return ud;
}

SQUserData::~SQUserData()
{
    setDelegate(nullptr);
}

void SQUserData::setDelegate(SQTable* d)
{
    sqAssignRef(_delegate, d);
}

void SQUserData::destroy()
{
    if (_hook)
        _hook(_data, _size);
    this->~SQUserData();
    free(this);
}
