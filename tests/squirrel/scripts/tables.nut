// slots, delegation and metamethods of tables
local t = { a = 1, ["b"] = 2, "c": 3, function f() { return this.a; } };
print(t.a + t.b + t.c + " " + t.f() + " " + t.len() + "\n");
try { t.missing = 1; } catch (e) { print(e + "\n"); }
try { print(t.missing); } catch (e) { print(e + "\n"); }
t.missing <- 4;
print(t.missing + " " + ("missing" in t) + " " + ("nothing" in t) + "\n");
print(delete t.missing + " " + ("missing" in t) + "\n");
try { delete t.missing; } catch (e) { print(e + "\n"); }
t[1] <- "int key";
t[1.5] <- "float key";
print(t[1] + " " + t[1.5] + "\n");
try { t[null] <- 1; } catch (e) { print(e + "\n"); }
try { undefined_global = 5; } catch (e) { print(e + "\n"); }
::created_global <- 7;
print(::created_global + " " + created_global + "\n");

// lookup order: own slots, then the delegate chain, then the delegate's _get
local proto = { inherited = "from delegate", len = @() "delegate len" };
local meta = {
    _get = function(key) { if (key == "virtual") return "from _get"; throw null; },
    _set = function(key, value) { ::log += "set " + key + "=" + value + ";"; },
    _newslot = function(key, value) { ::log += "newslot " + key + ";"; ::store[key] <- value * 2; },
    _delslot = function(key) { ::log += "delslot " + key + ";"; }
};
::log <- "";
::store <- {};
meta.setdelegate(proto);
local obj = { own = "own" }.setdelegate(meta);
print(obj.own + " " + obj.inherited + " " + obj.virtual + " " + obj.len() + "\n");
try { print(obj.absent); } catch (e) { print(e + "\n"); }
obj.virtual = 5;
obj.fresh <- 21;
delete obj.nope;
print(::log + " " + ::store.fresh + " " + obj.rawin("fresh") + "\n");
print(obj.getdelegate() == meta);
print(" " + obj.rawin("inherited") + " " + ("inherited" in obj) + "\n");

// arithmetic and other metamethods through a delegate
local vec = { _add = @(o) "add " + o, _sub = @(o) "sub " + o, _mul = @(o) "mul " + o,
              _div = @(o) "div " + o, _modulo = @(o) "mod " + o, _unm = @() "neg",
              _typeof = @() "vector", _tostring = @() "<vec>", _cmp = @(o) 1,
              _call = function(self, x) { return "called with " + x; } };
local v = {}.setdelegate(vec);
print((v + 1) + ", " + (v - 2) + ", " + (v * 3) + ", " + (v / 4) + ", " + (v % 5) + ", " + (-v) + "\n");
print(typeof v + " " + v + " " + (v > 0) + " " + (v <=> 0) + " " + v(9) + "\n");
local copy = clone t;
copy.a = 100;
print(t.a + " " + copy.a + "\n");
local r = {x = 1};
r.rawset("y", 2);
print(r.rawget("y") + " " + r.rawdelete("x") + " " + r.len() + "\n");
r.clear();
print(r.len() + "\n");

// a delegate's _delslot handles every delete, even of a key the table holds; rawdelete bypasses it
local guarded = { kept = 1 }.setdelegate({ _delslot = function(k) { return "refused " + k; } });
print((delete guarded.kept) + " " + guarded.len() + " " + guarded.rawdelete("kept") + " " + guarded.len() + "\n");

// null is never a key, not even one that looks up an empty slot
local filled = { a = 1 };
try { filled[null]; } catch (e) { print(e + "\n"); }
try { [1][null]; } catch (e) { print(e + "\n"); }
print((null in filled) + "\n");
