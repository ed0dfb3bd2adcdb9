#include "squirrel/squirrel/SQCompiler.h"

#include "squirrel/squirrel/SQVM.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

enum ExpKind {
    E_VOID,
    E_REG, // value in register `reg`
    E_CONST, // constant `key`
    E_INT, // integer `ival`
    E_FLOAT, // float `fval`
    E_NULL,
    E_BOOL, // `ival`
    E_FIELD, // R[reg][RK key]
    E_OUTER, // outer `key`
    E_FREEVAR, // looked up by the name K[key] in `this`, then the root table
    E_CMP, // comparison `op` between RK `reg` and RK `key`, not yet emitted
    E_BASE,
    E_CONSTTABLE, // an enum or other constant table: `table`, put among the constants only if used whole
};

struct Exp {
    ExpKind kind = E_VOID;
    int reg = 0;
    int key = 0;
    SQInteger ival = 0;
    SQFloat fval = 0;
    SQOpcode op = OP_EQ;
    bool baseAccess = false; // a field of `base`: calls pass the current `this`
    bool isThis = false; // `this` lives in register 0 but is not assignable
    Value table; // E_CONSTTABLE
};

struct LocalVar {
    Value name;
    int reg;
    SQInteger startPc;
    bool captured = false;
};

struct Loop {
    std::vector<size_t> breaks;
    std::vector<size_t> continues;
    int nactive; // locals alive when the loop began
    int trapDepth; // try blocks open when the loop began
    bool isSwitch;
};

struct FuncState {
    FuncState* parent = nullptr;
    Value protoValue;
    SQFunctionProto* proto = nullptr;
    std::vector<LocalVar> locals;
    int freereg = 0;
    int trapDepth = 0;
    std::vector<Loop> loops;
    Value literalIndex; // table from constant to its index in the literals
    size_t lastJumpTarget = 0; // the furthest position a jump has been pointed at
};

int32_t floatToIntBits(SQFloat f)
{
    int32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

class Compiler {
public:
    Compiler(SQVM* vm, std::function<SQInteger()> read, const SQChar* sourceName)
        : _ss(vm->ss())
        , _lex(std::move(read))
        , _sourceName(_ss->stringValue(sourceName))
    {
    }

    Value compile()
    {
        FuncState fs;
        openFunction(fs, _ss->stringValue("main"));
        addLocal(_ss->stringValue("this"));
        fs.proto->_varParams = true;
        fs.proto->_nparams = 1;
        addLocal(_ss->stringValue("vargv"));
        _lex.next();
        while (_lex.token != TK_EOF) {
            statement();
            endStatement();
        }
        return closeFunction();
    }

private:
    // Deeply nested text would otherwise exhaust the native stack of the recursive descent. A nested
    // expression goes through many more functions than a nested statement, so it weighs more.
    struct NestingGuard {
        NestingGuard(Compiler& c, int weight)
            : compiler(c)
            , weight(weight)
        {
            compiler._depth += weight;
            if (compiler._depth > kMaxNesting)
                compiler._lex.error("nesting too deep");
        }
        ~NestingGuard() { compiler._depth -= weight; }
        Compiler& compiler;
        int weight;
    };
    static constexpr int kMaxNesting = 1000;
    static constexpr int kStatementWeight = 1;
    static constexpr int kExpressionWeight = 5;

    // ------------------------------------------------------------------ function state and code emission

    void openFunction(FuncState& fs, Value name)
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

    Value closeFunction()
    {
        emit(OP_RETURN, 0, 0, 0);
        _fs->proto->_plainCall = !_fs->proto->_varParams && !_fs->proto->_generator;
        _fs->proto->_lookupCache.assign(_fs->proto->_code.size(), nullptr);
        SQInteger pc = pcNow();
        for (LocalVar& l : _fs->locals)
            _fs->proto->_locals.push_back({ l.name, l.reg, l.startPc, pc });
        Value v = _fs->protoValue;
        _fs = _fs->parent;
        return v;
    }

    SQInteger pcNow() const { return SQInteger(_fs->proto->_code.size()); }

    size_t emit(SQOpcode op, int a, int b, int32_t c)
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

    size_t emitJump(SQOpcode op, int a = 0, int b = 0) { return emit(op, a, b, 0); }

    struct CodeBlock {
        std::vector<SQInstruction> code;
        std::vector<SQInteger> lines;
    };

    // Takes the code emitted since `from` away, to be put back elsewhere (a loop's condition and step
    // are written before its body but run after it). Jumps inside the block are relative, so it moves whole.
    CodeBlock cutCode(size_t from)
    {
        CodeBlock b;
        auto& code = _fs->proto->_code;
        auto& lines = _fs->proto->_lines;
        b.code.assign(code.begin() + long(from), code.end());
        b.lines.assign(lines.begin() + long(from), lines.end());
        code.resize(from);
        lines.resize(from);
        _fs->lastJumpTarget = from;
        return b;
    }

    size_t pasteCode(const CodeBlock& b)
    {
        size_t at = _fs->proto->_code.size();
        _fs->proto->_code.insert(_fs->proto->_code.end(), b.code.begin(), b.code.end());
        _fs->proto->_lines.insert(_fs->proto->_lines.end(), b.lines.begin(), b.lines.end());
        _fs->lastJumpTarget = _fs->proto->_code.size();
        return at;
    }

    void patchTo(size_t jump, size_t target)
    {
        _fs->proto->_code[jump].c = int32_t(target) - int32_t(jump) - 1;
        if (target > _fs->lastJumpTarget)
            _fs->lastJumpTarget = target;
    }

    static bool writesOnlyA(const SQInstruction& i)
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

    // A value just computed into a temporary can be computed into its destination instead of being
    // copied there, unless a jump arrives after that instruction (another path left it in the temporary).
    bool retargetLast(int from, int to)
    {
        auto& code = _fs->proto->_code;
        if (from < nactive() || code.empty() || _fs->lastJumpTarget >= code.size())
            return false;
        SQInstruction& last = code.back();
        if (last.op == OP_CALL && last.c == from) {
            last.c = to;
            return true;
        }
        if (last.a != from || !writesOnlyA(last))
            return false;
        last.a = uint8_t(to);
        return true;
    }
    void patchHere(size_t jump) { patchTo(jump, _fs->proto->_code.size()); }
    void jumpBack(size_t target)
    {
        size_t j = emitJump(OP_JMP);
        patchTo(j, target);
    }

    int nactive() const { return int(_fs->locals.size()) == 0 ? 0 : _fs->locals.back().reg + 1; }

    int allocReg()
    {
        int r = _fs->freereg++;
        if (_fs->freereg > kMaxRegisters)
            _lex.error("too many locals or temporaries");
        if (_fs->freereg > _fs->proto->_stackSize)
            _fs->proto->_stackSize = _fs->freereg;
        return r;
    }

    void freeReg(int r)
    {
        if (r >= nactive() && r == _fs->freereg - 1)
            --_fs->freereg;
    }

    void freeExp(const Exp& e)
    {
        if (e.kind == E_REG)
            freeReg(e.reg);
        else if (e.kind == E_FIELD || e.kind == E_CMP) {
            if (e.key < kRKConstant)
                freeReg(e.key);
            if (e.reg < kRKConstant)
                freeReg(e.reg);
        }
    }

    void addLocal(Value name)
    {
        int reg = allocReg();
        _fs->locals.push_back({ std::move(name), reg, pcNow() });
    }

    // Declares a local living in a register already holding its value.
    void addLocalAt(Value name, int reg) { _fs->locals.push_back({ std::move(name), reg, pcNow() }); }

    void endStatement() { _fs->freereg = nactive(); }

    int literal(const SQObject& v)
    {
        Value idx;
        SQTable* t = _fs->literalIndex._unVal.pTable;
        if (t->get(v, idx))
            return idx._unVal.nInteger;
        int k = int(_fs->proto->_literals.size());
        if (k >= 0xffff - kRKConstant)
            _lex.error("too many literals");
        _fs->proto->_literals.push_back(Value(v));
        t->newSlot(v, Value(SQInteger(k)));
        return k;
    }

    int stringLiteral(const std::string& s)
    {
        return literal(_ss->stringValue(s.data(), SQInteger(s.size())));
    }

    // --------------------------------------------------------------------------- expression discharge

    void toReg(Exp& e, int target)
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
            emit(e.op, target, e.reg, e.key);
            break;
        case E_BASE:
            emit(OP_GETBASE, target, 0, 0);
            break;
        }
        e.kind = E_REG;
        e.reg = target;
    }

    int toAnyReg(Exp& e)
    {
        if (e.kind == E_REG)
            return e.reg;
        freeExp(e);
        int r = allocReg();
        toReg(e, r);
        return r;
    }

    void toNextReg(Exp& e)
    {
        freeExp(e);
        int r = allocReg();
        toReg(e, r);
    }

    // A constant table used as a value joins the function's constants.
    void constTableToLiteral(Exp& e)
    {
        if (e.kind == E_CONSTTABLE) {
            e.kind = E_CONST;
            e.key = literal(e.table);
            e.table.setNull();
        }
    }

    int toRK(Exp& e)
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
        case E_NULL:
            break;
        default:
            return toAnyReg(e);
        }
        if (k < 0 || k + kRKConstant > 0xffff)
            return toAnyReg(e);
        return k + kRKConstant;
    }

    // A temporary register holding the value, never a local's register.
    int toTemp(Exp& e)
    {
        if (e.kind == E_REG && e.reg >= nactive())
            return e.reg;
        toNextReg(e);
        return e.reg;
    }

    // Emits a jump taken when the condition is false; returns its position.
    size_t jumpIfFalse(Exp& e)
    {
        if (e.kind == E_CMP && e.reg < kRKConstant) {
            SQOpcode j = OP_JNEQ;
            switch (e.op) {
            case OP_LT:
                j = OP_JNLT;
                break;
            case OP_LE:
                j = OP_JNLE;
                break;
            case OP_GT:
                j = OP_JNGT;
                break;
            case OP_GE:
                j = OP_JNGE;
                break;
            case OP_EQ:
                j = OP_JNEQ;
                break;
            case OP_NE:
                j = OP_JNNE;
                break;
            default:
                break;
            }
            freeExp(e);
            return emit(j, e.reg, e.key, 0);
        }
        int r = toAnyReg(e);
        freeReg(r);
        return emit(OP_JZ, r, 0, 0);
    }

    // Emits a jump taken when the condition holds; returns its position.
    size_t jumpIfTrue(Exp& e)
    {
        if (e.kind == E_CMP && e.reg < kRKConstant) {
            // "a < b" holds exactly when "a >= b" does not, and so on
            SQOpcode j = OP_JNNE;
            switch (e.op) {
            case OP_LT:
                j = OP_JNGE;
                break;
            case OP_LE:
                j = OP_JNGT;
                break;
            case OP_GT:
                j = OP_JNLE;
                break;
            case OP_GE:
                j = OP_JNLT;
                break;
            case OP_EQ:
                j = OP_JNNE;
                break;
            case OP_NE:
                j = OP_JNEQ;
                break;
            default:
                break;
            }
            freeExp(e);
            return emit(j, e.reg, e.key, 0);
        }
        int r = toAnyReg(e);
        freeReg(r);
        return emit(OP_JNZ, r, 0, 0);
    }

    // ------------------------------------------------------------------------------------ statements

    void expect(int tok)
    {
        if (_lex.token != tok)
            _lex.error("expected '" + SQLexer::tokenText(tok) + "'");
        _lex.next();
    }

    std::string expectIdentifier()
    {
        if (_lex.token != TK_IDENTIFIER && _lex.token != TK_CONSTRUCTOR)
            _lex.error("expected 'IDENTIFIER'");
        std::string s = _lex.token == TK_CONSTRUCTOR ? "constructor" : _lex.text;
        _lex.next();
        return s;
    }

    void optionalSemicolon()
    {
        if (_lex.token == ';') {
            _lex.next();
            return;
        }
        if (_lex.token != '}' && _lex.token != TK_EOF && !_lex.newlineBefore)
            _lex.error("end of statement expected (; or lf)");
    }

    void statement()
    {
        NestingGuard guard(*this, kStatementWeight);
        switch (_lex.token) {
        case ';':
            _lex.next();
            break;
        case '{':
            _lex.next();
            block();
            break;
        case TK_IF:
            ifStatement();
            break;
        case TK_WHILE:
            whileStatement();
            break;
        case TK_DO:
            doWhileStatement();
            break;
        case TK_FOR:
            forStatement();
            break;
        case TK_FOREACH:
            foreachStatement();
            break;
        case TK_SWITCH:
            switchStatement();
            break;
        case TK_LOCAL:
            localStatement();
            break;
        case TK_RETURN:
        case TK_YIELD:
            returnStatement();
            break;
        case TK_BREAK:
            breakContinue(true);
            break;
        case TK_CONTINUE:
            breakContinue(false);
            break;
        case TK_FUNCTION:
            functionStatement();
            break;
        case TK_CLASS:
            classStatement();
            break;
        case TK_ENUM:
            enumStatement();
            break;
        case TK_CONST:
            constStatement();
            break;
        case TK_TRY:
            tryStatement();
            break;
        case TK_THROW: {
            _lex.next();
            Exp e;
            commaExpression(e);
            emit(OP_THROW, toAnyReg(e), 0, 0);
            optionalSemicolon();
            break;
        }
        default: {
            Exp e;
            commaExpression(e);
            // a lone `a.b` or `a < b` still runs: it may fail or call a metamethod
            if (e.kind == E_FIELD || e.kind == E_FREEVAR || e.kind == E_CMP || e.kind == E_BASE)
                toAnyReg(e);
            dropUnusedCopy(e);
            optionalSemicolon();
            break;
        }
        }
    }

    // Statements up to the closing brace, in a scope of their own.
    void block()
    {
        size_t scope = openScope();
        while (_lex.token != '}') {
            if (_lex.token == TK_EOF)
                _lex.error("expected '}'");
            statement();
            endStatement();
        }
        _lex.next();
        closeScope(scope);
    }

    size_t openScope() const { return _fs->locals.size(); }

    void closeScope(size_t scope)
    {
        bool captured = false;
        int firstReg = -1;
        SQInteger pc = pcNow();
        while (_fs->locals.size() > scope) {
            LocalVar& l = _fs->locals.back();
            captured |= l.captured;
            firstReg = l.reg;
            _fs->proto->_locals.push_back({ l.name, l.reg, l.startPc, pc });
            _fs->locals.pop_back();
        }
        if (captured)
            emit(OP_CLOSE, firstReg, 0, 0);
        _fs->freereg = nactive();
    }

    // Closes captured variables of the scopes a jump leaves, so that each loop turn gets fresh ones.
    void closeForJump(int nactiveTarget)
    {
        for (const LocalVar& l : _fs->locals) {
            if (l.reg >= nactiveTarget && l.captured) {
                emit(OP_CLOSE, nactiveTarget, 0, 0);
                return;
            }
        }
    }

    void scopedStatement()
    {
        size_t scope = openScope();
        statement();
        endStatement();
        closeScope(scope);
    }

    void condition(Exp& e)
    {
        expect('(');
        commaExpression(e);
        expect(')');
    }

    void ifStatement()
    {
        _lex.next();
        Exp cond;
        condition(cond);
        size_t jf = jumpIfFalse(cond);
        endStatement();
        scopedStatement();
        if (_lex.token == TK_ELSE) {
            size_t jend = emitJump(OP_JMP);
            patchHere(jf);
            _lex.next();
            scopedStatement();
            patchHere(jend);
        } else {
            patchHere(jf);
        }
    }

    void beginLoop(bool isSwitch) { _fs->loops.push_back({ {}, {}, nactive(), _fs->trapDepth, isSwitch }); }

    void endLoop(size_t continueTarget, size_t breakTarget)
    {
        Loop loop = std::move(_fs->loops.back());
        _fs->loops.pop_back();
        for (size_t j : loop.continues)
            patchTo(j, continueTarget);
        for (size_t j : loop.breaks)
            patchTo(j, breakTarget);
    }

    // Loops test their condition at the bottom, so that a turn costs a single conditional jump.
    void whileStatement()
    {
        _lex.next();
        size_t condStart = _fs->proto->_code.size();
        Exp cond;
        condition(cond);
        size_t jump = jumpIfTrue(cond) - condStart;
        endStatement();
        CodeBlock condCode = cutCode(condStart);
        size_t entry = emitJump(OP_JMP);
        size_t body = _fs->proto->_code.size();
        beginLoop(false);
        scopedStatement();
        size_t cont = pasteCode(condCode);
        patchTo(entry, cont);
        patchTo(cont + jump, body);
        endLoop(cont, _fs->proto->_code.size());
    }

    void doWhileStatement()
    {
        _lex.next();
        size_t top = _fs->proto->_code.size();
        beginLoop(false);
        scopedStatement();
        expect(TK_WHILE);
        size_t cont = _fs->proto->_code.size();
        Exp cond;
        condition(cond);
        size_t jf = jumpIfFalse(cond);
        endStatement();
        jumpBack(top);
        patchHere(jf);
        endLoop(cont, _fs->proto->_code.size());
    }

    void forStatement()
    {
        _lex.next();
        size_t scope = openScope();
        expect('(');
        if (_lex.token == TK_LOCAL)
            localStatement(false);
        else if (_lex.token != ';') {
            Exp e;
            commaExpression(e);
            freeExp(e);
            endStatement();
        }
        expect(';');
        size_t condStart = _fs->proto->_code.size();
        size_t jump = SIZE_MAX;
        if (_lex.token != ';') {
            Exp cond;
            commaExpression(cond);
            jump = jumpIfTrue(cond) - condStart;
            endStatement();
        }
        CodeBlock condCode = cutCode(condStart);
        expect(';');
        size_t stepStart = _fs->proto->_code.size();
        if (_lex.token != ')') {
            Exp e;
            commaExpression(e);
            dropUnusedCopy(e);
            endStatement();
        }
        CodeBlock stepCode = cutCode(stepStart);
        expect(')');
        size_t entry = emitJump(OP_JMP);
        size_t body = _fs->proto->_code.size();
        beginLoop(false);
        scopedStatement();
        size_t cont = _fs->proto->_code.size();
        if (isCountingStep(stepCode, condCode, jump)) {
            // entered through the plain test; each later turn steps and tests in one instruction
            const SQInstruction& test = condCode.code[0];
            patchTo(emit(OP_FORLOOP, test.a, test.b, 0), body);
            SQInstruction& first = _fs->proto->_code[entry];
            first.op = OP_JNLT;
            first.a = test.a;
            first.b = test.b;
            patchTo(entry, _fs->proto->_code.size());
        } else {
            pasteCode(stepCode);
            size_t test = pasteCode(condCode);
            patchTo(entry, test);
            if (jump != SIZE_MAX)
                patchTo(test + jump, body);
            else
                jumpBack(body);
        }
        endLoop(cont, _fs->proto->_code.size());
        closeScope(scope);
    }

    // A step `i++` followed by the test `i < limit`.
    static bool isCountingStep(const CodeBlock& step, const CodeBlock& cond, size_t jump)
    {
        return step.code.size() == 1 && step.code[0].op == OP_INCL && step.code[0].c == 1
            && cond.code.size() == 1 && jump == 0 && cond.code[0].op == OP_JNGE
            && cond.code[0].a == step.code[0].a;
    }

    void foreachStatement()
    {
        _lex.next();
        expect('(');
        std::string first = expectIdentifier();
        std::string keyName, valName;
        if (_lex.token == ',') {
            _lex.next();
            keyName = first;
            valName = expectIdentifier();
        } else {
            valName = first;
        }
        expect(TK_IN);
        size_t scope = openScope();
        Exp cont;
        commaExpression(cont);
        expect(')');
        int base = nactive();
        _fs->freereg = base;
        int r = allocReg();
        toReg(cont, r);
        addLocalAt(_ss->stringValue("@container"), r);
        addLocal(_ss->stringValue("@iterator"));
        emit(OP_LOADNULLS, base + 1, 1, 0);
        addLocal(keyName.empty() ? _ss->stringValue("@index") : _ss->stringValue(keyName.c_str()));
        addLocal(_ss->stringValue(valName.c_str()));
        size_t top = emitJump(OP_FOREACH, base);
        beginLoop(false);
        scopedStatement();
        size_t cont_ = _fs->proto->_code.size();
        closeForJump(base + 2);
        jumpBack(top);
        patchHere(top);
        endLoop(cont_, _fs->proto->_code.size());
        closeScope(scope);
    }

    void switchStatement()
    {
        _lex.next();
        Exp subject;
        condition(subject);
        expect('{');
        size_t scope = openScope();
        int s = nactive();
        _fs->freereg = s;
        int r = allocReg();
        toReg(subject, r);
        addLocalAt(_ss->stringValue("@switch"), r);
        beginLoop(true);
        size_t pendingTest = SIZE_MAX; // false-jump of the last case test
        while (_lex.token == TK_CASE) {
            _lex.next();
            // a case body falls through into the next one, over the next test
            size_t fall = SIZE_MAX;
            if (pendingTest != SIZE_MAX) {
                fall = emitJump(OP_JMP);
                patchHere(pendingTest);
            }
            Exp v;
            commaExpression(v);
            int rk = toRK(v);
            pendingTest = emit(OP_JNEQ, s, rk, 0);
            expect(':');
            endStatement();
            if (fall != SIZE_MAX)
                patchHere(fall);
            caseBody();
        }
        if (_lex.token == TK_DEFAULT) {
            _lex.next();
            expect(':');
            if (pendingTest != SIZE_MAX) {
                size_t fall = emitJump(OP_JMP);
                patchHere(pendingTest);
                patchHere(fall);
                pendingTest = SIZE_MAX;
            }
            caseBody();
        }
        expect('}');
        if (pendingTest != SIZE_MAX)
            patchHere(pendingTest);
        endLoop(0, _fs->proto->_code.size());
        closeScope(scope);
    }

    void caseBody()
    {
        size_t scope = openScope();
        while (_lex.token != TK_CASE && _lex.token != TK_DEFAULT && _lex.token != '}') {
            if (_lex.token == TK_EOF)
                _lex.error("expected '}'");
            statement();
            endStatement();
        }
        closeScope(scope);
    }

    void breakContinue(bool isBreak)
    {
        _lex.next();
        Loop* loop = nullptr;
        for (auto it = _fs->loops.rbegin(); it != _fs->loops.rend(); ++it) {
            if (isBreak || !it->isSwitch) {
                loop = &*it;
                break;
            }
        }
        if (!loop)
            _lex.error(
                isBreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
        if (_fs->trapDepth > loop->trapDepth)
            emit(OP_POPTRAP, 0, _fs->trapDepth - loop->trapDepth, 0);
        closeForJump(loop->nactive);
        size_t j = emitJump(OP_JMP);
        (isBreak ? loop->breaks : loop->continues).push_back(j);
        optionalSemicolon();
    }

    void returnStatement()
    {
        bool isYield = _lex.token == TK_YIELD;
        _lex.next();
        if (isYield)
            _fs->proto->_generator = true;
        SQOpcode op = isYield ? OP_YIELD : OP_RETURN;
        if (_lex.token == ';' || _lex.token == '}' || _lex.token == TK_EOF || _lex.newlineBefore) {
            emit(op, 0, 0, 0);
        } else {
            Exp e;
            commaExpression(e);
            emit(op, toAnyReg(e), 1, 0);
        }
        optionalSemicolon();
    }

    void localStatement(bool semicolon = true)
    {
        _lex.next();
        if (_lex.token == TK_FUNCTION) {
            _lex.next();
            std::string name = expectIdentifier();
            Value n = _ss->stringValue(name.c_str());
            addLocal(n);
            int reg = _fs->locals.back().reg;
            Exp f;
            functionLiteral(f, n, false);
            toReg(f, reg);
            return; // like any function declaration, it ends with its body
        }
        for (;;) {
            std::string name = expectIdentifier();
            int reg = allocReg();
            if (_lex.token == '=') {
                _lex.next();
                Exp e;
                expression(e);
                toReg(e, reg);
            } else {
                emit(OP_LOADNULLS, reg, 1, 0);
            }
            _fs->freereg = reg + 1;
            addLocalAt(_ss->stringValue(name.c_str()), reg);
            if (_lex.token != ',')
                break;
            _lex.next();
        }
        if (semicolon)
            optionalSemicolon();
    }

    // `function name()`, `function a.b.name()` and `function Class::name()` bind a new slot.
    void functionStatement()
    {
        _lex.next();
        std::string name = expectIdentifier();
        int obj = 0;
        if (_lex.token == '.' || _lex.token == TK_DOUBLE_COLON) {
            Exp target;
            resolveName(name, target);
            while (_lex.token == '.' || _lex.token == TK_DOUBLE_COLON) {
                _lex.next();
                std::string member = expectIdentifier();
                if (_lex.token == '.' || _lex.token == TK_DOUBLE_COLON)
                    fieldOf(target, stringLiteral(member) + kRKConstant);
                else
                    name = member;
            }
            obj = toAnyReg(target);
        }
        int key = stringLiteral(name) + kRKConstant;
        Exp f;
        functionLiteral(f, _ss->stringValue(name.c_str()), false);
        int val = toRK(f);
        emit(OP_NEWSLOT, obj, key, val);
    }

    void classStatement()
    {
        _lex.next();
        std::string name = expectIdentifier();
        int obj = 0;
        if (_lex.token == '.') {
            Exp target;
            resolveName(name, target);
            while (_lex.token == '.') {
                _lex.next();
                std::string member = expectIdentifier();
                if (_lex.token == '.')
                    fieldOf(target, stringLiteral(member) + kRKConstant);
                else
                    name = member;
            }
            obj = toAnyReg(target);
        }
        int key = stringLiteral(name) + kRKConstant;
        Exp cls;
        classBody(cls);
        emit(OP_NEWSLOT, obj, key, toAnyReg(cls));
    }

    Value parseConstantValue()
    {
        bool neg = false;
        if (_lex.token == '-') {
            neg = true;
            _lex.next();
        }
        Value v;
        switch (_lex.token) {
        case TK_INTEGER:
            v = Value(neg ? SQInteger(0u - SQUnsignedInteger(_lex.intValue)) : _lex.intValue);
            break;
        case TK_FLOAT:
            v = Value(neg ? -_lex.floatValue : _lex.floatValue);
            break;
        case TK_STRING_LITERAL:
            if (neg)
                _lex.error("scalar expected : integer, float or string");
            v = _ss->stringValue(_lex.text.data(), SQInteger(_lex.text.size()));
            break;
        case TK_TRUE:
        case TK_FALSE:
            if (neg)
                _lex.error("scalar expected : integer, float or string");
            v = Value(_lex.token == TK_TRUE);
            break;
        default:
            _lex.error("scalar expected : integer, float or string");
        }
        _lex.next();
        return v;
    }

    SQTable* constTable()
    {
        if (_ss->_consts._type != OT_TABLE)
            _lex.error("the constant table is not a table");
        return _ss->_consts._unVal.pTable;
    }

    void constStatement()
    {
        _lex.next();
        std::string name = expectIdentifier();
        expect('=');
        Value v = parseConstantValue();
        constTable()->newSlot(_ss->stringValue(name.c_str()), v);
        optionalSemicolon();
    }

    void enumStatement()
    {
        _lex.next();
        std::string name = expectIdentifier();
        Value table(OT_TABLE, new SQTable(_ss));
        expect('{');
        SQInteger next = 0;
        while (_lex.token != '}') {
            std::string member = expectIdentifier();
            Value v;
            if (_lex.token == '=') {
                _lex.next();
                v = parseConstantValue();
            } else {
                v = Value(next);
            }
            if (v._type == OT_INTEGER)
                next = v._unVal.nInteger + 1;
            table._unVal.pTable->newSlot(_ss->stringValue(member.c_str()), v);
            if (_lex.token == ',')
                _lex.next();
        }
        _lex.next();
        constTable()->newSlot(_ss->stringValue(name.c_str()), table);
    }

    void tryStatement()
    {
        _lex.next();
        int exreg = allocReg();
        addLocalAt(_ss->stringValue("@exception"), exreg);
        size_t trap = emit(OP_PUSHTRAP, exreg, 0, 0);
        ++_fs->trapDepth;
        scopedStatement();
        --_fs->trapDepth;
        emit(OP_POPTRAP, 0, 1, 0);
        size_t jend = emitJump(OP_JMP);
        patchHere(trap);
        expect(TK_CATCH);
        expect('(');
        std::string name = expectIdentifier();
        expect(')');
        size_t scope = openScope();
        addLocalAt(_ss->stringValue(name.c_str()), exreg);
        scopedStatement();
        closeScope(scope);
        patchHere(jend);
        // drop the hidden exception local
        closeScope(_fs->locals.size() - 1);
    }

    // ------------------------------------------------------------------------------------ expressions

    void commaExpression(Exp& e)
    {
        expression(e);
        while (_lex.token == ',') {
            _lex.next();
            freeExp(e);
            expression(e);
        }
    }

    // A statement `x++` on a local needs no copy of the old value: drop the copy made for it.
    void dropUnusedCopy(const Exp& e)
    {
        auto& code = _fs->proto->_code;
        size_t n = code.size();
        if (e.kind != E_REG || e.reg < nactive() || n < 2)
            return;
        const SQInstruction& copy = code[n - 2];
        const SQInstruction& inc = code[n - 1];
        if (copy.op == OP_MOVE && copy.a == e.reg && inc.op == OP_INCL && inc.a == copy.b) {
            code.erase(code.begin() + long(n - 2));
            _fs->proto->_lines.erase(_fs->proto->_lines.begin() + long(n - 2));
        }
    }

    void expression(Exp& e)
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

    void ternary(Exp& e)
    {
        _lex.next();
        size_t jf = jumpIfFalse(e);
        int r = allocReg();
        Exp a;
        expression(a);
        toReg(a, r);
        _fs->freereg = r + 1;
        size_t jend = emitJump(OP_JMP);
        expect(':');
        patchHere(jf);
        Exp b;
        expression(b);
        toReg(b, r);
        _fs->freereg = r + 1;
        patchHere(jend);
        e.kind = E_REG;
        e.reg = r;
    }

    static SQOpcode compoundOp(int tok)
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

    bool isLocalReg(const Exp& e) const { return e.kind == E_REG && e.reg < nactive() && !e.isThis; }

    void assignment(Exp& target, int tok)
    {
        if (target.kind != E_FIELD && target.kind != E_OUTER && target.kind != E_FREEVAR
            && !isLocalReg(target))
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
                emit(OP_NEWSLOT, 0, target.key + kRKConstant, v);
            } else {
                _lex.error("can't 'create' a local slot");
            }
            target = rhs;
            return;
        }
        if (tok != '=' && isLocalReg(target)) {
            int v = toRK(rhs);
            emit(compoundOp(tok), target.reg, target.reg, v);
            return;
        }
        if (tok != '=') {
            // read, combine, then store like a plain assignment
            Exp cur = target;
            int r = allocReg();
            Exp old = cur;
            if (cur.kind == E_FIELD)
                emit(OP_GET, r, cur.reg, cur.key);
            else
                toReg(old, r);
            int v = toRK(rhs);
            emit(compoundOp(tok), r, r, v);
            rhs.kind = E_REG;
            rhs.reg = r;
        }
        store(target, rhs);
    }

    // Stores the value into the target; the target then describes the stored value.
    void store(Exp& target, Exp& value)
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

    void logicalOr(Exp& e)
    {
        logicalAnd(e);
        while (_lex.token == TK_OR) {
            _lex.next();
            int t = toTemp(e);
            size_t j = emit(OP_JNZ, t, 0, 0);
            Exp b;
            logicalAnd(b);
            toReg(b, t);
            _fs->freereg = t + 1;
            patchHere(j);
            e.kind = E_REG;
            e.reg = t;
        }
    }

    void logicalAnd(Exp& e)
    {
        bitOr(e);
        for (;;) {
            if (_lex.token == TK_AND) {
                _lex.next();
                int t = toTemp(e);
                size_t j = emit(OP_JZ, t, 0, 0);
                Exp b;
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

    template <typename Next>
    void binaryLevel(Exp& e, Next next, std::initializer_list<std::pair<int, SQOpcode>> ops)
    {
        (this->*next)(e);
        for (;;) {
            SQOpcode op = OP_COUNT;
            for (const auto& [tok, o] : ops) {
                if (_lex.token == tok)
                    op = o;
            }
            if (op == OP_COUNT)
                return;
            _lex.next();
            int b = toRK(e);
            Exp right;
            (this->*next)(right);
            int c = toRK(right);
            freeRK(c);
            freeRK(b);
            int r = allocReg();
            emit(op, r, b, c);
            e.kind = E_REG;
            e.reg = r;
        }
    }

    void freeRK(int rk)
    {
        if (rk < kRKConstant)
            freeReg(rk);
    }

    void bitOr(Exp& e) { binaryLevel(e, &Compiler::bitXor, { { '|', OP_BOR } }); }
    void bitXor(Exp& e) { binaryLevel(e, &Compiler::bitAnd, { { '^', OP_BXOR } }); }
    void bitAnd(Exp& e) { binaryLevel(e, &Compiler::equality, { { '&', OP_BAND } }); }

    void equality(Exp& e)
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

    void relational(Exp& e)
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

    // Comparisons stay pending so that a condition can turn them into a compare-and-jump.
    void pendingCompare(Exp& e, SQOpcode op, void (Compiler::*next)(Exp&))
    {
        if (e.kind == E_CMP)
            toNextReg(e);
        int b = toRK(e);
        Exp right;
        (this->*next)(right);
        if (right.kind == E_CMP)
            toNextReg(right);
        int c = toRK(right);
        if (op == OP_CMP3) {
            freeRK(c);
            freeRK(b);
            int r = allocReg();
            emit(op, r, b, c);
            e.kind = E_REG;
            e.reg = r;
            return;
        }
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
        e.kind = E_CMP;
        e.op = op;
        e.reg = b;
        e.key = c;
    }

    void shift(Exp& e)
    {
        binaryLevel(e, &Compiler::additive,
            { { TK_SHIFTL, OP_SHL }, { TK_SHIFTR, OP_SHR }, { TK_USHIFTR, OP_USHR } });
    }
    void additive(Exp& e) { binaryLevel(e, &Compiler::multiplicative, { { '+', OP_ADD }, { '-', OP_SUB } }); }
    void multiplicative(Exp& e)
    {
        binaryLevel(e, &Compiler::unary, { { '*', OP_MUL }, { '/', OP_DIV }, { '%', OP_MOD } });
    }

    void unaryOp(Exp& e, SQOpcode op)
    {
        _lex.next();
        unary(e);
        if (op == OP_NEG && e.kind == E_INT) {
            e.ival = SQInteger(0u - SQUnsignedInteger(e.ival));
            return;
        }
        if (op == OP_NEG && e.kind == E_FLOAT) {
            e.fval = -e.fval;
            return;
        }
        int b = toAnyReg(e);
        freeReg(b);
        int r = allocReg();
        emit(op, r, b, 0);
        e.kind = E_REG;
        e.reg = r;
    }

    void unary(Exp& e)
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
            _lex.next();
            unary(e);
            if (e.kind != E_FIELD)
                _lex.error("can't delete an expression");
            freeExp(e);
            int r = allocReg();
            emit(OP_DELETE, r, e.reg, e.key);
            e.kind = E_REG;
            e.reg = r;
            return;
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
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

    void increment(Exp& e, int amount, bool prefix)
    {
        if (isLocalReg(e)) {
            if (prefix) {
                emit(OP_INCL, e.reg, 0, amount);
                return;
            }
            int r = allocReg();
            emit(OP_MOVE, r, e.reg, 0);
            emit(OP_INCL, e.reg, 0, amount);
            e.reg = r;
            return;
        }
        if (e.kind != E_FIELD && e.kind != E_OUTER && e.kind != E_FREEVAR)
            _lex.error("can't '++' or '--' an expression");
        Exp target = e;
        int old = allocReg();
        if (e.kind == E_FIELD)
            emit(OP_GET, old, e.reg, e.key);
        else {
            Exp copy = e;
            toReg(copy, old);
        }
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

    void resolveName(const std::string& name, Exp& e)
    {
        Value key = _ss->stringValue(name.c_str());
        if (resolveIn(_fs, key, e))
            return;
        Value cv;
        if (_ss->_consts._type == OT_TABLE && _ss->_consts._unVal.pTable->get(key, cv)) {
            constantExp(cv, e);
            return;
        }
        e.kind = E_FREEVAR;
        e.key = literal(key);
    }

    void constantExp(const Value& v, Exp& e)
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

    static int findLocal(FuncState* fs, const Value& name)
    {
        for (size_t i = fs->locals.size(); i-- > 0;) {
            if (sqRawEqual(fs->locals[i].name, name))
                return int(i);
        }
        return -1;
    }

    // Finds the name as a local or outer of `fs`, registering outers along the chain of functions.
    bool resolveIn(FuncState* fs, const Value& name, Exp& e)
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

    int findOuter(FuncState* fs, const Value& name)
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

    void primary(Exp& e)
    {
        switch (_lex.token) {
        case TK_IDENTIFIER: {
            std::string name = _lex.text;
            _lex.next();
            resolveName(name, e);
            return;
        }
        case TK_THIS:
            _lex.next();
            e.kind = E_REG;
            e.reg = 0;
            e.isThis = true;
            return;
        case TK_BASE:
            _lex.next();
            e.kind = E_BASE;
            return;
        case TK_DOUBLE_COLON: {
            _lex.next();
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

    void postfix(Exp& e)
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
                fieldOf(e, literal(key) + kRKConstant);
                continue;
            }
            case '[': {
                if (_lex.newlineBefore)
                    return;
                _lex.next();
                int obj = objectReg(e);
                Exp k;
                commaExpression(k);
                expect(']');
                int key = toRK(k);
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

    int objectReg(Exp& e)
    {
        if (e.kind == E_BASE) {
            Exp b = e;
            return toAnyReg(b);
        }
        return toAnyReg(e);
    }

    void fieldOf(Exp& e, int key)
    {
        bool base = e.kind == E_BASE;
        int obj = objectReg(e);
        e.kind = E_FIELD;
        e.reg = obj;
        e.key = key;
        e.baseAccess = base;
    }

    void call(Exp& e)
    {
        _lex.next();
        int fn;
        int callerThis = 0;
        if (e.kind == E_FIELD && !e.baseAccess) {
            freeExp(e);
            fn = allocReg();
            allocReg();
            emit(OP_PREPCALL, fn, e.reg, e.key);
        } else if (e.kind == E_FIELD) {
            freeExp(e);
            fn = allocReg();
            emit(OP_GET, fn, e.reg, e.key);
            allocReg();
            callerThis = kCallWithCallerThis;
        } else {
            toNextReg(e);
            fn = e.reg;
            allocReg();
            callerThis = kCallWithCallerThis;
        }
        int nargs = 1;
        while (_lex.token != ')') {
            Exp a;
            expression(a);
            // arguments must sit in consecutive registers whatever temporaries the expression left
            int want = fn + nargs + 1;
            _fs->freereg = want;
            toReg(a, allocReg());
            ++nargs;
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

    void arrayLiteral(Exp& e)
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

    void tableLiteral(Exp& e)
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

    // Attributes `</ name = value, ... />` into a new table in the next register.
    int attributes()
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

    void classBody(Exp& e)
    {
        int baseReg = 0xffff;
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
            emit(OP_CLASSSLOT, r, keyReg, (isStatic ? 1 : 0) | (memberAttrs >= 0 ? 2 : 0));
            _fs->freereg = r + 1;
            if (_lex.token == ';' || _lex.token == ',')
                _lex.next();
        }
        _lex.next();
        e.kind = E_REG;
        e.reg = r;
    }

    void functionLiteral(Exp& e, Value name, bool lambda)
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
        if (fs.proto->_varParams)
            addLocal(_ss->stringValue("vargv"));
        if (lambda) {
            Exp body;
            expression(body);
            emit(OP_RETURN, toAnyReg(body), 1, 0);
        } else {
            expect('{');
            while (_lex.token != '}') {
                if (_lex.token == TK_EOF)
                    _lex.error("expected '}'");
                statement();
                endStatement();
            }
            _lex.next();
        }
        Value proto = closeFunction();
        int idx = int(parent->proto->_functions.size());
        parent->proto->_functions.push_back(proto);
        parent->freereg = firstDefault;
        int r = allocReg();
        emit(OP_CLOSURE, r, firstDefault, idx);
        e.kind = E_REG;
        e.reg = r;
    }

    SQSharedState* _ss;
    SQLexer _lex;
    Value _sourceName;
    FuncState* _fs = nullptr;
    int _depth = 0;
};

} // namespace

Value sqCompile(SQVM* vm, std::function<SQInteger()> read, const SQChar* sourceName)
{
    Compiler c(vm, std::move(read), sourceName);
    return c.compile();
}
