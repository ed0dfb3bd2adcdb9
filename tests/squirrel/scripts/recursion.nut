// runaway recursion fails with an error instead of exhausting memory or the native stack
function forever(n) { return forever(n + 1) + 1; }
try { forever(0); } catch (e) { print(e + "\n"); }
local looping = {}.setdelegate({ _get = function(key) { return this[key + "x"]; } });
try { looping.a; } catch (e) { print(e + "\n"); }
function viaSort(n) { [2, 1].sort(function(a, b) { viaSort(n + 1); return 0; }); }
try { viaSort(0); } catch (e) { print(e + "\n"); }
// the machine is still usable afterwards
function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }
print(depth(5000) + "\n");
