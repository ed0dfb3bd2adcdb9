/*
 * Walks a compiled function's parts and reports the first thing that does not fit, as text. The
 * header comes first, then the instructions in order, then the nested functions, each with a
 * checker of its own that is handed its parent. The order matters, since later tests measure
 * against sizes that earlier ones have bounded. One error string is shared by reference down the
 * recursion, and the first failure ends the walk.
 */
#include "squirrel/squirrel/SQFunctionCheck.h"

#include <cstdint>
#include <cstdio>

namespace {

// Expanded from the same list as the interpreter's jump table, so an opcode serves as the index
// here too.
const char* const kOpNames[] = {
#define SQ_OPCODE_NAME(name) #name,
    SQ_OPCODES(SQ_OPCODE_NAME)
#undef SQ_OPCODE_NAME
};

// A frame's registers are addressed by one byte, and constants through RK operands from 256 on.
constexpr SQInteger kMaxStackSize = kRKConstant;

class FunctionCheck {
public:
    FunctionCheck(const SQFunctionProto& p, std::string& error)
        : _p(p)
        , _error(error)
    {
    }

    // `parent` is the function whose CLOSURE makes this one, null for the main function.
    bool run(const SQFunctionProto* parent)
    {
        if (!sqIsStringOr(_p._sourceName, false) || !sqIsStringOr(_p._name, true))
            return fail("a name that is not a string");
        // Varargs take one more register: two parameters with varargs need a frame of at least 3.
        // Summed wide so that a count at the end of its type cannot wrap.
        const std::int64_t params = std::int64_t(_p._nparams) + (_p._varParams ? 1 : 0);
        if (_p._stackSize < 1 || _p._stackSize > kMaxStackSize || _p._nparams < 1 || params > _p._stackSize)
            return fail("a frame too small for its parameters, or too large");
        // `this` counts as a parameter but has no default, hence strictly fewer defaults than
        // parameters.
        if (_p._ndefaults < 0 || _p._ndefaults >= _p._nparams || (!parent && _p._ndefaults != 0))
            return fail("more default values than parameters");
        if (!parent && !_p._outers.empty())
            return fail("outer variables in the main function");
        // `parent` is not null inside this loop, because a main function with outers was refused
        // just above.
        for (const SQOuterDesc& o : _p._outers) {
            const SQInteger limit = o.fromLocal ? parent->_stackSize : SQInteger(parent->_outers.size());
            if (!sqIsStringOr(o.name, false) || o.index < 0 || o.index >= limit)
                return fail("an outer variable that its enclosing function does not have");
        }
        for (const SQLocalVarInfo& l : _p._locals) {
            if (!sqIsStringOr(l.name, false) || !reg(l.reg))
                return fail("a local variable outside the frame");
        }
        // The last instruction must leave or jump away. A conditional jump would not do: when not
        // taken, it falls through to whatever lies past the code.
        if (_p._code.empty() || !endsFlow(_p._code.back()))
            return fail("code that runs past its end");
        // The position is a member because jump() measures from it and fail() reports it.
        for (_pc = 0; _pc < SQInteger(_p._code.size()); ++_pc) {
            if (!instruction(_p._code[size_t(_pc)]))
                return false;
        }
        // Comes last, so the frame size and outers that a nested function is measured against have
        // already passed.
        for (const Value& f : _p._functions) {
            if (!FunctionCheck(*f._unVal.pFunctionProto, _error).run(&_p))
                return false;
        }
        return true;
    }

private:
    static bool sqIsStringOr(const Value& v, bool nullToo)
    {
        return v._type == OT_STRING || (nullToo && v.isNull());
    }
    static bool endsFlow(const SQInstruction& i)
    {
        return i.op == OP_RETURN || i.op == OP_JMP || i.op == OP_THROW;
    }

    bool reg(SQInteger r) const { return r >= 0 && r < _p._stackSize; }
    // Registers r .. r + n - 1. The sums are taken wide: a damaged file's counts and offsets may
    // reach the ends of their types.
    bool regs(std::int64_t r, std::int64_t n) const { return n >= 0 && r >= 0 && r + n <= _p._stackSize; }
    // With constants starting at 256, operand 258 is constant 2 and needs at least three literals.
    // A negative operand falls to reg(), which refuses it.
    bool rk(SQInteger x) const
    {
        return x >= kRKConstant ? x - kRKConstant < SQInteger(_p._literals.size()) : reg(x);
    }
    bool constant(SQInteger c) const { return c >= 0 && c < SQInteger(_p._literals.size()); }
    bool jump(std::int64_t offset) const
    {
        // Offsets count from the following instruction, as the interpreter's pointer is already
        // past the running one: offset -3 at instruction 4 lands on 2.
        const std::int64_t target = _pc + 1 + offset;
        return target >= 0 && target < std::int64_t(_p._code.size());
    }
    // A size hint: each entry is filled by an instruction of its own.
    bool hint(SQInteger n) const { return n >= 0 && n <= SQInteger(_p._code.size()); }

    bool instruction(const SQInstruction& i)
    {
        // Must precede the operand test, whose failure message indexes kOpNames with the opcode.
        if (i.op >= OP_COUNT)
            return fail("an unknown operation");
        if (!operands(i)) {
            char where[96];
            std::snprintf(
                where, sizeof where, "operands of %s that the function does not have", kOpNames[i.op]);
            return fail(where);
        }
        return true;
    }

    bool operands(const SQInstruction& i) const
    {
        const SQInteger a = i.a, b = i.b, c = i.c;
        switch (SQOpcode(i.op)) {
        case OP_LOADK:
        case OP_GETVAR:
        case OP_SETVAR:
            return reg(a) && constant(c);
        case OP_LOADINT:
        case OP_LOADFLOAT:
        case OP_LOADBOOL:
        case OP_LOADROOT:
        case OP_INCL:
        case OP_THROW:
        case OP_CLOSE:
        case OP_GETBASE:
            return reg(a);
        case OP_LOADNULLS:
            return regs(a, b);
        case OP_MOVE:
        case OP_ADDI:
        case OP_SUBI:
        case OP_NEG:
        case OP_NOT:
        case OP_BNOT:
        case OP_TYPEOF:
        case OP_CLONE:
        case OP_RESUME:
            return reg(a) && reg(b);
        case OP_GETOUTER:
        case OP_SETOUTER:
            return reg(a) && b < SQInteger(_p._outers.size());
        case OP_GET:
        case OP_DELETE:
        case OP_INSTANCEOF:
            return reg(a) && reg(b) && rk(c);
        case OP_SET:
        case OP_NEWSLOT:
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_MOD:
        case OP_BAND:
        case OP_BOR:
        case OP_BXOR:
        case OP_SHL:
        case OP_SHR:
        case OP_USHR:
        case OP_EQ:
        case OP_NE:
        case OP_LT:
        case OP_LE:
        case OP_GT:
        case OP_GE:
        case OP_CMP3:
            return reg(a) && rk(b) && rk(c);
        // Key and value sit side by side from b on; bit 2 of c adds a third register for the
        // attributes.
        case OP_CLASSSLOT:
            return reg(a) && regs(b, (c & 2) ? 3 : 2);
        case OP_JNLT:
        case OP_JNLE:
        case OP_JNGT:
        case OP_JNGE:
        case OP_JNEQ:
        case OP_JNNE:
            return reg(a) && rk(b) && jump(c);
        case OP_FORLOOP:
            // a counting loop's step and test come after its body; the interpreter pays for the way
            // back without asking which way it goes
            return reg(a) && rk(b) && jump(c) && c < 0;
        case OP_JMP:
            return jump(c);
        case OP_JZ:
        case OP_JNZ:
        case OP_PUSHTRAP:
        case OP_JNLTI:
        case OP_JNLEI:
        case OP_JNGTI:
        case OP_JNGEI:
            return reg(a) && jump(c);
        // The function sits in register a with its values right after it, `this` among them, so a
        // call with 3 values at register 5 needs registers 5 to 8.
        case OP_CALL: {
            const SQInteger values = b & ~kCallWithCallerThis;
            return values >= 1 && regs(a, values + 1) && reg(c);
        }
        // Writes two registers, the method to a and the object to a + 1.
        case OP_PREPCALL:
            return regs(a, 2) && reg(b) && rk(c);
        case OP_RETURN:
        // With b zero there is no value to hand over and register a is never read.
        case OP_YIELD:
            return b == 0 || reg(a);
        case OP_NEWTABLE:
        case OP_NEWARRAY:
            return reg(a) && hint(c);
        case OP_APPEND:
            return reg(a) && rk(b);
        // The index is tested before it is used to reach the nested function, whose default values
        // are copied from consecutive registers starting at b.
        case OP_CLOSURE:
            return reg(a) && c >= 0 && c < SQInteger(_p._functions.size())
                && regs(b, _p._functions[size_t(c)]._unVal.pFunctionProto->_ndefaults);
        // 0xffff in b means no base class and a negative c means no attributes, so neither is then
        // a register.
        case OP_NEWCLASS:
            return reg(a) && (b == 0xffff || reg(b)) && (c < 0 || reg(c));
        // Four registers in a row: container, position, key and value.
        case OP_FOREACH:
            return regs(a, 4) && jump(c);
        case OP_IN:
            return reg(a) && rk(b) && reg(c);
        // Nothing to test here: the interpreter checks at each drop that the trap belongs to the
        // running frame.
        case OP_POPTRAP:
            return true;
        case OP_COUNT:
            break;
        }
        return false;
    }

    // Always returns false, so that a test can report and leave in one statement. Position -1 in
    // the text means that the header failed, before any instruction was looked at.
    bool fail(const char* what)
    {
        char text[256];
        std::snprintf(text, sizeof text,
            "the compiled script is damaged: %s (function '%s', instruction %ld)", what,
            _p._name._type == OT_STRING ? _p._name._unVal.pString->_val : "unnamed", long(_pc));
        _error = text;
        return false;
    }

    const SQFunctionProto& _p;
    std::string& _error;
    SQInteger _pc = -1;
};

} // namespace

// The result of run() can be dropped, because each failure leaves a message that is not empty.
std::string sqCheckMainFunction(const SQFunctionProto& main)
{
    std::string error;
    FunctionCheck(main, error).run(nullptr);
    return error;
}
