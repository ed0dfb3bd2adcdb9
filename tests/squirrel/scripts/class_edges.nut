// class corner cases: constructors, locking, errors
class Plain {}
local p = Plain();
print(typeof p + " " + (p instanceof Plain) + "\n");
class Needs { constructor(a, b) { print("made " + a + b + "\n"); } }
Needs(1, 2);
try { Needs(1); } catch (e) { print(e + "\n"); }
try { local x = 1 instanceof 2; } catch (e) { print(e + "\n"); }
try { class Bad extends 5 {} } catch (e) { print(e + "\n"); }
try { clone Plain; } catch (e) { print(e + "\n"); }

class Changeable { function f() { return "old"; } }
local c = Changeable();
Changeable.f = function() { return "new"; };
print(c.f() + "\n");
try { Changeable.g <- 1; } catch (e) { print(e + "\n"); }

// members with the same name in base and derived class
class A { v = "A"; function who() { return "A " + v; } }
class B extends A { v = "B"; function who() { return "B/" + base.who(); } }
print(B().who() + " " + A().who() + "\n");

// constructors chaining through three levels and a static shared by instances
class L1 { static made = []; constructor() { L1.made.append("L1"); } }
class L2 extends L1 { constructor() { base.constructor(); L1.made.append("L2"); } }
class L3 extends L2 { constructor() { base.constructor(); L1.made.append("L3"); } }
L3();
print(L1.made.len() + " " + L1.made[0] + L1.made[1] + L1.made[2] + " " + (L3.made == L1.made) + "\n");

// instances keep their own field values; class defaults stay
class Counter { n = 0; function inc() { n++; return this; } }
local c1 = Counter(), c2 = Counter();
c1.inc().inc();
print(c1.n + " " + c2.n + " " + Counter.n + "\n");
local c3 = clone c1;
c3.inc();
print(c1.n + " " + c3.n + "\n");
foreach (k, v in Counter) if (k == "n") print("member n=" + v + "\n");
print(Counter.rawin("inc") + " " + c1.rawin("n") + " " + c1.rawget("n") + "\n");

// an instance of a subclass fixes its bases too
class LockBase { a = 1 }
class LockDerived extends LockBase {}
LockDerived();
try { LockBase.late <- 2; print("base still open\n"); } catch (e) { print(e + "\n"); }

// instances take new slots and deletes only through _newslot and _delslot
class SlotHooks {
    function _newslot(k, v) { ::print("newslot " + k + "=" + v + "\n"); }
    function _delslot(k) { ::print("delslot " + k + "\n"); return "gone"; }
}
local hooked = SlotHooks();
hooked.extra <- 3;
print(delete hooked.extra);
print("\n");
try { delete c1.n; } catch (e) { print(e + "\n"); }

// a "constructor" slotted in as a value is the member called, not a method at its index
class ValueMade { function other() { ::print("other called\n"); } }
ValueMade.constructor <- 5;
try { ValueMade(); print("made\n"); } catch (e) { print(e + "\n"); }
class NoMethods {}
NoMethods.constructor <- "text";
try { NoMethods(); print("made\n"); } catch (e) { print(e + "\n"); }
class Later {}
Later.constructor <- function(v) { ::print("built with " + v + "\n"); };
Later(4);
