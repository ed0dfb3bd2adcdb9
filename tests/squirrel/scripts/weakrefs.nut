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
