// Our Squirrel against Lua 5.4 on the same algorithms, each written the usual way in its language:
// where the languages differ, both sides do the same work (both arrays grow one element at a time;
// both loops over an array are while loops that read its length in every test of the condition,
// as Lua's counted for reads it once).
//
// Squirrel runs as the game runs its scripts: each case is one call through the game's script host,
// within the step budget and the time allowance the game gives one call (so each case is sized to fit
// them), counted and watched as the game's calls are. Lua runs plain, and again with a count hook
// every as many instructions as our budget allows one call, the peer's way of bounding a script.
// The target, against plain Lua: the geometric mean of the Squirrel/Lua time ratios at most 1.0, and
// no case above 1.3.
//
// The whole-call rows run a long piece of work in one call, as a script the game calls may: a deep
// recursion, and a long loop of method calls on an instance that update two of its members. Sized
// beyond what one of the game's calls may run, they get a budget and an allowance large enough to
// hold them (the interpreter counts and looks at the interrupt the same whatever their size), and run
// once more with neither, as the `sq` runner runs a script.
#include "GameScriptPeer.h"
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

class Tally {
    total = 0;
    count = 0;
    function add(x) {
        total += x;
        count++;
    }
}

function methodLoop(n) {
    local t = Tally();
    for (local i = 0; i < n; i++)
        t.add(i);
    return t.total + t.count;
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

local Tally = {}
Tally.__index = Tally
function Tally.new() return setmetatable({ total = 0, count = 0 }, Tally) end
function Tally:add(x)
    self.total = self.total + x
    self.count = self.count + 1
end

function methodLoop(n)
    local t = Tally.new()
    for i = 0, n - 1 do
        t:add(i)
    end
    return t.total + t.count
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

// Sized so that each Squirrel call fits the game's budget of steps for one call.
constexpr int kFib = 24;
constexpr int kLoop = 1000000;
constexpr int kArray = 300000;
constexpr int kLenLoop = 500000;
constexpr int kKeys = 50000;
constexpr int kCalls = 400000;
constexpr int kStringParts = 4000;
// The whole-call cases. Their work is far beyond the game's own step budget and time allowance,
// which would stop them part way; the budget and allowance set here are larger so that the call
// ends, and each step is counted and the interrupt looked at exactly as under the game's own.
constexpr int kDeepFib = 30;
constexpr int kMethodLoop = 3000000;
constexpr SQWork kWholeCallSteps = SQWork(1) << 40;
constexpr std::chrono::seconds kWholeCallTime { 60 };

// Lua bounded as our budget bounds a call: a hook every that many instructions.
void luaCountHook(lua_State*, lua_Debug*) { }
constexpr int kLuaHookCount = int(Sqwrap::VM::kCallStepBudget);

enum class Lua { Plain, CountHook };

void bound(LuaPeer& lua, Lua kind)
{
    if (kind == Lua::CountHook)
        lua_sethook(lua.state(), luaCountHook, LUA_MASKCOUNT, kLuaHookCount);
}

void squirrelRun(benchmark::State& state, const char* name, int n)
{
    GameScriptPeer sq(kSquirrelSource);
    for (auto _ : state)
        benchmark::DoNotOptimize(sq.run(name, n));
}

void luaRun(benchmark::State& state, Lua kind, const char* name, int n)
{
    LuaPeer lua(kLuaSource);
    bound(lua, kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.run(name, n));
}

// The input is made once by `make`; the timed part runs `name` over it.
void squirrelOver(benchmark::State& state, const char* make, int n, const char* name)
{
    GameScriptPeer sq(kSquirrelSource);
    const Sqwrap::Object input = sq.call(make, SQInteger(n));
    for (auto _ : state)
        benchmark::DoNotOptimize(sq.call(name, input));
}

void luaOver(benchmark::State& state, Lua kind, const char* make, int n, const char* name)
{
    LuaPeer lua(kLuaSource);
    bound(lua, kind);
    lua_pushinteger(lua.state(), n);
    lua.call(make);
    for (auto _ : state) {
        lua_pushvalue(lua.state(), -1);
        lua.call(name);
        benchmark::DoNotOptimize(lua.integerResult());
    }
}

enum class Bounds { Set, None };

void squirrelWholeCall(benchmark::State& state, Bounds bounds, const char* name, int n)
{
    GameScriptPeer sq(kSquirrelSource);
    if (bounds == Bounds::Set)
        sq.bound(kWholeCallSteps, kWholeCallTime);
    else
        sq.bound(0, std::chrono::nanoseconds(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sq.run(name, n));
}

// Each case: Squirrel as the game runs it, Lua, Lua with the count hook.
#define SCRIPT_CASE(Case, name, n)                                                                           \
    void BM_Squirrel_##Case(benchmark::State& s)                                                             \
    {                                                                                                        \
        squirrelRun(s, name, n);                                                                             \
    }                                                                                                        \
    void BM_Lua_##Case(benchmark::State& s)                                                                  \
    {                                                                                                        \
        luaRun(s, Lua::Plain, name, n);                                                                      \
    }                                                                                                        \
    void BM_LuaCountHook_##Case(benchmark::State& s)                                                         \
    {                                                                                                        \
        luaRun(s, Lua::CountHook, name, n);                                                                  \
    }
// The same for a case over an input made beforehand.
#define SCRIPT_CASE_OVER(Case, make, n, name)                                                                \
    void BM_Squirrel_##Case(benchmark::State& s)                                                             \
    {                                                                                                        \
        squirrelOver(s, make, n, name);                                                                      \
    }                                                                                                        \
    void BM_Lua_##Case(benchmark::State& s)                                                                  \
    {                                                                                                        \
        luaOver(s, Lua::Plain, make, n, name);                                                               \
    }                                                                                                        \
    void BM_LuaCountHook_##Case(benchmark::State& s)                                                         \
    {                                                                                                        \
        luaOver(s, Lua::CountHook, make, n, name);                                                           \
    }

SCRIPT_CASE(Fib, "fib", kFib)
SCRIPT_CASE(NumericLoop, "numericLoop", kLoop)
SCRIPT_CASE(ArrayFillSum, "arrayFillSum", kArray)
SCRIPT_CASE_OVER(ArrayLenLoop, "makeNumbers", kLenLoop, "arrayLenLoop")
// Inserts the keys into a new table and looks each one up.
SCRIPT_CASE_OVER(TableStringKeys, "makeKeys", kKeys, "tableKeys")
SCRIPT_CASE(MethodCalls, "methodCalls", kCalls)
SCRIPT_CASE(StringBuild, "stringBuild", kStringParts)

// Each whole-call case: Squirrel with a budget and an allowance, Squirrel with neither, Lua.
#define WHOLE_CALL_CASE(Case, name, n)                                                                       \
    void BM_Squirrel_##Case(benchmark::State& s)                                                             \
    {                                                                                                        \
        squirrelWholeCall(s, Bounds::Set, name, n);                                                          \
    }                                                                                                        \
    void BM_SquirrelNoBudget_##Case(benchmark::State& s)                                                     \
    {                                                                                                        \
        squirrelWholeCall(s, Bounds::None, name, n);                                                         \
    }                                                                                                        \
    void BM_Lua_##Case(benchmark::State& s)                                                                  \
    {                                                                                                        \
        luaRun(s, Lua::Plain, name, n);                                                                      \
    }

WHOLE_CALL_CASE(DeepFibWholeCall, "fib", kDeepFib)
WHOLE_CALL_CASE(MethodLoopWholeCall, "methodLoop", kMethodLoop)

} // namespace

#define REGISTER_SCRIPT_CASE(Case)                                                                           \
    BENCHMARK(BM_Squirrel_##Case)->Unit(benchmark::kMicrosecond);                                            \
    BENCHMARK(BM_Lua_##Case)->Unit(benchmark::kMicrosecond);                                                 \
    BENCHMARK(BM_LuaCountHook_##Case)->Unit(benchmark::kMicrosecond);

REGISTER_SCRIPT_CASE(Fib)
REGISTER_SCRIPT_CASE(NumericLoop)
REGISTER_SCRIPT_CASE(ArrayFillSum)
REGISTER_SCRIPT_CASE(ArrayLenLoop)
REGISTER_SCRIPT_CASE(TableStringKeys)
REGISTER_SCRIPT_CASE(MethodCalls)
REGISTER_SCRIPT_CASE(StringBuild)

#define REGISTER_WHOLE_CALL_CASE(Case)                                                                       \
    BENCHMARK(BM_Squirrel_##Case)->Unit(benchmark::kMillisecond);                                            \
    BENCHMARK(BM_SquirrelNoBudget_##Case)->Unit(benchmark::kMillisecond);                                    \
    BENCHMARK(BM_Lua_##Case)->Unit(benchmark::kMillisecond);

REGISTER_WHOLE_CALL_CASE(DeepFibWholeCall)
REGISTER_WHOLE_CALL_CASE(MethodLoopWholeCall)
