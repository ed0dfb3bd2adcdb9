/* Squirrel standard input/output library: the class file and script loading. */
#ifndef SQSTDIO_H
#define SQSTDIO_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SQ_SEEK_CUR 0
#define SQ_SEEK_END 1
#define SQ_SEEK_SET 2

typedef void* SQFILE;

/* Opens a file as fopen does with the modes "r", "w" and "a", each with "+" and "b"; only a regular
 * file opens, and never by waiting: a named pipe, a socket, a device or a folder gives null, and so
 * does a symbolic link opened for writing. */
SQUIRREL_API SQFILE sqstd_fopen(const SQChar* path, const SQChar* mode);
SQUIRREL_API SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
SQUIRREL_API SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
SQUIRREL_API SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin);
SQUIRREL_API SQInteger sqstd_ftell(SQFILE file);
SQUIRREL_API SQInteger sqstd_fflush(SQFILE file);
SQUIRREL_API SQInteger sqstd_fclose(SQFILE file);
SQUIRREL_API SQInteger sqstd_feof(SQFILE file);

/* Pushes a file instance over an open file; with own set, the instance closes it when released. */
SQUIRREL_API SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own);
SQUIRREL_API SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file);

/* Compiles a script file and pushes its closure. */
SQUIRREL_API SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror);
/* Compiles and runs a script file with the value on top of the stack as "this"; with retval set the
 * script's result is pushed. */
SQUIRREL_API SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror);
/* Writes the closure on top of the stack to a file as byte code. */
SQUIRREL_API SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename);

/* Binds the class file, dofile, loadfile, writeclosuretofile, stdin, stdout and stderr into the table
 * on top of the stack. */
SQUIRREL_API SQRESULT sqstd_register_iolib(HSQUIRRELVM v);

/* Hands the whole file at path to sink (in as many pieces as it likes), and stops once sink takes fewer
 * bytes than it was given (the script's reading was stopped); false when the host has no such file for
 * the machine's scripts. */
typedef SQBool (*SQFILEREADER)(const SQChar* path, SQWRITEFUNC sink, SQUserPointer up);
/* The io library of a machine whose scripts may only read what the host gives them: binds the class
 * file, which opens files for reading only, and dofile and loadfile, all three reading through reader
 * (sqstd_loadfile and sqstd_dofile too). No standard streams, nothing that writes. */
SQUIRREL_API SQRESULT sqstd_register_confined_iolib(HSQUIRRELVM v, SQFILEREADER reader);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDIO_H */
