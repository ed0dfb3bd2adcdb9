// functions, closures, outers, default parameters, varargs, lambdas
function add(a, b = 10, c = 100) { return a + b + c; }
print(add(1) + " " + add(1, 2) + " " + add(1, 2, 3) + "\n");
try { add(); } catch (e) { print(e + "\n"); }
try { add(1, 2, 3, 4); } catch (e) { print(e + "\n"); }

function count(first, ...) {
    local s = first + ":" + vargv.len();
    foreach (v in vargv) s += "," + v;
    return s;
}
print(count(1) + " " + count(1, 2, 3) + "\n");

// outers are captured by reference and shared between closures
function counter() {
    local n = 0;
    return { inc = function() { return ++n; }, get = @() n };
}
local c = counter();
c.inc(); c.inc();
print(c.get() + "\n");

// every loop turn gets its own variable
local fns = [];
for (local i = 0; i < 3; i++) {
    local v = i * 10;
    fns.append(@() v);
}
print(fns[0]() + " " + fns[1]() + " " + fns[2]() + "\n");
local fe = [];
foreach (i, v in ["a", "b"]) fe.append(@() i + v);
print(fe[0]() + fe[1]() + "\n");

// nested outers through two levels
function outer() {
    local x = 1;
    return function() {
        return function() { x += 1; return x; };
    };
}
local f = outer()();
f();
print(f() + "\n");

local function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); }
print(fact(10) + "\n");

// free variables resolve through `this`, then the root table
g <- "global";
local env = { g = "env", get = function() { return g; } };
print(env.get() + " " + (function() { return g; })() + "\n");
local getter = function() { return g; };
local env2 = { g = "env2" };
print(getter.call({ g = "bound" }) + " " + getter.bindenv(env2)() + "\n");
print(add.acall([null, 1, 1, 1]) + " " + add.pcall(null, 2) + "\n");

local sq = @(x) x * x;
print(sq(7) + "\n");
print(typeof sq + " " + typeof print + "\n");
function self_ref() { return callee(); }
print((self_ref() == self_ref) + "\n");
local info = add.getinfos();
print(info.name + " " + info.parameters.len() + " " + info.defparams.len() + " " + info.varargs + "\n");
