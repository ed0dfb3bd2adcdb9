// The metamethods a delegate or class may define, by position in the shared state's name list.
#pragma once

// One row per metamethod: the identifier that forms the enumerator and the name scripts use for
// it. The order of the rows sets the numbers, and SQVM::metaMethod uses them to index _metaNames,
// so that list has to follow the same order. A row inserted in the middle renumbers all those
// after it.
#define SQ_METAMETHODS(X)                                                                                    \
    X(ADD, "_add")                                                                                           \
    X(SUB, "_sub")                                                                                           \
    X(MUL, "_mul")                                                                                           \
    X(DIV, "_div")                                                                                           \
    X(MODULO, "_modulo")                                                                                     \
    X(UNM, "_unm")                                                                                           \
    X(SET, "_set")                                                                                           \
    X(GET, "_get")                                                                                           \
    X(TYPEOF, "_typeof")                                                                                     \
    X(NEXTI, "_nexti")                                                                                       \
    X(CMP, "_cmp")                                                                                           \
    X(CALL, "_call")                                                                                         \
    X(CLONED, "_cloned")                                                                                     \
    X(NEWSLOT, "_newslot")                                                                                   \
    X(DELSLOT, "_delslot")                                                                                   \
    X(TOSTRING, "_tostring")                                                                                 \
    X(NEWMEMBER, "_newmember")                                                                               \
    X(INHERITED, "_inherited")

// The numbers run without gaps from MT_ADD at 0 to MT_INHERITED at 17, which leaves MT_COUNT at
// 18, the size for a table indexed by metamethod.
enum SQMetaMethod {
// Pastes the id onto the prefix and drops the name, so ADD becomes MT_ADD. The helper is undefined
// right after its one use.
#define SQ_METAMETHOD_ENUM(id, name) MT_##id,
    SQ_METAMETHODS(SQ_METAMETHOD_ENUM)
#undef SQ_METAMETHOD_ENUM
        MT_COUNT
};
