// Statements: declarations, control flow and the scopes, loops and traps they open.
#include "squirrel/squirrel/SQCompiler.h"

namespace sqcompiler {

// Compiles statements to bytecode as they are read, in one pass. A forward jump is therefore
// emitted first and patched once its target is reached, and loops cut out their condition or step
// code to paste it after the body. Scopes are marks in the list of locals; leaving one frees its
// registers and closes variables that closures captured. The jumps of break and continue gather in
// the innermost fitting loop record until endLoop knows where they go. Constants and enums emit no
// code but fill the shared constant table for names compiled later.
void Compiler::expect(int tok)
{
    if (_lex.token != tok)
        _lex.error("expected '" + SQLexer::tokenText(tok) + "'");
    _lex.next();
}

std::string Compiler::expectIdentifier()
{
    // "constructor" is a keyword to the lexer but a valid name here, as in a.constructor.
    if (_lex.token != TK_IDENTIFIER && _lex.token != TK_CONSTRUCTOR)
        _lex.error("expected 'IDENTIFIER'");
    std::string s = _lex.token == TK_CONSTRUCTOR ? "constructor" : _lex.text;
    _lex.next();
    return s;
}

void Compiler::optionalSemicolon()
{
    if (_lex.token == ';') {
        _lex.next();
        return;
    }
    // A statement may also end at a closing brace, the end of input or a line break, so a = 1 b =
    // 2 on one line is an error.
    if (_lex.token != '}' && _lex.token != TK_EOF && !_lex.newlineBefore)
        _lex.error("end of statement expected (; or lf)");
}

void Compiler::statement()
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
        // This must follow the expression directly, as it examines the last instructions emitted.
        dropUnusedCopy(e);
        optionalSemicolon();
        break;
    }
    }
}

void Compiler::block()
{
    size_t scope = openScope();
    statementsToBrace();
    closeScope(scope);
}

// The caller has consumed the opening brace; the closing one is consumed here. It opens no scope,
// which is left to block or to the function being compiled.
void Compiler::statementsToBrace()
{
    while (_lex.token != '}') {
        if (_lex.token == TK_EOF)
            _lex.error("expected '}'");
        statement();
        endStatement();
    }
    _lex.next();
}

// Drops the locals from index scope on, newest first, so firstReg ends as the register of the
// oldest one dropped. If a closure captured one of them, a single OP_CLOSE from there up covers
// the whole group; otherwise no code is emitted. An empty scope leaves firstReg at -1, which is
// then not used.
void Compiler::closeScope(size_t scope)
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

// A jump out of a scope skips the OP_CLOSE that closeScope puts at its end, so the jump needs its
// own. The locals stay declared, because the code after the jump is still inside their scope.
void Compiler::closeForJump(int nactiveTarget)
{
    for (const LocalVar& l : _fs->locals) {
        if (l.reg >= nactiveTarget && l.captured) {
            emit(OP_CLOSE, nactiveTarget, 0, 0);
            return;
        }
    }
}

// Gives a body without braces a scope as well, so the variable in "if (x) local y = 1" ends with
// the branch.
void Compiler::scopedStatement()
{
    size_t scope = openScope();
    statement();
    endStatement();
    closeScope(scope);
}

void Compiler::condition(Exp& e)
{
    expect('(');
    commaExpression(e);
    expect(')');
}

void Compiler::ifStatement()
{
    _lex.next();
    Exp cond;
    condition(cond);
    size_t jf = jumpIfFalse(cond);
    endStatement();
    scopedStatement();
    if (_lex.token == TK_ELSE) {
        // Emitted before jf is patched, so that the false path starts after this jump, at the else
        // branch.
        size_t jend = emitJump(OP_JMP);
        patchHere(jf);
        _lex.next();
        scopedStatement();
        patchHere(jend);
    } else {
        patchHere(jf);
    }
}

// Ends the innermost loop and points its collected jumps at their targets, which are known only
// now.
void Compiler::endLoop(size_t continueTarget, size_t breakTarget)
{
    Loop loop = std::move(_fs->loops.back());
    _fs->loops.pop_back();
    for (size_t j : loop.continues)
        patchTo(j, continueTarget);
    for (size_t j : loop.breaks)
        patchTo(j, breakTarget);
}

// Moves the condition below the body, so a turn costs one conditional jump. The code runs as a
// jump to the condition, the body, then the condition with its true jump back to the body.
void Compiler::whileStatement()
{
    _lex.next();
    size_t condStart = _fs->proto->_code.size();
    Exp cond;
    condition(cond);
    // Kept relative to the start of the condition, as that code moves: a jump at 12 in a condition
    // starting at 10 is 2, and after pasting at 30 it is found at 32.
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

void Compiler::doWhileStatement()
{
    _lex.next();
    size_t top = _fs->proto->_code.size();
    beginLoop(false);
    scopedStatement();
    expect(TK_WHILE);
    // A continue goes to the condition, not to the top of the body.
    size_t cont = _fs->proto->_code.size();
    Exp cond;
    condition(cond);
    size_t jf = jumpIfFalse(cond);
    endStatement();
    jumpBack(top);
    patchHere(jf);
    endLoop(cont, _fs->proto->_code.size());
}

void Compiler::forStatement()
{
    _lex.next();
    size_t scope = openScope();
    expect('(');
    // The semicolon is left alone here, as the expect below wants it.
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
    // Stays SIZE_MAX when there is no condition, which makes the loop unconditional below.
    size_t jump = SIZE_MAX;
    if (_lex.token != ';') {
        Exp cond;
        commaExpression(cond);
        jump = jumpIfTrue(cond) - condStart;
        endStatement();
    }
    // The source gives condition, step, body, but they must run as body, step, condition. Both
    // pieces are cut out and put back after the body.
    CodeBlock condCode = cutCode(condStart);
    expect(';');
    size_t stepStart = _fs->proto->_code.size();
    if (_lex.token != ')') {
        Exp e;
        commaExpression(e);
        // Without this, i++ would leave two instructions and isCountingStep would not recognise
        // it.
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
        // the stepping instruction reads its limit as an operand, a small integer among the constants
        const bool immediate = test.op == OP_JNGEI;
        const int limit
            = immediate ? literal(Value(SQInteger(compareImmediate(test.b)))) + kRKConstant : test.b;
        patchTo(emit(OP_FORLOOP, test.a, limit, 0), body);
        // The jump reserved at the entry becomes the opposite test, which leaves the loop if the
        // first value is already past the limit. For i from 0 with i < 3, the entry lets 0 in, and
        // OP_FORLOOP brings the body round again with 1 and 2.
        SQInstruction& first = _fs->proto->_code[entry];
        first.op = immediate ? OP_JNLTI : OP_JNLT;
        first.a = test.a;
        first.b = test.b;
        patchTo(entry, _fs->proto->_code.size());
    } else {
        pasteCode(stepCode);
        size_t test = pasteCode(condCode);
        // Without a condition nothing is pasted, and the entry then lands on the jump back to the
        // body.
        patchTo(entry, test);
        if (jump != SIZE_MAX)
            patchTo(test + jump, body);
        else
            jumpBack(body);
    }
    endLoop(cont, _fs->proto->_code.size());
    closeScope(scope);
}

// Accepts a loop whose step is a lone increment by 1 and whose condition is a lone "less than"
// jump on the same register. The sizes are checked before code[0] is read, so empty pieces are
// refused.
bool Compiler::isCountingStep(const CodeBlock& step, const CodeBlock& cond, size_t jump)
{
    return step.code.size() == 1 && step.code[0].op == OP_INCL && step.code[0].c == 1 && cond.code.size() == 1
        && jump == 0 && (cond.code[0].op == OP_JNGE || cond.code[0].op == OP_JNGEI)
        && cond.code[0].a == step.code[0].a;
}

// Lays out consecutive registers from base: container, iterator, key or index, value. OP_FOREACH
// finds them through base alone, so their order matters.
void Compiler::foreachStatement()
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
    // The container may have been worked out in a higher temporary, so it is moved down to base,
    // where the layout starts.
    _fs->freereg = base;
    int r = allocReg();
    toReg(cont, r);
    // '@' starts a lambda and can't be part of an identifier, so a script can't name these hidden
    // locals.
    addLocalAt(_ss->stringValue("@container"), r);
    addLocal(_ss->stringValue("@iterator"));
    emit(OP_LOADNULLS, base + 1, 1, 0);
    addLocal(keyName.empty() ? _ss->stringValue("@index") : _ss->stringValue(keyName.c_str()));
    addLocal(_ss->stringValue(valName.c_str()));
    size_t top = emitJump(OP_FOREACH, base);
    beginLoop(false);
    scopedStatement();
    size_t cont_ = _fs->proto->_code.size();
    // Closes a captured key or value at the end of each turn, so that closures made in different
    // turns don't share one variable.
    closeForJump(base + 2);
    // The same instruction is both the loop's start and its exit: the body jumps back to it, and
    // its own jump is patched to the end.
    jumpBack(top);
    patchHere(top);
    endLoop(cont_, _fs->proto->_code.size());
    closeScope(scope);
}

// Tests the cases in source order against a hidden local that holds the subject. Each test jumps
// to the next when it fails, and the last one to default or the end. Case values may be ordinary
// expressions, as they are evaluated at run time.
void Compiler::switchStatement()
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
            // With cases 1 and 2, the first body ends in a jump over the test for 2, straight into
            // the second body.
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
    // No continue is recorded for a switch, as breakContinue passes over it, so the first target
    // goes unused.
    endLoop(0, _fs->proto->_code.size());
    closeScope(scope);
}

// Stops at the next label or brace without consuming it. Each case has its own scope, so a local
// declared in one is not visible in the next.
void Compiler::caseBody()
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

void Compiler::breakContinue(bool isBreak)
{
    _lex.next();
    Loop* loop = nullptr;
    for (auto it = _fs->loops.rbegin(); it != _fs->loops.rend(); ++it) {
        // A break takes the innermost loop or switch, a continue the innermost real loop.
        if (isBreak || !it->isSwitch) {
            loop = &*it;
            break;
        }
    }
    // The code below uses loop unchecked and so depends on error() not returning.
    if (!loop)
        _lex.error(isBreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
    // Jumping out of try blocks opened inside the loop skips their own OP_POPTRAP, so that many
    // traps are removed here.
    if (_fs->trapDepth > loop->trapDepth)
        emit(OP_POPTRAP, 0, _fs->trapDepth - loop->trapDepth, 0);
    closeForJump(loop->nactive);
    size_t j = emitJump(OP_JMP);
    (isBreak ? loop->breaks : loop->continues).push_back(j);
    optionalSemicolon();
}

void Compiler::returnStatement()
{
    bool isYield = _lex.token == TK_YIELD;
    _lex.next();
    if (isYield)
        _fs->proto->_generator = true;
    SQOpcode op = isYield ? OP_YIELD : OP_RETURN;
    // A value must start on the same line: a line break after return makes it return nothing. The
    // operand 1 or 0 tells whether a value is given.
    if (_lex.token == ';' || _lex.token == '}' || _lex.token == TK_EOF || _lex.newlineBefore) {
        emit(op, 0, 0, 0);
    } else {
        Exp e;
        commaExpression(e);
        emit(op, toAnyReg(e), 1, 0);
    }
    optionalSemicolon();
}

void Compiler::localStatement(bool semicolon)
{
    _lex.next();
    if (_lex.token == TK_FUNCTION) {
        _lex.next();
        std::string name = expectIdentifier();
        Value n = _ss->stringValue(name.c_str());
        // Declared before its body is compiled, so the function can call itself by name.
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
        // The name is declared after its initialiser, so in local x = x the right side still means
        // an outer x.
        addLocalAt(_ss->stringValue(name.c_str()), reg);
        if (_lex.token != ',')
            break;
        _lex.next();
    }
    if (semicolon)
        optionalSemicolon();
}

// Returns the register of the object that gets the new slot and leaves the slot's name in name.
// For a.b.c it loads a.b and sets name to c; for a plain name it returns 0, the register of
// "this".
int Compiler::declaredSlot(std::string& name, bool doubleColon)
{
    auto separator = [&] { return _lex.token == '.' || (doubleColon && _lex.token == TK_DOUBLE_COLON); };
    name = expectIdentifier();
    if (!separator())
        return 0;
    Exp target;
    resolveName(name, target);
    while (separator()) {
        _lex.next();
        std::string member = expectIdentifier();
        // A further separator means this member is just a step on the way; the last one is not
        // read but becomes the slot to create.
        if (separator())
            fieldOf(target, stringLiteral(member) + kRKConstant);
        else
            name = member;
    }
    return toAnyReg(target);
}

void Compiler::functionStatement()
{
    _lex.next();
    std::string name;
    int obj = declaredSlot(name, true);
    int key = stringLiteral(name) + kRKConstant;
    Exp f;
    functionLiteral(f, _ss->stringValue(name.c_str()), false);
    int val = toRK(f);
    emit(OP_NEWSLOT, obj, key, val);
}

void Compiler::classStatement()
{
    _lex.next();
    std::string name;
    int obj = declaredSlot(name, false);
    int key = stringLiteral(name) + kRKConstant;
    Exp cls;
    classBody(cls);
    emit(OP_NEWSLOT, obj, key, toAnyReg(cls));
}

// Accepts an optionally negated literal and no expression, since the value is needed during
// compilation. A minus before a string or boolean is an error.
Value Compiler::parseConstantValue()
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

SQTable* Compiler::constTable()
{
    if (_ss->_consts._type != OT_TABLE)
        _lex.error("the constant table is not a table");
    if (sqIsReadOnly(_ss->_consts._unVal.pTable))
        _lex.error("the constant table is read-only");
    return _ss->_consts._unVal.pTable;
}

void Compiler::constStatement()
{
    SQTable* consts = constTable();
    _lex.next();
    std::string name = expectIdentifier();
    expect('=');
    Value v = parseConstantValue();
    // Stored while compiling, so code that comes later folds the name to its value.
    consts->newSlot(_ss->stringValue(name.c_str()), v);
    optionalSemicolon();
}

void Compiler::enumStatement()
{
    SQTable* consts = constTable();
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
        // Counting goes on from the last integer: { A, B = 5, C } gives 0, 5 and 6. A float or
        // string leaves the counter as it was.
        if (v._type == OT_INTEGER)
            next = v._unVal.nInteger + 1;
        table._unVal.pTable->newSlot(_ss->stringValue(member.c_str()), v);
        if (_lex.token == ',')
            _lex.next();
    }
    _lex.next();
    consts->newSlot(_ss->stringValue(name.c_str()), table);
}

// The thrown value arrives in a register reserved by a hidden local, which the handler's variable
// then names directly, without a copy.
void Compiler::tryStatement()
{
    _lex.next();
    int exreg = allocReg();
    addLocalAt(_ss->stringValue("@exception"), exreg);
    size_t trap = emit(OP_PUSHTRAP, exreg, 0, 0);
    // Counted only while the body is compiled, so that a break or continue inside it knows how
    // many traps to remove.
    ++_fs->trapDepth;
    scopedStatement();
    --_fs->trapDepth;
    // When the body ends normally, the trap is removed and the handler jumped over.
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

} // namespace sqcompiler
