/*
 * Parses a type mask string into one bit mask per parameter, and stores the masks only once the
 * whole string has been accepted, so a bad letter leaves the closure's earlier check in place.
 */
#include "squirrel/squirrel/SQNativeClosure.h"

namespace {

SQInteger typeMaskBits(char c)
{
    switch (c) {
    case 'o':
        return _RT_NULL;
    case 'i':
        return _RT_INTEGER;
    case 'f':
        return _RT_FLOAT;
    case 'n':
        return _RT_INTEGER | _RT_FLOAT;
    case 's':
        return _RT_STRING;
    case 't':
        return _RT_TABLE;
    case 'a':
        return _RT_ARRAY;
    case 'u':
        return _RT_USERDATA;
    case 'c':
        return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'g':
        return _RT_GENERATOR;
    case 'p':
        return _RT_USERPOINTER;
    case 'v':
        return _RT_THREAD;
    case 'x':
        return _RT_INSTANCE;
    case 'y':
        return _RT_CLASS;
    case 'b':
        return _RT_BOOL;
    case 'w':
        return _RT_WEAKREF;
    case '.':
        return -1;
    default:
        return 0;
    }
}

} // namespace

bool SQNativeClosure::setParamsCheck(SQInteger nparamscheck, const SQChar* typemask)
{
    std::vector<SQInteger> masks;
    if (typemask) {
        SQInteger mask = 0;
        for (const SQChar* p = typemask; *p; ++p) {
            if (*p == '|' || *p == ' ')
                continue;
            SQInteger bits = typeMaskBits(*p);
            // Zero is the answer for a letter that names no type.
            if (bits == 0)
                return false;
            mask = bits == -1 || mask == -1 ? -1 : mask | bits;
            // A parameter goes on only while a bar directly follows the letter: "s|o n" gives two
            // masks.
            if (p[1] != '|') {
                masks.push_back(mask);
                mask = 0;
            }
        }
    }
    // With SQ_MATCHTYPEMASKSTRING the count comes from the mask: ".n" requires exactly 2
    // arguments.
    _nparamscheck = nparamscheck == SQ_MATCHTYPEMASKSTRING ? SQInteger(masks.size()) : nparamscheck;
    _typecheck = std::move(masks);
    return true;
}
