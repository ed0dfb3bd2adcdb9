// The bytecode interpreter: script-to-script calls stay inside one loop, so a call costs one frame
// record and no native recursion.
#include "squirrel/squirrel/SQArray.h"
#include "squirrel/squirrel/SQInstance.h"
#include "squirrel/squirrel/SQVM.h"

#include <cmath>
#include <cstring>
#include <limits>

// <unistd.h>, which <atomic> brings along, names an old whence constant of lseek like the label of SET.
#undef L_SET

namespace {

inline SQInteger wrapAdd(SQInteger x, SQInteger y)
{
    return SQInteger(SQUnsignedInteger(x) + SQUnsignedInteger(y));
}

inline SQInteger wrapSub(SQInteger x, SQInteger y)
{
    return SQInteger(SQUnsignedInteger(x) - SQUnsignedInteger(y));
}

inline SQInteger wrapMul(SQInteger x, SQInteger y)
{
    return SQInteger(SQUnsignedInteger(x) * SQUnsignedInteger(y));
}

inline bool cmpHolds(SQOpcode op, SQInteger c)
{
    switch (op) {
    case OP_LT:
    case OP_JNLT:
    case OP_JNLTI:
        return c < 0;
    case OP_LE:
    case OP_JNLE:
    case OP_JNLEI:
        return c <= 0;
    case OP_GT:
    case OP_JNGT:
    case OP_JNGTI:
        return c > 0;
    default:
        return c >= 0;
    }
}

// A lookup by a key that is usually the same each time the instruction runs: the node found last time
// is tried first.
inline SQTable::Node* findCached(SQTable* t, const SQObject& key, SQTable::Node*& cached)
{
    SQTable::Node* n = cached;
    if (!n || !t->holds(n) || !sqRawEqual(n->key, key))
        n = cached = t->find(key);
    return n;
}

// Whether a captured variable still open on the stack is the slot `idx` (the open ones run from the
// highest slot down).
inline bool capturedSlot(const SQOuter* open, SQInteger idx)
{
    for (; open && open->_idx >= idx; open = open->_nextOpen) {
        if (open->_idx == idx)
            return true;
    }
    return false;
}

// The position a foreach over an array, string, table, class or generator keeps in its iterator
// register: null before the first step, then the count the last step left there. The compiler puts
// nothing else there, but a compiled script read from a file may, and the steps index with it.
inline bool foreachPosition(const Value& iter, SQInteger& idx)
{
    if (iter._type == OT_NULL) {
        idx = 0;
        return true;
    }
    if (iter._type != OT_INTEGER)
        return false;
    // below the largest integer too, so that the step after it can be counted
    idx = iter._unVal.nInteger;
    return idx >= 0 && idx < std::numeric_limits<SQInteger>::max();
}

} // namespace

bool SQVM::foreachStep(SQInteger base, bool& done)
{
    done = false;
    Value cont = _stack[size_t(base)];
    SQInteger idx = 0;
    if (cont._type != OT_INSTANCE && cont._type != OT_USERDATA
        && !foreachPosition(_stack[size_t(base + 1)], idx)) {
        raiseError(
            "the iterator of a foreach holds no position: %s", printable(_stack[size_t(base + 1)])->_val);
        return false;
    }
    switch (cont._type) {
    case OT_TABLE: {
        Value k, v;
        SQInteger next = cont._unVal.pTable->next(idx, k, v);
        if (next < 0) {
            done = true;
            return true;
        }
        _stack[size_t(base + 1)].setInteger(next);
        _stack[size_t(base + 2)] = std::move(k);
        _stack[size_t(base + 3)] = std::move(v);
        return true;
    }
    case OT_ARRAY: {
        SQArray* a = cont._unVal.pArray;
        if (idx >= a->size()) {
            done = true;
            return true;
        }
        _stack[size_t(base + 1)].setInteger(idx + 1);
        _stack[size_t(base + 2)].setInteger(idx);
        _stack[size_t(base + 3)] = a->_values[size_t(idx)];
        return true;
    }
    case OT_STRING: {
        SQString* s = cont._unVal.pString;
        if (idx >= s->_len) {
            done = true;
            return true;
        }
        _stack[size_t(base + 1)].setInteger(idx + 1);
        _stack[size_t(base + 2)].setInteger(idx);
        _stack[size_t(base + 3)].setInteger(SQInteger(static_cast<unsigned char>(s->_val[idx])));
        return true;
    }
    case OT_CLASS: {
        SQClass* c = cont._unVal.pClass;
        Value k, v;
        SQInteger next = c->_members->next(idx, k, v);
        if (next < 0) {
            done = true;
            return true;
        }
        c->get(k, v);
        _stack[size_t(base + 1)].setInteger(next);
        _stack[size_t(base + 2)] = std::move(k);
        _stack[size_t(base + 3)] = std::move(v);
        return true;
    }
    case OT_INSTANCE:
    case OT_USERDATA: {
        Value mm;
        if (!metaMethod(cont, MT_NEXTI, mm)) {
            raiseError("cannot iterate %s", sqTypeName(cont._type));
            return false;
        }
        Value prev = _stack[size_t(base + 1)];
        Value key;
        if (!callMetaMethod(mm, cont, &prev, 1, key))
            return false;
        if (key.isNull()) {
            done = true;
            return true;
        }
        Value val;
        if (!getOrError(cont, key, val))
            return false;
        _stack[size_t(base + 1)] = key;
        _stack[size_t(base + 2)] = std::move(key);
        _stack[size_t(base + 3)] = std::move(val);
        return true;
    }
    case OT_GENERATOR: {
        SQGenerator* g = cont._unVal.pGenerator;
        if (g->_state == SQGenerator::Dead) {
            done = true;
            return true;
        }
        Value val;
        if (!resumeGenerator(g, val))
            return false;
        if (g->_state == SQGenerator::Dead) {
            done = true;
            return true;
        }
        _stack[size_t(base + 1)].setInteger(idx + 1);
        _stack[size_t(base + 2)].setInteger(idx);
        _stack[size_t(base + 3)] = std::move(val);
        return true;
    }
    default:
        raiseError("cannot iterate %s", sqTypeName(cont._type));
        return false;
    }
}

bool SQVM::execute(SQInteger entryFrame, Value& result, bool raiseError)
{
    // A failed allocation leaves the instruction that made it; the run goes on at its error, where the
    // script's own traps may catch it.
    const SQInteger nestedCalls = _nestedCalls;
    bool afterFailure = false;
    for (;;) {
        try {
            return interpret(entryFrame, result, raiseError, afterFailure);
        } catch (const std::bad_alloc& e) {
            _nestedCalls = nestedCalls;
            raiseMemoryError(e);
            afterFailure = true;
        }
    }
}

bool SQVM::interpret(SQInteger entryFrame, Value& result, bool raiseError, bool afterFailure)
{
    static void* const dispatch[] = {
#define SQ_OPCODE_LABEL(name) &&L_##name,
        SQ_OPCODES(SQ_OPCODE_LABEL)
#undef SQ_OPCODE_LABEL
    };
    // While a debug hook is set every instruction passes through the line check first.
    static void* const debugDispatch[] = {
#define SQ_DEBUG_LABEL(name) &&debug_line,
        SQ_OPCODES(SQ_DEBUG_LABEL)
#undef SQ_DEBUG_LABEL
    };

    ++_nestedCalls;
    SQCallInfo* ci;
    Value* R;
    const Value* K;
    const SQInstruction* ip;
    // The running instruction, read from the code where it is used: copied into locals, its four fields
    // would each hold a register through the whole interpreter and push R, K and the frame to the stack.
#define I (ip[-1])
    void* const* table;
#define CHOOSE_TABLE() (_debughook.isNull() || _inDebugHook ? dispatch : debugDispatch)

#define LOAD_FRAME()                                                                                         \
    do {                                                                                                     \
        ci = &_frames.back();                                                                                \
        R = &_stack[size_t(ci->base)];                                                                       \
        K = ci->literals;                                                                                    \
        ip = ci->ip;                                                                                         \
        table = CHOOSE_TABLE();                                                                              \
    } while (0)
#define RELOAD()                                                                                             \
    do {                                                                                                     \
        ci = &_frames.back();                                                                                \
        R = &_stack[size_t(ci->base)];                                                                       \
        table = CHOOSE_TABLE();                                                                              \
    } while (0)
#define PROTECT(expr)                                                                                        \
    do {                                                                                                     \
        ci->ip = ip;                                                                                         \
        bool ok_ = (expr);                                                                                   \
        RELOAD();                                                                                            \
        if (!ok_)                                                                                            \
            goto exception;                                                                                  \
    } while (0)
#define RK(x) ((x) >= kRKConstant ? K[(x)-kRKConstant] : R[(x)])
#define LOOKUP_CACHE()                                                                                       \
    (*reinterpret_cast<SQTable::Node**>(reinterpret_cast<std::uintptr_t>(ip - 1) + ci->lookups))
// A handler with a value alive in its block leaves through DISPATCH, an ordinary goto, because a computed
// goto out of the block would skip the value's destructor; the others jump straight to the next handler.
#define DISPATCH() goto next_instruction
#define NEXT()                                                                                               \
    do {                                                                                                     \
        ++ip;                                                                                                \
        goto* table[I.op];                                                                                   \
    } while (0)
#define DEBUG_EVENT(type)                                                                                    \
    do {                                                                                                     \
        if (table == debugDispatch) {                                                                        \
            ci->ip = ip;                                                                                     \
            debugEvent(type);                                                                                \
            RELOAD();                                                                                        \
        }                                                                                                    \
    } while (0)
// The step count and the interrupt are looked at where the code can come back to run again: backward
// jumps (paying for the instructions jumped back over), calls (paying for the callee's straight-line
// code) and returns. Between them a function runs forward only, which its call has paid for.
#define PAY(steps)                                                                                           \
    do {                                                                                                     \
        if (__builtin_expect(!_ss->payCounted(steps), 0)) {                                                  \
            ci->ip = ip;                                                                                     \
            if (!workOverdue())                                                                              \
                goto exception;                                                                              \
        }                                                                                                    \
    } while (0)
// A jump by the running instruction's offset; going back pays for the way round.
#define JUMP_BACK()                                                                                          \
    do {                                                                                                     \
        PAY(-SQWork(I.c));                                                                                   \
        ip += I.c;                                                                                           \
    } while (0)
#define JUMP()                                                                                               \
    do {                                                                                                     \
        if (I.c < 0)                                                                                         \
            JUMP_BACK();                                                                                     \
        else                                                                                                 \
            ip += I.c;                                                                                       \
    } while (0)
#define THROW_ERROR(...)                                                                                     \
    do {                                                                                                     \
        ci->ip = ip;                                                                                         \
        this->raiseError(__VA_ARGS__);                                                                       \
        goto exception;                                                                                      \
    } while (0)

    LOAD_FRAME();
    if (afterFailure)
        goto exception;
    if (ip == ci->closure->proto()->_code.data())
        DEBUG_EVENT('c');
next_instruction:
    ++ip;
    goto* table[I.op];

debug_line:
    if (_ss->_debuginfo && !_debughook.isNull() && !_inDebugHook) {
        SQInteger line = ci->closure->proto()->lineOf(ip);
        if (line != ci->line) {
            ci->line = line;
            ci->ip = ip;
            debugEvent('l');
            RELOAD();
        }
    }
    goto* dispatch[I.op];

L_LOADK:
    R[I.a] = K[I.c];
    NEXT();
L_LOADINT:
    R[I.a].setInteger(I.c);
    NEXT();
L_LOADFLOAT : {
    // through a copy: taking the address of `i` would keep it out of a register
    int32_t bits = I.c;
    SQFloat f;
    memcpy(&f, &bits, sizeof f);
    R[I.a].setFloat(f);
    NEXT();
}
L_LOADNULLS:
    for (int n = 0; n < I.b; ++n)
        R[I.a + n].setNull();
    NEXT();
L_LOADBOOL:
    R[I.a].setBool(I.b != 0);
    NEXT();
L_MOVE:
    R[I.a] = R[I.b];
    NEXT();
L_LOADROOT:
    R[I.a] = _roottable;
    NEXT();
L_GETOUTER:
    R[I.a] = *ci->closure->_outers[I.b]._unVal.pOuter->_valptr;
    NEXT();
L_SETOUTER:
    *ci->closure->_outers[I.b]._unVal.pOuter->_valptr = R[I.a];
    NEXT();
L_GET : {
    const Value& obj = R[I.b];
    const Value& key = RK(I.c);
    if (obj._type == OT_TABLE) {
        // only a constant key is likely to find the same slot again
        SQTable* t = obj._unVal.pTable;
        if (SQTable::Node* n = I.c >= kRKConstant ? findCached(t, key, LOOKUP_CACHE()) : t->find(key)) {
            R[I.a] = n->val;
            NEXT();
        }
    } else if (obj._type == OT_INSTANCE) {
        SQInstance* inst = obj._unVal.pInstance;
        if (SQTable::Node* n = findCached(inst->cls()->_members, key, LOOKUP_CACHE())) {
            // the target may be the register holding the instance: keep it alive through the copy
            Value keep = obj;
            R[I.a] = inst->member(n->val._unVal.nInteger);
            DISPATCH();
        }
    } else if (obj._type == OT_ARRAY && key._type == OT_INTEGER) {
        SQArray* a = obj._unVal.pArray;
        SQInteger idx = key._unVal.nInteger;
        if (idx >= 0 && idx < a->size()) {
            R[I.a] = a->_values[size_t(idx)];
            NEXT();
        }
    }
    Value tmp;
    PROTECT(getOrError(Value(obj), Value(key), tmp));
    R[I.a] = std::move(tmp);
    DISPATCH();
}
L_SET : {
    const Value& obj = R[I.a];
    const Value& key = RK(I.b);
    if (obj._type == OT_TABLE && !sqIsReadOnly(obj._unVal.pTable)) {
        if (SQTable::Node* n = obj._unVal.pTable->find(key)) {
            n->val = RK(I.c);
            NEXT();
        }
    } else if (obj._type == OT_ARRAY && key._type == OT_INTEGER) {
        SQArray* a = obj._unVal.pArray;
        SQInteger idx = key._unVal.nInteger;
        if (idx >= 0 && idx < a->size() && !sqIsReadOnly(a)) {
            a->_values[size_t(idx)] = RK(I.c);
            NEXT();
        }
    }
    PROTECT(set(Value(obj), Value(key), Value(RK(I.c)), false));
    DISPATCH();
}
L_NEWSLOT : {
    // A plain table, the usual case, takes the slot here: no delegate to ask for _newslot.
    const Value& obj = R[I.a];
    const Value& key = RK(I.b);
    if (obj._type == OT_TABLE && !sqIsReadOnly(obj._unVal.pTable) && !obj._unVal.pTable->_delegate
        && key._type != OT_NULL) {
        ci->ip = ip;
        obj._unVal.pTable->newSlot(key, RK(I.c));
        NEXT();
    }
    PROTECT(newSlot(Value(obj), Value(key), Value(RK(I.c)), false));
    DISPATCH();
}
L_CLASSSLOT : {
    if (R[I.a]._type != OT_CLASS)
        THROW_ERROR("trying to create a class member in a %s", sqTypeName(R[I.a]._type));
    Value cls = R[I.a];
    Value noAttrs;
    PROTECT(classSlot(cls._unVal.pClass, Value(R[I.b]), Value(R[I.b + 1]),
        (I.c & 2) ? Value(R[I.b + 2]) : noAttrs, (I.c & 1) != 0));
    DISPATCH();
}
L_DELETE : {
    Value removed;
    PROTECT(deleteSlot(Value(R[I.b]), Value(RK(I.c)), removed, false));
    R[I.a] = std::move(removed);
    DISPATCH();
}
L_GETVAR : {
    const Value& key = K[I.c];
    const Value& self = R[0];
    if (self._type == OT_TABLE) {
        if (SQTable::Node* n = findCached(self._unVal.pTable, key, LOOKUP_CACHE())) {
            R[I.a] = n->val;
            NEXT();
        }
    } else if (self._type == OT_INSTANCE) {
        SQInstance* inst = self._unVal.pInstance;
        if (SQTable::Node* n = findCached(inst->cls()->_members, key, LOOKUP_CACHE())) {
            R[I.a] = inst->member(n->val._unVal.nInteger);
            NEXT();
        }
    }
    Value tmp;
    ci->ip = ip;
    GetResult r = get(Value(self), key, tmp, false);
    RELOAD();
    if (r == Failed)
        goto exception;
    if (r == Missing) {
        // a root of its own (a location's, say) passes on what it lacks to its delegates
        r = _roottable._type == OT_TABLE ? delegateGet(_roottable._unVal.pTable, key, tmp) : Missing;
        if (r == Failed)
            goto exception;
        if (r == Missing) {
            raiseIndexError(key);
            goto exception;
        }
    }
    R[I.a] = std::move(tmp);
    DISPATCH();
}
L_SETVAR : {
    const Value& key = K[I.c];
    if (R[0]._type == OT_INSTANCE) {
        // `this` holds the instance through the write, which can let go of no more than the old value
        SQInstance* inst = R[0]._unVal.pInstance;
        SQTable::Node* n = findCached(inst->cls()->_members, key, LOOKUP_CACHE());
        if (n && (n->val._unVal.nInteger & SQClass::kField)) {
            if (!sqIsReadOnly(inst)) {
                inst->_values[size_t(n->val._unVal.nInteger & SQClass::kIndexMask)] = R[I.a];
                NEXT();
            }
            // the field is the instance's: the gate answers for it
            PROTECT(set(Value(R[0]), key, Value(R[I.a]), false));
            DISPATCH();
        }
    }
    Value self = R[0];
    // The name belongs to `this` when it holds it, else to the root when that holds it; otherwise
    // `this` answers the write (its `_set`, or the error).
    Value target = self;
    SQTable::Node* n = self._type == OT_TABLE ? self._unVal.pTable->find(key) : nullptr;
    if (!n && _roottable._type == OT_TABLE && !sqRawEqual(self, _roottable)) {
        n = _roottable._unVal.pTable->find(key);
        if (n)
            target = _roottable;
    }
    if (n && !sqIsReadOnly(target._unVal.pTable)) {
        n->val = R[I.a];
        DISPATCH();
    }
    PROTECT(set(target, key, Value(R[I.a]), false));
    DISPATCH();
}

#define ARITH_OP(label, intexpr, floatexpr)                                                                  \
    L_##label:                                                                                               \
    {                                                                                                        \
        const Value& a = RK(I.b);                                                                            \
        const Value& b = RK(I.c);                                                                            \
        if (a._type == OT_INTEGER && b._type == OT_INTEGER) {                                                \
            SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;                                          \
            R[I.a].setInteger(intexpr);                                                                      \
            NEXT();                                                                                          \
        }                                                                                                    \
        if (a._type == OT_FLOAT && b._type == OT_FLOAT) {                                                    \
            SQFloat x = a._unVal.fFloat, y = b._unVal.fFloat;                                                \
            R[I.a].setFloat(floatexpr);                                                                      \
            NEXT();                                                                                          \
        }                                                                                                    \
        goto arith_generic;                                                                                  \
    }
    ARITH_OP(ADD, wrapAdd(x, y), x + y)
    ARITH_OP(SUB, wrapSub(x, y), x - y)
    ARITH_OP(MUL, wrapMul(x, y), x * y)
#undef ARITH_OP
// Mixed numbers, strings and metamethods. `s += x` on a string that only the register s holds grows the
// string in place.
arith_generic : {
    const Value& a = RK(I.b);
    const Value& b = RK(I.c);
    if (I.op == OP_ADD && I.a == I.b && a._type == OT_STRING) {
        ci->ip = ip;
        if (appendInPlace(R[I.a], b))
            NEXT();
    }
    Value tmp;
    PROTECT(arith(SQOpcode(I.op), Value(a), Value(b), tmp));
    R[I.a] = std::move(tmp);
    DISPATCH();
}

// The same with a small integer written in the instruction: no test of where the operand lives and no
// load through the constants. Anything but a number takes the shared path, as with the integer constant.
#define ARITH_IMMEDIATE_OP(label, generic, intexpr, floatexpr)                                               \
    L_##label:                                                                                               \
    {                                                                                                        \
        const Value& a = R[I.b];                                                                             \
        if (a._type == OT_INTEGER) {                                                                         \
            SQInteger x = a._unVal.nInteger, y = I.c;                                                        \
            R[I.a].setInteger(intexpr);                                                                      \
            NEXT();                                                                                          \
        }                                                                                                    \
        if (a._type == OT_FLOAT) {                                                                           \
            SQFloat x = a._unVal.fFloat, y = SQFloat(I.c);                                                   \
            R[I.a].setFloat(floatexpr);                                                                      \
            NEXT();                                                                                          \
        }                                                                                                    \
        Value tmp;                                                                                           \
        PROTECT(arith(OP_##generic, Value(a), Value(SQInteger(I.c)), tmp));                                  \
        R[I.a] = std::move(tmp);                                                                             \
        DISPATCH();                                                                                          \
    }
    ARITH_IMMEDIATE_OP(ADDI, ADD, wrapAdd(x, y), x + y)
    ARITH_IMMEDIATE_OP(SUBI, SUB, wrapSub(x, y), x - y)
#undef ARITH_IMMEDIATE_OP

// Integer division and modulo by a positive divisor cannot fail or overflow: the common case inline.
#define DIVISION_OP(label, expr)                                                                             \
    L_##label:                                                                                               \
    {                                                                                                        \
        const Value& a = RK(I.b);                                                                            \
        const Value& b = RK(I.c);                                                                            \
        if (a._type == OT_INTEGER && b._type == OT_INTEGER && b._unVal.nInteger > 0) {                       \
            SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;                                          \
            R[I.a].setInteger(expr);                                                                         \
            NEXT();                                                                                          \
        }                                                                                                    \
        Value tmp;                                                                                           \
        PROTECT(arith(OP_##label, Value(a), Value(b), tmp));                                                 \
        R[I.a] = std::move(tmp);                                                                             \
        DISPATCH();                                                                                          \
    }
    DIVISION_OP(DIV, x / y)
    DIVISION_OP(MOD, x % y)
#undef DIVISION_OP

L_BAND:
L_BOR:
L_BXOR:
L_SHL:
L_SHR:
L_USHR : {
    Value tmp;
    PROTECT(arith(SQOpcode(I.op), Value(RK(I.b)), Value(RK(I.c)), tmp));
    R[I.a] = std::move(tmp);
    DISPATCH();
}
L_EQ:
    R[I.a].setBool(isEqual(RK(I.b), RK(I.c)));
    NEXT();
L_NE:
    R[I.a].setBool(!isEqual(RK(I.b), RK(I.c)));
    NEXT();
L_LT:
L_LE:
L_GT:
L_GE : {
    const Value& a = RK(I.b);
    const Value& b = RK(I.c);
    SQInteger c;
    if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
        SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
        c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        PROTECT(compare(Value(a), Value(b), c));
    }
    R[I.a].setBool(cmpHolds(SQOpcode(I.op), c));
    NEXT();
}
L_CMP3 : {
    SQInteger c;
    PROTECT(compare(Value(RK(I.b)), Value(RK(I.c)), c));
    R[I.a].setInteger(c);
    DISPATCH();
}
// Each conditional jump tests its own integer relation directly: the shared path below would choose the
// relation from the opcode at run time, and these jumps guard most loops and recursions.
#define COMPARE_JUMP(label, rel)                                                                             \
    L_##label:                                                                                               \
    {                                                                                                        \
        const Value& a = R[I.a];                                                                             \
        const Value& b = RK(I.b);                                                                            \
        if (a._type == OT_INTEGER && b._type == OT_INTEGER) {                                                \
            if (!(a._unVal.nInteger rel b._unVal.nInteger))                                                  \
                JUMP();                                                                                      \
            NEXT();                                                                                          \
        }                                                                                                    \
        goto compare_jump;                                                                                   \
    }
    COMPARE_JUMP(JNLT, <)
    COMPARE_JUMP(JNLE, <=)
    COMPARE_JUMP(JNGT, >)
    COMPARE_JUMP(JNGE, >=)
#undef COMPARE_JUMP
compare_jump : {
    const Value& a = R[I.a];
    const Value& b = RK(I.b);
    SQInteger c;
    if (a._type == OT_FLOAT && b._type == OT_FLOAT) {
        SQFloat x = a._unVal.fFloat, y = b._unVal.fFloat;
        c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        PROTECT(compare(Value(a), Value(b), c));
    }
    if (!cmpHolds(SQOpcode(I.op), c))
        JUMP();
    NEXT();
}
#define COMPARE_JUMP_IMMEDIATE(label, rel)                                                                   \
    L_##label:                                                                                               \
    {                                                                                                        \
        const Value& a = R[I.a];                                                                             \
        if (a._type == OT_INTEGER) {                                                                         \
            if (!(a._unVal.nInteger rel compareImmediate(I.b)))                                              \
                JUMP();                                                                                      \
            NEXT();                                                                                          \
        }                                                                                                    \
        goto compare_jump_immediate;                                                                         \
    }
    COMPARE_JUMP_IMMEDIATE(JNLTI, <)
    COMPARE_JUMP_IMMEDIATE(JNLEI, <=)
    COMPARE_JUMP_IMMEDIATE(JNGTI, >)
    COMPARE_JUMP_IMMEDIATE(JNGEI, >=)
#undef COMPARE_JUMP_IMMEDIATE
compare_jump_immediate : {
    const Value& a = R[I.a];
    SQInteger c;
    if (a._type == OT_FLOAT) {
        SQFloat x = a._unVal.fFloat, y = SQFloat(compareImmediate(I.b));
        c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        PROTECT(compare(Value(a), Value(SQInteger(compareImmediate(I.b))), c));
    }
    if (!cmpHolds(SQOpcode(I.op), c))
        JUMP();
    NEXT();
}
L_JNEQ:
    if (!isEqual(R[I.a], RK(I.b)))
        JUMP();
    NEXT();
L_JNNE:
    if (isEqual(R[I.a], RK(I.b)))
        JUMP();
    NEXT();
L_NEG : {
    Value tmp;
    PROTECT(negate(Value(R[I.b]), tmp));
    R[I.a] = std::move(tmp);
    DISPATCH();
}
L_NOT:
    R[I.a].setBool(sqIsFalse(R[I.b]));
    NEXT();
L_BNOT:
    if (R[I.b]._type != OT_INTEGER)
        THROW_ERROR("attempt to perform a bitwise op on a %s", sqTypeName(R[I.b]._type));
    R[I.a].setInteger(~R[I.b]._unVal.nInteger);
    DISPATCH();
L_TYPEOF : {
    Value tmp;
    PROTECT(typeOf(Value(R[I.b]), tmp));
    R[I.a] = std::move(tmp);
    DISPATCH();
}
L_CLONE : {
    Value tmp;
    PROTECT(clone(Value(R[I.b]), tmp));
    R[I.a] = std::move(tmp);
    DISPATCH();
}
L_RESUME : {
    if (R[I.b]._type != OT_GENERATOR)
        THROW_ERROR("trying to resume a '%s', only generators can be resumed", sqTypeName(R[I.b]._type));
    Value gen = R[I.b];
    Value tmp;
    PROTECT(resumeGenerator(gen._unVal.pGenerator, tmp));
    R[I.a] = std::move(tmp);
    DISPATCH();
}
L_INCL:
    if (R[I.a]._type == OT_INTEGER) {
        R[I.a]._unVal.raw = sqRawOf(wrapAdd(R[I.a]._unVal.nInteger, I.c));
        NEXT();
    }
    if (R[I.a]._type == OT_FLOAT) {
        R[I.a]._unVal.raw = sqRawOf(R[I.a]._unVal.fFloat + SQFloat(I.c));
        NEXT();
    }
    {
        Value tmp;
        PROTECT(arith(OP_ADD, Value(R[I.a]), Value(SQInteger(I.c)), tmp));
        R[I.a] = std::move(tmp);
    }
    DISPATCH();
// A counting loop's step always jumps back to the body: the loader refuses one that jumps forward.
L_FORLOOP : {
    Value& r = R[I.a];
    const Value& limit = RK(I.b);
    if (r._type == OT_INTEGER && limit._type == OT_INTEGER) {
        r._unVal.raw = sqRawOf(wrapAdd(r._unVal.nInteger, 1));
        if (r._unVal.nInteger < limit._unVal.nInteger)
            JUMP_BACK();
        NEXT();
    }
    {
        Value tmp;
        PROTECT(arith(OP_ADD, Value(R[I.a]), Value(SQInteger(1)), tmp));
        R[I.a] = std::move(tmp);
        SQInteger c;
        PROTECT(compare(Value(R[I.a]), Value(RK(I.b)), c));
        if (c < 0)
            JUMP_BACK();
    }
    DISPATCH();
}
L_JMP:
    JUMP();
    NEXT();
L_JZ:
    if (sqIsFalse(R[I.a]))
        JUMP();
    NEXT();
L_JNZ:
    if (!sqIsFalse(R[I.a]))
        JUMP();
    NEXT();
L_CALL : {
    if (I.b & kCallWithCallerThis)
        R[I.a + 1] = R[0];
    const Value& fn = R[I.a];
    ci->ip = ip;
    // The count, base and target are read from the instruction where they are used: kept in locals
    // from here on, they would wait on the machine stack through the quick way in.
    if (fn._type == OT_CLOSURE) {
        // The register holding the function is the only hold its frame has on it, so a closure that
        // captured the register could let the function go while it runs. The compiler calls from
        // registers that no closure has captured; a compiled script read from a file may not.
        if (capturedSlot(_openOuters, ci->base + I.a))
            THROW_ERROR("a call of a function held in a captured variable");
        SQClosure* c = fn._unVal.pClosure;
        SQFunctionProto* p = c->proto();
        PAY(p->_callSteps);
        // The quick way in: no argument fix-ups, and room for the registers without moving the stack;
        // the depth limit is checked here too, else the quick way would recurse past it.
        if ((I.b & ~kCallWithCallerThis) == p->_quickArgs && c->_env.isNull()
            && _frames.size() < size_t(kMaxFrames)
            && size_t(ci->base + I.a + 1 + p->_stackSize + kStackMargin) <= _stack.size()) {
            Value* callee = R + I.a + 1;
            pushScriptFrame(c, ci->base + I.a + 1, ci->base + I.c, false);
            // the new frame's registers, constants and code are at hand: no need to read them back
            ci = &_frames.back();
            R = callee;
            K = p->_literals.data();
            ip = p->_code.data();
            DEBUG_EVENT('c');
            NEXT();
        }
        if (SQInteger(_frames.size()) >= kMaxFrames + _depthSlack)
            THROW_ERROR("stack overflow");
        SQInteger base = ci->base + I.a + 1;
        if (!prepareArgs(c, base, I.b & ~kCallWithCallerThis)) {
            RELOAD();
            goto exception;
        }
        if (p->_generator) {
            Value gen = makeGenerator(c, base);
            RELOAD();
            R[I.c] = std::move(gen);
            DISPATCH();
        }
        pushScriptFrame(c, base, ci->base + I.c, false);
        LOAD_FRAME();
        DEBUG_EVENT('c');
        DISPATCH();
    }
    PAY(1);
    SQInteger nargs = I.b & ~kCallWithCallerThis;
    Value tmp;
    if (fn._type == OT_NATIVECLOSURE) {
        SQNativeClosure* nc = fn._unVal.pNativeClosure;
        Value* args = R + I.a + 1;
        // the usual way a built-in runs: the compiler would otherwise lay it out as a rare path
        if (__builtin_expect(nc->_intrinsic && nargs == nc->_nparamscheck && nc->_intrinsic(args, tmp), 1)) {
            // as a callee would, let go of the arguments
            for (SQInteger k = 0; k < nargs; ++k)
                args[k].setNull();
            R[I.c] = std::move(tmp);
            DISPATCH();
        }
        bool suspend = false;
        Value keep = fn;
        bool ok = callNative(keep._unVal.pNativeClosure, ci->base + I.a + 1, nargs, tmp, suspend);
        RELOAD();
        if (!ok)
            goto exception;
        if (suspend) {
            if (!_suspendable) {
                this->raiseError("cannot suspend outside a thread");
                goto exception;
            }
            if (_nestedCalls != 1) {
                this->raiseError("cannot suspend through native calls");
                goto exception;
            }
            _suspended = true;
            _suspendTarget = ci->base + I.c;
            result = std::move(tmp);
            --_nestedCalls;
            return true;
        }
    } else {
        Value keep = fn;
        bool ok = callOther(keep, ci->base + I.a + 1, nargs, tmp);
        RELOAD();
        if (!ok)
            goto exception;
    }
    R[I.c] = std::move(tmp);
    DISPATCH();
}
L_PREPCALL : {
    const Value& obj = R[I.b];
    const Value* method = nullptr;
    if (obj._type == OT_INSTANCE) {
        SQInstance* inst = obj._unVal.pInstance;
        if (SQTable::Node* n = findCached(inst->cls()->_members, RK(I.c), LOOKUP_CACHE()))
            method = &inst->member(n->val._unVal.nInteger);
    } else if ((obj._type == OT_ARRAY || obj._type == OT_STRING) && RK(I.c)._type == OT_STRING) {
        // arrays and strings have no delegates of their own: a name is one of the built-in functions
        const Value& builtins = obj._type == OT_ARRAY ? _ss->_arrayDelegate : _ss->_stringDelegate;
        if (builtins._type == OT_TABLE)
            if (SQTable::Node* n = findCached(builtins._unVal.pTable, RK(I.c), LOOKUP_CACHE()))
                method = &n->val;
        // A built-in called at once without arguments (`a.len()`) runs here, as the call would run it,
        // without the call's copies of the function and the object. Not under a debug hook, which is
        // owed each instruction.
        const SQInstruction& call = *ip;
        if (method && method->_type == OT_NATIVECLOSURE && call.op == OP_CALL && call.a == I.a && call.b == 1
            && table == dispatch) {
            SQNativeClosure* nc = method->_unVal.pNativeClosure;
            if (nc->_intrinsic && nc->_nparamscheck == 1) {
                bool done;
                {
                    Value result;
                    done = nc->_intrinsic(&R[I.b], result);
                    if (done)
                        R[call.c] = std::move(result);
                }
                if (done) {
                    ++ip;
                    NEXT();
                }
            }
        }
    }
    if (method) {
        if (I.b == I.a) {
            // the method goes where the object is: copy the object to `this` first
            R[I.a + 1] = obj;
            R[I.a] = *method;
        } else {
            R[I.a] = *method;
            R[I.a + 1] = obj;
        }
        NEXT();
    }
}
    {
        Value obj = R[I.b];
        const Value& key = RK(I.c);
        Value method;
        if (obj._type == OT_INSTANCE && obj._unVal.pInstance->get(key, method)) {
        } else if (obj._type == OT_TABLE && obj._unVal.pTable->get(key, method)) {
        } else {
            PROTECT(getOrError(obj, Value(key), method));
        }
        R[I.a + 1] = std::move(obj);
        R[I.a] = std::move(method);
        DISPATCH();
    }
L_RETURN : {
    PAY(0);
    DEBUG_EVENT('r');
    // A generator runs in a root frame of its own, so the quick way never leaves one.
    if (!ci->root && (_traps.empty() || _traps.back().frame < SQInteger(_frames.size()) - 1)
        && (!_openOuters || _openOuters->_idx < ci->base)) {
        // the common case: no traps, outers or generator to tidy up
        SQInteger target = ci->target;
        // the result may overwrite the last reference to the closure running here: read it first
        Value* end = R + ci->size;
        if (I.b)
            _stack[size_t(target)] = std::move(R[I.a]);
        else
            _stack[size_t(target)].setNull();
        // `this` is nearly always a counted value; the other registers mostly hold numbers or nothing by
        // now (arguments of finished calls were cleared by their callees). Four at a time that hold no
        // counted value are written null at once, the rest one by one: a test per register, whose
        // outcome changes from call to call, mispredicts more than one test per four.
        R->setNull();
        Value* r = R + 1;
        for (; end - r >= 4; r += 4) {
            if (((r[0]._type | r[1]._type | r[2]._type | r[3]._type) & SQOBJECT_REF_COUNTED) == 0) {
                for (int k = 0; k < 4; ++k) {
                    r[k]._type = OT_NULL;
                    r[k]._unVal.raw = 0;
                }
                continue;
            }
            for (int k = 0; k < 4; ++k)
                if (r[k]._type != OT_NULL)
                    r[k].setNull();
        }
        for (; r < end; ++r)
            if (r->_type != OT_NULL)
                r->setNull();
        _top = ci->prevtop;
        _frames.pop_back();
        // The caller's record lies just below, where the vector keeps it. Leaving a frame without running
        // anything else cannot change the debug hook, so the dispatch table stays as it is.
        --ci;
        R = &_stack[size_t(ci->base)];
        K = ci->literals;
        ip = ci->ip;
        NEXT();
    }
    Value ret;
    if (I.b)
        ret = std::move(R[I.a]);
    bool root = ci->root;
    SQInteger target = ci->target;
    if (ci->generator) {
        ci->generator->_state = SQGenerator::Dead;
        ci->generator->_frame.clear();
    }
    leaveFrame();
    if (root) {
        result = std::move(ret);
        --_nestedCalls;
        return true;
    }
    LOAD_FRAME();
    _stack[size_t(target)] = std::move(ret);
    DISPATCH();
}
L_NEWTABLE:
    // Here and in the other instructions that allocate: where an allocation fails, the error names.
    ci->ip = ip;
    R[I.a] = Value(OT_TABLE, new SQTable(_ss, I.c));
    DISPATCH();
L_NEWARRAY : {
    ci->ip = ip;
    Value a(OT_ARRAY, new SQArray(_ss, 0));
    a._unVal.pArray->_values.reserve(size_t(I.c));
    R[I.a] = std::move(a);
    DISPATCH();
}
L_APPEND:
    // A compiled script read from a file is checked operand by operand, not for what its registers hold.
    if (R[I.a]._type != OT_ARRAY)
        THROW_ERROR("append to a %s", sqTypeName(R[I.a]._type));
    ci->ip = ip;
    R[I.a]._unVal.pArray->_values.push_back(RK(I.b));
    NEXT();
L_CLOSURE : {
    SQFunctionProto* p = ci->closure->proto()->_functions[size_t(I.c)]._unVal.pFunctionProto;
    ci->ip = ip;
    auto* c = new SQClosure(_ss, p);
    Value cv(OT_CLOSURE, c);
    c->_outers.reserve(p->_outers.size());
    for (const SQOuterDesc& d : p->_outers) {
        if (d.fromLocal)
            c->_outers.push_back(Value(OT_OUTER, findOuter(ci->base + d.index)));
        else
            c->_outers.push_back(ci->closure->_outers[size_t(d.index)]);
    }
    for (SQInteger n = 0; n < p->_ndefaults; ++n)
        c->_defaultParams.push_back(R[I.b + n]);
    R[I.a] = std::move(cv);
    DISPATCH();
}
L_NEWCLASS : {
    Value base = I.b == 0xffff ? Value() : Value(R[I.b]);
    Value attrs = I.c < 0 ? Value() : Value(R[I.c]);
    Value cls;
    PROTECT(createClass(base, attrs, cls));
    R[I.a] = std::move(cls);
    DISPATCH();
}
L_FOREACH : {
    // Arrays, the usual case, step here, without the general step's copy of the container; the general
    // step reports an iterator that holds no position.
    SQInteger idx;
    if (R[I.a]._type == OT_ARRAY && foreachPosition(R[I.a + 1], idx)) {
        Value* slots = &R[I.a];
        SQArray* a = slots[0]._unVal.pArray;
        if (idx >= a->size()) {
            ip += I.c;
            NEXT();
        }
        slots[1].setInteger(idx + 1);
        slots[2].setInteger(idx);
        slots[3] = a->_values[size_t(idx)];
        NEXT();
    }
    bool done;
    PROTECT(foreachStep(ci->base + I.a, done));
    if (done)
        ip += I.c;
    DISPATCH();
}
L_YIELD : {
    SQGenerator* gen = ci->generator;
    if (!gen)
        THROW_ERROR("cannot yield outside a generator");
    Value val;
    if (I.b)
        val = R[I.a];
    SQInteger base = ci->base;
    SQInteger size = ci->closure->proto()->_stackSize;
    SQInteger frame = SQInteger(_frames.size()) - 1;
    while (!_traps.empty() && _traps.back().frame >= frame) {
        gen->_traps.insert(gen->_traps.begin(), { _traps.back().ip, _traps.back().reg - base });
        _traps.pop_back();
    }
    gen->_frame.resize(size_t(size));
    for (SQInteger n = 0; n < size; ++n)
        gen->_frame[size_t(n)] = std::move(_stack[size_t(base + n)]);
    // captured variables follow their registers into the generator until it resumes
    while (_openOuters && _openOuters->_idx >= base) {
        SQOuter* o = _openOuters;
        _openOuters = o->_nextOpen;
        o->_idx -= base;
        o->_owner = nullptr;
        o->_parked = gen;
        o->_valptr = &gen->_frame[size_t(o->_idx)];
        o->_nextOpen = gen->_outers;
        gen->_outers = o;
    }
    gen->_ip = ip;
    gen->_state = SQGenerator::Suspended;
    leaveFrame();
    result = std::move(val);
    --_nestedCalls;
    return true;
}
L_INSTANCEOF : {
    bool r;
    PROTECT(instanceOf(Value(R[I.b]), Value(RK(I.c)), r));
    R[I.a].setBool(r);
    DISPATCH();
}
L_IN : {
    Value tmp;
    ci->ip = ip;
    GetResult r = get(Value(R[I.c]), Value(RK(I.b)), tmp, false);
    RELOAD();
    if (r == Failed)
        goto exception;
    R[I.a].setBool(r == Found);
    DISPATCH();
}
L_THROW:
    ci->ip = ip;
    raiseValue(R[I.a]);
    goto exception;
L_PUSHTRAP:
    _traps.push_back({ SQInteger(_frames.size()) - 1, ip + I.c, ci->base + I.a });
    NEXT();
L_POPTRAP:
    for (int n = 0; n < I.b; ++n) {
        // only the running function's own traps, however the code came to be
        if (_traps.empty() || _traps.back().frame != SQInteger(_frames.size()) - 1)
            THROW_ERROR("no trap to drop");
        _traps.pop_back();
    }
    NEXT();
L_CLOSE:
    closeOuters(ci->base + I.a);
    NEXT();
L_GETBASE:
    R[I.a] = ci->closure->_base;
    NEXT();

exception:
    if (_ss->_notifyallexceptions)
        callErrorHandler();
    if (!_traps.empty() && _traps.back().frame >= entryFrame) {
        SQExceptionTrap t = _traps.back();
        _traps.pop_back();
        while (SQInteger(_frames.size()) - 1 > t.frame) {
            if (_frames.back().generator)
                _frames.back().generator->_state = SQGenerator::Dead;
            leaveFrame();
        }
        // The locals of the try block, from the error's register up, end here as at the end of any other
        // block: closures that captured them keep their values, and their registers are free again.
        closeOuters(t.reg);
        _stack[size_t(t.reg)] = _lasterror;
        LOAD_FRAME();
        // a caught error pays for itself, and landing back at a trap goes round like a loop: it pays
        // for the way back
        PAY(kCaughtErrorSteps + (t.ip <= ip ? SQWork(ip - t.ip) : 0));
        ip = t.ip;
        DISPATCH();
    }
    if (raiseError)
        callErrorHandler();
    while (SQInteger(_frames.size()) > entryFrame) {
        if (_frames.back().generator)
            _frames.back().generator->_state = SQGenerator::Dead;
        leaveFrame();
    }
    --_nestedCalls;
    return false;

#undef LOAD_FRAME
#undef RELOAD
#undef PROTECT
#undef RK
#undef LOOKUP_CACHE
#undef DISPATCH
#undef THROW_ERROR
#undef PAY
#undef JUMP
#undef JUMP_BACK
#undef I
#undef DEBUG_EVENT
#undef CHOOSE_TABLE
}

void SQVM::debugEvent(SQInteger type)
{
    if (_debughook.isNull() || _inDebugHook)
        return;
    const SQCallInfo& f = _frames.back();
    SQFunctionProto* p = f.closure->proto();
    SQInteger line = type == 'c' ? (p->_lines.empty() ? 0 : p->_lines[0]) : p->lineOf(f.ip);
    SQObject args[4] = { Value(type), p->_sourceName, Value(line), p->_name };
    Value hook = _debughook;
    Value ignored;
    _inDebugHook = true;
    callWith(hook, _roottable, args, 4, ignored, false);
    _inDebugHook = false;
}
