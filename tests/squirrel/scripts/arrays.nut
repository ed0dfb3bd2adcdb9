// arrays and their default delegate
local a = [3, 1, 2];
a.append(5);
a.push(4);
print(a.len() + " " + a.top() + " " + a[0] + "\n");
a.sort();
print(a[0] + "" + a[1] + a[2] + a[3] + a[4] + "\n");
a.sort(@(x, y) y <=> x);
print(a[0] + "" + a[4] + "\n");
a.reverse();
print(a[0] + " " + a.pop() + " " + a.len() + "\n");
a.insert(1, "ins");
print(a[1] + " " + a.remove(1) + " " + a.len() + "\n");
a.extend([7, 8]);
print(a.len() + " " + a.slice(1, 3).len() + " " + a.slice(-2)[0] + "\n");
print(a.map(@(x) x * 2)[0] + " " + a.reduce(@(acc, x) acc + x) + " " + a.filter(@(i, x) x > 3).len() + "\n");
print(a.find(7) + " " + (a.find(99) == null) + "\n");
a.apply(@(x) -x);
print(a[0] + "\n");
a.resize(2);
print(a.len() + " ");
a.resize(4, "f");
print(a[3] + "\n");
local b = array(3, 0);
b[1] = 9;
print(b[0] + b[1] + b[2] + " " + array(2).len() + "\n");
try { b[3] = 1; } catch (e) { print(e + "\n"); }
try { print(b[-1]); } catch (e) { print(e + "\n"); }
local c = clone b;
c[0] = 100;
print(b[0] + " " + c[0] + "\n");
local nested = [[1, 2], [3, [4, 5]]];
print(nested[1][1][0] + "\n");
b.clear();
print(b.len() + " " + [].len() + " " + [1, 2, 3,].len() + "\n");
try { [1, "a"].sort(); } catch (e) { print(e + "\n"); }
try { [2, 1].sort(@(x, y) x > y); } catch (e) { print(e + "\n"); }
local g = [];
for (local i = 0; i < 100; i++)
    g.append({ n = i });
g.insert(0, "first");
g.insert(g.len(), "last");
g.extend(g);
print(g.len() + " " + g[0] + " " + g[1].n + " " + g[101] + " " + g[102] + " " + g[150].n + " " + g[203] + "\n");
print(g.remove(50).n + " " + g[50].n + " " + g.len() + "\n");
g.resize(3);
g.resize(5, g[1]);
g.reverse();
print(g.len() + " " + g[2].n + " " + g[3].n + " " + g[0].n + " " + g[4] + "\n");
