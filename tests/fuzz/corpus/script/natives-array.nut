// array natives: edge arguments, and callbacks that answer inconsistently, throw or change the array
function t(f) { try return f(); catch (e) return e; }
local edge = [null, 0, -1, 1, 0x7fffffff, -0x7fffffff - 1, 0.5, -0.0, "", "x", [], {}, true];
local a = [5, 3, 8, 1, 9, 2, 7, 4];
foreach (e in edge) {
    local b = clone a;
    t(@() b.insert(e, e)); t(@() b.remove(e)); t(@() b.resize(e)); t(@() b.resize(e, e)); t(@() b.slice(e));
    t(@() b.slice(e, e)); t(@() b.slice(1, e)); t(@() b.find(e)); t(@() b.append(e)); t(@() b.push(e));
    t(@() b.extend(e)); t(@() b.sort(e)); t(@() b.map(e)); t(@() b.apply(e)); t(@() b.reduce(e));
    t(@() b.filter(e)); t(@() array(e)); t(@() array(e, e)); t(@() array(3, e).len());
}
t(@() [].pop()); t(@() [].top()); t(@() [].reverse()); t(@() [].sort()); t(@() [].reduce(@(x, y) x));
t(@() [1].insert(-1, 0)); t(@() [1].insert(2, 0)); t(@() [1].remove(1)); t(@() [1].resize(-1));
t(@() [1].resize(0x7fffffff)); t(@() array(0x7fffffff)); t(@() [1, 2, 3].slice(-5, 10));
t(@() [1, 2, 3].slice(2, 1)); t(@() a.extend(a)); t(@() a.slice(-0x7fffffff - 1));
t(@() [1, "a", null, 2.5, [], {}].sort()); t(@() [1, "a", 2].sort(@(x, y) x <=> y));
// comparators that change their mind, answer at random or with the wrong type
local n = 0;
t(@() [5, 3, 8, 1, 9, 2, 7, 4].sort(function(x, y) { n++; return n == 1 ? 1 : -1; }));
t(@() a.sort(@(x, y) (n++ % 2) ? 1 : -1));
for (local seed = 0; seed < 12; ++seed) {
    local s = seed;
    local b = array(37).map(@(x) s++);
    b.sort(function(x, y) { s = (s * 1103515245 + 12345) & 0x7fffffff; return (s >> 16) % 3 - 1; });
}
t(@() a.sort(@(x, y) 0.75 - n++ % 2));
foreach (r in [null, "1", [], {}, true, 1e30, -1e30]) t(@() clone a.sort(@(x, y) r));
// comparators that change the array, sort it again or throw
local c = array(40).map(@(x) n++ % 13);
t(@() c.sort(function(x, y) { c.clear(); return x <=> y; }));
t(@() c.sort(function(x, y) { c.append(x); c.resize(c.len() % 200 + 1, y); return x <=> y; }));
t(@() c.sort(function(x, y) { if (n++ % 7 == 0) c.sort(@(p, q) q <=> p); return y <=> x; }));
t(@() c.sort(function(x, y) { c.reverse(); c.remove(0); return x <=> y; }));
t(@() c.sort(function(x, y) { if (n++ % 5 == 0) throw "cmp"; return x <=> y; }));
t(@() c.sort(function(x, y) { c.resize(0); throw x; }));
t(@() c.sort(@(x, y) c.sort(@(p, q) c.clear() || 0) || 0));
// the values' own _cmp decides without a comparator
class Box {
    v = 0;
    constructor(x) { v = x; }
    function _cmp(o) { ::boxes.resize(::boxes.len() / 2); if (v == 3) throw "box"; return ::rand() % 3 - 1; }
}
::boxes <- [];
for (local i = 0; i < 30; ++i) ::boxes.append(Box(i % 11));
t(@() ::boxes.sort()); t(@() ::boxes.find(::boxes[0])); t(@() clone ::boxes.sort());
// map, apply, reduce and filter with callbacks that change the array or throw
local d = array(20, 1);
t(@() d.map(function(x) { d.clear(); return x; }));
d = array(20, 1);
t(@() d.apply(function(x) { d.resize(d.len() - 3); return -x; }));
t(@() d.apply(function(x) { if (d.len() < 40) d.resize(40, 2); return x; }));
t(@() d.apply(function(x) { d.sort(@(p, q) q <=> p); d.reverse(); return x; }));
t(@() d.apply(function(x) { d.pop(); throw "apply"; }));
t(@() d.reduce(function(acc, x) { d.clear(); return acc + x; }));
t(@() d.filter(function(i, x) { d.append(x); d.remove(0); return i % 2; }));
t(@() d.map(function(x) { d.extend(d); return d.len(); }));
t(@() d.apply(@(x) d.apply(@(y) d.clear())));
t(@() d.map(type)); t(@() d.apply(print)); t(@() d.filter(print)); t(@() d.reduce(print));
t(@() (@(...) vargv.len()).acall(d)); t(@() (@(...) d.clear()).pacall([null, d, d]));
t(@() (@() 0).acall([])); t(@() array(3).map(@(x) x.nope));
