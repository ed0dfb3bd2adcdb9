// weak references and the cycle collector
local t = { name = "target" };
local w = t.weakref();
print(typeof w + " " + w.ref().name + "\n");
t = null;
print((w.ref() == null) + "\n");
print((5).weakref() + " " + typeof "s".weakref() + "\n");

class Node {
    next = null;
    released = null;
    constructor(flag) { released = flag; }
}
// a cycle of two instances and a table that refers to itself
local a = Node(null), b = Node(null);
a.next = b;
b.next = a;
local self_ref = {};
self_ref.me <- self_ref;
local wa = a.weakref(), ws = self_ref.weakref();
a = null;
b = null;
self_ref = null;
print((wa.ref() != null) + " " + (ws.ref() != null) + "\n");
local collected = collectgarbage();
print((collected >= 3) + " " + (wa.ref() == null) + " " + (ws.ref() == null) + "\n");

// reachable objects survive a collection
local keep = [ {} ];
keep[0].loop <- keep;
collectgarbage();
print((keep[0].loop == keep) + "\n");

// a closure that captures itself is a cycle too
local function recurse(n) { return n == 0 ? 0 : recurse(n - 1); }
local wr = recurse.weakref();
recurse = null;
collectgarbage();
print((wr.ref() == null) + "\n");

// A return lets go of the tables and arrays in every register of its frame, wherever they sit among
// numbers and nulls, with no collection needed.
local function holder(shape) {
    local r1 = shape[0] ? {} : 1, r2 = shape[1] ? [] : 2.5, r3 = shape[2] ? {} : null;
    local r4 = shape[3] ? [] : 4, r5 = shape[4] ? {} : null, r6 = shape[5] ? [] : true;
    local refs = [];
    foreach (v in [ r1, r2, r3, r4, r5, r6 ])
        if (typeof v == "table" || typeof v == "array")
            refs.append(v.weakref());
    return refs;
}
foreach (shape in [ [ 1, 0, 0, 0, 0, 0 ], [ 0, 0, 0, 0, 0, 1 ], [ 0, 1, 0, 1, 0, 0 ], [ 1, 1, 1, 1, 1, 1 ] ]) {
    local refs = holder(shape);
    local alive = 0;
    foreach (w in refs)
        if (w.ref() != null)
            alive++;
    print(refs.len() + " held, " + alive + " alive\n");
}
