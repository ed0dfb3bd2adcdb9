// Natives that call back into a script while they work: whatever the callback answers or does to the
// array it works on (clears, resizes, appends, sorts it again, throws), the native ends with a sane
// array or the callback's error, and never reads or writes outside a buffer (the test build's
// AddressSanitizer watches for that); a conversion whose callbacks never end stays on its stack.
#include "squirrel/SquirrelTestVM.h"
#include "squirrel/stdlib/StdLibScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Forty numbers in no order, the array `a` the rows work on, and checks of what became of it.
constexpr const char* kPrelude = R"~(
local orig = [];
for (local s = 7, i = 0; i < 40; ++i) { s = (s * 1103515245 + 12345) & 0x7fffffff; orig.append((s >> 8) % 100); }
local a = clone orig;
function sortedCopy(x) { local c = clone x; c.sort(); return c; }
function same(x, y) { if (x.len() != y.len()) return false; foreach (i, e in x) if (e != y[i]) return false; return true; }
function kept(x) { return same(sortedCopy(x), sortedCopy(orig)) ? "kept" : "lost"; }
)~";

class HostileCallback : public testing::TestWithParam<ScriptCase> { };

TEST_P(HostileCallback, LeavesASaneArrayOrTheCallbacksError)
{
    EXPECT_EQ(runWithStdLibs(std::string(kPrelude) + GetParam().script), GetParam().expected);
}

// A comparator that changes its mind gives some order of the same values. One that changes the array
// finds its changes replaced by the sorted values the array held when the sort began; one that fails
// leaves the array as the comparator left it.
INSTANTIATE_TEST_SUITE_P(Sort, HostileCallback,
    testing::Values(
        ScriptCase {
            "local n = 0; a.sort(function(x, y) { n++; return n == 1 ? 1 : -1; }); print(kept(a));", "kept" },
        ScriptCase {
            "local n = 0; a.sort(function(x, y) { return ++n % 2 ? 1 : -1; }); print(kept(a));", "kept" },
        ScriptCase { R"~(local k = 0;
            for (local seed = 0; seed < 12; ++seed) {
                local b = clone orig; srand(seed); b.sort(@(x, y) rand() % 3 - 1); if (kept(b) == "kept") ++k;
            }
            print(k);)~",
            "12" },
        ScriptCase {
            "a.sort(function(x, y) { a.clear(); return x <=> y; }); print(same(a, sortedCopy(orig)));",
            "true" },
        ScriptCase {
            R"~(a.sort(function(x, y) { a.append(x); if (a.len() < 1000) a.resize(a.len() * 2, y); return x <=> y; });
            print(same(a, sortedCopy(orig)));)~",
            "true" },
        ScriptCase {
            R"~(local d = 0; a.sort(function(x, y) { if (d++ < 5) a.sort(@(p, q) q <=> p); return x <=> y; });
            print(same(a, sortedCopy(orig)));)~",
            "true" },
        ScriptCase { R"~(local n = 0;
            try a.sort(function(x, y) { if (++n == 30) throw "cmp " + n; return x <=> y; }); catch (e) print(e + " " + same(a, orig));)~",
            "cmp 30 true" },
        ScriptCase { "try a.sort(function(x, y) { a.resize(3); throw \"gone\"; }); catch (e) print(e + \" \" "
                     "+ a.len());",
            "gone 3" },
        ScriptCase { "try a.sort(@(x, y) \"less\"); catch (e) print(e);",
            "numeric value expected as return value of the compare function" },
        // without a comparator the values' own _cmp decides, and may do the same
        ScriptCase { R"~(class Box { v = 0; constructor(x) { v = x; }
                function _cmp(o) { ::boxes.clear(); ::flip = !::flip; return ::flip ? 1 : -1; } }
            ::flip <- false; ::boxes <- orig.map(@(x) Box(x)); local b = ::boxes; b.sort(); print(kept(b.map(@(x) x.v)));)~",
            "kept" }));

// map, reduce and filter walk a copy; apply walks the array itself and stops at its current end.
INSTANTIATE_TEST_SUITE_P(Walks, HostileCallback,
    testing::Values(
        ScriptCase {
            "local m = a.map(function(x) { a.clear(); return x + 1; }); print(m.len() + \" \" + a.len());",
            "40 0" },
        ScriptCase {
            "try a.map(function(x) { a.resize(1); throw \"map\"; }); catch (e) print(e + \" \" + a.len());",
            "map 1" },
        ScriptCase { "a.apply(function(x) { a.resize(a.len() - 3); return -x; }); print(a.len() + \" \" + "
                     "(a[9] < 0));",
            "10 true" },
        ScriptCase {
            "a.apply(function(x) { if (a.len() < 50) a.resize(50, 1); return x; }); print(a.len());", "50" },
        ScriptCase { "a.apply(function(x) { a.sort(@(p, q) q <=> p); return x; }); print(a.len());", "40" },
        ScriptCase {
            "print(a.reduce(function(acc, x) { a.clear(); return acc + x; }) == orig.reduce(@(p, q) p + q));",
            "true" },
        ScriptCase { "local f = a.filter(function(i, x) { a.append(x); return i % 2 == 0; }); print(f.len() "
                     "+ \" \" + a.len());",
            "20 80" }));

// Natives that run script code on values the script can change meanwhile: the arguments of acall, and
// the blob class's constructor, which readblob runs to make its result while it reads from a blob.
INSTANTIATE_TEST_SUITE_P(Others, HostileCallback,
    testing::Values(ScriptCase { R"~(local args = [null, 1, 2, 3];
            local r = (function(...) { args.clear(); return vargv.len(); }).acall(args); print(r + " " + args.len());)~",
                        "3 0" },
        ScriptCase { R"~(local make = blob.constructor; local src = null;
            blob.constructor <- function(n) { if (src) src.resize(0); make.call(this, n); };
            src = blob(0); src.writen(1, 'i'); src.writen(2, 'i'); src.seek(0);
            try print(src.readblob(8).len()); catch (e) print(e);)~",
            "no data left to read" }));

// A _tostring may answer something else to convert, another object with a _tostring included; one that
// answers its own object goes round until its calls are no longer paid for, and the native stack stays
// where it was.
TEST(ToStringAnswers, AreConvertedInTurnUntilTheBudgetEnds)
{
    SquirrelTestVM vm;
    ASSERT_TRUE(vm.run("class B { function _tostring() { return \"b\"; } }"
                       "class A { function _tostring() { return B(); } }"
                       "class N { function _tostring() { return 7; } }"
                       "print(A().tostring() + N() + {}.setdelegate({ _tostring = @() A() }));"));
    EXPECT_EQ(vm.output, "b7b");
    sq_setstepbudget(vm.vm(), 400000);
    EXPECT_FALSE(vm.run("class Self { function _tostring() { return this; } } print(\"\" + Self());"));
    EXPECT_EQ(vm.runtimeError, "the step budget is spent");
}

} // namespace
