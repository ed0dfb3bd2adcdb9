/* Squirrel standard system library: environment, commands, clocks, dates and files. */
#ifndef SQSTDSYSTEM_H
#define SQSTDSYSTEM_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Binds getenv, system, clock, time, date, remove and rename into the table on top of the stack. */
SQUIRREL_API SQRESULT sqstd_register_systemlib(HSQUIRRELVM v);
/* Binds clock, time and date only: the part of the system library that reaches nothing outside the
 * machine. */
SQUIRREL_API SQRESULT sqstd_register_timelib(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDSYSTEM_H */
