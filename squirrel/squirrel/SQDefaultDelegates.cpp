/*
 * Provides the native methods scripts can call on numbers, strings, tables, arrays, closures,
 * generators, threads, classes, instances and weak references. Each native finds `this` in stack
 * slot 1 and its arguments from slot 2, and returns 1 with its result on top of the stack, 0 for
 * no result, or SQ_ERROR once an error is raised. Work that grows with the data is charged to the
 * VM, in many places before it is done, and array changes first pass the write gate. The
 * registration arrays near the end pair names with natives and argument checks;
 * sqCreateDefaultDelegates turns them into delegate tables held by the shared state, attaching
 * in-place shortcuts for length and append.
 */
#include "squirrel/squirrel/SQDefaultDelegates.h"

#include "squirrel/squirrel/SQArray.h"
#include "squirrel/squirrel/SQInstance.h"
#include "squirrel/squirrel/SQStableSort.h"
#include "squirrel/squirrel/SQVM.h"
#include "squirrel/squirrel/SQWeakRef.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Values a find compares for the price of one instruction; a sort's comparisons, which move values about
// as well, cost an instruction each.
constexpr SQWork kComparedPerStep = 4;

// Gives a reference to the stack slot itself, not a copy. Functions that run script code while
// they still need the object take their own Value of it first, which also holds a reference to it.
Value& self(HSQUIRRELVM v)
{
    return v->stackAt(1);
}

// The 1 tells the VM that the value on top of the stack is the result; a native that returns 0
// gives the script null.
SQInteger returnValue(HSQUIRRELVM v, Value value)
{
    v->push(std::move(value));
    return 1;
}

// ------------------------------------------------------------------------------------- shared methods

SQInteger default_weakref(HSQUIRRELVM v)
{
    sq_weakref(v, 1);
    return 1;
}

SQInteger default_tostring(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_tostring(v, 1)) ? SQ_ERROR : 1;
}

SQInteger default_len(HSQUIRRELVM v)
{
    sq_pushinteger(v, sq_getsize(v, 1));
    return 1;
}

// The last argument of get asks for a raw lookup. Any outcome but Found becomes an index error, so
// a script can tell a missing key from a stored null; rawin asks the same question without raising
// anything.
SQInteger default_rawget(HSQUIRRELVM v)
{
    Value val;
    if (v->get(self(v), v->stackAt(2), val, true) != SQVM::Found) {
        v->raiseIndexError(v->stackAt(2));
        return SQ_ERROR;
    }
    return returnValue(v, std::move(val));
}

SQInteger default_rawset(HSQUIRRELVM v)
{
    // Classes take a branch of their own because their members are added with newSlot, which can
    // refuse. Everything else goes through the VM's set with its raw flag on.
    Value target = self(v);
    if (target._type == OT_CLASS) {
        // newSlot is called on the class directly, so the write gate has to be asked here first.
        if (!v->mayWrite(target))
            return SQ_ERROR;
        // raw: no _newmember, which may itself be what calls rawset
        SQClass* cls = target._unVal.pClass;
        if (!cls->newSlot(v->stackAt(2), v->stackAt(3), false))
            return sq_throwerror(v, "trying to modify a class that has already been instantiated");
        return 0;
    }
    return v->set(target, v->stackAt(2), v->stackAt(3), true) ? 0 : SQ_ERROR;
}

SQInteger default_rawin(HSQUIRRELVM v)
{
    Value val;
    sq_pushbool(v, v->get(self(v), v->stackAt(2), val, true) == SQVM::Found);
    return 1;
}

// ------------------------------------------------------------------------------------------- numbers

SQInteger number_tofloat(HSQUIRRELVM v)
{
    // A bool keeps its 0 or 1 in the integer field and is read from there, so true becomes 1.0.
    // The type mask admits only numbers and bools, which leaves numbers for sqToFloat.
    const Value& o = self(v);
    sq_pushfloat(v, o._type == OT_BOOL ? SQFloat(o._unVal.nInteger) : sqToFloat(o));
    return 1;
}

SQInteger number_tointeger(HSQUIRRELVM v)
{
    const Value& o = self(v);
    sq_pushinteger(v, o._type == OT_BOOL ? o._unVal.nInteger : sqToInteger(o));
    return 1;
}

SQInteger number_tochar(HSQUIRRELVM v)
{
    // Only the low eight bits survive: 321 is 256 + 65 and gives "A". The explicit length of 1
    // below makes 0 a one-character string instead of an empty one.
    char c = char(sqToInteger(self(v)));
    sq_pushstring(v, &c, 1);
    return 1;
}

// ------------------------------------------------------------------------------------------- strings

SQString* selfString(HSQUIRRELVM v)
{
    return self(v)._unVal.pString;
}

// Reads the number a string starts with: a float if it has a point or an exponent, else a decimal
// integer. Whatever follows the number is ignored ("12px" is 12); only a string that does not start
// with one fails.
static bool stringToNumber(const char* s, Value& out)
{
    // Both strtod and strtoll leave `end` at `s` when they find no number, which is how failure is
    // told from a real 0.
    char* end;
    // The whole string is searched, not just the leading number: "7 eggs" contains an `e`, so it
    // goes through strtod and yields the float 7.0, while "7 cups" yields the integer 7.
    if (strpbrk(s, ".eE")) {
        double f = strtod(s, &end);
        out = Value(SQFloat(f));
    } else {
        long long n = strtoll(s, &end, 10);
        out = Value(SQInteger(n));
    }
    return end != s;
}

SQInteger string_tointeger(HSQUIRRELVM v)
{
    Value n;
    // The scan for a point or exponent can run the full length of the text, so the whole length is
    // paid for before any of it is read.
    if (!v->chargeBytes(selfString(v)->_len * kTextWeight))
        return SQ_ERROR;
    if (!stringToNumber(selfString(v)->_val, n))
        return sq_throwerror(v, "cannot convert the string");
    // The parsed value may be a float, as for "1e3", so it is converted here whichever type came
    // out. string_tofloat does the same in the other direction.
    sq_pushinteger(v, sqToInteger(n));
    return 1;
}

SQInteger string_tofloat(HSQUIRRELVM v)
{
    Value n;
    if (!v->chargeBytes(selfString(v)->_len * kTextWeight))
        return SQ_ERROR;
    if (!stringToNumber(selfString(v)->_val, n))
        return sq_throwerror(v, "cannot convert the string");
    sq_pushfloat(v, sqToFloat(n));
    return 1;
}

// Resolves slice bounds, counting negative ones from the end.
bool sliceBounds(HSQUIRRELVM v, SQInteger len, SQInteger& start, SQInteger& end)
{
    start = 0;
    end = len;
    sq_getinteger(v, 2, &start);
    // `end` keeps its default of `len` when the script passes no second bound, so slice(2) runs to
    // the end.
    if (sq_gettop(v) > 2)
        sq_getinteger(v, 3, &end);
    // The length is added once only. With five elements, -3 becomes 2 and -1 becomes 4, which
    // selects elements 2 and 3; -7 becomes -2 and is refused below.
    if (start < 0)
        start += len;
    if (end < 0)
        end += len;
    // Equal bounds pass and give an empty slice. An `end` that is still negative needs no test of
    // its own: `start` is at least 0 by then, so `start > end` catches it.
    if (start < 0 || end > len || start > end) {
        sq_throwerror(v, "slice out of range");
        return false;
    }
    return true;
}

// Making the string pays for the copy.
SQInteger string_slice(HSQUIRRELVM v)
{
    SQString* s = selfString(v);
    SQInteger start, end;
    if (!sliceBounds(v, s->_len, start, end))
        return SQ_ERROR;
    sq_pushstring(v, s->_val + start, end - start);
    return 1;
}

// Searched in place, in time linear in the text, a window at a time: each window is paid for before it
// is searched, and overlaps the next by all but one character of what is looked for.
SQInteger string_find(HSQUIRRELVM v)
{
    SQString* s = selfString(v);
    const SQString* what = v->stackAt(2)._unVal.pString;
    SQInteger start = 0;
    if (sq_gettop(v) > 2)
        sq_getinteger(v, 3, &start);
    // A start outside the text is a plain "not found", null to the script, not an error. A start
    // equal to the length is let through, since an empty needle still matches there.
    if (start < 0 || start > s->_len)
        return 0;
    const SQWork needle = what->_len;
    // A step at least as long as the needle keeps the overlap shorter than a step, so no character
    // is paid for more than twice and the cost stays linear even for very long needles.
    const SQWork piece = std::max(kWorkPieceBytes, needle);
    for (SQWork at = start;; at += piece) {
        // With a step of 8 and a needle of 3, the windows are 0 to 9, then 8 to 17. A match
        // starting at 7 ends at 9 and lies whole in the first; one starting at 8 belongs to the
        // second. Without the extra `needle - 1` characters, a match across the border would be
        // missed.
        const SQWork windowEnd = std::min<SQWork>(s->_len, at + piece + needle - 1);
        // Too little text remains to hold the needle. This is the only way the loop ends without a
        // match or a refused charge.
        if (windowEnd - at < needle)
            return 0;
        if (!v->chargeBytes(windowEnd - at))
            return SQ_ERROR;
        if (const void* found = memmem(s->_val + at, size_t(windowEnd - at), what->_val, size_t(needle))) {
            // The position counts from the beginning of the string, not from the start argument.
            sq_pushinteger(v, SQInteger(static_cast<const SQChar*>(found) - s->_val));
            return 1;
        }
    }
}

// Letters of the "C" locale, the scripts' own, changed without a call for each character.
template <char From, char To> SQInteger changeCase(HSQUIRRELVM v)
{
    const SQString* s = selfString(v);
    // The new string is filled by a callback that may be handed any range of it: `from` and `to`
    // index the source, while `dst` points at the first character of that range, hence `i - from`.
    SQString* changed
        = v->ss()->_strings.make(v->ss(), s->_len, [s](SQChar* dst, SQInteger from, SQInteger to) {
              for (SQInteger i = from; i < to; ++i) {
                  const auto c = static_cast<unsigned char>(s->_val[i]);
                  // One unsigned comparison tests both ends of the alphabet, as anything below
                  // From wraps to a huge number. For tolower, 'D' is 68: 68 - 65 = 3 is under 26,
                  // and subtracting 65 - 97 = -32 gives 100, 'd'. '[' is 91, its difference is 26,
                  // and it stays as it is.
                  dst[i - from] = SQChar(c - (unsigned(c - From) < 26u ? From - To : 0));
              }
          });
    return returnValue(v, Value(OT_STRING, changed));
}

SQInteger string_tolower(HSQUIRRELVM v)
{
    return changeCase<'A', 'a'>(v);
}

SQInteger string_toupper(HSQUIRRELVM v)
{
    return changeCase<'a', 'A'>(v);
}

// -------------------------------------------------------------------------------------------- tables

SQInteger table_rawdelete(HSQUIRRELVM v)
{
    // deleteSlot hands the deleted value out through `removed`, and that value is what the script
    // gets back.
    Value removed;
    if (!v->deleteSlot(self(v), v->stackAt(2), removed, true))
        return SQ_ERROR;
    return returnValue(v, std::move(removed));
}

SQInteger table_clear(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_clear(v, 1)) ? SQ_ERROR : 0;
}

SQInteger table_setdelegate(HSQUIRRELVM v)
{
    // the new delegate's chain is walked for a cycle
    SQInteger chain = 0;
    // Null is accepted too and removes the delegate; it has no chain, so nothing is charged for
    // it.
    if (v->stackAt(2)._type == OT_TABLE)
        for (SQTable* d = v->stackAt(2)._unVal.pTable; d; d = d->_delegate)
            ++chain;
    if (!v->chargeSteps(chain))
        return SQ_ERROR;
    // sq_setdelegate takes the new delegate from the top of the stack, so the argument is pushed
    // again. The table itself is then pushed as the result, which lets calls be chained.
    sq_push(v, 2);
    if (SQ_FAILED(sq_setdelegate(v, 1)))
        return SQ_ERROR;
    sq_push(v, 1);
    return 1;
}

SQInteger table_getdelegate(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_getdelegate(v, 1)) ? SQ_ERROR : 1;
}

// -------------------------------------------------------------------------------------------- arrays

// The values of the array that is `this`, to read.
const ValueVector& items(HSQUIRRELVM v)
{
    return self(v)._unVal.pArray->_values;
}

// The values of the array that is `this`, to change: null, with the error raised, where the write gate
// refuses the array.
ValueVector* writableItems(HSQUIRRELVM v)
{
    return v->mayWrite(self(v)) ? &self(v)._unVal.pArray->_values : nullptr;
}

SQInteger array_append(HSQUIRRELVM v)
{
    ValueVector* values = writableItems(v);
    if (!values)
        return SQ_ERROR;
    values->push_back(v->stackAt(2));
    return 0;
}

SQInteger array_extend(HSQUIRRELVM v)
{
    ValueVector* values = writableItems(v);
    if (!values)
        return SQ_ERROR;
    // a copy first: the array may extend itself
    const ValueVector other = v->stackAt(2)._unVal.pArray->_values;
    values->append(other.begin(), other.end());
    return 0;
}

SQInteger array_pop(HSQUIRRELVM v)
{
    ValueVector* values = writableItems(v);
    if (!values)
        return SQ_ERROR;
    if (values->empty())
        return sq_throwerror(v, "empty array");
    // The value is moved out before the slot goes, since pop_back destroys what is left in it.
    Value last = std::move(values->back());
    values->pop_back();
    return returnValue(v, std::move(last));
}

SQInteger array_top(HSQUIRRELVM v)
{
    if (items(v).empty())
        return sq_throwerror(v, "empty array");
    return returnValue(v, items(v).back());
}

SQInteger array_insert(HSQUIRRELVM v)
{
    ValueVector* values = writableItems(v);
    if (!values)
        return SQ_ERROR;
    SQInteger idx;
    sq_getinteger(v, 2, &idx);
    // An index equal to the size is valid here and appends; array_remove refuses it because no
    // element stands there.
    if (idx < 0 || idx > SQInteger(values->size()))
        return sq_throwerror(v, "index out of range");
    // Pays for the elements that have to shift: inserting at 7 in an array of 10 moves 3. The
    // charge comes before the insertion, so a refusal leaves the array untouched.
    if (!v->chargeSteps(SQInteger(values->size()) - idx))
        return SQ_ERROR;
    values->insert(values->begin() + idx, v->stackAt(3));
    return 0;
}

SQInteger array_remove(HSQUIRRELVM v)
{
    ValueVector* values = writableItems(v);
    if (!values)
        return SQ_ERROR;
    SQInteger idx;
    sq_getinteger(v, 2, &idx);
    if (idx < 0 || idx >= SQInteger(values->size()))
        return sq_throwerror(v, "index out of range");
    if (!v->chargeSteps(SQInteger(values->size()) - idx))
        return SQ_ERROR;
    // Taken out before erase closes the gap over it, so it can still be returned.
    Value removed = std::move((*values)[size_t(idx)]);
    values->erase(values->begin() + idx);
    return returnValue(v, std::move(removed));
}

SQInteger array_resize(HSQUIRRELVM v)
{
    ValueVector* values = writableItems(v);
    if (!values)
        return SQ_ERROR;
    SQInteger size;
    sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "negative size");
    // the values that go are paid for here, the ones that come as they are made
    if (size < SQInteger(values->size()) && !v->chargeSteps(SQInteger(values->size()) - size))
        return SQ_ERROR;
    // Null fills the new places when no value is given. When the array shrinks, the fill is not
    // used.
    Value fill = sq_gettop(v) > 2 ? v->stackAt(3) : Value();
    values->resize(size_t(size), fill);
    return 0;
}

SQInteger array_reverse(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_arrayreverse(v, 1)) ? SQ_ERROR : 0;
}

SQInteger array_slice(HSQUIRRELVM v)
{
    SQInteger start, end;
    if (!sliceBounds(v, SQInteger(items(v).size()), start, end))
        return SQ_ERROR;
    // held from the start: the copy may be refused
    Value out(OT_ARRAY, new SQArray(v->ss(), 0));
    // The copy is shallow: an array or table among the elements is shared between the source and
    // the slice.
    out._unVal.pArray->_values.assign(items(v).begin() + start, items(v).begin() + end);
    return returnValue(v, std::move(out));
}

SQInteger array_clear(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_clear(v, 1)) ? SQ_ERROR : 0;
}

// Calls `fn` with `this` being the array and the given arguments.
// Each call costs a step of its own: a native callback runs no instruction to pay for it.
bool callWithArgs(HSQUIRRELVM v, const Value& fn, std::initializer_list<Value> args, Value& result)
{
    if (!v->chargeSteps(1))
        return false;
    // The callback gets copies of the values, which stay alive through the call even if it removes
    // the originals from the array. On false the error is already raised, and callers just pass
    // SQ_ERROR on.
    std::vector<Value> list(args);
    Value arr = self(v);
    return v->callWith(fn, arr, list.data(), SQInteger(list.size()), result);
}

SQInteger array_map(HSQUIRRELVM v)
{
    Value fn = v->stackAt(2);
    // A copy, so the callback may grow, shrink or clear the array while the loop runs. The result
    // has one element for each element present at the start.
    ValueVector src = items(v);
    auto* a = new SQArray(v->ss(), 0);
    Value out(OT_ARRAY, a);
    for (const Value& e : src) {
        Value r;
        if (!callWithArgs(v, fn, { e }, r))
            return SQ_ERROR;
        a->_values.push_back(std::move(r));
    }
    return returnValue(v, std::move(out));
}

SQInteger array_apply(HSQUIRRELVM v)
{
    // Only the refusal matters here; the values are reached below through `arr`, which keeps the
    // array alive during the callbacks.
    if (!writableItems(v))
        return SQ_ERROR;
    Value fn = v->stackAt(2);
    Value arr = self(v);
    ValueVector& values = arr._unVal.pArray->_values;
    // Works on the live array, unlike map, so the size is read again each round. Elements the
    // callback appends are visited too, and a failing callback leaves the earlier replacements in
    // place.
    for (size_t i = 0; i < values.size(); ++i) {
        Value r;
        if (!callWithArgs(v, fn, { values[i] }, r))
            return SQ_ERROR;
        // The callback may have shortened the array past `i`; its result is then dropped, since
        // writing it would land outside the values.
        if (i < values.size())
            values[i] = std::move(r);
    }
    return 0;
}

SQInteger array_reduce(HSQUIRRELVM v)
{
    Value fn = v->stackAt(2);
    ValueVector src = items(v);
    // An empty array gives null. A single element is returned as it is, without a call to `fn`.
    if (src.empty())
        return 0;
    Value acc = src[0];
    // The first element seeds the accumulator, so `fn` runs once less than there are elements:
    // adding up 1, 2, 3 goes from 1 to 3 to 6 in two calls.
    for (size_t i = 1; i < src.size(); ++i) {
        Value r;
        if (!callWithArgs(v, fn, { acc, src[i] }, r))
            return SQ_ERROR;
        acc = std::move(r);
    }
    return returnValue(v, std::move(acc));
}

SQInteger array_filter(HSQUIRRELVM v)
{
    Value fn = v->stackAt(2);
    ValueVector src = items(v);
    auto* a = new SQArray(v->ss(), 0);
    Value out(OT_ARRAY, a);
    for (size_t i = 0; i < src.size(); ++i) {
        Value r;
        // The callback receives the index first and the value second, whereas map and apply pass
        // the value alone.
        if (!callWithArgs(v, fn, { Value(SQInteger(i)), src[i] }, r))
            return SQ_ERROR;
        if (!sqIsFalse(r))
            a->_values.push_back(src[i]);
    }
    return returnValue(v, std::move(out));
}

// Compared a piece at a time, each piece paid for before it is looked at.
SQInteger array_find(HSQUIRRELVM v)
{
    // Both are held as values of their own for the length of the search, so `src` stays valid
    // whatever happens to the stack slots.
    const Value what = v->stackAt(2);
    const Value arr = self(v);
    const ValueVector& src = arr._unVal.pArray->_values;
    for (size_t from = 0; from < src.size(); from += size_t(kWorkPieceElements)) {
        const size_t to = std::min(src.size(), from + size_t(kWorkPieceElements));
        // Integer division, so a last piece of 10 elements costs 2 steps.
        if (!v->chargeSteps(SQWork(to - from) / kComparedPerStep))
            return SQ_ERROR;
        for (size_t i = from; i < to; ++i) {
            if (v->isEqual(src[i], what)) {
                sq_pushinteger(v, SQInteger(i));
                return 1;
            }
        }
    }
    return 0;
}

// A stable sort of a private copy, which goes back into the array once it is whole. The comparisons
// are paid for a piece at a time; a failed comparison or payment stops the sort, and the array stays
// as the comparator left it. The comparator may change the array meanwhile (the copy is out of its
// reach): the sorted copy of the values the array held when the sort began then replaces whatever the
// array holds by the end.
SQInteger array_sort(HSQUIRRELVM v)
{
    // Thrown to leave sqStableSort from inside a comparison, which has no other way to report
    // failure. The VM's error is already raised at each throw, so the type carries nothing and the
    // catch only returns SQ_ERROR.
    struct Stopped { };
    if (!writableItems(v))
        return SQ_ERROR;
    const Value cmp = sq_gettop(v) > 1 ? v->stackAt(2) : Value();
    ValueVector sorted(v->ss());
    sorted.assign(items(v).begin(), items(v).end());
    // Work space as long as the data, handed to sqStableSort together with the copy.
    ValueVector scratch(v->ss(), sorted.size());
    SQWork compared = 0;
    auto less = [&](const Value& a, const Value& b) {
        // Counts up to a full piece, pays for it and starts again. With pieces of 100, 250
        // comparisons would pay 100 twice in here, leaving 50 for the charge after the sort.
        if (++compared == kWorkPieceElements) {
            compared = 0;
            if (!v->chargeSteps(kWorkPieceElements))
                throw Stopped();
        }
        SQInteger c;
        if (cmp.isNull()) {
            // Two integers are compared directly, skipping the general comparison and its failure
            // path.
            if (a._type == OT_INTEGER && b._type == OT_INTEGER)
                return a._unVal.nInteger < b._unVal.nInteger;
            if (!v->compare(a, b, c))
                throw Stopped();
            return c < 0;
        }
        Value r;
        if (!callWithArgs(v, cmp, { a, b }, r))
            throw Stopped();
        // Checked before the conversion, so a comparator that returns null or a bool stops the
        // sort with an error instead of being read as some order.
        if (r._type != OT_INTEGER && r._type != OT_FLOAT) {
            v->raiseError("numeric value expected as return value of the compare function");
            throw Stopped();
        }
        return sqToInteger(r) < 0;
    };
    const Value* result;
    try {
        result = sqStableSort(sorted.begin(), scratch.begin(), sorted.size(), less);
    } catch (const Stopped&) {
        return SQ_ERROR;
    }
    if (!v->chargeSteps(compared))
        return SQ_ERROR;
    // The gate is asked again because the comparator ran script code and the array may have become
    // read-only since the first check.
    ValueVector* values = writableItems(v);
    if (!values)
        return SQ_ERROR;
    // The sorted run is read from the pointer sqStableSort returned, not assumed to be in
    // `sorted`. Assigning also sets the size, so elements the comparator added or removed do not
    // survive.
    values->assign(result, result + sorted.size());
    return 0;
}

// ------------------------------------------------------------------------------------------ closures

SQInteger closure_call(HSQUIRRELVM v)
{
    // `this` is the closure to call, and the arguments above it already lie as sq_call wants them,
    // beginning with the callee's own `this`. For f.call(env, 1, 2) the stack holds 4 values and n
    // is 3.
    SQInteger n = sq_gettop(v) - 1;
    return SQ_SUCCEEDED(sq_call(v, n, SQTrue, SQFalse)) ? 1 : SQ_ERROR;
}

// Follows the same path as call: a failure in the called function comes back as SQ_ERROR here too.
SQInteger closure_pcall(HSQUIRRELVM v)
{
    return closure_call(v);
}

SQInteger closure_acall(HSQUIRRELVM v)
{
    if (!v->chargeSteps(v->stackAt(2)._unVal.pArray->size()))
        return SQ_ERROR;
    // Copied because the pop below drops the stack's reference to the array, which may be the last
    // one.
    ValueVector args = v->stackAt(2)._unVal.pArray->_values;
    if (args.empty())
        return sq_throwerror(v, "the array must contain at least the 'this' value");
    // Leaves the closure on top, so the pushed elements line up just as for closure_call. The
    // array [env, 1, 2] gives three arguments, with env as the callee's `this`.
    sq_pop(v, 1);
    for (const Value& a : args)
        v->push(a);
    return SQ_SUCCEEDED(sq_call(v, SQInteger(args.size()), SQTrue, SQFalse)) ? 1 : SQ_ERROR;
}

SQInteger closure_bindenv(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_bindenv(v, 1)) ? SQ_ERROR : 1;
}

// Expects the table being filled on top of the stack and leaves it there, so calls can follow one
// another.
void setField(HSQUIRRELVM v, const char* key, Value value)
{
    Value& t = v->top();
    t._unVal.pTable->newSlot(v->ss()->stringValue(key), value);
}

SQInteger closure_getinfos(HSQUIRRELVM v)
{
    Value fn = self(v);
    sq_newtable(v);
    SQSharedState* ss = v->ss();
    if (fn._type == OT_CLOSURE) {
        SQFunctionProto* p = fn._unVal.pClosure->proto();
        auto* params = new SQArray(ss, 0);
        Value paramsValue(OT_ARRAY, params);
        for (const SQLocalVarInfo& l : p->_locals) {
            // Parameters are the locals that are live from the first instruction and sit in the
            // lowest registers. With _nparams 3 and varargs, registers 0 to 3 pass, and register 3
            // is listed as "..."; without varargs, only 0 to 2 do.
            if (l.startPc == 0 && l.reg < p->_nparams + (p->_varParams ? 1 : 0))
                params->_values.push_back(l.reg == p->_nparams ? ss->stringValue("...") : l.name);
        }
        auto* defs = new SQArray(ss, 0);
        defs->_values.assign(fn._unVal.pClosure->_defaultParams.begin(), fn._unVal.pClosure->_defaultParams.end());
        setField(v, "native", Value(false));
        setField(v, "name", p->_name);
        setField(v, "src", p->_sourceName);
        setField(v, "parameters", paramsValue);
        setField(v, "varargs", Value(p->_varParams));
        setField(v, "defparams", Value(OT_ARRAY, defs));
    } else {
        // The type mask lets only closures in, so what is not a script closure is a native one. It
        // has no source or parameter names to show, and reports its argument count check and one
        // type mask per parameter instead.
        SQNativeClosure* nc = fn._unVal.pNativeClosure;
        setField(v, "native", Value(true));
        setField(v, "name", nc->_name);
        setField(v, "paramscheck", Value(nc->_nparamscheck));
        auto* masks = new SQArray(ss, 0);
        for (SQInteger m : nc->_typecheck)
            masks->_values.push_back(Value(m));
        setField(v, "typecheck", Value(OT_ARRAY, masks));
    }
    return 1;
}

// ---------------------------------------------------------------------------------------- generators

SQInteger generator_getstatus(HSQUIRRELVM v)
{
    // Indexed by the generator's state, so the order of the names must match the order of the
    // state values.
    static const char* const names[] = { "running", "suspended", "dead" };
    sq_pushstring(v, names[self(v)._unVal.pGenerator->_state], -1);
    return 1;
}

// ------------------------------------------------------------------------------------------- threads

SQVM* selfThread(HSQUIRRELVM v)
{
    return self(v)._unVal.pThread;
}

// Copies the outcome of a thread run back to the calling thread.
SQInteger threadOutcome(HSQUIRRELVM v, SQVM* t, bool ok, Value result)
{
    // A failure inside the thread becomes an error of the caller, carrying the thread's own error
    // value.
    if (!ok) {
        v->raiseValue(t->_lasterror);
        return SQ_ERROR;
    }
    // A finished thread is cut back to its function in the bottom slot, ready to be called again.
    // A suspended one must keep its stack, because wakeup continues from it.
    if (!t->_suspended)
        t->popTo(1);
    return returnValue(v, std::move(result));
}

SQInteger thread_call(HSQUIRRELVM v)
{
    SQVM* t = selfThread(v);
    if (t->state() != SQ_VMSTATE_IDLE)
        return sq_throwerror(v, "wrong status");
    if (t->_top < 1)
        return sq_throwerror(v, "the thread has no function");
    // Holds a reference so that the thread cannot be freed while it runs, even if the script drops
    // its last other reference to it.
    Value keep = self(v);
    // Clears whatever an earlier run left above the function, such as one that ended in an error,
    // which threadOutcome does not tidy up.
    t->popTo(1);
    SQInteger base = t->_top;
    // The thread's root table serves as `this` for its function. With two script arguments the
    // thread's stack becomes function, root table, a, b: _top is 4, base is 1, and the call gets 3
    // arguments.
    t->push(t->_roottable);
    for (SQInteger i = 2; i <= sq_gettop(v); ++i)
        t->push(v->stackAt(i));
    Value fn = t->_stack[0];
    Value result;
    // Suspending is permitted only while the thread runs through here or through wakeup; the flag
    // is taken back as soon as control returns.
    t->_suspendable = true;
    bool ok = t->call(fn, t->_top - base, base, result, false);
    t->_suspendable = false;
    return threadOutcome(v, t, ok, std::move(result));
}

SQInteger thread_wakeup(HSQUIRRELVM v)
{
    SQVM* t = selfThread(v);
    if (t->state() != SQ_VMSTATE_SUSPENDED)
        return sq_throwerror(v,
            t->state() == SQ_VMSTATE_IDLE ? "cannot wakeup a idle thread" : "cannot wakeup a running thread");
    Value keep = self(v);
    // The value handed to the resumed thread, null when the script gives none.
    Value arg = sq_gettop(v) > 1 ? v->stackAt(2) : Value();
    Value result;
    t->_suspendable = true;
    bool ok = t->wakeup(arg, result, false);
    t->_suspendable = false;
    return threadOutcome(v, t, ok, std::move(result));
}

SQInteger thread_getstatus(HSQUIRRELVM v)
{
    // Indexed by the VM state, so the names must stay in the order of the SQ_VMSTATE values.
    static const char* const names[] = { "idle", "running", "suspended" };
    sq_pushstring(v, names[selfThread(v)->state()], -1);
    return 1;
}

SQInteger thread_getstackinfos(HSQUIRRELVM v)
{
    SQVM* t = selfThread(v);
    SQInteger level;
    sq_getinteger(v, 2, &level);
    SQStackInfos si;
    // A level that cannot be described gives null, not an error, so a script can walk up the stack
    // until it gets null.
    if (SQ_FAILED(sq_stackinfos(t, level, &si)))
        return 0;
    sq_newtable(v);
    setField(v, "func", v->ss()->stringValue(si.funcname));
    setField(v, "src", v->ss()->stringValue(si.source));
    setField(v, "line", Value(si.line));
    return 1;
}

// ------------------------------------------------------------------------------- classes and instances

SQInteger class_getattributes(HSQUIRRELVM v)
{
    // The key is already on top of the stack, where the API call expects it; setattributes
    // likewise finds its key and value in place.
    return SQ_FAILED(sq_getattributes(v, 1)) ? SQ_ERROR : 1;
}

SQInteger class_setattributes(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_setattributes(v, 1)) ? SQ_ERROR : 1;
}

SQInteger class_instance(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_createinstance(v, 1)) ? SQ_ERROR : 1;
}

SQInteger class_getbase(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_getbase(v, 1)) ? SQ_ERROR : 1;
}

SQInteger instance_getclass(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_getclass(v, 1)) ? SQ_ERROR : 1;
}

SQInteger weakref_ref(HSQUIRRELVM v)
{
    return SQ_FAILED(sq_getweakrefval(v, 1)) ? SQ_ERROR : 1;
}

// ------------------------------------------------------------------------------------------- tables

const SQRegFunction kNumberDelegate[] = {
    { "tofloat", number_tofloat, 1, "n|b" },
    { "tostring", default_tostring, 1, "." },
    { "tointeger", number_tointeger, 1, "n|b" },
    { "tochar", number_tochar, 1, "n|b" },
    { "weakref", default_weakref, 1, nullptr },
    { nullptr, nullptr, 0, nullptr },
};

// Each row gives the name, the native, the argument count and the type mask. Counts include
// `this`: a positive one is exact, a negative one a minimum, so find with -2 needs its needle
// while the start is optional. The mask has one entry per parameter, with `|` between
// alternatives. The row with a null name ends the list and must stay last.
const SQRegFunction kStringDelegate[] = {
    { "len", default_len, 1, "s" },
    { "tointeger", string_tointeger, 1, "s" },
    { "tofloat", string_tofloat, 1, "s" },
    { "tostring", default_tostring, 1, "." },
    { "slice", string_slice, -1, "s n n" },
    { "find", string_find, -2, "s s n" },
    { "tolower", string_tolower, 1, "s" },
    { "toupper", string_toupper, 1, "s" },
    { "weakref", default_weakref, 1, nullptr },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction kTableDelegate[] = {
    { "len", default_len, 1, "t" },
    { "rawget", default_rawget, 2, "t" },
    { "rawset", default_rawset, 3, "t" },
    { "rawdelete", table_rawdelete, 2, "t" },
    { "rawin", default_rawin, 2, "t" },
    { "weakref", default_weakref, 1, nullptr },
    { "tostring", default_tostring, 1, "." },
    { "clear", table_clear, 1, "." },
    { "setdelegate", table_setdelegate, 2, ".t|o" },
    { "getdelegate", table_getdelegate, 1, "." },
    { nullptr, nullptr, 0, nullptr },
};

// append and push name the same native, so both also get the same in-place shortcut. In sort, -1
// makes the comparator optional, but the mask still insists on a closure if one is given.
const SQRegFunction kArrayDelegate[] = {
    { "len", default_len, 1, "a" },
    { "append", array_append, 2, "a" },
    { "push", array_append, 2, "a" },
    { "extend", array_extend, 2, "aa" },
    { "pop", array_pop, 1, "a" },
    { "top", array_top, 1, "a" },
    { "insert", array_insert, 3, "an" },
    { "remove", array_remove, 2, "an" },
    { "resize", array_resize, -2, "an" },
    { "sort", array_sort, -1, "ac" },
    { "reverse", array_reverse, 1, "a" },
    { "slice", array_slice, -1, "ann" },
    { "weakref", default_weakref, 1, nullptr },
    { "tostring", default_tostring, 1, "." },
    { "clear", array_clear, 1, "." },
    { "map", array_map, 2, "ac" },
    { "apply", array_apply, 2, "ac" },
    { "reduce", array_reduce, 2, "ac" },
    { "filter", array_filter, 2, "ac" },
    { "find", array_find, 2, "a." },
    { nullptr, nullptr, 0, nullptr },
};

// The natives behind these rows rely on the masks: closure_acall reads its second value as an
// array without testing it, which the `a` in "ca" guarantees.
const SQRegFunction kClosureDelegate[] = {
    { "call", closure_call, -1, "c" },
    { "pcall", closure_pcall, -1, "c" },
    { "acall", closure_acall, 2, "ca" },
    { "pacall", closure_acall, 2, "ca" },
    { "weakref", default_weakref, 1, nullptr },
    { "tostring", default_tostring, 1, "." },
    { "bindenv", closure_bindenv, 2, "c x|y|t" },
    { "getinfos", closure_getinfos, 1, "c" },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction kGeneratorDelegate[] = {
    { "getstatus", generator_getstatus, 1, "g" },
    { "weakref", default_weakref, 1, nullptr },
    { "tostring", default_tostring, 1, "." },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction kThreadDelegate[] = {
    { "call", thread_call, -1, "v" },
    { "wakeup", thread_wakeup, -1, "v" },
    { "getstatus", thread_getstatus, 1, "v" },
    { "weakref", default_weakref, 1, nullptr },
    { "tostring", default_tostring, 1, "." },
    { "getstackinfos", thread_getstackinfos, 2, "vn" },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction kClassDelegate[] = {
    { "getattributes", class_getattributes, 2, "y." },
    { "setattributes", class_setattributes, 3, "y.." },
    { "rawget", default_rawget, 2, "y" },
    { "rawset", default_rawset, 3, "y" },
    { "rawin", default_rawin, 2, "y" },
    { "weakref", default_weakref, 1, nullptr },
    { "tostring", default_tostring, 1, "." },
    { "instance", class_instance, 1, "y" },
    { "getbase", class_getbase, 1, "y" },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction kInstanceDelegate[] = {
    { "getclass", instance_getclass, 1, "x" },
    { "rawget", default_rawget, 2, "x" },
    { "rawset", default_rawset, 3, "x" },
    { "rawin", default_rawin, 2, "x" },
    { "weakref", default_weakref, 1, nullptr },
    { "tostring", default_tostring, 1, "." },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction kWeakrefDelegate[] = {
    { "ref", weakref_ref, 1, "w" },
    { "weakref", default_weakref, 1, nullptr },
    { "tostring", default_tostring, 1, "." },
    { nullptr, nullptr, 0, nullptr },
};

// The functions of the delegates that loops call all the time, done in place.
bool lenIntrinsic(Value* args, Value& result)
{
    // True means the call is done and `result` holds its value; false hands it to the ordinary
    // native. Tables take that route, since default_len asks sq_getsize for them.
    switch (args[0]._type) {
    case OT_STRING:
        result = Value(SQInteger(args[0]._unVal.pString->_len));
        return true;
    case OT_ARRAY:
        result = Value(SQInteger(args[0]._unVal.pArray->_values.size()));
        return true;
    default:
        return false;
    }
}

bool appendIntrinsic(Value* args, Value&)
{
    // a read-only array goes to the native, which the write gate answers
    if (args[0]._type != OT_ARRAY || sqIsReadOnly(args[0]._unVal.pArray))
        return false;
    // No argument count is passed in, so the call must really carry a second value. The effect has
    // to stay the same as that of array_append, which handles the calls turned down above.
    args[0]._unVal.pArray->_values.push_back(args[1]);
    // the result stays null
    return true;
}

// Matched by function address, not by name, so each delegate that lists default_len gets the
// shortcut. Natives without one get null.
SQIntrinsic intrinsicOf(SQFUNCTION f)
{
    if (f == default_len)
        return lenIntrinsic;
    if (f == array_append)
        return appendIntrinsic;
    return nullptr;
}

Value makeDelegate(SQSharedState* ss, const SQRegFunction* functions)
{
    auto* t = new SQTable(ss);
    // The table and each closure are put in a Value as soon as they are made, so a reference holds
    // them while names are created and slots added.
    Value table(OT_TABLE, t);
    for (const SQRegFunction* f = functions; f->name; ++f) {
        auto* nc = new SQNativeClosure(ss, f->f);
        Value fn(OT_NATIVECLOSURE, nc);
        nc->setParamsCheck(f->nparamscheck, f->typemask);
        nc->_name = ss->stringValue(f->name);
        nc->_intrinsic = intrinsicOf(f->f);
        t->newSlot(ss->stringValue(f->name), fn);
    }
    return table;
}

} // namespace

// Builds fresh tables and closures for the given shared state, so two states share no delegates.
// Their names are made through ss->stringValue, so the state must be able to create strings before
// this is called.
void sqCreateDefaultDelegates(SQSharedState* ss)
{
    ss->_numberDelegate = makeDelegate(ss, kNumberDelegate);
    ss->_stringDelegate = makeDelegate(ss, kStringDelegate);
    ss->_tableDelegate = makeDelegate(ss, kTableDelegate);
    ss->_arrayDelegate = makeDelegate(ss, kArrayDelegate);
    ss->_closureDelegate = makeDelegate(ss, kClosureDelegate);
    ss->_generatorDelegate = makeDelegate(ss, kGeneratorDelegate);
    ss->_threadDelegate = makeDelegate(ss, kThreadDelegate);
    ss->_classDelegate = makeDelegate(ss, kClassDelegate);
    ss->_instanceDelegate = makeDelegate(ss, kInstanceDelegate);
    ss->_weakrefDelegate = makeDelegate(ss, kWeakrefDelegate);
}
