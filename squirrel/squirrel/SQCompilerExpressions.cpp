// Expressions, by precedence from assignment down to primary values, with the literals.
#include "squirrel/squirrel/SQCompiler.h"

namespace sqcompiler {

// Compiles expressions straight to register bytecode while the tokens are read, without building a
// tree. Each precedence level parses its operands through the next tighter one and hands up an
// Exp, which says where a value is (a number, a register, a field, a pending comparison) so that
// the code to load it can wait until a user needs it. Temporaries are handed out in stack order
// from _fs->freereg, so operands are released before the result's register is taken, which lets
// the result reuse theirs. Names are settled here too, as locals, outers, folded constants or free
// variables.
template <typename Next>
void Compiler::binaryLevel(Exp& e, Next next, std::initializer_list<std::pair<int, SQOpcode>> ops)
{
    (this->*next)(e);
    // Looping here, not recursing, makes these operators group to the left: a - b - c computes a -
    // b into r, then r - c.
    for (;;) {
        SQOpcode op = OP_COUNT;
        for (const auto& [tok, o] : ops) {
            if (_lex.token == tok)
                op = o;
        }
        if (op == OP_COUNT)
            return;
        _lex.next();
        // The left operand is settled before the right one is parsed, so its loading code comes
        // first and its register stays reserved meanwhile.
        int b = toRK(e);
        Exp right;
        (this->*next)(right);
        int c = arithOperand(op, b, right);
        // arithOperand may switch op to one of these immediate forms, which the operator tables
        // don't list. c is then not given to freeRK, as it names no register or constant.
        if (op != OP_ADDI && op != OP_SUBI)
            freeRK(c);
        // The right operand was allocated after the left, so it is freed first and the left
        // second, from the top of the register stack down.
        freeRK(b);
        int r = allocReg();
        emit(op, r, b, c);
        e.kind = E_REG;
        e.reg = r;
    }
}

void Compiler::bitOr(Exp& e)
{
    binaryLevel(e, &Compiler::bitXor, { { '|', OP_BOR } });
}

void Compiler::bitXor(Exp& e)
{
    binaryLevel(e, &Compiler::bitAnd, { { '^', OP_BXOR } });
}

void Compiler::bitAnd(Exp& e)
{
    binaryLevel(e, &Compiler::equality, { { '&', OP_BAND } });
}

void Compiler::additive(Exp& e)
{
    binaryLevel(e, &Compiler::multiplicative, { { '+', OP_ADD }, { '-', OP_SUB } });
}

void Compiler::commaExpression(Exp& e)
{
    expression(e);
    // The value of the whole list is that of its last expression; e is overwritten on each turn.
    while (_lex.token == ',') {
        _lex.next();
        freeExp(e);
        expression(e);
    }
}

// Undoes the copy that a postfix ++ or -- on a local makes of the old value, when a statement has
// no use for it. With i in register 2 and the copy in 3, "MOVE 3 2, INCL 2" shrinks to "INCL 2".
// It looks at the last two instructions, so it must run right after the expression is compiled.
void Compiler::dropUnusedCopy(const Exp& e)
{
    auto& code = _fs->proto->_code;
    size_t n = code.size();
    // A register below nactive() belongs to a variable, as after a prefix ++, and holds no spare
    // copy. The size test keeps n - 2 from wrapping round.
    if (e.kind != E_REG || e.reg < nactive() || n < 2)
        return;
    const SQInstruction& copy = code[n - 2];
    const SQInstruction& inc = code[n - 1];
    if (copy.op == OP_MOVE && copy.a == e.reg && inc.op == OP_INCL && inc.a == copy.b) {
        code.erase(code.begin() + long(n - 2));
        // The line table is cut at the same index, so that its entries stay matched to their
        // instructions.
        _fs->proto->_lines.erase(_fs->proto->_lines.begin() + long(n - 2));
    }
}

// Parses an operand first and only then looks for an assignment or '?', so the target of an
// assignment is an ordinary Exp whose kind is checked afterwards. The right side comes back
// through expression, so a = b = 3 stores into b first and then into a.
void Compiler::expression(Exp& e)
{
    NestingGuard guard(*this, kExpressionWeight);
    logicalOr(e);
    switch (_lex.token) {
    case '=':
    case TK_NEWSLOT:
    case TK_PLUSEQ:
    case TK_MINUSEQ:
    case TK_MULEQ:
    case TK_DIVEQ:
    case TK_MODEQ:
        assignment(e, _lex.token);
        break;
    case '?':
        ternary(e);
        break;
    default:
        break;
    }
}

// Leaves the value in one fixed register r whichever branch runs, since the code after it can't
// know which one did.
void Compiler::ternary(Exp& e)
{
    _lex.next();
    size_t jf = jumpIfFalse(e);
    // Each branch is worked out from the result's register up and then moved down to it, so that a
    // branch's call puts its function where the result goes: a frame a register smaller, which a
    // call's return clears.
    const int r = _fs->freereg;
    Exp a;
    expression(a);
    toReg(a, r);
    _fs->freereg = r;
    allocReg();
    // The jump over the second branch is emitted before the false jump is patched, so a false
    // condition lands just past it.
    size_t jend = emitJump(OP_JMP);
    expect(':');
    patchHere(jf);
    // At run time the second branch starts as if the first had not been compiled, so r is given
    // back for its use.
    _fs->freereg = r;
    Exp b;
    expression(b);
    toReg(b, r);
    _fs->freereg = r;
    allocReg();
    patchHere(jend);
    e.kind = E_REG;
    e.reg = r;
}

// Everything unlisted maps to OP_MOD, so callers must have dealt with '=' and TK_NEWSLOT
// beforehand, as assignment does.
SQOpcode Compiler::compoundOp(int tok)
{
    switch (tok) {
    case TK_PLUSEQ:
        return OP_ADD;
    case TK_MINUSEQ:
        return OP_SUB;
    case TK_MULEQ:
        return OP_MUL;
    case TK_DIVEQ:
        return OP_DIV;
    default:
        return OP_MOD;
    }
}

void Compiler::assignment(Exp& target, int tok)
{
    // A register is assignable only if it is a local's; a temporary or a constant has no place to
    // store into.
    if (target.kind != E_FIELD && target.kind != E_OUTER && target.kind != E_FREEVAR && !isLocalReg(target))
        _lex.error("can't assign expression");
    _lex.next();
    Exp rhs;
    expression(rhs);
    if (tok == TK_NEWSLOT) {
        if (target.kind == E_FIELD) {
            int v = toRK(rhs);
            emit(OP_NEWSLOT, target.reg, target.key, v);
        } else if (target.kind == E_FREEVAR) {
            int v = toRK(rhs);
            // A bare name creates its slot in register 0, which is "this". A free variable's key
            // is a plain literal index, so kRKConstant is added here, while a field's key already
            // carries it.
            emit(OP_NEWSLOT, 0, target.key + kRKConstant, v);
        } else {
            _lex.error("can't 'create' a local slot");
        }
        // The value stored becomes the value of the expression, without reading the slot back.
        target = rhs;
        return;
    }
    // A local is updated in place: with x in register 3, x += y emits the operation with 3 as both
    // target and left operand.
    if (tok != '=' && isLocalReg(target)) {
        SQOpcode op = compoundOp(tok);
        int v = arithOperand(op, target.reg, rhs);
        emit(op, target.reg, target.reg, v);
        return;
    }
    if (tok != '=') {
        // read, combine, then store like a plain assignment
        Exp cur = target;
        // The right side has already run at this point, so if a call in it changes the target,
        // this read sees the change. The object and key registers are used for both the read and
        // the store, so they are worked out once.
        int r = allocReg();
        Exp old = cur;
        if (cur.kind == E_FIELD)
            emit(OP_GET, r, cur.reg, cur.key);
        else
            toReg(old, r);
        SQOpcode op = compoundOp(tok);
        int v = arithOperand(op, r, rhs);
        emit(op, r, r, v);
        rhs.kind = E_REG;
        rhs.reg = r;
    }
    store(target, rhs);
}

// On return target describes the assigned value, which lets assignments be chained. A local keeps
// its own register; for the other kinds target becomes value, so that the slot is not fetched
// again.
void Compiler::store(Exp& target, Exp& value)
{
    switch (target.kind) {
    case E_REG:
        toReg(value, target.reg);
        return;
    case E_FIELD: {
        int v = toRK(value);
        emit(OP_SET, target.reg, target.key, v);
        target = value;
        return;
    }
    case E_OUTER: {
        // Here the value has to be in a register, hence toAnyReg; OP_SET above takes a constant
        // operand as well, hence toRK.
        int v = toAnyReg(value);
        emit(OP_SETOUTER, v, target.key, 0);
        target = value;
        return;
    }
    case E_FREEVAR: {
        int v = toAnyReg(value);
        emit(OP_SETVAR, v, 0, target.key);
        target = value;
        return;
    }
    default:
        _lex.error("can't assign expression");
    }
}

// Yields one of the operands, not a boolean: 3 || 5 keeps the 3 in t and skips the right side,
// while null || 5 goes on to overwrite t with 5.
void Compiler::logicalOr(Exp& e)
{
    logicalAnd(e);
    while (_lex.token == TK_OR) {
        _lex.next();
        // This must be a temporary, because the right side is written into the same register and
        // would otherwise overwrite a local on the left.
        int t = toTemp(e);
        size_t j = emit(OP_JNZ, t, 0, 0);
        Exp b;
        logicalAnd(b);
        toReg(b, t);
        // Both paths meet at the patched jump, so whatever temporaries the right side used are
        // dropped and just t stays taken.
        _fs->freereg = t + 1;
        patchHere(j);
        e.kind = E_REG;
        e.reg = t;
    }
}

void Compiler::logicalAnd(Exp& e)
{
    bitOr(e);
    for (;;) {
        if (_lex.token == TK_AND) {
            _lex.next();
            int t = toTemp(e);
            size_t j = emit(OP_JZ, t, 0, 0);
            Exp b;
            // The right side takes in the rest of the chain, so in a && b && c a false a skips
            // both others with one jump. It also picks up a following "in", which makes a && k in
            // t mean a && (k in t).
            logicalAnd(b);
            toReg(b, t);
            _fs->freereg = t + 1;
            patchHere(j);
            e.kind = E_REG;
            e.reg = t;
        } else if (_lex.token == TK_IN) {
            _lex.next();
            int k = toRK(e);
            Exp b;
            bitOr(b);
            // The key was settled first, in source order, but the container is freed first, as it
            // was allocated later.
            int obj = toAnyReg(b);
            freeRK(obj);
            freeRK(k);
            int r = allocReg();
            emit(OP_IN, r, k, obj);
            e.kind = E_REG;
            e.reg = r;
        } else {
            return;
        }
    }
}

// The comparison is left pending in e where possible, so that a condition can turn it into a
// single compare-and-jump. The loop lets comparisons chain to the left.
void Compiler::equality(Exp& e)
{
    relational(e);
    for (;;) {
        SQOpcode op;
        switch (_lex.token) {
        case TK_EQ:
            op = OP_EQ;
            break;
        case TK_NE:
            op = OP_NE;
            break;
        case TK_3WAYSCMP:
            op = OP_CMP3;
            break;
        default:
            return;
        }
        _lex.next();
        pendingCompare(e, op, &Compiler::relational);
    }
}

void Compiler::relational(Exp& e)
{
    shift(e);
    for (;;) {
        SQOpcode op;
        switch (_lex.token) {
        case '<':
            op = OP_LT;
            break;
        case TK_LE:
            op = OP_LE;
            break;
        case '>':
            op = OP_GT;
            break;
        case TK_GE:
            op = OP_GE;
            break;
        // Handled apart from the other operators: its result goes to a register at once, and the
        // loop continues from there.
        case TK_INSTANCEOF: {
            _lex.next();
            int b = toAnyReg(e);
            Exp right;
            shift(right);
            int c = toRK(right);
            freeRK(c);
            freeRK(b);
            int r = allocReg();
            emit(OP_INSTANCEOF, r, b, c);
            e.kind = E_REG;
            e.reg = r;
            continue;
        }
        default:
            return;
        }
        _lex.next();
        pendingCompare(e, op, &Compiler::shift);
    }
}

// Parses the right operand and leaves an E_CMP in e that records the operator and operands without
// emitting the comparison. Whoever takes e next decides whether it becomes a jump or a boolean in
// a register.
void Compiler::pendingCompare(Exp& e, SQOpcode op, void (Compiler::*next)(Exp&))
{
    // An operand that is itself a pending comparison, as in a < b == c, must become a real value
    // before the code of the other operand is emitted.
    if (e.kind == E_CMP)
        toNextReg(e);
    int b = toRK(e);
    Exp right;
    (this->*next)(right);
    if (right.kind == E_CMP)
        toNextReg(right);
    // This range test relies on the four ordering opcodes lying together in the enum, from OP_LT
    // to OP_GE. If 10 fits, i < 10 keeps it in key as the number itself, with immediate set to
    // tell it from a register or constant operand.
    if (op >= OP_LT && op <= OP_GE && b < kRKConstant && right.kind == E_INT
        && fitsCompareImmediate(right.ival)) {
        e.kind = E_CMP;
        e.op = op;
        e.reg = b;
        e.key = int(right.ival);
        e.immediate = true;
        return;
    }
    int c = toRK(right);
    // A three-way comparison gives a number, not a yes or no, so there is no jump to fuse it with
    // and it is emitted now.
    if (op == OP_CMP3) {
        freeRK(c);
        freeRK(b);
        int r = allocReg();
        emit(op, r, b, c);
        e.kind = E_REG;
        e.reg = r;
        return;
    }
    // A lone constant is moved to the right and the operator mirrored, so 5 < x becomes x > 5.
    // Equality and inequality read the same both ways and keep their opcode. Two constants are
    // left in order.
    if (b >= kRKConstant && c < kRKConstant) {
        std::swap(b, c);
        switch (op) {
        case OP_LT:
            op = OP_GT;
            break;
        case OP_LE:
            op = OP_GE;
            break;
        case OP_GT:
            op = OP_LT;
            break;
        case OP_GE:
            op = OP_LE;
            break;
        default:
            break;
        }
    }
    // The operand registers are not freed here, since the instruction that reads them is yet to be
    // emitted.
    e.kind = E_CMP;
    e.op = op;
    e.reg = b;
    e.key = c;
    e.immediate = false;
}

void Compiler::shift(Exp& e)
{
    binaryLevel(
        e, &Compiler::additive, { { TK_SHIFTL, OP_SHL }, { TK_SHIFTR, OP_SHR }, { TK_USHIFTR, OP_USHR } });
}

void Compiler::multiplicative(Exp& e)
{
    binaryLevel(e, &Compiler::unary, { { '*', OP_MUL }, { '/', OP_DIV }, { '%', OP_MOD } });
}

// Prefix operators nest without brackets ("- - - x"), a call of unary each: each level counts.
void Compiler::unaryOp(Exp& e, SQOpcode op)
{
    NestingGuard guard(*this, kPrefixWeight);
    _lex.next();
    unary(e);
    // Negating a literal number folds at compile time, so -5 stays an E_INT and can still serve as
    // an immediate operand.
    if (op == OP_NEG && e.kind == E_INT) {
        // Subtracting as unsigned wraps instead of overflowing: 5 gives -5, and the smallest
        // integer gives itself.
        e.ival = SQInteger(0u - SQUnsignedInteger(e.ival));
        return;
    }
    if (op == OP_NEG && e.kind == E_FLOAT) {
        e.fval = -e.fval;
        return;
    }
    int b = toAnyReg(e);
    // Freeing first lets the result take over the operand's register when that was a temporary.
    freeReg(b);
    int r = allocReg();
    emit(op, r, b, 0);
    e.kind = E_REG;
    e.reg = r;
}

void Compiler::unary(Exp& e)
{
    switch (_lex.token) {
    case '-':
        unaryOp(e, OP_NEG);
        return;
    case '!':
        unaryOp(e, OP_NOT);
        return;
    case '~':
        unaryOp(e, OP_BNOT);
        return;
    case TK_TYPEOF:
        unaryOp(e, OP_TYPEOF);
        return;
    case TK_CLONE:
        unaryOp(e, OP_CLONE);
        return;
    case TK_RESUME:
        unaryOp(e, OP_RESUME);
        return;
    case TK_DELETE: {
        NestingGuard guard(*this, kPrefixWeight);
        _lex.next();
        unary(e);
        if (e.kind != E_FIELD)
            _lex.error("can't delete an expression");
        // The object's and key's registers are given back, but their numbers are still read by the
        // OP_DELETE below; its result may land on one of them.
        freeExp(e);
        int r = allocReg();
        emit(OP_DELETE, r, e.reg, e.key);
        e.kind = E_REG;
        e.reg = r;
        return;
    }
    case TK_PLUSPLUS:
    case TK_MINUSMINUS: {
        NestingGuard guard(*this, kPrefixWeight);
        // The direction is read before the lexer moves on, as next() replaces the token.
        int amount = _lex.token == TK_PLUSPLUS ? 1 : -1;
        _lex.next();
        unary(e);
        increment(e, amount, true);
        return;
    }
    default:
        postfix(e);
        return;
    }
}

// Adds amount to a variable or slot and leaves in e the new value for the prefix form, the old one
// for the postfix form.
void Compiler::increment(Exp& e, int amount, bool prefix)
{
    if (isLocalReg(e)) {
        if (prefix) {
            emit(OP_INCL, e.reg, 0, amount);
            return;
        }
        // The old value is copied out before the local changes. dropUnusedCopy looks for exactly
        // this pair of instructions, so the two must be kept in step.
        int r = allocReg();
        emit(OP_MOVE, r, e.reg, 0);
        emit(OP_INCL, e.reg, 0, amount);
        e.reg = r;
        return;
    }
    if (e.kind != E_FIELD && e.kind != E_OUTER && e.kind != E_FREEVAR)
        _lex.error("can't '++' or '--' an expression");
    // The place to store into is remembered here, because e is turned into the result at the end.
    Exp target = e;
    int old = allocReg();
    if (e.kind == E_FIELD)
        emit(OP_GET, old, e.reg, e.key);
    else {
        Exp copy = e;
        toReg(copy, old);
    }
    // Old and new values need separate registers: if t.n is 5, t.n++ stores 6 from updated and
    // yields the 5 left in old, while ++t.n yields the 6.
    int updated = allocReg();
    emit(OP_MOVE, updated, old, 0);
    emit(OP_INCL, updated, 0, amount);
    Exp v;
    v.kind = E_REG;
    v.reg = updated;
    store(target, v);
    e.kind = E_REG;
    e.reg = prefix ? updated : old;
}

// Looks a name up among locals, then outers, then constants, and otherwise leaves it to be found
// by name at run time. A local therefore hides a constant of the same name. Constants are folded
// into the code, so later changes to the table don't reach what is already compiled.
void Compiler::resolveName(const std::string& name, Exp& e)
{
    Value key = _ss->stringValue(name.c_str());
    if (resolveIn(_fs, key, e))
        return;
    // A constant table of its own falls back to the one it delegates to (the constants its scripts
    // share with the rest of the machine).
    if (_ss->_consts._type == OT_TABLE) {
        Value cv;
        // The nearest table that has the name wins.
        for (const SQTable* t = _ss->_consts._unVal.pTable; t; t = t->_delegate) {
            if (t->get(key, cv)) {
                constantExp(cv, e);
                return;
            }
        }
    }
    e.kind = E_FREEVAR;
    e.key = literal(key);
}

void Compiler::constantExp(const Value& v, Exp& e)
{
    switch (v._type) {
    case OT_INTEGER:
        e.kind = E_INT;
        e.ival = v._unVal.nInteger;
        break;
    case OT_FLOAT:
        e.kind = E_FLOAT;
        e.fval = v._unVal.fFloat;
        break;
    case OT_BOOL:
        e.kind = E_BOOL;
        e.ival = v._unVal.nInteger;
        break;
    case OT_NULL:
        e.kind = E_NULL;
        break;
    // An enum stays a compile-time value, so that postfix can replace a member access by the
    // member itself.
    case OT_TABLE:
        e.kind = E_CONSTTABLE;
        e.table = v;
        break;
    default:
        e.kind = E_CONST;
        e.key = literal(v);
        break;
    }
}

// Returns an index into fs->locals, not a register, or -1. The search runs from the newest entry
// back, so an inner declaration hides an outer one of the same name.
int Compiler::findLocal(FuncState* fs, const Value& name)
{
    for (size_t i = fs->locals.size(); i-- > 0;) {
        if (sqRawEqual(fs->locals[i].name, name))
            return int(i);
    }
    return -1;
}

bool Compiler::resolveIn(FuncState* fs, const Value& name, Exp& e)
{
    int l = findLocal(fs, name);
    if (l >= 0) {
        e.kind = E_REG;
        e.reg = fs->locals[size_t(l)].reg;
        return true;
    }
    int o = findOuter(fs, name);
    if (o >= 0) {
        e.kind = E_OUTER;
        e.key = o;
        return true;
    }
    return false;
}

// Returns the index of name in this function's own outer list, adding it if an enclosing function
// has it, or -1. The functions in between get an entry as well: if h sits in g, g in f, and h uses
// f's x, then g records f's register (true) and h records g's outer index (false).
int Compiler::findOuter(FuncState* fs, const Value& name)
{
    auto& outers = fs->proto->_outers;
    for (size_t i = 0; i < outers.size(); ++i) {
        if (sqRawEqual(outers[i].name, name))
            return int(i);
    }
    if (!fs->parent)
        return -1;
    int l = findLocal(fs->parent, name);
    if (l >= 0) {
        // The mark makes closeScope and closeForJump emit OP_CLOSE when the variable goes out of
        // scope.
        fs->parent->locals[size_t(l)].captured = true;
        outers.push_back({ name, true, fs->parent->locals[size_t(l)].reg });
        return int(outers.size() - 1);
    }
    int po = findOuter(fs->parent, name);
    if (po < 0)
        return -1;
    outers.push_back({ name, false, po });
    return int(outers.size() - 1);
}

void Compiler::primary(Exp& e)
{
    switch (_lex.token) {
    case TK_IDENTIFIER: {
        // The text is copied first, as next() goes on to another token.
        std::string name = _lex.text;
        _lex.next();
        resolveName(name, e);
        return;
    }
    case TK_THIS:
        _lex.next();
        e.kind = E_REG;
        // functionLiteral declares "this" before the parameters, which puts it in register 0.
        e.reg = 0;
        e.isThis = true;
        return;
    case TK_BASE:
        _lex.next();
        e.kind = E_BASE;
        return;
    case TK_DOUBLE_COLON: {
        _lex.next();
        // ::name becomes a field of the root table, so it can be assigned, called or deleted like
        // another field.
        int r = allocReg();
        emit(OP_LOADROOT, r, 0, 0);
        std::string name = expectIdentifier();
        e.kind = E_FIELD;
        e.reg = r;
        e.key = stringLiteral(name) + kRKConstant;
        return;
    }
    case TK_INTEGER:
        e.kind = E_INT;
        e.ival = _lex.intValue;
        _lex.next();
        return;
    case TK_FLOAT:
        e.kind = E_FLOAT;
        e.fval = _lex.floatValue;
        _lex.next();
        return;
    case TK_STRING_LITERAL:
        e.kind = E_CONST;
        e.key = stringLiteral(_lex.text);
        _lex.next();
        return;
    case TK_TRUE:
    case TK_FALSE:
        e.kind = E_BOOL;
        e.ival = _lex.token == TK_TRUE;
        _lex.next();
        return;
    case TK_NULL:
        e.kind = E_NULL;
        _lex.next();
        return;
    case TK___LINE__:
        e.kind = E_INT;
        e.ival = _lex.line;
        _lex.next();
        return;
    case TK___FILE__:
        e.kind = E_CONST;
        e.key = literal(_sourceName);
        _lex.next();
        return;
    case '(':
        _lex.next();
        // The inner Exp passes through unchanged, so (a.b)() is still compiled as a call on a
        // field, with a as "this".
        commaExpression(e);
        expect(')');
        return;
    case '[':
        arrayLiteral(e);
        return;
    case '{':
        tableLiteral(e);
        return;
    case TK_FUNCTION:
        _lex.next();
        functionLiteral(e, Value(), false);
        return;
    case '@':
        _lex.next();
        functionLiteral(e, Value(), true);
        return;
    case TK_CLASS:
        _lex.next();
        classBody(e);
        return;
    default:
        _lex.error("expression expected");
    }
}

void Compiler::postfix(Exp& e)
{
    primary(e);
    for (;;) {
        switch (_lex.token) {
        case '.': {
            _lex.next();
            std::string name = expectIdentifier();
            Value key = _ss->stringValue(name.c_str());
            if (e.kind == E_CONSTTABLE) {
                // members of an enum fold to their values
                Value member;
                if (e.table._unVal.pTable->get(key, member)) {
                    constantExp(member, e);
                    continue;
                }
            }
            // A name the enum lacks ends up here too, as an ordinary field access made at run
            // time.
            fieldOf(e, literal(key) + kRKConstant);
            continue;
        }
        case '[': {
            // An index must start on the same line, so that a '[' on a new line begins something
            // new. The check for ++ and -- below does likewise, while '.' and '(' do continue from
            // the line before.
            if (_lex.newlineBefore)
                return;
            _lex.next();
            int obj = objectReg(e);
            Exp k;
            commaExpression(k);
            expect(']');
            int key = toRK(k);
            // Read before e.kind is overwritten; objectReg leaves E_BASE in place for this.
            bool base = e.kind == E_BASE;
            e.kind = E_FIELD;
            e.reg = obj;
            e.key = key;
            e.baseAccess = base;
            continue;
        }
        case '(':
            call(e);
            continue;
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
            if (_lex.newlineBefore)
                return;
            {
                int amount = _lex.token == TK_PLUSPLUS ? 1 : -1;
                _lex.next();
                increment(e, amount, false);
            }
            return;
        default:
            return;
        }
    }
}

// Loads the object of an access into a register. For base it works on a copy, so that the caller
// can still see from e.kind that base was used.
int Compiler::objectReg(Exp& e)
{
    if (e.kind == E_BASE) {
        Exp b = e;
        return toAnyReg(b);
    }
    return toAnyReg(e);
}

void Compiler::fieldOf(Exp& e, int key)
{
    bool base = e.kind == E_BASE;
    int obj = objectReg(e);
    e.kind = E_FIELD;
    e.reg = obj;
    e.key = key;
    e.baseAccess = base;
}

// Builds the call frame in consecutive registers: the function in fn, "this" in fn + 1, then the
// arguments. With fn = 4, the arguments go to 6, 7 and so on, and the result comes back in 4.
void Compiler::call(Exp& e)
{
    _lex.next();
    int fn;
    int callerThis = 0;
    if (e.kind == E_FIELD && !e.baseAccess) {
        // The object's temporaries are released first, so that the frame can start where they
        // were.
        freeExp(e);
        fn = allocReg();
        allocReg();
        emit(OP_PREPCALL, fn, e.reg, e.key);
    } else if (e.kind == E_FIELD) {
        freeExp(e);
        fn = allocReg();
        emit(OP_GET, fn, e.reg, e.key);
        allocReg();
        // For base.method() the method comes from base but runs on the caller's own "this", so fn
        // + 1 is reserved and the flag is set in place of passing an object.
        callerThis = kCallWithCallerThis;
    } else {
        toNextReg(e);
        fn = e.reg;
        allocReg();
        callerThis = kCallWithCallerThis;
    }
    // The count includes "this", so it starts at one.
    int nargs = 1;
    while (_lex.token != ')') {
        Exp a;
        expression(a);
        // arguments must sit in consecutive registers whatever temporaries the expression left
        int want = fn + nargs + 1;
        _fs->freereg = want;
        toReg(a, allocReg());
        ++nargs;
        // A comma just before the closing bracket is accepted, since the loop then ends at ')'.
        if (_lex.token == ',')
            _lex.next();
        else if (_lex.token != ')')
            _lex.error("expected ')'");
    }
    _lex.next();
    emit(OP_CALL, fn, nargs | callerThis, fn);
    _fs->freereg = fn + 1;
    e.kind = E_REG;
    e.reg = fn;
}

// Elements are appended one at a time, so a long literal needs no more registers than its largest
// element. For [7, 8, 9] there are three OP_APPEND, and the count 3 is written back into
// OP_NEWARRAY once known.
void Compiler::arrayLiteral(Exp& e)
{
    _lex.next();
    int r = allocReg();
    size_t create = emit(OP_NEWARRAY, r, 0, 0);
    int n = 0;
    while (_lex.token != ']') {
        Exp v;
        expression(v);
        int rk = toRK(v);
        emit(OP_APPEND, r, rk, 0);
        _fs->freereg = r + 1;
        ++n;
        if (_lex.token == ',')
            _lex.next();
    }
    _lex.next();
    _fs->proto->_code[create].c = n;
    e.kind = E_REG;
    e.reg = r;
}

void Compiler::tableLiteral(Exp& e)
{
    _lex.next();
    int r = allocReg();
    size_t create = emit(OP_NEWTABLE, r, 0, 0);
    int n = 0;
    while (_lex.token != '}') {
        int key;
        Exp v;
        if (_lex.token == TK_FUNCTION) {
            _lex.next();
            std::string name = expectIdentifier();
            key = stringLiteral(name) + kRKConstant;
            functionLiteral(v, _ss->stringValue(name.c_str()), false);
        } else if (_lex.token == '[') {
            _lex.next();
            Exp k;
            commaExpression(k);
            expect(']');
            // A computed key stays in its register while the value is compiled; both are released
            // after the slot is made.
            key = toRK(k);
            expect('=');
            expression(v);
        } else if (_lex.token == TK_STRING_LITERAL) {
            key = stringLiteral(_lex.text) + kRKConstant;
            _lex.next();
            expect(':');
            expression(v);
        } else {
            std::string name = expectIdentifier();
            key = stringLiteral(name) + kRKConstant;
            expect('=');
            expression(v);
        }
        int val = toRK(v);
        emit(OP_NEWSLOT, r, key, val);
        _fs->freereg = r + 1;
        ++n;
        if (_lex.token == ',')
            _lex.next();
    }
    _lex.next();
    _fs->proto->_code[create].c = n;
    e.kind = E_REG;
    e.reg = r;
}

// Builds the attribute table and returns its register, which stays allocated for the caller. A
// name without '=' gets null.
int Compiler::attributes()
{
    _lex.next();
    int r = allocReg();
    emit(OP_NEWTABLE, r, 0, 0);
    while (_lex.token != TK_ATTR_CLOSE) {
        std::string name = expectIdentifier();
        int key = stringLiteral(name) + kRKConstant;
        Exp v;
        if (_lex.token == '=') {
            _lex.next();
            expression(v);
        } else {
            v.kind = E_NULL;
        }
        int val = toRK(v);
        emit(OP_NEWSLOT, r, key, val);
        _fs->freereg = r + 1;
        if (_lex.token == ',')
            _lex.next();
    }
    _lex.next();
    return r;
}

void Compiler::classBody(Exp& e)
{
    int baseReg = 0xffff;
    // Taken before the base and attributes, so that those lie above it and can be dropped once the
    // class exists.
    int r = allocReg();
    if (_lex.token == TK_EXTENDS) {
        _lex.next();
        Exp b;
        postfix(b);
        baseReg = allocReg();
        toReg(b, baseReg);
    }
    int attrs = -1;
    if (_lex.token == TK_ATTR_OPEN)
        attrs = attributes();
    emit(OP_NEWCLASS, r, baseReg, attrs);
    _fs->freereg = r + 1;
    expect('{');
    while (_lex.token != '}') {
        int memberAttrs = -1;
        // OP_CLASSSLOT is given keyReg alone, so the value must be in keyReg + 1 and the
        // attributes in keyReg + 2. Reserving both registers before attributes() runs normally
        // puts its table there; otherwise it is moved below.
        int keyReg = allocReg();
        int valReg = allocReg();
        if (_lex.token == TK_ATTR_OPEN)
            memberAttrs = attributes();
        bool isStatic = false;
        if (_lex.token == TK_STATIC) {
            isStatic = true;
            _lex.next();
        }
        Exp v;
        if (_lex.token == TK_FUNCTION || _lex.token == TK_CONSTRUCTOR) {
            bool ctor = _lex.token == TK_CONSTRUCTOR;
            _lex.next();
            std::string name = ctor ? "constructor" : expectIdentifier();
            emit(OP_LOADK, keyReg, 0, stringLiteral(name));
            functionLiteral(v, _ss->stringValue(name.c_str()), false);
        } else {
            std::string name = expectIdentifier();
            emit(OP_LOADK, keyReg, 0, stringLiteral(name));
            expect('=');
            expression(v);
        }
        toReg(v, valReg);
        if (memberAttrs >= 0 && memberAttrs != keyReg + 2)
            emit(OP_MOVE, keyReg + 2, memberAttrs, 0);
        // Bit 1 marks a static member and bit 2 one with attributes, so a static member with
        // attributes passes 3.
        emit(OP_CLASSSLOT, r, keyReg, (isStatic ? 1 : 0) | (memberAttrs >= 0 ? 2 : 0));
        _fs->freereg = r + 1;
        if (_lex.token == ';' || _lex.token == ',')
            _lex.next();
    }
    _lex.next();
    e.kind = E_REG;
    e.reg = r;
}

// Compiles a nested function and emits the OP_CLOSURE that creates it. Default values belong to
// the enclosing function: they are evaluated when the closure is made and lie in consecutive
// registers from firstDefault. For (a, b = 1, c = 2) with register 5 free, they take 5 and 6, and
// the closure then replaces the first in 5.
void Compiler::functionLiteral(Exp& e, Value name, bool lambda)
{
    expect('(');
    FuncState* parent = _fs;
    int firstDefault = parent->freereg;
    FuncState fs;
    openFunction(fs, name);
    addLocal(_ss->stringValue("this"));
    SQInteger ndefaults = 0;
    while (_lex.token != ')') {
        if (_lex.token == TK_VARPARAMS) {
            _lex.next();
            fs.proto->_varParams = true;
            if (_lex.token != ')')
                _lex.error("expected ')'");
            break;
        }
        std::string pname = expectIdentifier();
        addLocal(_ss->stringValue(pname.c_str()));
        fs.proto->_nparams++;
        if (_lex.token == '=') {
            _lex.next();
            // The default's code must go into the parent, so that becomes the current function
            // until the value is in place; then the new one is restored before further parameters
            // are declared.
            _fs = parent;
            Exp d;
            expression(d);
            toNextReg(d);
            _fs = &fs;
            ++ndefaults;
        } else if (ndefaults > 0) {
            _lex.error("expected '='");
        }
        if (_lex.token == ',')
            _lex.next();
        else if (_lex.token != ')')
            _lex.error("expected ')'");
    }
    _lex.next();
    fs.proto->_ndefaults = ndefaults;
    // Declared after the named parameters, so it takes the register that follows them.
    if (fs.proto->_varParams)
        addLocal(_ss->stringValue("vargv"));
    if (lambda) {
        Exp body;
        expression(body);
        emit(OP_RETURN, toAnyReg(body), 1, 0);
    } else {
        expect('{');
        statementsToBrace();
    }
    Value proto = closeFunction();
    int idx = int(parent->proto->_functions.size());
    parent->proto->_functions.push_back(proto);
    // The registers of the defaults are released just before the closure is emitted, which still
    // reads them from firstDefault on.
    parent->freereg = firstDefault;
    int r = allocReg();
    emit(OP_CLOSURE, r, firstDefault, idx);
    e.kind = E_REG;
    e.reg = r;
}

} // namespace sqcompiler
