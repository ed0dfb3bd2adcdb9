// generators: resumed when dead, from inside themselves, from callbacks of natives, and walked while
// what they walk changes
function t(f) { try return f(); catch (e) return e; }
function counter(n) { for (local i = 0; i < n; ++i) yield i; return "done"; }
local g = counter(3);
t(@() g.getstatus()); t(@() resume g); t(@() resume g); t(@() resume g); t(@() resume g); t(@() resume g);
t(@() g.getstatus()); t(@() g.weakref()); t(@() g.tostring()); t(@() typeof g);
local self = null;
function selfish() { yield resume self; }
self = selfish();
t(@() resume self); t(@() self.getstatus()); t(@() resume self);
function thrower() { yield 1; throw "gen"; }
local th = thrower();
t(@() resume th); t(@() resume th); t(@() resume th); t(@() th.getstatus());
// a generator driven from a sort's comparator, which itself changes the array being sorted
local data = [5, 3, 8, 1, 9, 2, 7, 4, 6, 0];
local coin = (function() { local s = 1; while (true) { s = (s * 75) % 65537; yield s % 3 - 1; } })();
t(@() data.sort(@(a, b) resume coin));
t(@() data.sort(function(a, b) { data.clear(); return resume coin; }));
t(@() [3, 1, 2].sort(function(a, b) { yield a; }));
t(@() [3, 1, 2].map(function(a) { yield a; }));
// walked while the array it walks changes
local list = array(10, 1);
function walker() { foreach (i, v in list) { list.resize(list.len() - 1); yield i; } }
foreach (x in walker()) list.append(x);
function sorter() { foreach (v in list) { list.sort(@(a, b) resume coin); yield v; } }
foreach (x in sorter()) list[0] = x;
local w = walker();
t(@() list.apply(@(x) resume w)); t(@() list.map(@(x) resume w)); t(@() list.filter(@(i, x) resume w));
t(@() list.reduce(@(a, b) resume w));
function deepYield(n) { if (n > 0) yield resume deepYield(n - 1); yield n; }
t(@() resume deepYield(300));
foreach (x in counter(0)) t(@() x);
t(@() resume null); t(@() resume 1); t(@() resume counter);
