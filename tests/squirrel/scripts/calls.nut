// a function or its `this` keeps running after the last other reference to it goes
function selfRemoving(n) {
    delete getroottable().selfRemoving;
    local total = 0;
    for (local i = 0; i < n; i++)
        total += i;
    return total + ("selfRemoving" in getroottable() ? 100 : 0);
}
print(selfRemoving(5) + "\n");
::holder <- { t = { name = "first", f = function() {
    holder.t = { name = "second" };
    collectgarbage();
    return name + " then " + holder.t.name;
} } };
print(holder.t.f() + "\n");
function countdown(n) {
    if (n == 0) {
        ::countdown = null;
        return "done";
    }
    return countdown(n - 1) + " " + n;
}
print(countdown(3) + "\n");
print(typeof countdown + "\n");
// conditional jumps compare integers, floats, mixed numbers and strings
local pairs = [[1, 2], [2, 2], [3, 2], [1.5, 2.5], [2.5, 2.5], [2, 1.5], [1, 1.0], ["a", "b"], ["b", "b"]];
foreach (p in pairs) {
    local a = p[0], b = p[1], s = "";
    if (a < b) s += "<";
    if (a <= b) s += "le";
    if (a > b) s += ">";
    if (a >= b) s += "ge";
    local c = 0;
    while (a < b && c < 1) c++;
    print(a + " " + b + " " + s + " " + c + "\n");
}
try { if (1 < "x") print("no\n"); } catch (e) { print(e + "\n"); }
