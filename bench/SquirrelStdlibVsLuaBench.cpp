// Our Squirrel string library against Lua 5.4's on text formatting and pattern search, each written
// the usual way in its language.
#include "ScriptPeers.h"
#include "squirrel/include/sqstdstring.h"

#include <benchmark/benchmark.h>

namespace {

// Function names and results must match those in kLuaSource, as the benchmarks call both scripts
// by the same names. The raw literal hands the backslashes on unchanged, so Squirrel itself turns
// the doubled one into a single escape for the dot. countAddresses resumes each search at the end
// of the last match and stops at null.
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

// makeText joins a table where Squirrel appends to a string; this difference stays out of the
// timings because the text is built before the loop.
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

void addStringLibrary(HSQUIRRELVM v)
{
    // Registers format and regexp into the table on top of the stack, so that table must be there
    // when this runs.
    sqstd_register_stringlib(v);
}

void BM_Squirrel_Format(benchmark::State& state)
{
    SquirrelPeer sq(kSquirrelSource, addStringLibrary);
    for (auto _ : state) {
        sq_pushinteger(sq.vm(), kFormats);
        sq.call("formatMany");
        benchmark::DoNotOptimize(sq.integerResult());
    }
}

void BM_Lua_Format(benchmark::State& state)
{
    LuaPeer lua(kLuaSource);
    for (auto _ : state) {
        lua_pushinteger(lua.state(), kFormats);
        lua.call("formatMany");
        benchmark::DoNotOptimize(lua.integerResult());
    }
}

// The text is made once; the timed part finds every address in it.
void BM_Squirrel_PatternSearch(benchmark::State& state)
{
    SquirrelPeer sq(kSquirrelSource, addStringLibrary);
    sq_pushinteger(sq.vm(), kAddresses);
    sq.call("makeText");
    for (auto _ : state) {
        // Pushes the text again as the argument, so the original stays for the next iteration;
        // this needs the call and integerResult to leave the stack as it was.
        sq_push(sq.vm(), -1);
        sq.call("countAddresses");
        if (sq.integerResult() != kAddresses)
            state.SkipWithError("wrong count");
    }
}

void BM_Lua_PatternSearch(benchmark::State& state)
{
    LuaPeer lua(kLuaSource);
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

// One iteration is the whole batch: 20 ms here would mean 200 ns a format.
BENCHMARK(BM_Squirrel_Format)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Format)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squirrel_PatternSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_PatternSearch)->Unit(benchmark::kMillisecond);
