// A counted script value and the heap-object bases every script type derives from.
#pragma once

#include "squirrel/include/squirrel.h"
#include "squirrel/squirrel/SQWork.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

struct SQSharedState;
struct SQWeakRef;

// Thrown where the machine refuses memory: more than its limit lets a running script hold, or a size
// no value can have. The interpreter turns it, like any failed allocation, into a script error.
struct SQMemoryRefused : std::bad_alloc {
    const char* what() const noexcept override { return "the memory limit is reached"; }
};

// Thrown from work that cannot fail by itself (hashing a long text, say) when the machine must stop it
// while a call runs: an interrupt, or the step budget spent. It unwinds like a refused allocation, and
// the call of the native or the interpreter turns it into the error that stopped it.
struct SQWorkStopped : std::bad_alloc {
    const char* what() const noexcept override { return "the work is stopped"; }
};

// The machine's memory is counted in accounts (see SQSharedState): an account's number.
using SQAccountId = uint8_t;

// Gives back to an account bytes that a value of the machine held.
void sqCredit(SQSharedState* ss, SQAccountId account, size_t bytes);
// The account that memory taken now is charged to.
SQAccountId sqCurrentAccount(const SQSharedState* ss);

// Pays for a buffer growing from `from` to `to` bytes, of which `payer` paid for the `from`: the
// account current now pays for the whole buffer from then on (for the growth alone when it is the
// payer already), so that what a call grows is counted against the account that the call runs for.
// The charge is made on construction (throws SQMemoryRefused), kept by grown() once the buffer has
// grown, when the former payer gets its bytes back, and undone otherwise.
class SQGrowthCharge {
public:
    SQGrowthCharge(SQSharedState* ss, SQAccountId& payer, size_t from, size_t to);
    ~SQGrowthCharge();
    SQGrowthCharge(const SQGrowthCharge&) = delete;
    SQGrowthCharge& operator=(const SQGrowthCharge&) = delete;
    void grown();

private:
    SQSharedState* _ss;
    SQAccountId& _payer;
    SQAccountId _charged;
    size_t _from;
    size_t _amount;
    bool _kept = false;
};

// Pays for copying that many values, `references` of them references to objects (each copy of one
// touches the object, which is seldom near); throws SQWorkStopped where the machine must stop.
void sqPayValues(SQSharedState* ss, SQWork values, SQWork references);

// Every heap value: a reference count and the weak reference that watches it, if any.
struct SQRefCounted {
    SQUnsignedInteger _uiRef = 0;
    SQWeakRef* _weakref = nullptr;
    virtual ~SQRefCounted();
    // Called when the count reaches zero.
    virtual void release() = 0;
};

struct SQCollectable;
using SQVisitor = void (*)(SQCollectable* child, void* ctx);

// A walk over the values that objects hold (the collector's): what it passes grows with the data, a
// value or a free slot at a time, so it counts them and pays for them as it goes. Every traversal's
// context is one.
struct SQWalk {
    explicit SQWalk(SQSharedState* ss)
        : _ss(ss)
    {
    }
    void pass(SQWork n = 1)
    {
        _passed += n;
        if (_passed >= kWorkPieceElements)
            payPassed();
    }
    // Pays for what is passed and not yet paid for; throws SQWorkStopped where the machine must stop.
    void payPassed();

private:
    SQSharedState* _ss;
    SQWork _passed = 0;
};

// Heap values that can hold other values; they sit on the shared state's chain so that cycles among
// them can be found and broken.
struct SQCollectable : SQRefCounted {
    SQSharedState* _ss;
    size_t _charged; // bytes counted for the object itself, given back when it goes
    SQCollectable* _gcnext = nullptr;
    SQCollectable* _gcprev = nullptr;
    SQInteger _gcrefs = 0;
    SQAccountId _account; // the account it was made for, which _charged is counted against
    // A table, class, array or instance that a running call may read but not change (the write gate,
    // SQVM::mayWrite); the host still builds it while no call runs. Only the host sets it.
    bool _readonly = false;
    SQCollectable* _nextWaiting = nullptr; // queued to be freed, see release()

    // `bytes`: the object's own size and what it holds for good from its creation on.
    SQCollectable(SQSharedState* ss, size_t bytes);
    ~SQCollectable() override;
    // Frees the object. Freeing one object releases what it holds, so a long chain would recurse once
    // per link: past a depth the objects wait in a queue that the outermost call empties.
    void release() final;
    virtual void destroy() { delete this; }
    // Hands every collectable value this object holds to the visitor.
    virtual void traverse(SQVisitor visit, void* ctx) = 0;
    // Drops every reference this object holds; used to break cycles.
    virtual void clearRefs() = 0;
};

// The write gate's own flag test, the one the interpreter's fast paths make inline before writing to
// an object they know; every other write asks SQVM::mayWrite, which tests it the same way.
inline bool sqIsReadOnly(const SQCollectable* o)
{
    return o->_readonly;
}

inline void sqAddRef(const SQObject& o)
{
    if (o._type & SQOBJECT_REF_COUNTED)
        o._unVal.pRefCounted->_uiRef++;
}

inline void sqRelease(const SQObject& o)
{
    if ((o._type & SQOBJECT_REF_COUNTED) && --o._unVal.pRefCounted->_uiRef == 0)
        o._unVal.pRefCounted->release();
}

// The payload of a number or bool as one 64-bit word, so that each is written with a single store: a
// value written in two parts (zeroed, then its low half) and then copied whole is read back through a
// failed store forwarding, which costs more than the instruction that made it.
inline SQRawObjectVal sqRawOf(SQInteger i)
{
    static_assert(
        std::endian::native == std::endian::little, "the low half of raw holds nInteger and fFloat");
    return SQRawObjectVal(uint32_t(i));
}
inline SQRawObjectVal sqRawOf(SQFloat f)
{
    return SQRawObjectVal(std::bit_cast<uint32_t>(f));
}

// An SQObject that owns one reference to its heap value.
struct Value : SQObject {
    Value()
    {
        _type = OT_NULL;
        _unVal.raw = 0;
    }
    Value(const SQObject& o)
    {
        _type = o._type;
        _unVal = o._unVal;
        sqAddRef(*this);
    }
    Value(const Value& o)
        : Value(static_cast<const SQObject&>(o))
    {
    }
    Value(Value&& o) noexcept
    {
        _type = o._type;
        _unVal = o._unVal;
        o._type = OT_NULL;
        o._unVal.raw = 0;
    }
    explicit Value(SQInteger i)
    {
        _type = OT_INTEGER;
        _unVal.raw = sqRawOf(i);
    }
    explicit Value(SQFloat f)
    {
        _type = OT_FLOAT;
        _unVal.raw = sqRawOf(f);
    }
    explicit Value(bool b)
    {
        _type = OT_BOOL;
        _unVal.raw = sqRawOf(SQInteger(b ? 1 : 0));
    }
    // Takes a new reference on a heap value of the given type.
    Value(SQObjectType t, SQRefCounted* p)
    {
        _type = t;
        _unVal.raw = 0;
        _unVal.pRefCounted = p;
        p->_uiRef++;
    }
    static Value userPointer(SQUserPointer p)
    {
        Value v;
        v._type = OT_USERPOINTER;
        v._unVal.pUserPointer = p;
        return v;
    }
    ~Value() { sqRelease(*this); }

    Value& operator=(const SQObject& o)
    {
        SQObject old = *this;
        _type = o._type;
        _unVal = o._unVal;
        sqAddRef(*this);
        sqRelease(old);
        return *this;
    }
    Value& operator=(const Value& o) { return *this = static_cast<const SQObject&>(o); }
    Value& operator=(Value&& o) noexcept
    {
        if (this != &o) {
            SQObject old = *this;
            _type = o._type;
            _unVal = o._unVal;
            o._type = OT_NULL;
            o._unVal.raw = 0;
            sqRelease(old);
        }
        return *this;
    }
    void setInteger(SQInteger i)
    {
        SQObject old = *this;
        _type = OT_INTEGER;
        _unVal.raw = sqRawOf(i);
        sqRelease(old);
    }
    void setFloat(SQFloat f)
    {
        SQObject old = *this;
        _type = OT_FLOAT;
        _unVal.raw = sqRawOf(f);
        sqRelease(old);
    }
    void setBool(bool b)
    {
        SQObject old = *this;
        _type = OT_BOOL;
        _unVal.raw = sqRawOf(SQInteger(b ? 1 : 0));
        sqRelease(old);
    }
    void setNull()
    {
        SQObject old = *this;
        _type = OT_NULL;
        _unVal.raw = 0;
        sqRelease(old);
    }
    bool isNull() const { return _type == OT_NULL; }
};

inline void sqReleaseRef(SQRefCounted* p)
{
    if (--p->_uiRef == 0)
        p->release();
}

// Points the slot at p, taking a reference to p before dropping the one to what the slot held.
template <class T> void sqAssignRef(T*& slot, T* p)
{
    T* old = slot;
    if (p)
        p->_uiRef++;
    slot = p;
    if (old)
        sqReleaseRef(old);
}

// Collectable values are every heap type except strings and weak references.
inline bool sqIsCollectable(SQObjectType t)
{
    return (t & SQOBJECT_REF_COUNTED) && t != OT_STRING && t != OT_WEAKREF;
}

inline void sqVisitValue(const SQObject& o, SQVisitor visit, void* ctx)
{
    static_cast<SQWalk*>(ctx)->pass();
    if (sqIsCollectable(o._type))
        visit(static_cast<SQCollectable*>(o._unVal.pRefCounted), ctx);
}

inline bool sqIsFalse(const SQObject& o)
{
    if (!(o._type & SQOBJECT_CANBEFALSE))
        return false;
    if (o._type == OT_FLOAT)
        return o._unVal.fFloat == 0.0f;
    return o._unVal.nInteger == 0;
}

// Identity of two values as table keys and for `==` between same-typed heap values.
inline bool sqRawEqual(const SQObject& a, const SQObject& b)
{
    return a._type == b._type && a._unVal.raw == b._unVal.raw;
}

inline SQFloat sqToFloat(const SQObject& o)
{
    return o._type == OT_INTEGER ? SQFloat(o._unVal.nInteger) : o._unVal.fFloat;
}

// A float turned toward zero into an integer. One out of the integers' range, or not a number,
// gives the lowest integer, as the processor's own conversion does, rather than undefined behaviour.
inline SQInteger sqFloatToInteger(SQFloat f)
{
    constexpr SQFloat kLimit = SQFloat(std::numeric_limits<SQInteger>::max()) + 1;
    return f >= -kLimit && f < kLimit ? SQInteger(f) : std::numeric_limits<SQInteger>::min();
}

inline SQInteger sqToInteger(const SQObject& o)
{
    return o._type == OT_FLOAT ? sqFloatToInteger(o._unVal.fFloat) : o._unVal.nInteger;
}

const SQChar* sqTypeName(SQObjectType t);
