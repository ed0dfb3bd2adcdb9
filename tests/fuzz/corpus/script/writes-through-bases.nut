// Writes through getbase(), getclass(), a swapped root and arrays held in tables, with comparators and
// callbacks that write back into what they walk.
class Base { x = 1; static s = [1, 2]; function f() { return x; } }
class Derived extends Base { y = 2; }
local d = Derived();
local holder = { arr = [3, 1, 2], inst = d, cls = Derived };
local root = getroottable();
local writes = [
    @() d.getclass().getbase().rawset("z", 3),
    @() d.getclass().rawset("x", 5),
    @() d.getclass().setattributes(null, { note = [d] }),
    @() blob.getbase().rawset("kept", d),
    @() blob(8).getclass().getbase().kept <- blob(4),
    @() holder.arr.sort(function(a, b) { holder.arr.append(a); return a <=> b; }),
    @() holder.arr.apply(@(v) holder.arr.len()),
    @() holder.arr[0] = holder,
    @() holder.inst.y = holder.arr,
    @() holder.cls.s.extend(holder.arr),
    function() { setroottable({ print = print }); ::swapped <- 1; setroottable(root); },
    function() { setroottable(holder); ::arr.pop(); setroottable(root); },
    @() holder.setdelegate({ arr = [] }),
    function() { delete holder.arr; holder.arr.resize(0); },
];
foreach (write in writes)
    try { write(); } catch (e) { setroottable(root); print(e + "\n"); }
print(holder.len() + " " + Derived.s.len() + " " + ("kept" in blob.getbase()) + "\n");
