// One Squirrel and one Lua interpreter, each loaded with a benchmark script, that call the script's
// global functions the same way, so that the two languages are timed through the same harness.
#pragma once

#include "squirrel/include/squirrel.h"

#include <lua.hpp>

#include <cstring>
#include <stdexcept>
#include <string>

class SquirrelPeer {
public:
    // `addLibraries` registers native libraries in the root table before the script runs.
    explicit SquirrelPeer(const char* source, void (*addLibraries)(HSQUIRRELVM) = nullptr)
        : _v(sq_open(1024))
    {
        if (addLibraries) {
            sq_pushroottable(_v);
            addLibraries(_v);
            sq_pop(_v, 1);
        }
        if (SQ_FAILED(sq_compilebuffer(_v, source, SQInteger(strlen(source)), "bench", SQTrue)))
            throw std::runtime_error("squirrel benchmark script does not compile");
        sq_pushroottable(_v);
        if (SQ_FAILED(sq_call(_v, 1, SQFalse, SQTrue)))
            throw std::runtime_error("squirrel benchmark script fails");
        sq_settop(_v, 0);
    }
    ~SquirrelPeer() { sq_close(_v); }
    SquirrelPeer(const SquirrelPeer&) = delete;
    SquirrelPeer& operator=(const SquirrelPeer&) = delete;

    // Calls a global function with the value on top of the stack and leaves its result there.
    void call(const char* name)
    {
        SQInteger argIndex = sq_gettop(_v);
        sq_pushroottable(_v);
        sq_pushstring(_v, name, -1);
        sq_get(_v, -2);
        sq_pushroottable(_v);
        sq_push(_v, argIndex);
        if (SQ_FAILED(sq_call(_v, 2, SQTrue, SQFalse)))
            throw std::runtime_error(std::string("squirrel call failed: ") + name);
        sq_remove(_v, -2); // function
        sq_remove(_v, -2); // root table
        sq_remove(_v, -2); // argument
    }
    // Takes the integer result off the top of the stack.
    SQInteger integerResult()
    {
        SQInteger r = 0;
        sq_getinteger(_v, -1, &r);
        sq_pop(_v, 1);
        return r;
    }
    SQInteger run(const char* name, SQInteger arg)
    {
        sq_pushinteger(_v, arg);
        call(name);
        return integerResult();
    }
    HSQUIRRELVM vm() const { return _v; }

private:
    HSQUIRRELVM _v;
};

class LuaPeer {
public:
    explicit LuaPeer(const char* source)
        : _L(luaL_newstate())
    {
        luaL_openlibs(_L);
        if (luaL_dostring(_L, source) != LUA_OK)
            throw std::runtime_error(lua_tostring(_L, -1));
    }
    ~LuaPeer() { lua_close(_L); }
    LuaPeer(const LuaPeer&) = delete;
    LuaPeer& operator=(const LuaPeer&) = delete;

    // Calls a global function with the value on top of the stack and leaves its result there.
    void call(const char* name)
    {
        lua_getglobal(_L, name);
        lua_insert(_L, -2);
        if (lua_pcall(_L, 1, 1, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(_L, -1));
    }
    // Takes the integer result off the top of the stack.
    lua_Integer integerResult()
    {
        lua_Integer r = lua_tointeger(_L, -1);
        lua_pop(_L, 1);
        return r;
    }
    lua_Integer run(const char* name, lua_Integer arg)
    {
        lua_pushinteger(_L, arg);
        call(name);
        return integerResult();
    }
    lua_State* state() const { return _L; }

private:
    lua_State* _L;
};
