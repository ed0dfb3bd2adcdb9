// Instruction format and operation codes of the virtual machine.
//
// Registers are frame-relative slots below 256; an operand documented as RK is a register when below
// 256 and the constant (operand - 256) of the function otherwise. Jump offsets are relative to the
// instruction after the jump. Operations are added at the end of the list only, so that a compiled script
// written earlier keeps its meaning.
#pragma once

#include <cstdint>

constexpr int kMaxRegisters = 250;
// Set in CALL's value count when `this` is the caller's own `this`, which the call then copies itself.
constexpr int kCallWithCallerThis = 0x8000;
constexpr int kRKConstant = 256;

// A compare-jump with an immediate holds its integer in b, 16 bits read as signed.
constexpr int32_t compareImmediate(uint16_t b)
{
    return int16_t(b);
}
constexpr bool fitsCompareImmediate(int64_t v)
{
    return v >= INT16_MIN && v <= INT16_MAX;
}

struct SQInstruction {
    uint8_t op;
    uint8_t a;
    uint16_t b;
    int32_t c;
};

#define SQ_OPCODES(X)                                                                                        \
    X(LOADK) /* R[a] = K[c] */                                                                               \
    X(LOADINT) /* R[a] = integer c */                                                                        \
    X(LOADFLOAT) /* R[a] = float with the bits of c */                                                       \
    X(LOADNULLS) /* R[a .. a+b-1] = null */                                                                  \
    X(LOADBOOL) /* R[a] = b != 0 */                                                                          \
    X(MOVE) /* R[a] = R[b] */                                                                                \
    X(LOADROOT) /* R[a] = root table */                                                                      \
    X(GETOUTER) /* R[a] = outer b */                                                                         \
    X(SETOUTER) /* outer b = R[a] */                                                                         \
    X(GET) /* R[a] = R[b][RK c] */                                                                           \
    X(SET) /* R[a][RK b] = RK c */                                                                           \
    X(NEWSLOT) /* R[a][RK b] <- RK c */                                                                      \
    X(CLASSSLOT) /* class R[a]: key R[b], value R[b+1], attributes R[b+2]; c bit 1 static, bit 2 attrs */    \
    X(DELETE) /* R[a] = delete R[b][RK c] */                                                                 \
    X(GETVAR) /* R[a] = free variable named K[c] */                                                          \
    X(SETVAR) /* free variable named K[c] = R[a] */                                                          \
    X(ADD) /* R[a] = RK b + RK c, and so on */                                                               \
    X(SUB)                                                                                                   \
    X(MUL)                                                                                                   \
    X(DIV)                                                                                                   \
    X(MOD)                                                                                                   \
    X(BAND)                                                                                                  \
    X(BOR)                                                                                                   \
    X(BXOR)                                                                                                  \
    X(SHL)                                                                                                   \
    X(SHR)                                                                                                   \
    X(USHR)                                                                                                  \
    X(EQ)                                                                                                    \
    X(NE)                                                                                                    \
    X(LT)                                                                                                    \
    X(LE)                                                                                                    \
    X(GT)                                                                                                    \
    X(GE)                                                                                                    \
    X(CMP3)                                                                                                  \
    X(JNLT) /* jump by c unless R[a] < RK b, and so on */                                                    \
    X(JNLE)                                                                                                  \
    X(JNGT)                                                                                                  \
    X(JNGE)                                                                                                  \
    X(JNEQ)                                                                                                  \
    X(JNNE)                                                                                                  \
    X(NEG) /* R[a] = -R[b] */                                                                                \
    X(NOT)                                                                                                   \
    X(BNOT)                                                                                                  \
    X(TYPEOF)                                                                                                \
    X(CLONE)                                                                                                 \
    X(RESUME)                                                                                                \
    X(INCL) /* R[a] = R[a] + c (numeric) */                                                                  \
    X(FORLOOP) /* R[a] = R[a] + 1; jump by c when R[a] < RK b: the usual counting loop in one step */        \
    X(JMP)                                                                                                   \
    X(JZ) /* jump by c when R[a] is false */                                                                 \
    X(JNZ)                                                                                                   \
    X(CALL) /* R[c] = R[a](this R[a+1], arguments R[a+2 ..]); b values from R[a+1], see below */             \
    X(PREPCALL) /* R[a+1] = R[b]; R[a] = R[b][RK c] */                                                       \
    X(RETURN) /* return R[a] when b, else null */                                                            \
    X(NEWTABLE) /* R[a] = {} sized for c */                                                                  \
    X(NEWARRAY) /* R[a] = [] sized for c */                                                                  \
    X(APPEND) /* R[a].append(RK b) */                                                                        \
    X(CLOSURE) /* R[a] = closure of function c; default parameter values from R[b ..] */                     \
    X(NEWCLASS) /* R[a] = class with base R[b] (none when b is 0xffff), attributes R[c] (none when -1) */    \
    X(FOREACH) /* container R[a], iterator R[a+1], key R[a+2], value R[a+3]; jump by c at the end */         \
    X(YIELD) /* yield R[a] when b, else null */                                                              \
    X(INSTANCEOF) /* R[a] = R[b] instanceof RK c */                                                          \
    X(IN) /* R[a] = RK b in R[c] */                                                                          \
    X(THROW) /* throw R[a] */                                                                                \
    X(PUSHTRAP) /* on an exception, store it in R[a] and jump by c */                                        \
    X(POPTRAP) /* drop b traps */                                                                            \
    X(CLOSE) /* close outers of registers a and above */                                                     \
    X(GETBASE) /* R[a] = base class of the running method's class */                                         \
    X(ADDI) /* R[a] = R[b] + integer c */                                                                    \
    X(SUBI) /* R[a] = R[b] - integer c */                                                                    \
    X(JNLTI) /* jump by c unless R[a] < the integer b holds, and so on (see compareImmediate) */             \
    X(JNLEI)                                                                                                 \
    X(JNGTI)                                                                                                 \
    X(JNGEI)

enum SQOpcode : uint8_t {
#define SQ_OPCODE_ENUM(name) OP_##name,
    SQ_OPCODES(SQ_OPCODE_ENUM)
#undef SQ_OPCODE_ENUM
        OP_COUNT
};
