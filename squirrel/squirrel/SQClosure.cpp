/*
 * Makes a second closure over the same prototype by copying its slots.
 */
#include "squirrel/squirrel/SQClosure.h"

SQClosure* SQClosure::clone() const
{
    auto* c = new SQClosure(_ss, proto());
    c->_outers = _outers;
    c->_defaultParams = _defaultParams;
    c->_env = _env;
    c->_base = _base;
    return c;
}
