// runaway recursion fails with an error instead of exhausting memory or the native stack
function forever(n) { return forever(n + 1) + 1; }
try { forever(0); } catch (e) { print(e + "\n"); }
local looping = {}.setdelegate({ _get = function(key) { return this[key + "x"]; } });
try { looping.a; } catch (e) { print(e + "\n"); }
function viaSort(n) { [2, 1].sort(function(a, b) { viaSort(n + 1); return 0; }); }
try { viaSort(0); } catch (e) { print(e + "\n"); }
// every other way of recursing through native code ends the same way, whichever threads it runs on
function viaThread(n) { return newthread(viaThread).call(n + 1); }
function viaWakeup(n) {
    local t = newthread(function() { suspend(); return viaWakeup(n + 1); });
    t.call();
    return t.wakeup();
}
function viaResume(n) { yield resume viaResume(n + 1); }
function viaForeach(n) { foreach (x in viaForeach(n + 1)) yield x; yield n; }
class Printed { function _tostring() { return Printed().tostring(); } }
class Added { function _add(other) { return this + other; } }
class Called { function _call(self, n) { return this(n + 1); } }
class Compared { function _cmp(other) { [Compared(), Compared()].sort(); return 0; } }
function viaMap(n) { return [n].map(@(x) viaMap(x + 1)); }
function viaApply(n) { return [n].apply(@(x) viaApply(x + 1)); }
function viaFilter(n) { return [n].filter(@(i, x) viaFilter(x + 1)); }
function viaReduce(n) { return [n, n].reduce(@(a, b) viaReduce(a + 1)); }
function viaCall(n) { return viaCall.call(this, n + 1); }
function viaPcall(n) { return viaPcall.pcall(this, n + 1); }
function viaAcall(n) { return viaAcall.acall([this, n + 1]); }
function viaCompile(n) { return compilestring("return viaCompile(" + (n + 1) + ");")(); }
local natives = [];
natives.append(natives.apply);
local routes = [
    ["thread call", @() viaThread(0)],
    ["thread wakeup", @() viaWakeup(0)],
    ["generator resume", @() resume viaResume(0)],
    ["generator foreach", function() { foreach (x in viaForeach(0)); }],
    ["_tostring", @() Printed().tostring()],
    ["_add", @() Added() + 1],
    ["_call", @() Called()(0)],
    ["_cmp", @() [Compared(), Compared()].sort()],
    ["map", @() viaMap(0)],
    ["apply", @() viaApply(0)],
    ["filter", @() viaFilter(0)],
    ["reduce", @() viaReduce(0)],
    ["call", @() viaCall(0)],
    ["pcall", @() viaPcall(0)],
    ["acall", @() viaAcall(0)],
    ["compilestring", @() viaCompile(0)],
    ["natives only", @() natives.apply(natives.apply)],
];
foreach (route in routes) {
    try { route[1](); print(route[0] + ": returned\n"); } catch (e) { print(route[0] + ": " + e + "\n"); }
}
// the machine is still usable afterwards
function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }
print(depth(5000) + "\n");
print(newthread(@(n) depth(n)).call(300) + "\n");
