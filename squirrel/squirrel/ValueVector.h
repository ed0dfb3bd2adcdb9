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
// The capacity counts against the machine's memory; a store moves, swaps and copies with its account.
class ValueVector {
public:
    using value_type = Value;
    using iterator = Value*;
    using const_iterator = const Value*;

    explicit ValueVector(SQSharedState* ss, size_t n = 0)
        : _ss(ss)
    {
        resize(n);
    }
    ValueVector(const ValueVector& o)
        : _ss(o._ss)
    {
        assign(o.begin(), o.end());
    }
    ValueVector(ValueVector&& o) noexcept
        : _ss(o._ss)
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
        sqCredit(_ss, _capacity * sizeof(Value));
    }

    void swap(ValueVector& o) noexcept
    {
        std::swap(_ss, o._ss);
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

    void reserve(size_t n)
    {
        if (n > _capacity)
            reallocate(n);
    }
    void push_back(const Value& v)
    {
        if (_size < _capacity) {
            new (_data + _size) Value(v);
        } else {
            // v may be one of the values about to move
            Value copy(v);
            reallocate(grown(_size + 1));
            new (_data + _size) Value(std::move(copy));
        }
        ++_size;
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
        for (; _size < n; ++_size)
            new (_data + _size) Value(copy);
    }
    void clear() { destroy(0); }
    template <class It> void assign(It first, It last)
    {
        clear();
        reserve(size_t(std::distance(first, last)));
        for (; first != last; ++first, ++_size)
            new (_data + _size) Value(*first);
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
    // Front to back, as std::vector does: releasing a value can run a release hook that sees the order.
    void destroy(size_t from)
    {
        for (size_t i = from; i < _size; ++i)
            _data[i].~Value();
        _size = from;
    }
    size_t grown(size_t needed) const { return needed <= _capacity ? _capacity : std::max({ needed, _capacity * 2, size_t(4) }); }
    void reallocate(size_t capacity)
    {
        // Counts are script integers: no array holds more values than the largest of them.
        if (capacity > size_t(std::numeric_limits<SQInteger>::max()))
            throw SQMemoryRefused();
        const size_t added = (capacity - _capacity) * sizeof(Value);
        sqCharge(_ss, added);
        void* p = std::realloc(static_cast<void*>(_data), capacity * sizeof(Value));
        if (!p) {
            sqCredit(_ss, added);
            throw std::bad_alloc();
        }
        _data = static_cast<Value*>(p);
        _capacity = capacity;
    }

    SQSharedState* _ss;
    Value* _data = nullptr;
    size_t _size = 0;
    size_t _capacity = 0;
};
