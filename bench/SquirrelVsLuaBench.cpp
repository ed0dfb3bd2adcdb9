// Our Squirrel against Lua 5.4 on the same algorithms, each written the usual way in its language:
// where the languages differ, both sides do the same work (both arrays grow one element at a time;
// both loops over an array are while loops that read its length in every test of the condition,
// as Lua's counted for reads it once). The target: the
// geometric mean of the Squirrel/Lua time ratios at most 1.0, and no case above 1.3.
#include "ScriptPeers.h"

#include <benchmark/benchmark.h>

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
    local a = [];
    for (local i = 0; i < n; i++)
        a.append(i);
    local s = 0;
    foreach (v in a)
        s += v;
    return s;
}

function arrayLenLoop(a) {
    local s = 0;
    local i = 0;
    while (i < a.len()) {
        s += a[i];
        i++;
    }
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

function makeNumbers(n) {
    local a = [];
    for (local i = 0; i < n; i++)
        a.append(i);
    return a;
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

function arrayLenLoop(a)
    local s = 0
    local i = 1
    while i <= #a do
        s = s + a[i]
        i = i + 1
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

function makeNumbers(n)
    local a = {}
    for i = 1, n do
        a[i] = i - 1
    end
    return a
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

template <int N> void squirrelRun(benchmark::State& state, const char* name)
{
    SquirrelPeer sq(kSquirrelSource);
    for (auto _ : state)
        benchmark::DoNotOptimize(sq.run(name, N));
}

template <int N> void luaRun(benchmark::State& state, const char* name)
{
    LuaPeer lua(kLuaSource);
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

// The input is made once by `make`; the timed part runs `name` over it.
void squirrelOver(benchmark::State& state, const char* make, int n, const char* name)
{
    SquirrelPeer sq(kSquirrelSource);
    sq_pushinteger(sq.vm(), n);
    sq.call(make);
    for (auto _ : state) {
        sq_push(sq.vm(), -1);
        sq.call(name);
        benchmark::DoNotOptimize(sq.integerResult());
    }
}

void luaOver(benchmark::State& state, const char* make, int n, const char* name)
{
    LuaPeer lua(kLuaSource);
    lua_pushinteger(lua.state(), n);
    lua.call(make);
    for (auto _ : state) {
        lua_pushvalue(lua.state(), -1);
        lua.call(name);
        benchmark::DoNotOptimize(lua.integerResult());
    }
}

// Inserts the keys into a new table and looks each one up.
void BM_Squirrel_TableStringKeys(benchmark::State& s)
{
    squirrelOver(s, "makeKeys", kKeys, "tableKeys");
}
void BM_Lua_TableStringKeys(benchmark::State& s)
{
    luaOver(s, "makeKeys", kKeys, "tableKeys");
}
void BM_Squirrel_ArrayLenLoop(benchmark::State& s)
{
    squirrelOver(s, "makeNumbers", kArray, "arrayLenLoop");
}
void BM_Lua_ArrayLenLoop(benchmark::State& s)
{
    luaOver(s, "makeNumbers", kArray, "arrayLenLoop");
}

} // namespace

BENCHMARK(BM_Squirrel_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_NumericLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_NumericLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_ArrayFillSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_ArrayFillSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_ArrayLenLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_ArrayLenLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_TableStringKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_TableStringKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_MethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_MethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_StringBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_StringBuild)->Unit(benchmark::kMillisecond);
