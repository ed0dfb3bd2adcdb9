// Our Squirrel string library against Lua 5.4's on text formatting and pattern search, each written
// the usual way in its language.
#include "squirrel/include/sqstdstring.h"
#include "squirrel/include/squirrel.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

const char* const kSquirrelSource = R"(
function formatMany(n) {
    local total = 0;
    for (local i = 0; i < n; i++)
        total += format("%d:%s:%.2f|%5x", i, "item", i * 0.5, i).len();
    return total;
}

function makeText(n) {
    local t = "";
    for (local i = 0; i < n; i++)
        t += "user" + i + "@host" + (i % 7) + ".com, not.an address; ";
    return t;
}

function countAddresses(text) {
    local r = regexp("[a-z0-9]+@[a-z0-9]+\\.com");
    local n = 0, at = 0, m;
    while ((m = r.search(text, at)) != null) {
        n++;
        at = m.end;
    }
    return n;
}
)";

const char* const kLuaSource = R"(
function formatMany(n)
    local total = 0
    for i = 0, n - 1 do
        total = total + #string.format("%d:%s:%.2f|%5x", i, "item", i * 0.5, i)
    end
    return total
end

function makeText(n)
    local parts = {}
    for i = 0, n - 1 do
        parts[#parts + 1] = "user" .. i .. "@host" .. (i % 7) .. ".com, not.an address; "
    end
    return table.concat(parts)
end

function countAddresses(text)
    local n = 0
    for _ in string.gmatch(text, "[a-z0-9]+@[a-z0-9]+%.com") do
        n = n + 1
    end
    return n
end
)";

constexpr int kFormats = 100000;
constexpr int kAddresses = 5000;

class Squirrel {
public:
    Squirrel()
        : _v(sq_open(1024))
    {
        sq_pushroottable(_v);
        sqstd_register_stringlib(_v);
        sq_pop(_v, 1);
        if (SQ_FAILED(
                sq_compilebuffer(_v, kSquirrelSource, SQInteger(strlen(kSquirrelSource)), "bench", SQTrue)))
            throw std::runtime_error("squirrel benchmark script does not compile");
        sq_pushroottable(_v);
        if (SQ_FAILED(sq_call(_v, 1, SQFalse, SQTrue)))
            throw std::runtime_error("squirrel benchmark script fails");
        sq_settop(_v, 0);
    }
    ~Squirrel() { sq_close(_v); }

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
    SQInteger integerResult()
    {
        SQInteger r = 0;
        sq_getinteger(_v, -1, &r);
        sq_pop(_v, 1);
        return r;
    }
    HSQUIRRELVM vm() const { return _v; }

private:
    HSQUIRRELVM _v;
};

class Lua {
public:
    Lua()
        : _L(luaL_newstate())
    {
        luaL_openlibs(_L);
        if (luaL_dostring(_L, kLuaSource) != LUA_OK)
            throw std::runtime_error(lua_tostring(_L, -1));
    }
    ~Lua() { lua_close(_L); }

    void call(const char* name)
    {
        lua_getglobal(_L, name);
        lua_insert(_L, -2);
        if (lua_pcall(_L, 1, 1, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(_L, -1));
    }
    lua_Integer integerResult()
    {
        lua_Integer r = lua_tointeger(_L, -1);
        lua_pop(_L, 1);
        return r;
    }
    lua_State* state() const { return _L; }

private:
    lua_State* _L;
};

void BM_Squirrel_Format(benchmark::State& state)
{
    Squirrel sq;
    for (auto _ : state) {
        sq_pushinteger(sq.vm(), kFormats);
        sq.call("formatMany");
        benchmark::DoNotOptimize(sq.integerResult());
    }
}

void BM_Lua_Format(benchmark::State& state)
{
    Lua lua;
    for (auto _ : state) {
        lua_pushinteger(lua.state(), kFormats);
        lua.call("formatMany");
        benchmark::DoNotOptimize(lua.integerResult());
    }
}

// The text is made once; the timed part finds every address in it.
void BM_Squirrel_PatternSearch(benchmark::State& state)
{
    Squirrel sq;
    sq_pushinteger(sq.vm(), kAddresses);
    sq.call("makeText");
    for (auto _ : state) {
        sq_push(sq.vm(), -1);
        sq.call("countAddresses");
        if (sq.integerResult() != kAddresses)
            state.SkipWithError("wrong count");
    }
}

void BM_Lua_PatternSearch(benchmark::State& state)
{
    Lua lua;
    lua_pushinteger(lua.state(), kAddresses);
    lua.call("makeText");
    for (auto _ : state) {
        lua_pushvalue(lua.state(), -1);
        lua.call("countAddresses");
        if (lua.integerResult() != kAddresses)
            state.SkipWithError("wrong count");
    }
}

} // namespace

BENCHMARK(BM_Squirrel_Format)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Format)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_PatternSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_PatternSearch)->Unit(benchmark::kMillisecond);
