// Our Squirrel against Lua 5.4 on the same algorithms, each written the usual way in its language.
// The target: the geometric mean of the Squirrel/Lua time ratios at most 1.5.
#include "squirrel/include/squirrel.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

const char* const kSquirrelSource = R"(
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

function numericLoop(n) {
    local s = 0;
    for (local i = 0; i < n; i++)
        s += i % 7;
    return s;
}

function arrayFillSum(n) {
    local a = array(n);
    for (local i = 0; i < n; i++)
        a[i] = i;
    local s = 0;
    foreach (v in a)
        s += v;
    return s;
}

function tableKeys(keys) {
    local t = {};
    foreach (i, k in keys)
        t[k] <- i;
    local s = 0;
    foreach (k in keys)
        s += t[k];
    return s;
}

class Counter {
    total = 0;
    function add(x) { total += x; }
}

function methodCalls(n) {
    local c = Counter();
    for (local i = 0; i < n; i++)
        c.add(i);
    return c.total;
}

function stringBuild(n) {
    local s = "";
    for (local i = 0; i < n; i++)
        s += i + ",";
    return s.len();
}

function makeKeys(n) {
    local keys = array(n);
    for (local i = 0; i < n; i++)
        keys[i] = "key" + i;
    return keys;
}
)";

const char* const kLuaSource = R"(
function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end

function numericLoop(n)
    local s = 0
    for i = 0, n - 1 do
        s = s + i % 7
    end
    return s
end

function arrayFillSum(n)
    local a = {}
    for i = 1, n do
        a[i] = i - 1
    end
    local s = 0
    for _, v in ipairs(a) do
        s = s + v
    end
    return s
end

function tableKeys(keys)
    local t = {}
    for i, k in ipairs(keys) do
        t[k] = i
    end
    local s = 0
    for _, k in ipairs(keys) do
        s = s + t[k]
    end
    return s
end

local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({ total = 0 }, Counter) end
function Counter:add(x) self.total = self.total + x end

function methodCalls(n)
    local c = Counter.new()
    for i = 0, n - 1 do
        c:add(i)
    end
    return c.total
end

function stringBuild(n)
    local s = ""
    for i = 0, n - 1 do
        s = s .. i .. ","
    end
    return #s
end

function makeKeys(n)
    local keys = {}
    for i = 1, n do
        keys[i] = "key" .. (i - 1)
    end
    return keys
end
)";

constexpr int kFib = 27;
constexpr int kLoop = 10000000;
constexpr int kArray = 1000000;
constexpr int kKeys = 100000;
constexpr int kCalls = 1000000;
constexpr int kStringParts = 20000;

class Squirrel {
public:
    Squirrel()
        : _v(sq_open(1024))
    {
        if (SQ_FAILED(
                sq_compilebuffer(_v, kSquirrelSource, SQInteger(strlen(kSquirrelSource)), "bench", SQTrue)))
            throw std::runtime_error("squirrel benchmark script does not compile");
        sq_pushroottable(_v);
        if (SQ_FAILED(sq_call(_v, 1, SQFalse, SQTrue)))
            throw std::runtime_error("squirrel benchmark script fails");
        sq_settop(_v, 0);
    }
    ~Squirrel() { sq_close(_v); }

    // Calls a global function with one argument on top of the stack and leaves its result there.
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
    SQInteger run(const char* name, SQInteger arg)
    {
        sq_pushinteger(_v, arg);
        call(name);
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
    lua_Integer run(const char* name, lua_Integer arg)
    {
        lua_pushinteger(_L, arg);
        call(name);
        lua_Integer r = lua_tointeger(_L, -1);
        lua_pop(_L, 1);
        return r;
    }
    lua_State* state() const { return _L; }

private:
    lua_State* _L;
};

template <int N> void squirrelRun(benchmark::State& state, const char* name)
{
    Squirrel sq;
    for (auto _ : state)
        benchmark::DoNotOptimize(sq.run(name, N));
}

template <int N> void luaRun(benchmark::State& state, const char* name)
{
    Lua lua;
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.run(name, N));
}

void BM_Squirrel_Fib27(benchmark::State& s)
{
    squirrelRun<kFib>(s, "fib");
}
void BM_Lua_Fib27(benchmark::State& s)
{
    luaRun<kFib>(s, "fib");
}
void BM_Squirrel_NumericLoop(benchmark::State& s)
{
    squirrelRun<kLoop>(s, "numericLoop");
}
void BM_Lua_NumericLoop(benchmark::State& s)
{
    luaRun<kLoop>(s, "numericLoop");
}
void BM_Squirrel_ArrayFillSum(benchmark::State& s)
{
    squirrelRun<kArray>(s, "arrayFillSum");
}
void BM_Lua_ArrayFillSum(benchmark::State& s)
{
    luaRun<kArray>(s, "arrayFillSum");
}
void BM_Squirrel_MethodCalls(benchmark::State& s)
{
    squirrelRun<kCalls>(s, "methodCalls");
}
void BM_Lua_MethodCalls(benchmark::State& s)
{
    luaRun<kCalls>(s, "methodCalls");
}
void BM_Squirrel_StringBuild(benchmark::State& s)
{
    squirrelRun<kStringParts>(s, "stringBuild");
}
void BM_Lua_StringBuild(benchmark::State& s)
{
    luaRun<kStringParts>(s, "stringBuild");
}

// The keys are made once; the timed part inserts them into a new table and looks each one up.
void BM_Squirrel_TableStringKeys(benchmark::State& state)
{
    Squirrel sq;
    sq_pushinteger(sq.vm(), kKeys);
    sq.call("makeKeys");
    for (auto _ : state) {
        sq_push(sq.vm(), -1);
        sq.call("tableKeys");
        SQInteger r;
        sq_getinteger(sq.vm(), -1, &r);
        benchmark::DoNotOptimize(r);
        sq_pop(sq.vm(), 1);
    }
}

void BM_Lua_TableStringKeys(benchmark::State& state)
{
    Lua lua;
    lua_pushinteger(lua.state(), kKeys);
    lua.call("makeKeys");
    for (auto _ : state) {
        lua_pushvalue(lua.state(), -1);
        lua.call("tableKeys");
        benchmark::DoNotOptimize(lua_tointeger(lua.state(), -1));
        lua_pop(lua.state(), 1);
    }
}

} // namespace

BENCHMARK(BM_Squirrel_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_NumericLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_NumericLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_ArrayFillSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_ArrayFillSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_TableStringKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_TableStringKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_MethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_MethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_StringBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_StringBuild)->Unit(benchmark::kMillisecond);
