// threads: called and woken in the wrong state, suspended from callbacks of natives, calling themselves,
// and changing what their caller works on
function t(f) { try return f(); catch (e) return e; }
local th = newthread(function(a) { local b = suspend(a + 1); local c = suspend(b * 2); return c; });
t(@() th.getstatus()); t(@() th.wakeup(1)); t(@() th.call(1)); t(@() th.getstatus()); t(@() th.call(1));
t(@() th.wakeup(2)); t(@() th.wakeup(3)); t(@() th.wakeup(4)); t(@() th.getstatus());
foreach (level in [null, -1, 0, 1, 2, 100, 0x7fffffff, "x"]) t(@() th.getstackinfos(level));
t(@() suspend(1)); t(@() newthread(null)); t(@() newthread(1)); t(@() newthread(print).call("x"));
local me = null;
me = newthread(function() { t(@() me.call()); t(@() me.wakeup()); return me.getstatus(); });
t(@() me.call()); t(@() me.call());
local thrower = newthread(function() { suspend(1); throw "thread"; });
t(@() thrower.call()); t(@() thrower.wakeup()); t(@() thrower.getstatus()); t(@() thrower.wakeup());
// suspending from inside a native's callback
local data = [5, 3, 8, 1, 9, 2, 7, 4];
local sorter = newthread(function() { data.sort(function(a, b) { suspend(a); data.clear(); return a <=> b; }); });
t(@() sorter.call()); t(@() sorter.wakeup()); t(@() sorter.getstatus());
local mapper = newthread(function() { return data.map(@(x) suspend(x)); });
t(@() mapper.call()); t(@() mapper.getstatus());
// a thread that changes the array its caller is sorting
local list = [];
for (local i = 0; i < 30; ++i) list.append(i % 7);
local changer = newthread(function() { while (true) { list.resize(list.len() / 2 + 1); list.reverse(); suspend(-1); } });
t(@() changer.call());
t(@() list.sort(function(a, b) { return changer.wakeup(); }));
t(@() list.apply(function(x) { changer.wakeup(); return x; }));
t(@() list.sort(function(a, b) { return newthread(@(x) x.sort(@(p, q) -1)).call(list) || 1; }));
local nested = newthread(function(n) { return n > 0 ? newthread(callee()).call(n - 1) : 0; });
t(@() nested.call(50));
t(@() th.getstackinfos(0)); t(@() changer.getstackinfos(1)); t(@() changer.weakref()); t(@() typeof changer);
