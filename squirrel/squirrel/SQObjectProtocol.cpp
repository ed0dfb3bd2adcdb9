// Indexing, arithmetic, comparison and conversions of values, with delegation and metamethods.
#include "squirrel/squirrel/SQArray.h"
#include "squirrel/squirrel/SQInstance.h"
#include "squirrel/squirrel/SQUserData.h"
#include "squirrel/squirrel/SQVM.h"
#include "squirrel/squirrel/SQWeakRef.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Tables and userdata are the types with a delegate of their own. For the rest the null answer
// acts as an empty chain in delegateGet, so metaMethod finds nothing on an integer, say.
SQTable* delegateOf(const SQObject& o)
{
    if (o._type == OT_TABLE)
        return o._unVal.pTable->_delegate;
    if (o._type == OT_USERDATA)
        return o._unVal.pUserData->_delegate;
    return nullptr;
}

// Lets a float index an array or a string through its integer conversion. The range is left to the
// caller, and on false idx is not set and must not be read.
bool rawIndex(const SQObject& key, SQInteger& idx)
{
    if (key._type == OT_INTEGER) {
        idx = key._unVal.nInteger;
        return true;
    }
    if (key._type == OT_FLOAT) {
        idx = sqFloatToInteger(key._unVal.fFloat);
        return true;
    }
    return false;
}

char opChar(SQOpcode op)
{
    switch (op) {
    case OP_ADD:
        return '+';
    case OP_SUB:
        return '-';
    case OP_MUL:
        return '*';
    case OP_DIV:
        return '/';
    case OP_MOD:
        return '%';
    default:
        return '?';
    }
}

// The default stands for OP_MOD. It relies on arith having turned the bitwise operators away
// before it asks for a metamethod.
SQMetaMethod arithMeta(SQOpcode op)
{
    switch (op) {
    case OP_ADD:
        return MT_ADD;
    case OP_SUB:
        return MT_SUB;
    case OP_MUL:
        return MT_MUL;
    case OP_DIV:
        return MT_DIV;
    default:
        return MT_MODULO;
    }
}

} // namespace

// Instances and classes answer from the class's own metamethods, everything else by name through
// the delegate chain. `closure` is meaningful only when the result is true.
bool SQVM::metaMethod(const SQObject& o, SQMetaMethod mm, Value& closure)
{
    if (o._type == OT_INSTANCE) {
        closure = o._unVal.pInstance->cls()->metaMethod(mm);
        return !closure.isNull();
    }
    if (o._type == OT_CLASS) {
        closure = o._unVal.pClass->metaMethod(mm);
        return !closure.isNull();
    }
    // A walk the budget refused answers false; the spent budget fails the next instruction,
    // whatever the caller makes of that.
    return delegateGet(delegateOf(o), _ss->_metaNames[mm], closure) == Found;
}

// A delegate chain is as long as a script makes it, and every lookup that falls through to it
// walks it: each delegate passed costs a step, so that a chain of a million tables cannot turn a
// few lookups into seconds of native work. Failed once the budget does not cover the walk.
SQVM::GetResult SQVM::delegateGet(SQTable* first, const SQObject& key, Value& dest)
{
    SQWork passed = 0;
    GetResult r = Missing;
    for (SQTable* d = first; d && r == Missing; d = d->_delegate) {
        ++passed;
        if (d->get(key, dest))
            r = Found;
    }
    // The whole walk is charged at once, including the delegate that held the key: a key found in
    // the third of five costs 3 steps, an empty chain nothing. On Failed, dest may already hold
    // the value found, so a caller must not use it.
    return passed == 0 || chargeSteps(passed) ? r : Failed;
}

// A `_get` or `_set` that throws null means "no such member" rather than a failure.
static SQVM::GetResult metaLookupResult(SQVM* vm, bool ok)
{
    if (ok)
        return SQVM::Found;
    // Reads the error the failed call left behind, so it has to be asked directly after that call,
    // before anything else can raise.
    return vm->_lasterror.isNull() ? SQVM::Missing : SQVM::Failed;
}

// Asks the object's `_get` for the key; Missing when it has none.
static SQVM::GetResult metaGet(SQVM* vm, const SQObject& self, const SQObject& key, Value& dest)
{
    Value mm;
    if (!vm->metaMethod(self, MT_GET, mm))
        return SQVM::Missing;
    return metaLookupResult(vm, vm->callMetaMethod(mm, self, &key, 1, dest));
}

// Looks in the object itself, then in its delegates, then asks `_get`, and last tries the default
// delegate of its type, leaving out the steps a type does not have. `raw` stops after the first.
// Missing raises no error, so that callers can try something else, while Failed is passed up at
// once so that no later step hides it.
SQVM::GetResult SQVM::get(const SQObject& self, const SQObject& key, Value& dest, bool raw)
{
    switch (self._type) {
    case OT_TABLE: {
        SQTable* t = self._unVal.pTable;
        if (t->get(key, dest))
            return Found;
        if (raw)
            return Missing;
        // A table's metamethods live in its delegates, so without one there is no `_get` to ask
        // either.
        if (t->_delegate) {
            GetResult r = delegateGet(t->_delegate, key, dest);
            if (r != Missing)
                return r;
            r = metaGet(this, self, key, dest);
            if (r != Missing)
                return r;
        }
        break;
    }
    case OT_INSTANCE: {
        if (self._unVal.pInstance->get(key, dest))
            return Found;
        if (raw)
            return Missing;
        GetResult r = metaGet(this, self, key, dest);
        if (r != Missing)
            return r;
        break;
    }
    // `_get` is not asked for a class value, only for its instances: a missing member goes
    // straight to the default delegate.
    case OT_CLASS:
        if (self._unVal.pClass->get(key, dest))
            return Found;
        if (raw)
            return Missing;
        break;
    case OT_ARRAY: {
        SQInteger idx;
        if (rawIndex(key, idx)) {
            SQArray* a = self._unVal.pArray;
            // A number outside the range ends the lookup here, without trying the default
            // delegate. Negative indexes do not count from the end.
            if (idx < 0 || idx >= a->size())
                return Missing;
            dest = a->_values[size_t(idx)];
            return Found;
        }
        if (raw)
            return Missing;
        break;
    }
    case OT_STRING: {
        SQInteger idx;
        if (rawIndex(key, idx)) {
            SQString* s = self._unVal.pString;
            if (idx < 0 || idx >= s->_len)
                return Missing;
            // Indexing a string gives the byte as an integer from 0 to 255, not a string of one
            // character: "A"[0] is 65.
            dest.setInteger(SQInteger(static_cast<unsigned char>(s->_val[idx])));
            return Found;
        }
        if (raw)
            return Missing;
        break;
    }
    case OT_USERDATA: {
        // Userdata has no slots of its own, so a raw lookup has nothing to search.
        if (raw)
            return Missing;
        const GetResult r = delegateGet(self._unVal.pUserData->_delegate, key, dest);
        return r != Missing ? r : metaGet(this, self, key, dest);
    }
    default:
        if (raw)
            return Missing;
        break;
    }
    // Only the default delegate's own slots are searched, without walking on from it, and nothing
    // is charged for this step.
    if (SQTable* d = _ss->defaultDelegate(self._type)) {
        if (d->get(key, dest))
            return Found;
    }
    return Missing;
}

bool SQVM::getOrError(const SQObject& self, const SQObject& key, Value& dest)
{
    GetResult r = get(self, key, dest, false);
    // Failed arrives with its own error already raised, so only Missing gets the index error.
    if (r == Missing)
        raiseIndexError(key);
    return r == Found;
}

// The kind of object a write to a read-only one names, or null where the object is not read-only.
static const char* readOnlyKind(const SQObject& o)
{
    const char* kind;
    switch (o._type) {
    case OT_TABLE:
        kind = "table";
        break;
    case OT_CLASS:
        kind = "class";
        break;
    case OT_ARRAY:
        kind = "array";
        break;
    case OT_INSTANCE:
        kind = "instance";
        break;
    default:
        return nullptr;
    }
    // The cast holds only because the switch has returned for every type but these four, which are
    // all collectable objects. A type added above must be one too.
    return sqIsReadOnly(static_cast<const SQCollectable*>(o._unVal.pRefCounted)) ? kind : nullptr;
}

// Raises the error itself, so a caller only has to return false. The mark binds while a call frame
// exists: with _frames empty the write is let through, even to a read-only object.
bool SQVM::mayWrite(const SQObject& target)
{
    const char* kind = readOnlyKind(target);
    if (!kind || _frames.empty())
        return true;
    raiseError("the %s is read-only", kind);
    return false;
}

// The first of the table's delegates that holds the key, if any: a key that scripts read through the
// table (a shared global, say) belongs to it, and writing the key is writing to it. Each delegate
// passed costs a step; false, with the error raised, when the budget does not cover the walk.
static bool delegateHolding(SQVM* vm, const SQTable* t, const SQObject& key, SQTable*& holder)
{
    SQWork passed = 0;
    holder = nullptr;
    for (SQTable* d = t->_delegate; d; d = d->_delegate) {
        ++passed;
        if (d->find(key)) {
            holder = d;
            break;
        }
    }
    return vm->chargeSteps(passed);
}

// Writes to a slot that exists already, and otherwise leaves the answer to `_set`. The one case
// that creates a slot is a raw write to a table. On every false return an error has been raised.
bool SQVM::set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw)
{
    // an instance is asked at its field, so that its class's _set still answers for the rest
    if (self._type != OT_INSTANCE && !mayWrite(self))
        return false;
    if (key._type == OT_NULL) {
        raiseError("null cannot be used as index");
        return false;
    }
    switch (self._type) {
    case OT_TABLE: {
        SQTable* t = self._unVal.pTable;
        if (raw) {
            // A raw write goes around both the rule that the slot must exist and the `_set`
            // metamethod.
            t->newSlot(key, val);
            return true;
        }
        if (t->set(key, val))
            return true;
        break;
    }
    case OT_INSTANCE:
        // The field is looked up before the read-only check, so a key the instance does not have
        // can still reach `_set` on a read-only instance.
        if (Value* field = self._unVal.pInstance->field(key)) {
            if (!mayWrite(self))
                return false;
            *field = val;
            return true;
        }
        if (raw) {
            raiseIndexError(key);
            return false;
        }
        break;
    case OT_CLASS:
        if (self._unVal.pClass->set(key, val))
            return true;
        raiseIndexError(key);
        return false;
    case OT_ARRAY: {
        SQInteger idx;
        // Unlike a read, which falls back to the default delegate, a write with a key that is not
        // a number is an error at once.
        if (!rawIndex(key, idx)) {
            raiseError("indexing array with %s", sqTypeName(key._type));
            return false;
        }
        SQArray* a = self._unVal.pArray;
        // Writing never makes an array longer: the index equal to the size is refused too.
        if (idx < 0 || idx >= a->size()) {
            raiseIndexError(key);
            return false;
        }
        a->_values[size_t(idx)] = val;
        return true;
    }
    case OT_USERDATA:
        break;
    default:
        raiseError("trying to set '%s'", sqTypeName(self._type));
        return false;
    }
    Value mm;
    if (metaMethod(self, MT_SET, mm)) {
        SQObject args[2] = { key, val };
        Value ignored;
        // What `_set` returns is dropped; only whether it succeeded counts. When it threw null,
        // the write goes on to the index error below as if there had been no `_set`.
        switch (metaLookupResult(this, callMetaMethod(mm, self, args, 2, ignored))) {
        case Found:
            return true;
        case Failed:
            return false;
        case Missing:
            break;
        }
    }
    if (self._type == OT_TABLE) {
        SQTable* holder;
        // The write fails whatever the walk finds; the walk only picks the error. A key held by a
        // read-only delegate gets the read-only message, any other key the index error.
        if (!delegateHolding(this, self._unVal.pTable, key, holder)
            || (holder && !mayWrite(Value(OT_TABLE, holder))))
            return false;
    }
    raiseIndexError(key);
    return false;
}

bool SQVM::newSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool isStatic)
{
    // an instance takes no slot of its own: only its class's _newslot answers
    if (self._type != OT_INSTANCE && !mayWrite(self))
        return false;
    if (key._type == OT_NULL) {
        raiseError("null cannot be used as index");
        return false;
    }
    if (self._type == OT_TABLE) {
        SQTable* t = self._unVal.pTable;
        Value mm;
        // `_newslot` is asked only for a key the table itself does not hold; a present key is
        // simply overwritten. When it is asked, nothing is stored here, so the handler has to
        // create the slot itself. A null thrown by it counts as a failure, unlike one thrown by
        // `_set`.
        if (t->_delegate && !t->find(key) && metaMethod(self, MT_NEWSLOT, mm)) {
            SQObject args[2] = { key, val };
            Value ignored;
            return callMetaMethod(mm, self, args, 2, ignored);
        }
        t->newSlot(key, val);
        return true;
    }
    if (self._type == OT_CLASS) {
        // The null attributes tell classSlot to attach none.
        Value noAttrs;
        return classSlot(self._unVal.pClass, key, val, noAttrs, isStatic);
    }
    if (self._type == OT_INSTANCE) {
        Value mm;
        if (metaMethod(self, MT_NEWSLOT, mm)) {
            SQObject args[2] = { key, val };
            Value ignored;
            return callMetaMethod(mm, self, args, 2, ignored);
        }
        raiseError("class instances do not support the new slot operator");
        return false;
    }
    raiseError("trying to create a slot in a '%s'", sqTypeName(self._type));
    return false;
}

// Adds or replaces a member of a class, with optional attributes. newSlot comes here with null
// attributes.
bool SQVM::classSlot(
    SQClass* cls, const SQObject& key, const SQObject& val, const SQObject& attrs, bool isStatic)
{
    if (!mayWrite(Value(OT_CLASS, cls)))
        return false;
    // A locked class still lets an existing member be replaced; only a new key is refused.
    if (cls->_locked && !cls->_members->find(key)) {
        raiseError("trying to modify a class that has already been instantiated");
        return false;
    }
    const Value& mm = cls->metaMethod(MT_NEWMEMBER);
    // `_newmember` takes over completely: neither the value nor the attributes are stored here,
    // they are only handed to it along with the static flag.
    if (!mm.isNull()) {
        SQObject args[4] = { key, val, attrs, Value(isStatic) };
        Value ignored;
        // mm refers to a value inside the class, which the handler may change while it runs, so
        // the call is given a copy.
        return callMetaMethod(Value(mm), Value(OT_CLASS, cls), args, 4, ignored);
    }
    cls->newSlot(key, val, isStatic);
    // The attributes belong to a member, so the slot has to be made first.
    if (attrs._type != OT_NULL)
        cls->setAttributes(key, attrs);
    return true;
}

bool SQVM::deleteSlot(const SQObject& self, const SQObject& key, Value& removed, bool raw)
{
    // an instance loses no slot of its own: only its class's _delslot answers
    if (self._type != OT_INSTANCE && !mayWrite(self))
        return false;
    // _delslot takes over the whole delete, present key or not; only tables delete on their own.
    Value mm;
    if (!raw && (self._type == OT_TABLE || self._type == OT_INSTANCE || self._type == OT_USERDATA)
        && metaMethod(self, MT_DELSLOT, mm))
        return callMetaMethod(mm, self, &key, 1, removed);
    if (self._type != OT_TABLE) {
        raiseError("cannot delete a slot from %s", sqTypeName(self._type));
        return false;
    }
    SQTable* t = self._unVal.pTable;
    if (SQTable::Node* n = t->find(key)) {
        // The value is copied out before remove(), after which the node must not be read.
        removed = n->val;
        t->remove(key);
        return true;
    }
    raiseIndexError(key);
    return false;
}

// Extends the string in `target` without making a new one. The caller must know that target holds
// a string, as its type is not checked. False raises no error: it means that the string cannot be
// changed in place and the ordinary concatenation has to be used.
bool SQVM::appendInPlace(Value& target, const SQObject& b)
{
    // With a count of 1 and no weak reference, target is the only holder, so nobody else can see
    // the string change. Appending a string to itself is refused as well, since the source would
    // change while it is being read.
    SQString* s = target._unVal.pString;
    // a value with a _tostring runs script code, which may read the string being built
    if (s->_uiRef != 1 || s->_weakref || b._type == OT_INSTANCE || b._type == OT_TABLE
        || b._type == OT_USERDATA || (b._type == OT_STRING && b._unVal.pString == s))
        return false;
    char buf[kPrintedSize];
    _ss->_strings.append(_ss, target, printableText(b, buf));
    return true;
}

// Tries the cheapest case first: two integers, then two numbers, then concatenation, then the
// metamethod of the left operand. The result is an integer only when both operands are: 7 / 2
// gives 3, 7 / 2.0 gives 3.5.
bool SQVM::arith(SQOpcode op, const SQObject& a, const SQObject& b, Value& dest)
{
    if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
        // Unsigned arithmetic wraps round on overflow, where signed overflow is undefined
        // behaviour in C++.
        SQUnsignedInteger x = SQUnsignedInteger(a._unVal.nInteger), y = SQUnsignedInteger(b._unVal.nInteger);
        SQInteger r = 0;
        switch (op) {
        case OP_ADD:
            r = SQInteger(x + y);
            break;
        case OP_SUB:
            r = SQInteger(x - y);
            break;
        case OP_MUL:
            r = SQInteger(x * y);
            break;
        case OP_DIV:
            if (y == 0) {
                raiseError("division by zero");
                return false;
            }
            // The smallest integer divided by -1 does not fit and would trap on common processors.
            // Subtracting from zero gives the same result for other values, such as -10 for 10,
            // and leaves the smallest integer as it is.
            r = SQInteger(y) == -1 ? SQInteger(0u - x) : a._unVal.nInteger / b._unVal.nInteger;
            break;
        case OP_MOD:
            if (y == 0) {
                raiseError("modulo by zero");
                return false;
            }
            // Guards against the same overflow; the remainder of a division by -1 is 0 for any
            // integer.
            r = SQInteger(y) == -1 ? 0 : a._unVal.nInteger % b._unVal.nInteger;
            break;
        case OP_BAND:
            r = SQInteger(x & y);
            break;
        case OP_BOR:
            r = SQInteger(x | y);
            break;
        case OP_BXOR:
            r = SQInteger(x ^ y);
            break;
        case OP_SHL:
            // The count is cut to the range 0 to 31, as too large or negative a shift is undefined
            // in C++. A shift by 33 acts like one by 1, so 1 << 33 gives 2.
            r = SQInteger(x << (y & 31));
            break;
        case OP_SHR:
            // Shifts the signed value, so the sign is kept: -8 >> 1 is -4. OP_USHR below shifts
            // the unsigned one and fills with zeros.
            r = a._unVal.nInteger >> (y & 31);
            break;
        case OP_USHR:
            r = SQInteger(x >> (y & 31));
            break;
        default:
            break;
        }
        dest.setInteger(r);
        return true;
    }
    // Relies on the bitwise opcodes forming one unbroken run from OP_BAND to OP_USHR in SQOpcode.
    // Two integers have returned already, and there is no metamethod for these operators, so any
    // other pair is an error.
    if (op >= OP_BAND && op <= OP_USHR) {
        raiseError("bitwise op between '%s' and '%s'", sqTypeName(a._type), sqTypeName(b._type));
        return false;
    }
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) {
        // At least one side is not an integer here, so both are converted. Dividing by 0.0 raises
        // no error, unlike the integer case.
        SQFloat x = sqToFloat(a), y = sqToFloat(b);
        SQFloat r = 0;
        switch (op) {
        case OP_ADD:
            r = x + y;
            break;
        case OP_SUB:
            r = x - y;
            break;
        case OP_MUL:
            r = x * y;
            break;
        case OP_DIV:
            r = x / y;
            break;
        case OP_MOD:
            r = std::fmod(x, y);
            break;
        default:
            break;
        }
        dest.setFloat(r);
        return true;
    }
    // Comes before the metamethods, so a string added to an instance asks the instance's
    // `_tostring` and never its `_add`.
    if (op == OP_ADD && (a._type == OT_STRING || b._type == OT_STRING)) {
        // making the string pays for the copy; a number is written straight into it, never made a
        // string of its own
        Value pa, pb;
        // Either conversion may run script code and fail, so both are done before any text is
        // taken. pa and pb then keep the converted values alive while concat reads them.
        if (!plainValue(a, pa) || !plainValue(b, pb))
            return false;
        // Two buffers, because both texts are in use at the same time.
        char bufA[kPrintedSize], bufB[kPrintedSize];
        dest = Value(OT_STRING, _ss->_strings.concat(_ss, printableText(pa, bufA), printableText(pb, bufB)));
        return true;
    }
    Value mm;
    // Only the left operand is asked: with an instance that defines `_add`, `inst + 1` works,
    // while `1 + inst` raises the error.
    if (metaMethod(a, arithMeta(op), mm))
        return callMetaMethod(mm, a, &b, 1, dest);
    raiseError("arith op %c on between '%s' and '%s'", opChar(op), sqTypeName(a._type), sqTypeName(b._type));
    return false;
}

bool SQVM::negate(const SQObject& a, Value& dest)
{
    if (a._type == OT_INTEGER) {
        // Negating as unsigned avoids signed overflow: the smallest integer comes out unchanged.
        dest.setInteger(SQInteger(0u - SQUnsignedInteger(a._unVal.nInteger)));
        return true;
    }
    if (a._type == OT_FLOAT) {
        dest.setFloat(-a._unVal.fFloat);
        return true;
    }
    Value mm;
    if (metaMethod(a, MT_UNM, mm))
        return callMetaMethod(mm, a, nullptr, 0, dest);
    raiseError("attempt to negate a %s", sqTypeName(a._type));
    return false;
}

// Puts the order in the sign of `result`; the return value only says whether the two could be
// compared. The cases above the metamethod give -1, 0 or 1, but a `_cmp` may answer with other
// numbers, so callers should test the sign.
bool SQVM::compare(const SQObject& a, const SQObject& b, SQInteger& result)
{
    if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
        SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
        result = x < y ? -1 : (x > y ? 1 : 0);
        return true;
    }
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) {
        SQFloat x = sqToFloat(a), y = sqToFloat(b);
        result = x < y ? -1 : (x > y ? 1 : 0);
        return true;
    }
    if (a._type == OT_STRING && b._type == OT_STRING) {
        SQString* x = a._unVal.pString;
        SQString* y = b._unVal.pString;
        // compared a piece at a time, each paid for before it is read
        const SQInteger common = x->_len < y->_len ? x->_len : y->_len;
        int c = 0;
        // Stops at the first piece that differs, so only the pieces actually read are paid for.
        for (SQWork at = 0; at < common && c == 0; at += kWorkPieceBytes) {
            const SQWork n = std::min(common - at, kWorkPieceBytes);
            if (!chargeBytes(n))
                return false;
            c = memcmp(x->_val + at, y->_val + at, size_t(n));
        }
        // When the common part is the same, the shorter string comes first: "ab" is less than
        // "abc".
        if (c == 0)
            c = x->_len < y->_len ? -1 : (x->_len > y->_len ? 1 : 0);
        // memcmp promises only a sign, so its answer is brought to -1, 0 or 1.
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
        return true;
    }
    Value mm;
    if (metaMethod(a, MT_CMP, mm)) {
        Value r;
        if (!callMetaMethod(mm, a, &b, 1, r))
            return false;
        if (r._type != OT_INTEGER && r._type != OT_FLOAT) {
            raiseError("_cmp must return an integer");
            return false;
        }
        result = sqToInteger(r);
        return true;
    }
    raiseError("comparison between '%s' and '%s'", sqTypeName(a._type), sqTypeName(b._type));
    return false;
}

// Calls no metamethod and cannot fail, so two tables or instances are equal only when they are the
// same object, whatever `_cmp` would say.
bool SQVM::isEqual(const SQObject& a, const SQObject& b) const
{
    if (a._type == b._type) {
        // Floats cannot be compared by their bits: 0.0 and -0.0 are equal but differ in them, and
        // a NaN has to differ from itself.
        if (a._type == OT_FLOAT)
            return a._unVal.fFloat == b._unVal.fFloat;
        // For strings and other objects this compares addresses, so equal strings count as equal
        // only while equal text is kept as one shared object.
        return a._unVal.raw == b._unVal.raw;
    }
    // Different numeric types are compared as floats, so 1 equals 1.0.
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC))
        return sqToFloat(a) == sqToFloat(b);
    return false;
}

// Writes the text of a value into buf and returns its length. A string would be printed as an
// address here, so printable and printableText deal with strings first. No `_tostring` is called.
SQInteger SQVM::format(const SQObject& o, char (&buf)[kPrintedSize])
{
    const char* word = nullptr;
    int n = 0;
    switch (o._type) {
    case OT_INTEGER:
        // to_chars writes no terminating zero, and neither does the copy of a word below, so
        // callers must go by the returned length.
        return SQInteger(std::to_chars(buf, buf + sizeof buf, o._unVal.nInteger).ptr - buf);
    case OT_FLOAT:
        // "%g" keeps six significant digits and drops trailing zeros: 3.0 is printed as 3 and
        // 1234567.0 as 1.23457e+06.
        n = snprintf(buf, sizeof buf, "%g", double(o._unVal.fFloat));
        break;
    case OT_BOOL:
        word = o._unVal.nInteger ? "true" : "false";
        break;
    case OT_NULL:
        word = "null";
        break;
    default:
        // "%p" carries its own "0x" here, so the address is printed as a number of pointer width.
        n = snprintf(buf, sizeof buf, "(%s : 0x%0*" PRIxPTR ")", sqTypeName(o._type), int(2 * sizeof(void*)),
            reinterpret_cast<std::uintptr_t>(o._unVal.pUserPointer));
        break;
    }
    if (word) {
        n = int(strlen(word));
        memcpy(buf, word, size_t(n));
    }
    // snprintf returns the length it wanted to write, which can exceed the buffer, or a negative
    // number on failure. The clamp brings it back to what the buffer can hold before the
    // terminating zero.
    return std::clamp<SQInteger>(n, 0, SQInteger(sizeof buf) - 1);
}

SQString* SQVM::printable(const SQObject& o)
{
    if (o._type == OT_STRING)
        return o._unVal.pString;
    char buf[kPrintedSize];
    return _ss->string(buf, format(o, buf));
}

// The text may lie in the string held by o or in buf, so the caller keeps both until it has
// finished with the result.
SQText SQVM::printableText(const SQObject& o, char (&buf)[kPrintedSize])
{
    if (o._type == OT_STRING)
        return o._unVal.pString->text();
    return _ss->_strings.text(_ss, buf, format(o, buf));
}

// A _tostring that answers something other than a string has that answer converted in turn. The
// answers are followed in a loop, not a recursion: a _tostring that answers its own object goes round
// for as long as its calls are paid for, never deeper into the native stack.
bool SQVM::plainValue(const SQObject& o, Value& dest)
{
    Value current(o);
    Value mm;
    // Ends at the first value that is not one of these types or has no `_tostring`. An instance
    // that answers 42 becomes the integer 42, which is formatted later, and one without the
    // metamethod stays itself and is printed as an address.
    while ((current._type == OT_INSTANCE || current._type == OT_TABLE || current._type == OT_USERDATA)
        && metaMethod(current, MT_TOSTRING, mm)) {
        Value r;
        if (!callMetaMethod(mm, current, nullptr, 0, r))
            return false;
        current = std::move(r);
    }
    dest = std::move(current);
    return true;
}

// dest is written only after the conversion has succeeded, so a failing `_tostring` leaves it as
// it was.
bool SQVM::toString(const SQObject& o, Value& dest)
{
    Value plain;
    if (!plainValue(o, plain))
        return false;
    dest = Value(OT_STRING, printable(plain));
    return true;
}

bool SQVM::typeOf(const SQObject& o, Value& dest)
{
    Value mm;
    // A class is not asked, so typeof on the class itself gives the type name even when it defines
    // `_typeof` for its instances. What the metamethod answers is passed on without checking that
    // it is a string.
    if ((o._type == OT_INSTANCE || o._type == OT_TABLE || o._type == OT_USERDATA)
        && metaMethod(o, MT_TYPEOF, mm))
        return callMetaMethod(mm, o, nullptr, 0, dest);
    dest = _ss->stringValue(sqTypeName(o._type));
    return true;
}

bool SQVM::clone(const SQObject& o, Value& dest)
{
    switch (o._type) {
    case OT_TABLE:
    case OT_INSTANCE: {
        // a table's copy pays as it goes
        if (o._type == OT_INSTANCE && !chargeSteps(SQInteger(o._unVal.pInstance->_values.size())))
            return false;
        Value copy = o._type == OT_TABLE ? o._unVal.pTable->clone()
                                         : Value(OT_INSTANCE, o._unVal.pInstance->clone());
        Value mm;
        // `_cloned` runs on the finished copy and gets the original as its argument. If it fails,
        // the copy is dropped and dest stays untouched.
        if (metaMethod(copy, MT_CLONED, mm)) {
            Value ignored;
            if (!callMetaMethod(mm, copy, &o, 1, ignored))
                return false;
        }
        dest = std::move(copy);
        return true;
    }
    case OT_ARRAY: {
        // held from the start: the copy may be refused or stopped, and pays as it goes
        Value copy(OT_ARRAY, new SQArray(_ss, 0));
        // Copies the elements only: tables or arrays inside are shared by both arrays.
        copy._unVal.pArray->_values = o._unVal.pArray->_values;
        dest = std::move(copy);
        return true;
    }
    // These have no contents that a script could change through one holder, so the value serves as
    // its own copy.
    case OT_NULL:
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
    case OT_STRING:
    case OT_USERPOINTER:
        dest = o;
        return true;
    default:
        raiseError("cloning a %s", sqTypeName(o._type));
        return false;
    }
}

// The answer goes into `result`; a false return means an error, either a right side that is not a
// class or a walk the budget does not cover.
bool SQVM::instanceOf(const SQObject& inst, const SQObject& cls, bool& result)
{
    if (cls._type != OT_CLASS) {
        raiseError(
            "cannot apply instanceof between a %s and a %s", sqTypeName(inst._type), sqTypeName(cls._type));
        return false;
    }
    result = false;
    // Anything but an instance on the left is simply not an instance of the class, without an
    // error.
    if (inst._type != OT_INSTANCE)
        return true;
    // A class's bases are as many as a script makes: each one passed costs a step.
    SQInteger passed = 0;
    // The instance's own class is tested first and counts as a step. With C extending B and B
    // extending A, asking whether a C is an A passes 3 classes.
    for (const SQClass* k = inst._unVal.pInstance->cls(); k && !result; k = k->base()) {
        ++passed;
        result = k == cls._unVal.pClass;
    }
    return chargeSteps(passed);
}

// Makes a class, optionally from a base, and writes dest only when every step has succeeded, so a
// failing `_inherited` leaves no half-made class behind in it.
bool SQVM::createClass(const SQObject& base, const SQObject& attrs, Value& dest)
{
    if (base._type != OT_NULL && base._type != OT_CLASS) {
        raiseError("trying to inherit from a %s", sqTypeName(base._type));
        return false;
    }
    SQClass* baseCls = base._type == OT_CLASS ? base._unVal.pClass : nullptr;
    // a class starts with copies of its base's members
    if (baseCls && !chargeSteps(baseCls->_members->count()))
        return false;
    // Held by a Value from the start, so the class stays alive while the script code of
    // `_inherited` runs and is released on the early return.
    Value cls(OT_CLASS, new SQClass(_ss, baseCls));
    cls._unVal.pClass->_attributes = attrs;
    // The handler comes from the base and is told about the new class, which already has its
    // attributes by then. A class without a base is announced to nobody.
    if (baseCls && !baseCls->metaMethod(MT_INHERITED).isNull()) {
        Value ignored;
        if (!callMetaMethod(Value(baseCls->metaMethod(MT_INHERITED)), cls, &attrs, 1, ignored))
            return false;
    }
    dest = std::move(cls);
    return true;
}
