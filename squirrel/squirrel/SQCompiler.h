// Translates script text into a function prototype in one pass, allocating registers as it goes.
// The compiler's code generation, statements and expressions live in SQCompiler.cpp,
// SQCompilerStatements.cpp and SQCompilerExpressions.cpp.
#pragma once

#include "squirrel/squirrel/SQFunctionProto.h"
#include "squirrel/squirrel/SQLexer.h"
#include "squirrel/squirrel/SQSharedState.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct SQVM;

// Compiles the whole text into the prototype of a function taking `this` and varargs; throws
// SQCompileError on the first error.
Value sqCompile(SQVM* vm, std::function<SQInteger()> read, const SQChar* sourceName);

namespace sqcompiler {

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
    E_CMP, // comparison `op` between RK `reg` and RK `key` (or see `immediate`), not yet emitted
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
    bool immediate = false; // E_CMP: `key` is a small integer, for a compare-jump that holds it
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

inline int32_t floatToIntBits(SQFloat f)
{
    int32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

class Compiler {
public:
    Compiler(SQSharedState* ss, std::function<SQInteger()> read, const SQChar* sourceName)
        : _ss(ss)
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
    static constexpr int kPrefixWeight = 1;

    struct CodeBlock {
        std::vector<SQInstruction> code;
        std::vector<SQInteger> lines;
    };

    // ---- function state and code emission (SQCompiler.cpp)
    void openFunction(FuncState& fs, Value name);
    Value closeFunction();
    SQInteger pcNow() const { return SQInteger(_fs->proto->_code.size()); }
    size_t emit(SQOpcode op, int a, int b, int32_t c);
    size_t emitJump(SQOpcode op, int a = 0, int b = 0) { return emit(op, a, b, 0); }
    // Takes the code emitted since `from` away, to be put back elsewhere (a loop's condition and step
    // are written before its body but run after it). Jumps inside the block are relative, so it moves whole.
    CodeBlock cutCode(size_t from);
    size_t pasteCode(const CodeBlock& b);
    void patchTo(size_t jump, size_t target);
    void patchHere(size_t jump) { patchTo(jump, _fs->proto->_code.size()); }
    void jumpBack(size_t target);
    // A jump forward to a return returns at once: the path of a function's early result runs one
    // instruction fewer.
    void threadJumpsToReturns();
    static bool writesOnlyA(const SQInstruction& i);
    // A value just computed into a temporary can be computed into its destination instead of being
    // copied there, unless a jump arrives after that instruction (another path left it in the temporary).
    bool retargetLast(int from, int to);
    int nactive() const { return int(_fs->locals.size()) == 0 ? 0 : _fs->locals.back().reg + 1; }
    int allocReg();
    void freeReg(int r);
    void freeRK(int rk);
    void freeExp(const Exp& e);
    void addLocal(Value name);
    // Declares a local living in a register already holding its value.
    void addLocalAt(Value name, int reg) { _fs->locals.push_back({ std::move(name), reg, pcNow() }); }
    void endStatement() { _fs->freereg = nactive(); }
    int literal(const SQObject& v);
    int stringLiteral(const std::string& s);
    void toReg(Exp& e, int target);
    int toAnyReg(Exp& e);
    void toNextReg(Exp& e);
    // A constant table used as a value joins the function's constants.
    void constTableToLiteral(Exp& e);
    int toRK(Exp& e);
    // The right operand of R[b] op right: a small integer literal added or subtracted goes into the
    // instruction itself (op becomes the form that holds it, and the integer is returned), anything
    // else into an RK operand.
    int arithOperand(SQOpcode& op, int b, Exp& right);
    // A temporary register holding the value, never a local's register.
    int toTemp(Exp& e);
    // Emits a jump taken when the condition is false; returns its position.
    size_t jumpIfFalse(Exp& e);
    // Emits a jump taken when the condition holds; returns its position.
    size_t jumpIfTrue(Exp& e);
    // Emits a jump taken when the condition holds or, with holds false, when it does not.
    size_t jumpWhen(Exp& e, bool holds);

    // ---- statements (SQCompilerStatements.cpp)
    void expect(int tok);
    std::string expectIdentifier();
    void optionalSemicolon();
    void statement();
    // Statements up to the closing brace, in a scope of their own.
    void block();
    // Statements up to the closing brace, which it reads.
    void statementsToBrace();
    size_t openScope() const { return _fs->locals.size(); }
    void closeScope(size_t scope);
    // Closes captured variables of the scopes a jump leaves, so that each loop turn gets fresh ones.
    void closeForJump(int nactiveTarget);
    void scopedStatement();
    void condition(Exp& e);
    void ifStatement();
    void beginLoop(bool isSwitch) { _fs->loops.push_back({ {}, {}, nactive(), _fs->trapDepth, isSwitch }); }
    void endLoop(size_t continueTarget, size_t breakTarget);
    // Loops test their condition at the bottom, so that a turn costs a single conditional jump.
    void whileStatement();
    void doWhileStatement();
    void forStatement();
    // A step `i++` followed by the test `i < limit`.
    static bool isCountingStep(const CodeBlock& step, const CodeBlock& cond, size_t jump);
    void foreachStatement();
    void switchStatement();
    void caseBody();
    void breakContinue(bool isBreak);
    void returnStatement();
    void localStatement(bool semicolon = true);
    // `function name()`, `function a.b.name()` and `function Class::name()` bind a new slot.
    // Reads the name a function or class statement declares, "a.b.c" (or, with doubleColon, also
    // "a::b"): leaves the last part in name and returns the register of the table that gets the
    // slot, 0 (this) for a plain name.
    int declaredSlot(std::string& name, bool doubleColon);
    void functionStatement();
    void classStatement();
    Value parseConstantValue();
    SQTable* constTable();
    void constStatement();
    void enumStatement();
    void tryStatement();

    // ---- expressions (SQCompilerExpressions.cpp)
    void commaExpression(Exp& e);
    // A statement `x++` on a local needs no copy of the old value: drop the copy made for it.
    void dropUnusedCopy(const Exp& e);
    void expression(Exp& e);
    void ternary(Exp& e);
    static SQOpcode compoundOp(int tok);
    bool isLocalReg(const Exp& e) const { return e.kind == E_REG && e.reg < nactive() && !e.isThis; }
    void assignment(Exp& target, int tok);
    // Stores the value into the target; the target then describes the stored value.
    void store(Exp& target, Exp& value);
    void logicalOr(Exp& e);
    void logicalAnd(Exp& e);
    // One level of left-associative binary operators over the next tighter level.
    template <typename Next>
    void binaryLevel(Exp& e, Next next, std::initializer_list<std::pair<int, SQOpcode>> ops);
    void bitOr(Exp& e);
    void bitXor(Exp& e);
    void bitAnd(Exp& e);
    void equality(Exp& e);
    void relational(Exp& e);
    // Comparisons stay pending so that a condition can turn them into a compare-and-jump.
    void pendingCompare(Exp& e, SQOpcode op, void (Compiler::*next)(Exp&));
    void shift(Exp& e);
    void additive(Exp& e);
    void multiplicative(Exp& e);
    void unaryOp(Exp& e, SQOpcode op);
    void unary(Exp& e);
    void increment(Exp& e, int amount, bool prefix);
    void resolveName(const std::string& name, Exp& e);
    void constantExp(const Value& v, Exp& e);
    static int findLocal(FuncState* fs, const Value& name);
    // Finds the name as a local or outer of `fs`, registering outers along the chain of functions.
    bool resolveIn(FuncState* fs, const Value& name, Exp& e);
    int findOuter(FuncState* fs, const Value& name);
    void primary(Exp& e);
    void postfix(Exp& e);
    int objectReg(Exp& e);
    void fieldOf(Exp& e, int key);
    void call(Exp& e);
    void arrayLiteral(Exp& e);
    void tableLiteral(Exp& e);
    // Attributes `</ name = value, ... />` into a new table in the next register.
    int attributes();
    void classBody(Exp& e);
    void functionLiteral(Exp& e, Value name, bool lambda);

    SQSharedState* _ss;
    SQLexer _lex;
    Value _sourceName;
    FuncState* _fs = nullptr;
    int _depth = 0;
};

} // namespace sqcompiler
