// Natives against plain instructions, a whole step budget each: every row runs a script that calls one
// native on large data in a loop until the budget of one call of native code into the scripts
// (5,000,000 steps) is spent, and the peer row spends the same budget on a loop of integer arithmetic.
// A native pays for the work that grows with its data, so a budget of it should take about as long as
// a budget of instructions. The goal: no row above 5 times the plain budget's time; each row reports
// that ratio as x_plain, its time over that of plain budgets spent alongside.
#include "squirrel/include/sqstdio.h"
#include "squirrel/sq/StdLibs.h"
#include "squirrel/squirrel/SQVM.h"
#include "support/ServedScriptFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr SQWork kBudget = 5000000;
constexpr const char* kSpent = "the step budget is spent";

// The data every row works on, made before any budget is set.
const char* const kSetup = R"(
function repeat(piece, bytes) {
    local s = piece;
    while (s.len() < bytes) s += s;
    return s.slice(0, bytes);
}
function repeated(piece, times) {
    local s = "";
    for (local i = 0; i < times; ++i) s += piece;
    return s;
}
const kBig = 16777216;
const kMid = 1048576;
big <- repeat("a", kBig);
big2 <- big.slice(1) + "b";
bigUpper <- big.toupper();
digits <- repeat("1", kBig);
csv <- repeat("abcdefg,", kBig);
shortFields <- repeat("a,", kBig);
spaces <- repeat(" ", kBig);
leftPadded <- spaces + "x";
rightPadded <- "x" + spaces;
percents <- repeat("%%", kBig);
manySeparators <- (function() { local s = ""; for (local c = 1; c < 256; ++c) if (c != 'a') s += c.tochar(); return s; })();
mid <- repeat("a", kMid);
source <- repeat(repeated("x = y * 3 + z;\n", 64), 960 * 16384);
pattern <- repeat("[a-z]", 16000);
letters <- regexp("[a-z]*");
searcher <- regexp("a*b");
capturer <- regexp("(a+)(b)?");

nums <- array(1000000);
local seed = 12345;
for (local i = 0; i < nums.len(); ++i) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    nums[i] = seed;
}
front <- array(1000000, 0);
bigTable <- {};
keyList <- array(100000);
for (local i = 0; i < 100000; ++i) {
    bigTable[nums[i]] <- i;
    keyList[i] = nums[i];
}
emptied <- {};
for (local i = 0; i < 300000; ++i) emptied[i] <- i;
for (local i = 0; i < 300000; ++i) delete emptied[i];
objects <- array(100000).map(@(x) {});
tables <- array(1000000).map(@(x) {});
blobSource <- blob(kBig);
blobTarget <- blob(kBig);
resized <- blob(0);
class Wide {}
for (local i = 0; i < 5000; ++i) Wide["f" + i] <- i;
)";

class Machine {
public:
    Machine()
        : _v(sq_open(1024))
    {
        sq_setmemorylimit(_v, 0);
        sq_pushroottable(_v);
        sqstd_register_bloblib(_v);
        sqstd_register_confined_iolib(_v, testing_support::ServeScriptFile);
        sqstd_register_mathlib(_v);
        sqstd_register_stringlib(_v);
        sq_pop(_v, 1);
        if (!run(kSetup))
            throw std::runtime_error("the setup script fails");
        addCollidingKeys();
    }
    ~Machine() { sq_close(_v); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    bool run(const std::string& script)
    {
        if (SQ_FAILED(sq_compilebuffer(_v, script.data(), SQInteger(script.size()), "bench", SQTrue)))
            return false;
        sq_pushroottable(_v);
        const bool ok = SQ_SUCCEEDED(sq_call(_v, 1, SQFalse, SQFalse));
        sq_settop(_v, 0);
        return ok;
    }

    // Runs `function run() { for (;;) <statement> }` on a whole budget; the error it ends with.
    std::string spendBudget(const std::string& compiled)
    {
        sq_setstepbudget(_v, kBudget);
        sq_pushroottable(_v);
        sq_pushstring(_v, compiled.c_str(), -1);
        sq_get(_v, -2);
        sq_pushroottable(_v);
        std::string error = "none";
        if (SQ_FAILED(sq_call(_v, 1, SQFalse, SQFalse))) {
            sq_getlasterror(_v);
            const SQChar* s = nullptr;
            if (SQ_SUCCEEDED(sq_getstring(_v, -1, &s)))
                error = s;
        }
        sq_settop(_v, 0);
        sq_setstepbudget(_v, 0);
        return error;
    }

private:
    // Integer keys, one for each slot of the low half of a table of 32,768 slots, found with the machine's
    // seed as a script can find them from the order of a foreach: a lookup of a missing key whose slot
    // is the first probes them all.
    void addCollidingKeys()
    {
        constexpr SQUnsignedInteger kMask = 32767;
        constexpr int kKeys = 16000;
        const uint64_t seed = _v->ss()->_hashSeed;
        auto slot = [seed](SQInteger key) { return SQTable::mixHash(uint32_t(key), seed) & kMask; };
        sq_pushroottable(_v);
        sq_pushstring(_v, "collidingKeys", -1);
        sq_newarray(_v, 0);
        std::vector<bool> taken(kKeys);
        SQInteger key = 0;
        for (int found = 0; found < kKeys; ++key) {
            if (slot(key) < SQUnsignedInteger(kKeys) && !taken[slot(key)]) {
                taken[slot(key)] = true;
                sq_pushinteger(_v, key);
                sq_arrayappend(_v, -2);
                ++found;
            }
        }
        sq_newslot(_v, -3, SQFalse);
        while (slot(key) != 0)
            ++key;
        sq_pushstring(_v, "missing", -1);
        sq_pushinteger(_v, key);
        sq_newslot(_v, -3, SQFalse);
        sq_pop(_v, 1);
        if (!run("colliding <- {}; foreach (k in collidingKeys) colliding[k] <- k;"))
            throw std::runtime_error("the colliding keys do not go in");
    }

    HSQUIRRELVM _v;
};

Machine& machine()
{
    static Machine m;
    return m;
}

// Makes the row's looping function once and gives its name.
std::string defineRow(const std::string& name, const std::string& statement)
{
    const std::string function = "row_" + name;
    if (!machine().run(function + " <- function() { local x = 0; for (;;) { " + statement + "; } }"))
        throw std::runtime_error("the row does not compile: " + statement);
    return function;
}

double secondsOfBudget(const std::string& function, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    error = machine().spendBudget(function);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* const kPlain = "x = (x * 5 + 3) & 0xffff";

// Each iteration spends a budget of plain instructions (untimed) and then one of the row's: the ratio of
// the sums holds however the machine's load changes during the run.
void budgetRow(benchmark::State& state, const std::string& name, const std::string& statement)
{
    const std::string plain = defineRow("Plain", kPlain);
    const std::string function = defineRow(name, statement);
    // a first budget untimed: what the row's objects keep between calls (a regular expression's marks)
    // is made once
    std::string warmUp;
    secondsOfBudget(function, warmUp);
    double plainTotal = 0, rowTotal = 0;
    for (auto _ : state) {
        std::string plainError, error;
        state.PauseTiming();
        plainTotal += secondsOfBudget(plain, plainError);
        state.ResumeTiming();
        rowTotal += secondsOfBudget(function, error);
        if (plainError != kSpent || error != kSpent) {
            state.SkipWithError(("ended with: " + error).c_str());
            return;
        }
    }
    state.counters["x_plain"] = rowTotal / plainTotal;
}

struct Row {
    const char* name;
    const char* statement;
};

const Row kRows[] = {
    { "Plain", kPlain },
    // strings
    { "StringSlice", "big.slice(1)" },
    { "StringConcat", "big + \"x\"" },
    { "StringCompare", "big < big2" },
    { "ToUpper", "big.toupper()" },
    { "ToLower", "bigUpper.tolower()" },
    { "ToInteger", "digits.tointeger()" },
    { "ToFloat", "digits.tofloat()" },
    { "Find", "big.find(\"b\")" },
    { "Format", "format(\"%s\", big)" },
    { "FormatPercents", "format(percents)" },
    { "FormatNumbers", "format(\"%d %5.2f %x %s\", x, 1.5, x, \"text\")" },
    { "Split", "split(csv, \",\")" },
    { "SplitShortFields", "split(shortFields, \",\")" },
    { "SplitManySeparators", "split(big, manySeparators)" },
    { "Strip", "strip(leftPadded)" },
    { "Lstrip", "lstrip(leftPadded)" },
    { "Rstrip", "rstrip(rightPadded)" },
    { "RegexpMatch", "letters.match(mid)" },
    { "RegexpSearch", "searcher.search(mid)" },
    { "RegexpCapture", "capturer.capture(mid)" },
    { "RegexpFresh", "regexp(\"a*b\").search(mid)" },
    { "RegexpCompile", "regexp(pattern)" },
    { "CompileString", "compilestring(source)" },
    // arrays
    { "Sort", "nums.sort()" },
    { "SortWithFunction", "nums.sort(@(a, b) a <=> b)" },
    { "CloneArray", "clone nums" },
    { "CloneArrayOfTables", "clone tables" },
    { "SortTables", "tables.sort(@(a, b) 0)" },
    { "ArraySlice", "nums.slice(1)" },
    { "ArrayFind", "nums.find(-1)" },
    { "ArrayReverse", "nums.reverse()" },
    { "ArrayExtend", "[].extend(nums)" },
    { "ArrayInsertFront", "front.insert(0, 1)" },
    { "ArrayRemoveFront", "front.remove(0); front.append(0)" },
    { "ArrayResize", "front.resize(0); front.resize(1000000, 0)" },
    { "ArrayNew", "array(1000000, 0)" },
    { "ArrayMap", "nums.map(@(e) e)" },
    { "ArrayApply", "nums.apply(@(e) e)" },
    { "ArrayFilter", "nums.filter(@(i, e) true)" },
    { "ArrayReduce", "nums.reduce(@(a, b) b)" },
    // tables and classes
    { "CloneTable", "clone bigTable" },
    { "TableWalk", "foreach (k, v in bigTable) {}" },
    { "TableWalkEmptied", "foreach (k, v in emptied) {}" },
    { "TableLookups", "foreach (k in keyList) x = bigTable[k]" },
    { "CollidingLookups", "x = missing in colliding" },
    { "CollidingInserts", "colliding[missing] <- 1; delete colliding[missing]" },
    { "WideInstance", "Wide()" },
    { "WideSubclass", "local c = class extends Wide {}" },
    { "CollectGarbage", "collectgarbage()" },
    // blobs and files
    { "BlobNew", "blob(kBig)" },
    { "BlobReadblob", "blobSource.seek(0); blobSource.readblob(kBig)" },
    { "BlobWriteblob", "blobTarget.seek(0); blobTarget.writeblob(blobSource)" },
    { "BlobSwap4", "blobSource.swap4()" },
    { "BlobClone", "clone blobSource" },
    { "BlobResize", "resized.resize(0); resized.resize(kBig)" },
    { "FileOpen", "file(\"data.nut\", \"r\")" },
    { "LoadFile", "loadfile(\"data.nut\")" },
};

const bool kRegistered = [] {
    for (const Row& row : kRows) {
        benchmark::RegisterBenchmark(("BM_Budget/" + std::string(row.name)).c_str(),
            [row](benchmark::State& state) { budgetRow(state, row.name, row.statement); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
    return true;
}();

} // namespace
