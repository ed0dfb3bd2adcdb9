// classes, inheritance, constructors, statics, attributes and instance metamethods
class Animal </ kind = "base" /> {
    name = null;
    legs = 4;
    static count = 0;
    tags = [];
    constructor(n) { name = n; Animal.count++; }
    function speak() { return name + " makes " + sound(); }
    function sound() { return "a sound"; }
}
class Bird extends Animal {
    legs = 2;
    constructor(n) { base.constructor(n + " the bird"); }
    function sound() { return "tweet"; }
    function baseSound() { return base.sound(); }
}
local a = Animal("Rex");
local b = Bird("Tweety");
print(a.speak() + "; " + b.speak() + "; " + b.baseSound() + "\n");
print(a.legs + " " + b.legs + " " + Animal.count + "\n");
print((b instanceof Bird) + " " + (b instanceof Animal) + " " + (a instanceof Bird) + "\n");
print(typeof a + " " + typeof Animal + " " + (b.getclass() == Bird) + " " + (Bird.getbase() == Animal) + "\n");
print(Animal.getattributes(null).kind + "\n");
// field defaults are shared values, not copies
a.tags.append("x");
print(b.tags.len() + "\n");
try { a.undefined_field = 1; } catch (e) { print(e + "\n"); }
try { a.newfield <- 1; } catch (e) { print(e + "\n"); }
try { Animal.extra <- 1; } catch (e) { print(e + "\n"); }
class Open { x = 1; }
Open.y <- 2;
local o = Open();
print(o.x + o.y + "\n");
try { Open.z <- 3; } catch (e) { print(e + "\n"); }

class Member {
    </ hidden = true, label = "X" /> x = 10;
    </ doc = "method" /> function f() {}
}
print(Member.getattributes("x").label + " " + Member.getattributes("f").doc + "\n");
Member.setattributes("x", { label = "Y" });
print(Member.getattributes("x").label + "\n");

// metamethods of instances
class Vec {
    x = 0; y = 0;
    constructor(a, b) { x = a; y = b; }
    function _add(o) { return Vec(x + o.x, y + o.y); }
    function _sub(o) { return Vec(x - o.x, y - o.y); }
    function _mul(k) { return Vec(x * k, y * k); }
    function _div(k) { return Vec(x / k, y / k); }
    function _modulo(k) { return Vec(x % k, y % k); }
    function _unm() { return Vec(-x, -y); }
    function _cmp(o) { return (x + y) <=> (o.x + o.y); }
    function _tostring() { return "(" + x + "," + y + ")"; }
    function _typeof() { return "Vec"; }
    function _call(self, k) { return x * k; }
    function _cloned(original) { x += 1000; }
    function _get(key) { if (key == "sum") return x + y; throw null; }
    function _set(key, value) { if (key == "sum") { x = value; y = 0; return; } throw null; }
    function _nexti(prev) { return prev == null ? "x" : (prev == "x" ? "y" : null); }
}
local p = Vec(1, 2), q = Vec(10, 20);
print((p + q) + " " + (q - p) + " " + (p * 3) + " " + (q / 10) + " " + (q % 3) + " " + (-p) + "\n");
print((p < q) + " " + (q > p) + " " + (p <= p) + " " + (p <=> q) + " " + typeof p + " " + p(5) + "\n");
local pc = clone p;
print(pc + " " + p + " " + p.sum + "\n");
p.sum = 9;
print(p + "\n");
try { p.nothing = 1; } catch (e) { print(e + "\n"); }
try { print(p.nothing); } catch (e) { print(e + "\n"); }
foreach (k, v in q) print(k + "=" + v + " ");
print("\n");

// _inherited and _newmember run on the base class
class Tracked {
    static log = [];
    function _inherited(attributes) { Tracked.log.append("inherited"); }
    function _newmember(key, value, attributes, isstatic) {
        Tracked.log.append(key);
        this.rawset(key, value);
    }
}
class Sub extends Tracked { function hello() { return "hi"; } }
print(Tracked.log.len() + " " + Tracked.log[0] + " " + Tracked.log[1] + " " + Sub().hello() + "\n");

local inst = Animal.instance();
print((inst.name == null) + " " + Animal.count + "\n");
