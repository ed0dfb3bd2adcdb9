/* Squirrel auxiliary library: default error reporting through the machine's error function. */
#ifndef SQSTDAUX_H
#define SQSTDAUX_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Prints the call stack with the locals of every frame through the error function. */
SQUIRREL_API void sqstd_printcallstack(HSQUIRRELVM v);
/* Installs a runtime error handler that prints the error and the call stack, and a compile error
 * handler that prints the error with its source, line and column. */
SQUIRREL_API void sqstd_seterrorhandlers(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDAUX_H */
