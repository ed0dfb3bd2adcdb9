// The growable store of an array's values.
#pragma once

#include "squirrel/squirrel/Value.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

// A Value moves by copying its bytes (the reference it owns goes with them), so the store grows with
// realloc: a large array keeps its pages (extended in place or remapped) where a std::vector would copy
// every element into fresh memory and fault its pages in again.
// The capacity counts against the machine's memory, whole against the account whose work grew it last
// (see SQGrowthCharge); a store moves and swaps with its account, and a copy is the current account's.
// Copying or filling values is paid for from the step budget a piece at a time (sqPayValues), so that a
// long copy notices an interrupt; the store keeps what was copied when a payment throws.
class ValueVector {
public:
    using value_type = Value;
    using iterator = Value*;
    using const_iterator = const Value*;

    // Filling and copying may throw halfway (a payment refused): the store is whole by then, so its
    // destructor lets go of what it holds.
    explicit ValueVector(SQSharedState* ss, size_t n = 0)
        : ValueVector(ss, Empty {})
    {
        resize(n);
    }
    ValueVector(const ValueVector& o)
        : ValueVector(o._ss, Empty {})
    {
        assign(o.begin(), o.end());
    }
    ValueVector(ValueVector&& o) noexcept
        : _ss(o._ss)
        , _account(o._account)
    {
        swap(o);
    }
    ValueVector& operator=(const ValueVector& o)
    {
        ValueVector copy(o);
        swap(copy);
        return *this;
    }
    ValueVector& operator=(ValueVector&& o) noexcept
    {
        ValueVector taken(std::move(o));
        swap(taken);
        return *this;
    }
    ~ValueVector()
    {
        clear();
        std::free(_data);
        sqCredit(_ss, _account, _capacity * sizeof(Value));
    }

    void swap(ValueVector& o) noexcept
    {
        std::swap(_ss, o._ss);
        std::swap(_account, o._account);
        std::swap(_data, o._data);
        std::swap(_size, o._size);
        std::swap(_capacity, o._capacity);
    }

    Value* begin() { return _data; }
    Value* end() { return _data + _size; }
    const Value* begin() const { return _data; }
    const Value* end() const { return _data + _size; }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    Value& operator[](size_t i) { return _data[i]; }
    const Value& operator[](size_t i) const { return _data[i]; }
    Value& back() { return _data[_size - 1]; }
    const Value& back() const { return _data[_size - 1]; }

    void reserve(size_t n)
    {
        if (n > _capacity)
            reallocate(n);
    }
    void push_back(const Value& v)
    {
        if (_size < _capacity) {
            new (_data + _size) Value(v);
            ++_size;
        } else {
            pushGrowing(v);
        }
    }
    void pop_back() { _data[--_size].~Value(); }
    void resize(size_t n, const Value& fill = Value())
    {
        if (n <= _size) {
            destroy(n);
            return;
        }
        Value copy(fill);
        reserve(grown(n));
        while (_size < n) {
            // one value over and over: its references are counted in one place
            const size_t end = std::min(n, _size + size_t(kWorkPieceElements));
            sqPayValues(_ss, SQWork(end - _size), 0);
            for (; _size < end; ++_size)
                new (_data + _size) Value(copy);
        }
    }
    void clear() { destroy(0); }
    template <class It> void assign(It first, It last)
    {
        clear();
        append(first, last);
    }
    // Copies the values at the end; `first` and `last` must not point into this store.
    template <class It> void append(It first, It last)
    {
        const size_t n = _size + size_t(std::distance(first, last));
        reserve(grown(n));
        while (_size < n) {
            const size_t from = _size, end = std::min(n, _size + size_t(kWorkPieceElements));
            SQWork references = 0;
            for (; _size < end; ++first, ++_size) {
                new (_data + _size) Value(*first);
                references += (_data[_size]._type & SQOBJECT_REF_COUNTED) != 0;
            }
            sqPayValues(_ss, SQWork(end - from), references);
        }
    }
    Value* insert(Value* pos, const Value& v)
    {
        size_t at = size_t(pos - _data);
        Value copy(v);
        reserve(grown(_size + 1));
        std::memmove(static_cast<void*>(_data + at + 1), _data + at, (_size - at) * sizeof(Value));
        new (_data + at) Value(std::move(copy));
        ++_size;
        return _data + at;
    }
    Value* erase(Value* pos)
    {
        pos->~Value();
        std::memmove(static_cast<void*>(pos), pos + 1, size_t(end() - pos - 1) * sizeof(Value));
        --_size;
        return pos;
    }

private:
    struct Empty { };
    ValueVector(SQSharedState* ss, Empty)
        : _ss(ss)
        , _account(sqCurrentAccount(ss))
    {
    }
    // Front to back, as std::vector does: releasing a value can run a release hook that sees the order.
    void destroy(size_t from)
    {
        for (size_t i = from; i < _size; ++i)
            _data[i].~Value();
        _size = from;
    }
    // Out of line, so that the common push does without the frame growth needs.
    [[gnu::noinline]] void pushGrowing(const Value& v)
    {
        // v may be one of the values about to move
        Value copy(v);
        reallocate(grown(_size + 1));
        new (_data + _size) Value(std::move(copy));
        ++_size;
    }
    size_t grown(size_t needed) const { return needed <= _capacity ? _capacity : std::max({ needed, _capacity * 2, size_t(4) }); }
    void reallocate(size_t capacity)
    {
        // Counts are script integers: no array holds more values than the largest of them.
        if (capacity > size_t(std::numeric_limits<SQInteger>::max()))
            throw SQMemoryRefused();
        SQGrowthCharge charge(_ss, _account, _capacity * sizeof(Value), capacity * sizeof(Value));
        void* p = std::realloc(static_cast<void*>(_data), capacity * sizeof(Value));
        if (!p)
            throw std::bad_alloc();
        charge.grown();
        _data = static_cast<Value*>(p);
        _capacity = capacity;
    }

    SQSharedState* _ss;
    SQAccountId _account; // charged with the capacity
    Value* _data = nullptr;
    size_t _size = 0;
    size_t _capacity = 0;
};
