// Function state, code emission and register allocation of the compiler, and its entry point.
#include "squirrel/squirrel/SQCompiler.h"

#include "squirrel/squirrel/SQVM.h"

namespace sqcompiler {

// Functions being compiled form a stack through the parent links. The caller owns `fs`, which must
// stay alive until the matching closeFunction, because `_fs` points at it.
void Compiler::openFunction(FuncState& fs, Value name)
{
    fs.parent = _fs;
    auto* p = new SQFunctionProto(_ss);
    fs.protoValue = Value(OT_FUNCPROTO, p);
    fs.proto = p;
    p->_name = std::move(name);
    p->_sourceName = _sourceName;
    fs.literalIndex = Value(OT_TABLE, new SQTable(_ss));
    _fs = &fs;
}

Value Compiler::closeFunction()
{
    // A jump may have been patched to one past the last instruction, so this return also gives
    // such jumps a place to land. It has to come before threadJumpsToReturns, which reads the
    // instruction at each forward target.
    emit(OP_RETURN, 0, 0, 0);
    threadJumpsToReturns();
    _fs->proto->readyToRun();
    SQInteger pc = pcNow();
    // Locals still in scope here, such as the parameters, end their range at the end of the code.
    for (LocalVar& l : _fs->locals)
        _fs->proto->_locals.push_back({ l.name, l.reg, l.startPc, pc });
    Value v = _fs->protoValue;
    _fs = _fs->parent;
    return v;
}

// Code and lines grow together, so that one index serves both. The position returned is what
// patchTo needs to fill in a jump later.
size_t Compiler::emit(SQOpcode op, int a, int b, int32_t c)
{
    SQInstruction i;
    i.op = op;
    i.a = uint8_t(a);
    i.b = uint16_t(b);
    i.c = c;
    _fs->proto->_code.push_back(i);
    _fs->proto->_lines.push_back(_lex.prevLine);
    return _fs->proto->_code.size() - 1;
}

Compiler::CodeBlock Compiler::cutCode(size_t from)
{
    CodeBlock b;
    auto& code = _fs->proto->_code;
    auto& lines = _fs->proto->_lines;
    b.code.assign(code.begin() + long(from), code.end());
    b.lines.assign(lines.begin() + long(from), lines.end());
    code.resize(from);
    lines.resize(from);
    // The cut point now counts as a jump target, which keeps retargetLast from rewriting the
    // instruction before it. Targets inside the removed block are forgotten as well.
    _fs->lastJumpTarget = from;
    return b;
}

size_t Compiler::pasteCode(const CodeBlock& b)
{
    size_t at = _fs->proto->_code.size();
    _fs->proto->_code.insert(_fs->proto->_code.end(), b.code.begin(), b.code.end());
    _fs->proto->_lines.insert(_fs->proto->_lines.end(), b.lines.begin(), b.lines.end());
    // Jumps inside the block may lead to its end, and patchTo recorded them at their old place, so
    // the new end is marked as a target.
    _fs->lastJumpTarget = _fs->proto->_code.size();
    return at;
}

void Compiler::patchTo(size_t jump, size_t target)
{
    // The offset counts from the instruction after the jump: a jump at 10 to 15 stores 4, and one
    // back to 3 stores -8.
    _fs->proto->_code[jump].c = int32_t(target) - int32_t(jump) - 1;
    if (target > _fs->lastJumpTarget)
        _fs->lastJumpTarget = target;
}

void Compiler::threadJumpsToReturns()
{
    auto& code = _fs->proto->_code;
    auto& lines = _fs->proto->_lines;
    // From the end, so that a jump to a jump already turned into a return becomes that return too.
    for (size_t j = code.size(); j-- > 0;) {
        // Backward jumps stay as they are: their targets have not been visited yet in this walk.
        if (code[j].op != OP_JMP || code[j].c < 0)
            continue;
        const size_t target = j + 1 + size_t(code[j].c);
        if (code[target].op == OP_RETURN) {
            // Replacing in place keeps the code's length, so the offsets of other jumps stay
            // right. A jump at 7 with offset 2 takes over the return at 10.
            code[j] = code[target];
            lines[j] = lines[target];
        }
    }
}

// Lists the operations whose destination retargetLast may change through `a` alone. An operation
// left out costs only an extra move, while one listed wrongly would send a result to the wrong
// register.
bool Compiler::writesOnlyA(const SQInstruction& i)
{
    switch (i.op) {
    case OP_LOADNULLS:
        return i.b == 1;
    case OP_LOADK:
    case OP_LOADINT:
    case OP_LOADFLOAT:
    case OP_LOADBOOL:
    case OP_MOVE:
    case OP_LOADROOT:
    case OP_GETOUTER:
    case OP_GET:
    case OP_DELETE:
    case OP_GETVAR:
    case OP_ADD:
    case OP_SUB:
    case OP_ADDI:
    case OP_SUBI:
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
    case OP_NEG:
    case OP_NOT:
    case OP_BNOT:
    case OP_TYPEOF:
    case OP_CLONE:
    case OP_RESUME:
    case OP_NEWTABLE:
    case OP_NEWARRAY:
    case OP_CLOSURE:
    case OP_INSTANCEOF:
    case OP_IN:
        return true;
    default:
        return false;
    }
}

bool Compiler::retargetLast(int from, int to)
{
    auto& code = _fs->proto->_code;
    // A local must keep its value, so only temporaries qualify. With 12 instructions and a jump
    // target of 12, another path arrives just after the last one and expects the value in `from`.
    if (from < nactive() || code.empty() || _fs->lastJumpTarget >= code.size())
        return false;
    SQInstruction& last = code.back();
    // A call names the register of its result in `c`, not in `a`.
    if (last.op == OP_CALL && last.c == from) {
        last.c = to;
        return true;
    }
    if (last.a != from || !writesOnlyA(last))
        return false;
    last.a = uint8_t(to);
    return true;
}

void Compiler::jumpBack(size_t target)
{
    size_t j = emitJump(OP_JMP);
    patchTo(j, target);
}

int Compiler::allocReg()
{
    int r = _fs->freereg++;
    if (_fs->freereg > kMaxRegisters)
        _lex.error("too many locals or temporaries");
    // The stack size keeps the highest register count ever reached; freeing registers does not
    // lower it.
    if (_fs->freereg > _fs->proto->_stackSize)
        _fs->proto->_stackSize = _fs->freereg;
    return r;
}

void Compiler::freeReg(int r)
{
    // Only the topmost temporary can be given back; for other registers this does nothing. With
    // temporaries 2 and 3 in use, freeing 2 first has no effect, and after freeing 3 register 2
    // stays taken until endStatement.
    if (r >= nactive() && r == _fs->freereg - 1)
        --_fs->freereg;
}

void Compiler::freeRK(int rk)
{
    if (rk < kRKConstant)
        freeReg(rk);
}

void Compiler::freeExp(const Exp& e)
{
    if (e.kind == E_REG)
        freeReg(e.reg);
    else if (e.kind == E_FIELD || e.kind == E_CMP) {
        // An immediate key is a plain integer, which must not be mistaken for a register number.
        // The key goes before `reg` so that both are freed when it lies above.
        if (e.key < kRKConstant && !(e.kind == E_CMP && e.immediate))
            freeReg(e.key);
        if (e.reg < kRKConstant)
            freeReg(e.reg);
    }
}

void Compiler::addLocal(Value name)
{
    int reg = allocReg();
    // nactive() looks only at the last local's register, so locals must be added in rising
    // register order.
    _fs->locals.push_back({ std::move(name), reg, pcNow() });
}

int Compiler::literal(const SQObject& v)
{
    Value idx;
    SQTable* t = _fs->literalIndex._unVal.pTable;
    if (t->get(v, idx))
        return idx._unVal.nInteger;
    int k = int(_fs->proto->_literals.size());
    // Keeps an index plus kRKConstant below 0xffff, so that it fits the 16-bit operand `b`.
    if (k >= 0xffff - kRKConstant)
        _lex.error("too many literals");
    _fs->proto->_literals.push_back(Value(v));
    t->newSlot(v, Value(SQInteger(k)));
    return k;
}

int Compiler::stringLiteral(const std::string& s)
{
    return literal(_ss->stringValue(s.data(), SQInteger(s.size())));
}

// The target must already be reserved by the caller: nothing is allocated or freed here.
void Compiler::toReg(Exp& e, int target)
{
    constTableToLiteral(e);
    switch (e.kind) {
    case E_VOID:
        _lex.error("expression expected");
    case E_REG:
        if (e.reg != target && !retargetLast(e.reg, target))
            emit(OP_MOVE, target, e.reg, 0);
        break;
    case E_CONST:
    case E_CONSTTABLE: // turned into E_CONST above
        emit(OP_LOADK, target, 0, e.key);
        break;
    case E_INT:
        emit(OP_LOADINT, target, 0, e.ival);
        break;
    case E_FLOAT:
        emit(OP_LOADFLOAT, target, 0, floatToIntBits(e.fval));
        break;
    case E_NULL:
        emit(OP_LOADNULLS, target, 1, 0);
        break;
    case E_BOOL:
        emit(OP_LOADBOOL, target, int(e.ival), 0);
        break;
    case E_FIELD:
        emit(OP_GET, target, e.reg, e.key);
        break;
    case E_OUTER:
        emit(OP_GETOUTER, target, e.key, 0);
        break;
    case E_FREEVAR:
        emit(OP_GETVAR, target, 0, e.key);
        break;
    case E_CMP:
        // The plain comparison takes RK operands, so an integer held for a compare-jump becomes a
        // literal first.
        emit(e.op, target, e.reg, e.immediate ? literal(Value(SQInteger(e.key))) + kRKConstant : e.key);
        break;
    case E_BASE:
        emit(OP_GETBASE, target, 0, 0);
        break;
    }
    e.kind = E_REG;
    e.reg = target;
}

int Compiler::toAnyReg(Exp& e)
{
    if (e.kind == E_REG)
        return e.reg;
    // Operands are freed before the result is allocated, so that it can reuse their place: a field
    // with temporaries 3 and 4 on top is loaded into 3.
    freeExp(e);
    int r = allocReg();
    toReg(e, r);
    return r;
}

// Unlike toAnyReg, this copies a local into a fresh register. A temporary already on top is freed
// and allocated again as the same register, and no code is emitted.
void Compiler::toNextReg(Exp& e)
{
    freeExp(e);
    int r = allocReg();
    toReg(e, r);
}

void Compiler::constTableToLiteral(Exp& e)
{
    if (e.kind == E_CONSTTABLE) {
        e.kind = E_CONST;
        e.key = literal(e.table);
        e.table.setNull();
    }
}

int Compiler::toRK(Exp& e)
{
    constTableToLiteral(e);
    int k = -1;
    switch (e.kind) {
    case E_CONST:
        k = e.key;
        break;
    case E_INT:
        k = literal(Value(e.ival));
        break;
    case E_FLOAT:
        k = literal(Value(e.fval));
        break;
    case E_BOOL:
        k = literal(Value(e.ival != 0));
        break;
    // Null leaves `k` at -1 and so goes through a register.
    case E_NULL:
        break;
    default:
        return toAnyReg(e);
    }
    if (k < 0 || k + kRKConstant > 0xffff)
        return toAnyReg(e);
    return k + kRKConstant;
}

int Compiler::arithOperand(SQOpcode& op, int b, Exp& right)
{
    if ((op == OP_ADD || op == OP_SUB) && b < kRKConstant && right.kind == E_INT) {
        // The caller must emit `op` after this call, as it may have changed. The number returned
        // is then no register or literal, and must not reach freeRK.
        op = op == OP_ADD ? OP_ADDI : OP_SUBI;
        return int(right.ival);
    }
    return toRK(right);
}

int Compiler::toTemp(Exp& e)
{
    if (e.kind == E_REG && e.reg >= nactive())
        return e.reg;
    toNextReg(e);
    return e.reg;
}

namespace {

// The jump taken when the comparison does not hold.
SQOpcode jumpUnless(SQOpcode comparison)
{
    switch (comparison) {
    case OP_LT:
        return OP_JNLT;
    case OP_LE:
        return OP_JNLE;
    case OP_GT:
        return OP_JNGT;
    case OP_GE:
        return OP_JNGE;
    case OP_NE:
        return OP_JNNE;
    default:
        return OP_JNEQ;
    }
}

// The same jump against a small integer held in the instruction; only an order comparison has one.
SQOpcode withImmediate(SQOpcode jump)
{
    switch (jump) {
    case OP_JNLT:
        return OP_JNLTI;
    case OP_JNLE:
        return OP_JNLEI;
    case OP_JNGT:
        return OP_JNGTI;
    // Equality jumps would also end up here, so `immediate` may be set only on order comparisons.
    default:
        return OP_JNGEI;
    }
}

// The comparison that holds exactly when this one does not: "a < b" against "a >= b", and so on.
SQOpcode opposite(SQOpcode comparison)
{
    switch (comparison) {
    case OP_LT:
        return OP_GE;
    case OP_LE:
        return OP_GT;
    case OP_GT:
        return OP_LE;
    case OP_GE:
        return OP_LT;
    case OP_NE:
        return OP_EQ;
    default:
        return OP_NE;
    }
}

} // namespace

size_t Compiler::jumpIfFalse(Exp& e)
{
    return jumpWhen(e, false);
}

size_t Compiler::jumpIfTrue(Exp& e)
{
    return jumpWhen(e, true);
}

size_t Compiler::jumpWhen(Exp& e, bool holds)
{
    // The compare-jump needs a register on the left; with a constant there, the comparison is
    // computed into a register and tested.
    if (e.kind == E_CMP && e.reg < kRKConstant) {
        // The jumps exist only in the "unless" form, so jumping when a < b holds becomes jumping
        // unless a >= b, which is OP_JNGE.
        SQOpcode j = jumpUnless(holds ? opposite(e.op) : e.op);
        freeExp(e);
        return emit(e.immediate ? withImmediate(j) : j, e.reg, e.key, 0);
    }
    int r = toAnyReg(e);
    // The jump is the last reader of the value, so its temporary can be reused at once.
    freeReg(r);
    return emit(holds ? OP_JNZ : OP_JZ, r, 0, 0);
}

} // namespace sqcompiler

Value sqCompile(SQVM* vm, std::function<SQInteger()> read, const SQChar* sourceName)
{
    // The compiler lives only for this call, and an SQCompileError passes through to the caller.
    sqcompiler::Compiler c(vm->ss(), std::move(read), sourceName);
    return c.compile();
}
