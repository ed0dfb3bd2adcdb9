/* Squirrel standard string library: formatting, stripping, splitting and regular expressions. */
#ifndef SQSTDSTRING_H
#define SQSTDSTRING_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int SQRexBool;
typedef struct SQRex SQRex;

typedef struct {
    const SQChar* begin;
    SQInteger len;
} SQRexMatch;

/* Compiles a pattern; on failure returns null and, when error is given, points it at a description. */
SQUIRREL_API SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error);
SQUIRREL_API void sqstd_rex_free(SQRex* exp);
/* True when the pattern matches the whole text. */
SQUIRREL_API SQBool sqstd_rex_match(SQRex* exp, const SQChar* text);
/* Finds the first match in the text; its bounds go to out_begin and out_end. */
SQUIRREL_API SQBool sqstd_rex_search(
    SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end);
SQUIRREL_API SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
    const SQChar** out_begin, const SQChar** out_end);
/* this implementation's own: a match or search stops, and fails, after that many steps of the matcher
   (0: no limit); sqstd_rex_getsteps tells how many the last one took, and sqstd_rex_geterror why it was
   refused (past the step limit, or needing more memory than a search may hold), or null */
SQUIRREL_API void sqstd_rex_setsteplimit(SQRex* exp, SQInteger steps);
SQUIRREL_API SQInteger sqstd_rex_getsteps(SQRex* exp);
SQUIRREL_API const SQChar* sqstd_rex_geterror(SQRex* exp);
/* The whole match counts as sub-expression 0, each group after it. */
SQUIRREL_API SQInteger sqstd_rex_getsubexpcount(SQRex* exp);
SQUIRREL_API SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp);

/* Formats the stack's values from nformatstringidx + 1 on by the format string at nformatstringidx.
 * The text stays valid until the next use of the machine's scratch pad. */
SQUIRREL_API SQRESULT sqstd_format(
    HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output);

/* Binds format, strip, lstrip, rstrip, split and the class regexp into the table on top of the stack. */
SQUIRREL_API SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDSTRING_H */
